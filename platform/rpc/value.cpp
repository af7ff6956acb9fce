// Value helpers: type names and comparison.
#include "platform/rpc/value.h"

namespace zelkor::rpc {

// Gives value types their names, tests which tags and QVariants the value layout accepts, and
// compares values. Equality recurses: a Value compares its payload, a structure or array payload
// compares its own items, and each of those comes back to the Value comparison.
QString valueTypeName(ValueType type)
{
    switch (type) {
    case ValueType::Null: return QStringLiteral("Null");
    case ValueType::Utf8String: return QStringLiteral("Utf8String");
    case ValueType::AnsiString: return QStringLiteral("AnsiString");
    case ValueType::WideString: return QStringLiteral("Widestring");
    case ValueType::Integer: return QStringLiteral("Integer");
    case ValueType::Int64: return QStringLiteral("Int64");
    case ValueType::Double: return QStringLiteral("Double");
    case ValueType::Boolean: return QStringLiteral("Boolean");
    case ValueType::DateTime: return QStringLiteral("DateTime");
    case ValueType::Binary: return QStringLiteral("Binary");
    case ValueType::Variant: return QStringLiteral("Variant");
    case ValueType::Struct: return QStringLiteral("Struct");
    case ValueType::Array: return QStringLiteral("Array");
    }
    return QStringLiteral("Unknown");
}

bool isKnownValueType(quint8 tag)
{
    // This holds only while the enumerators run from 0 to Array without gaps: 12 passes, 13 does
    // not, and Null (0) counts as known.
    return tag <= static_cast<quint8>(ValueType::Array);
}

bool Value::isString() const
{
    return m_type == ValueType::Utf8String || m_type == ValueType::AnsiString
        || m_type == ValueType::WideString;
}

bool StructValue::operator==(const StructValue &other) const
{
    return typeName == other.typeName && fields == other.fields;
}

bool ArrayValue::operator==(const ArrayValue &other) const
{
    return items == other.items;
}

bool Value::operator==(const Value &other) const
{
    // The type must match too, since all three string types hold a QString: utf8("a") and
    // ansi("a") differ.
    return m_type == other.m_type && m_payload == other.m_payload;
}

bool isWireVariant(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return true;
    // Keep these cases in step with encodeVariant, which throws for a type it does not list.
    switch (v.typeId()) {
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
    case QMetaType::QDateTime:
    case QMetaType::QByteArray:
        return true;
    default:
        return false;
    }
}

} // namespace zelkor::rpc
