// Field types: names, parsing from definitions, value conversion.
#include "platform/data/fielddef.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>
#include <cstring>
#include <limits>

namespace zelkor::data {

// Returns the first match, ignoring case, or -1; of two names that differ only in case, the later
// one is never found.
int fieldIndex(const FieldList &fields, const QString &name)
{
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The size matters only for Text: 40 gives "text(40)", which parseFieldType reads back to the same
// type and size. The last return covers a number cast to the enum that matches none of its types.
QString fieldTypeName(FieldType type, quint32 size)
{
    switch (type) {
    case FieldType::SmallInt: return QStringLiteral("smallint");
    case FieldType::Integer: return QStringLiteral("integer");
    case FieldType::LargeInt: return QStringLiteral("bigint");
    case FieldType::Float: return QStringLiteral("float");
    case FieldType::Boolean: return QStringLiteral("boolean");
    case FieldType::Text: return QStringLiteral("text(%1)").arg(size);
    case FieldType::Memo: return QStringLiteral("memo");
    case FieldType::Blob: return QStringLiteral("blob");
    case FieldType::Date: return QStringLiteral("date");
    case FieldType::Time: return QStringLiteral("time");
    case FieldType::DateTime: return QStringLiteral("datetime");
    }
    return QStringLiteral("unknown");
}

std::optional<FieldDef> parseFieldType(const QString &word)
{
    // At most six digits are accepted, so the conversion to an unsigned number below cannot
    // overflow.
    static const QRegularExpression textPattern(QStringLiteral("^text\\s*\\(\\s*(\\d{1,6})\\s*\\)$"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QString w = word.trimmed();
    FieldDef def;
    const auto match = textPattern.match(w);
    if (match.hasMatch()) {
        def.type = FieldType::Text;
        def.size = match.captured(1).toUInt();
        // "text(0)" matches the pattern but is refused, so a parsed Text has a size of at least 1.
        if (def.size == 0)
            return std::nullopt;
        return def;
    }
    // Tries each type's own name, so a new type is parsed once fieldTypeName knows it and
    // kLastFieldType covers it. Text is passed over because it is accepted only with a size, by
    // the pattern above.
    for (quint8 t = 1; t <= kLastFieldType; ++t) {
        const auto type = static_cast<FieldType>(t);
        if (type != FieldType::Text && fieldTypeName(type).compare(w, Qt::CaseInsensitive) == 0) {
            def.type = type;
            return def;
        }
    }
    return std::nullopt;
}

// Boolean is not counted here, although compareValues does order a bool as a number.
bool isNumericType(FieldType type)
{
    return type == FieldType::SmallInt || type == FieldType::Integer || type == FieldType::LargeInt
        || type == FieldType::Float;
}

bool isTextType(FieldType type)
{
    return type == FieldType::Text || type == FieldType::Memo;
}

namespace {

// Lets a conversion report failure and return its invalid value in one statement; ok may be null.
QVariant fail(bool *ok)
{
    if (ok)
        *ok = false;
    return {};
}

// Accepts text, doubles and whatever QVariant can turn into a qlonglong, then applies the range of
// the target type. A value out of range fails instead of being cut: 40000 is refused for a
// SmallInt, whose high is 32767.
QVariant toInteger(const QVariant &value, qlonglong low, qlonglong high, FieldType type, bool *ok)
{
    bool good = false;
    qlonglong n = 0;
    if (value.typeId() == QMetaType::QString) {
        n = value.toString().trimmed().toLongLong(&good);
    } else if (value.typeId() == QMetaType::Double) {
        const double d = value.toDouble();
        // Only whole numbers pass: 3.0 becomes 3, 3.5 fails. The bound lies just under 2^63, about
        // 9.22e18, because casting a larger double to qlonglong is undefined.
        good = std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18;
        n = good ? static_cast<qlonglong>(d) : 0;
    } else {
        n = value.toLongLong(&good);
    }
    if (!good || n < low || n > high)
        return fail(ok);
    if (type == FieldType::LargeInt)
        return QVariant(n);
    // SmallInt and Integer are both held as int; the range check above makes this cast lossless.
    return QVariant(static_cast<int>(n));
}

QVariant toDateTimeValue(const QVariant &value, bool *ok)
{
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        // The clock reading is relabelled as UTC, not converted: 10:30 in any zone stays 10:30.
        // Stored values therefore compare by what the clock showed.
        return QDateTime(dt.date(), dt.time(), Qt::UTC);
    }
    if (value.typeId() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0), Qt::UTC);
    const QString s = value.toString().trimmed();
    // The first format that fits the whole text wins. A text with hours and minutes but no seconds
    // fails the first two and matches the third; a date alone gets midnight.
    for (const char *format : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm",
                               "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(s, QString::fromLatin1(format));
        if (dt.isValid())
            return QDateTime(dt.date(), dt.time(), Qt::UTC);
    }
    return fail(ok);
}

} // namespace

QVariant convertToFieldType(const QVariant &value, FieldType type, bool *ok)
{
    // Set once here; the helpers below only ever turn it to false.
    if (ok)
        *ok = true;
    // A null converts to an invalid value with ok still true, so a caller must look at ok to tell
    // a null from a failure.
    if (!value.isValid() || value.isNull())
        return {};
    switch (type) {
    case FieldType::SmallInt:
        return toInteger(value, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max(), type, ok);
    case FieldType::Integer:
        return toInteger(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), type, ok);
    case FieldType::LargeInt:
        return toInteger(value, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), type, ok);
    case FieldType::Float: {
        bool good = false;
        const double d = value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&good)
                                                              : value.toDouble(&good);
        return good ? QVariant(d) : fail(ok);
    }
    case FieldType::Boolean: {
        if (value.typeId() == QMetaType::QString) {
            // Only these four words are taken, whatever their case: " TRUE " is true, while "yes"
            // fails.
            const QString s = value.toString().trimmed().toLower();
            if (s == QLatin1String("true") || s == QLatin1String("1"))
                return true;
            if (s == QLatin1String("false") || s == QLatin1String("0"))
                return false;
            return fail(ok);
        }
        return value.toBool();
    }
    case FieldType::Text:
    case FieldType::Memo:
        // The text keeps whole seconds; milliseconds are dropped.
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return value.toString();
    case FieldType::Blob:
        return value.toByteArray();
    case FieldType::Date: {
        if (value.typeId() == QMetaType::QDate)
            return value;
        // Any time of day is dropped. On failure ok is already false and the invalid value is
        // passed on.
        const QVariant dt = toDateTimeValue(value, ok);
        return dt.isValid() ? QVariant(dt.toDateTime().date()) : dt;
    }
    case FieldType::Time: {
        if (value.typeId() == QMetaType::QTime)
            return value;
        // Text needs all three parts: "09:05:00" passes, "09:05" fails.
        const QTime t = QTime::fromString(value.toString().trimmed(), QStringLiteral("HH:mm:ss"));
        return t.isValid() ? QVariant(t) : fail(ok);
    }
    case FieldType::DateTime:
        return toDateTimeValue(value, ok);
    }
    return fail(ok);
}

