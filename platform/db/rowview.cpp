// Reading values of a fetched row from the message buffer.
#include "platform/db/rowview.h"

#include "platform/db/dberror.h"

#include <cmath>
#include <cstdlib>
#include <type_traits>

namespace zelkor::db {

namespace {

// Integer multiplication keeps the result exact, where std::pow would go through a double. An
// exponent of 0 or less gives 1, and the largest power that fits std::int64_t is 10^18.
std::int64_t powerOfTen(int exponent)
{
    std::int64_t p = 1;
    for (int k = 0; k < exponent; ++k)
        p *= 10;
    return p;
}

// Merges a set of lambdas into one callable, so that RowView::visit() can hand it any value and
// overload resolution picks the lambda. A lambda naming the exact type wins over an `auto` one,
// and `auto` wins over an implicit conversion: in boolean() a double reaches the throwing lambda
// instead of turning into a bool.
template <class... Fs>
struct RowViewOverloads : Fs... { using Fs::operator()...; };
// Deduces the lambda types from the braces, since they cannot be written out.
template <class... Fs>
RowViewOverloads(Fs...) -> RowViewOverloads<Fs...>;

} // namespace

// A value of 1250 with scale -2 gives 1250 × 10^-2 = 12.5. The result is a binary double;
// toString() is the exact form.
double ScaledInteger::toDouble() const
{
    return double(value) * std::pow(10.0, scale);
}

QString ScaledInteger::toString() const
{
    if (scale >= 0)
        return QString::number(value * powerOfTen(scale));
    const int decimals = -scale;
    const bool negative = value < 0;
    // Work on the unsigned magnitude so that INT64_MIN prints too.
    const std::uint64_t magnitude = negative ? 0 - std::uint64_t(value) : std::uint64_t(value);
    // Padding to one digit more than the decimals leaves a digit before the point. For -5 with
    // scale -2 the magnitude "5" becomes "005", then "0.05", and the sign is put in front last:
    // "-0.05".
    QString digits = QString::number(magnitude).rightJustified(decimals + 1, QLatin1Char('0'));
    digits.insert(digits.size() - decimals, QLatin1Char('.'));
    return negative ? QLatin1Char('-') + digits : digits;
}

int RowView::indexOf(const QString &name) const
{
    for (int i = 0; i < count(); ++i) {
        const ColumnInfo &c = column(i);
        // A column with an alias answers only to the alias, not to its underlying name. When two
        // columns share a name, the lower index wins.
        const QString &shown = c.alias.isEmpty() ? c.name : c.alias;
        if (shown.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool RowView::isNull(int i) const
{
    std::int16_t flag;
    // The flag is copied out because the buffer is plain bytes with no promise of alignment for a
    // 16-bit read. Any nonzero flag means NULL.
    std::memcpy(&flag, m_buffer + column(i).nullOffset, sizeof flag);
    return flag != 0 || column(i).type == SqlType::Null;
}

// Being [[noreturn]], it can be the whole body of a lambda that declares a return type. Those
// declared types matter: visit() deduces one return type from all its branches, so every lambda of
// a set must return the same type.
void RowView::throwNotConvertible(int i, const char *wanted) const
{
    const ColumnInfo &c = column(i);
    throw DbError(QStringLiteral("读取字段 %1").arg(c.alias.isEmpty() ? c.name : c.alias),
                  QStringLiteral("类型 %1 的值不能读作 %2").arg(unsigned(c.type)).arg(QLatin1String(wanted)));
}

// The view points into the row buffer and owns nothing. The null flag is not looked at here:
// visit() tests it first, and a direct caller has to do the same.
std::string_view RowView::textBytes(int i) const
{
    const ColumnInfo &c = column(i);
    if (c.type == SqlType::Varying) {
        // A VARCHAR starts with a 16-bit byte count, and its text follows from byte 2.
        const auto length = raw<std::uint16_t>(i);
        return {reinterpret_cast<const char *>(data(i)) + 2, length};
    }
    if (c.type != SqlType::Text)
        throwNotConvertible(i, "text");
    std::string_view bytes(reinterpret_cast<const char *>(data(i)), c.length);
    // CHAR values arrive blank padded to the column's byte width.
    if (c.charset != CharsetOctets) {
        // "ab" in a five-byte column arrives with three blanks and leaves as "ab"; an all-blank
        // value becomes empty. OCTETS columns keep every byte, because 0x20 may be data there.
        while (!bytes.empty() && bytes.back() == ' ')
            bytes.remove_suffix(1);
    }
    return bytes;
}

// NULL reads as 0, so a caller that must tell the two apart asks isNull(). Fractions round half
// away from zero: 12.50 gives 13 and -12.50 gives -13.
std::int64_t RowView::integer(int i) const
{
    return visit(i, RowViewOverloads{
        [](std::nullptr_t) -> std::int64_t { return 0; },
        [](std::int64_t v) { return v; },
        [](ScaledInteger v) { return std::int64_t(std::llround(v.toDouble())); },
        [](double v) { return std::int64_t(std::llround(v)); },
        [this, i](std::string_view s) {
            bool ok = false;
            // The text must be a whole integer once trimmed: " 42 " gives 42, while "12.5", an
            // empty string or a number out of range throws.
            const qlonglong v = QString::fromUtf8(s.data(), qsizetype(s.size())).trimmed().toLongLong(&ok);
            if (!ok)
                throwNotConvertible(i, "integer");
            return std::int64_t(v);
        },
        [](bool v) { return std::int64_t(v ? 1 : 0); },
        [this, i](auto) -> std::int64_t { throwNotConvertible(i, "integer"); },
    });
}

double RowView::number(int i) const
{
    return visit(i, RowViewOverloads{
        [](std::nullptr_t) { return 0.0; },
        [](std::int64_t v) { return double(v); },
        [](ScaledInteger v) { return v.toDouble(); },
        [](double v) { return v; },
        [this, i](std::string_view s) {
            bool ok = false;
            const double v = QString::fromUtf8(s.data(), qsizetype(s.size())).trimmed().toDouble(&ok);
            if (!ok)
                throwNotConvertible(i, "number");
            return v;
        },
        [](bool v) { return v ? 1.0 : 0.0; },
        [this, i](auto) -> double { throwNotConvertible(i, "number"); },
    });
}

// There is no `auto` fallback here, so a new struct type handed out by visit() fails to compile
// until it gets its own lambda. Doubles use the shortest text that reads back as the same value,
// and times are written to whole seconds.
QString RowView::text(int i) const
{
    return visit(i, RowViewOverloads{
        [](std::nullptr_t) { return QString(); },
        [](std::int64_t v) { return QString::number(v); },
        [](ScaledInteger v) { return v.toString(); },
        [](double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); },
        [](std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); },
        [](FbDate v) { return v.toQDate().toString(QStringLiteral("yyyy-MM-dd")); },
        [](FbTime v) { return v.toQTime().toString(QStringLiteral("hh:mm:ss")); },
        [](FbTimestamp v) { return v.toQDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); },
        [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); },
        [this, i](BlobId) -> QString { throwNotConvertible(i, "text"); },
    });
}

