// Comparing stored values across their types.
#include "platform/widgets/storedvalue.h"

#include "platform/data/fielddef.h"

namespace zelkor::widgets {

namespace {

// Bool counts as a number, so a stored true matches a wanted 1. Text does not: "1" against 1 is
// left to the text comparison.
bool isNumberValue(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

} // namespace

bool SameStoredValue(const QVariant &stored, const QVariant &wanted)
{
    // Nulls are settled before any conversion, since a null variant converts to an empty string or
    // to 0.
    if (data::isNullValue(stored) || data::isNullValue(wanted))
        return data::isNullValue(stored) == data::isNullValue(wanted);
    if (data::sameValue(stored, wanted))
        return true;
    if (isNumberValue(stored) && isNumberValue(wanted))
        return stored.toDouble() == wanted.toDouble();
    // Exact text: 1 matches "1" but not "1.0".
    return stored.toString() == wanted.toString();
}

} // namespace zelkor::widgets