namespace {

bool isNumber(const QVariant &v)
{
    // Types not listed here are compared as dates or as text by compareValues.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

} // namespace

// Callers should use only the sign of the result: the text comparison at the end may return
// numbers other than -1, 0 and 1.
int compareValues(const QVariant &a, const QVariant &b)
{
    if (isNumber(a) && isNumber(b)) {
        // Two whole numbers are compared as 64-bit integers, because a double cannot tell
        // 9007199254740993 from 9007199254740992.
        if (a.typeId() != QMetaType::Double && b.typeId() != QMetaType::Double) {
            const qlonglong x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QDate && b.typeId() == QMetaType::QDate) {
        const QDate x = a.toDate(), y = b.toDate();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Everything else, mixed types included, is ordered by its text, where "10" comes before "9".
    // An invalid value reads as an empty text.
    return QString::compare(a.toString(), b.toString(), Qt::CaseSensitive);
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    // A shortcut for equality only: a false answer settles nothing, and the comparison goes on.
    if (sameBits(a, b))
        return true;
    const bool aNull = !a.isValid() || a.isNull();
    const bool bNull = !b.isValid() || b.isNull();
    // Two nulls are the same, but a null differs from any value, 0 included.
    if (aNull || bNull)
        return aNull == bNull;
    // The usual pairs compared directly: a delta compares every field of every row.
    if (a.typeId() == b.typeId()) {
        switch (a.typeId()) {
        case QMetaType::QString: {
            // A value shared with the row it was read beside is equal without reading it.
            const QString &x = *static_cast<const QString *>(a.constData());
            // The equal type ids checked above make these casts valid, and the references avoid
            // copying the strings.
            const QString &y = *static_cast<const QString *>(b.constData());
            return x.size() == y.size() && (x.constData() == y.constData() || x == y);
        }
        case QMetaType::Int: return *static_cast<const int *>(a.constData()) == *static_cast<const int *>(b.constData());
        case QMetaType::LongLong: return *static_cast<const qlonglong *>(a.constData()) == *static_cast<const qlonglong *>(b.constData());
        case QMetaType::Double: return *static_cast<const double *>(a.constData()) == *static_cast<const double *>(b.constData());
        default: break;
        }
    }
    // Reached for other types and for unlike pairs; QVariant compares numbers by value, so an int
    // 5 equals a qlonglong 5.
    return a == b;
}

} // namespace zelkor::data