QDate RowView::date(int i) const
{
    return visit(i, RowViewOverloads{
        [](std::nullptr_t) { return QDate(); },
        [](FbDate v) { return v.toQDate(); },
        [](FbTimestamp v) { return v.date.toQDate(); },
        [this, i](auto) -> QDate { throwNotConvertible(i, "date"); },
    });
}

QTime RowView::time(int i) const
{
    return visit(i, RowViewOverloads{
        [](std::nullptr_t) { return QTime(); },
        [](FbTime v) { return v.toQTime(); },
        [](FbTimestamp v) { return v.time.toQTime(); },
        [this, i](auto) -> QTime { throwNotConvertible(i, "time"); },
    });
}

// A plain DATE becomes midnight of that day; a TIME has no day to attach to and throws.
QDateTime RowView::dateTime(int i) const
{
    return visit(i, RowViewOverloads{
        [](std::nullptr_t) { return QDateTime(); },
        [](FbDate v) { return QDateTime(v.toQDate(), QTime(0, 0)); },
        [](FbTimestamp v) { return v.toQDateTime(); },
        [this, i](auto) -> QDateTime { throwNotConvertible(i, "timestamp"); },
    });
}

bool RowView::boolean(int i) const
{
    return visit(i, RowViewOverloads{
        [](std::nullptr_t) { return false; },
        [](bool v) { return v; },
        [](std::int64_t v) { return v != 0; },
        [this, i](auto) -> bool { throwNotConvertible(i, "boolean"); },
    });
}

// The id is two 32-bit halves, at bytes 0 and 4 of the value. visit() calls this only for the
// three accepted types, so the throw concerns direct callers.
BlobId RowView::blobId(int i) const
{
    const SqlType type = column(i).type;
    if (type != SqlType::Blob && type != SqlType::Quad && type != SqlType::Array)
        throwNotConvertible(i, "blob");
    return {raw<std::uint32_t>(i), raw<std::uint32_t>(i, 4)};
}

// The strings and byte arrays are copies, so the result outlives the next fetch. NULL and a blob
// both give an invalid QVariant; isNull() tells them apart.
QVariant RowView::value(int i) const
{
    return visit(i, RowViewOverloads{
        [](std::nullptr_t) { return QVariant(); },
        [](std::int64_t v) { return QVariant(qlonglong(v)); },
        [](ScaledInteger v) { return QVariant(v.toDouble()); },
        [](double v) { return QVariant(v); },
        [this, i](std::string_view s) {
            if (column(i).charset == CharsetOctets)
                return QVariant(QByteArray(s.data(), qsizetype(s.size())));
            return QVariant(QString::fromUtf8(s.data(), qsizetype(s.size())));
        },
        [](FbDate v) { return QVariant(v.toQDate()); },
        [](FbTime v) { return QVariant(v.toQTime()); },
        [](FbTimestamp v) { return QVariant(v.toQDateTime()); },
        [](bool v) { return QVariant(v); },
        [](BlobId) { return QVariant(); },
    });
}

} // namespace zelkor::db
