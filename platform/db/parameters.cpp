// Conversion of parameter values into the statement's declared types.
#include "platform/db/parameters.h"

#include "platform/db/blobio.h"
#include "platform/db/dberror.h"
#include "platform/db/rowview.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace zelkor::db {

namespace {

// Turns bound values into the bytes of Firebird's input message, each at the offset and in the
// type the statement declares. The typed setters lead to assign(), which drops earlier blob
// contents, sets the null flag and hands the value to the writer for the declared type. A value
// that does not convert ends in fail() or failTooLong(), which throw. Blob contents take a longer
// way: they wait beside the message until prepareBuffer() writes them in the transaction of the
// execute and puts their ids into the slots.
template <class... Fs>
struct ParameterOverloads : Fs... { using Fs::operator()...; };
// Lets the compiler deduce the lambda types from a braced list. std::visit then gets one callable,
// and overload resolution picks the lambda for the type the variant holds.
template <class... Fs>
ParameterOverloads(Fs...) -> ParameterOverloads<Fs...>;

// Exact decimal text to an integer scaled by 10^scale (scale <= 0), rounding half
// away from zero; false for anything but [sign]digits[.digits].
constexpr __int128 kMagnitudeLimit = __int128(std::numeric_limits<std::int64_t>::max()) + 1;

// Gathers the digits without their sign in 128 bits and applies padding, rounding and sign at the
// end. With scale -2, "-12.345" collects 1234, the dropped 5 asks for rounding up, and the result
// is -1235; "7" is padded to 700.
bool parseScaled(const QString &text, int scale, std::int64_t &out)
{
    const QString s = text.trimmed();
    qsizetype at = 0;
    bool negative = false;
    if (at < s.size() && (s[at] == QLatin1Char('-') || s[at] == QLatin1Char('+')))
        negative = s[at++] == QLatin1Char('-');
    const int wanted = -scale;
    __int128 value = 0;
    int decimals = 0;
    bool seenDigit = false, seenPoint = false, dropped = false, roundUp = false;
    for (; at < s.size(); ++at) {
        const char16_t c = s[at].unicode();
        if (c == u'.' && !seenPoint) {
            seenPoint = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return false;
        seenDigit = true;
        // With scale 0 the very first digit after the point lands here, so "2.5" gives 3. Dropped
        // digits are still checked to be digits by the test above.
        if (seenPoint && decimals == wanted) {
            // Only the first dropped digit decides the rounding.
            if (!dropped)
                roundUp = c >= u'5';
            dropped = true;
            continue;
        }
        value = value * 10 + (c - u'0');
        // Tested after each digit, so the value stays below about ten times 2^63 and cannot
        // overflow 128 bits, however long the text is.
        if (value > kMagnitudeLimit)
            return false;
        if (seenPoint)
            ++decimals;
    }
    // Empty text, a lone sign and a lone point end here, while ".5" and "5." are accepted.
    if (!seenDigit)
        return false;
    // Up to 19 added zeros fit into 128 bits: 2^63 times 10^19 is about 9.2e37, and the type
    // reaches about 1.7e38. The final range test can therefore wait until after the rounding.
    for (; decimals < wanted; ++decimals)
        value *= 10;
    if (roundUp)
        value += 1;
    // The negative range reaches one further than the positive one.
    if (value > (negative ? kMagnitudeLimit : kMagnitudeLimit - 1))
        return false;
    out = std::int64_t(negative ? -value : value);
    return true;
}

// Brings common spellings to the ISO form first: "2024/03/05 14:30:00" becomes
// "2024-03-05T14:30:00". A date without a time stands for the start of that day. Other text gives
// an invalid value, which the writers turn into an error.
QDateTime parseDateTime(const QString &text)
{
    QString s = text.trimmed();
    s.replace(QLatin1Char('/'), QLatin1Char('-'));
    const qsizetype blank = s.indexOf(QLatin1Char(' '));
    if (blank > 0)
        s[blank] = QLatin1Char('T');
    QDateTime value = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!value.isValid()) {
        const QDate date = QDate::fromString(s, Qt::ISODate);
        if (date.isValid())
            value = QDateTime(date, QTime(0, 0));
    }
    return value;
}

QTime parseTime(const QString &text)
{
    return QTime::fromString(text.trimmed(), Qt::ISODateWithMs);
}

// Upper and lower case count the same. Unknown text, the empty one included, gives no value rather
// than false, so that writeBoolean() can refuse it.
std::optional<bool> parseBool(const QString &text)
{
    const QString s = text.trimmed().toLower();
    if (s == QLatin1String("true") || s == QLatin1String("t") || s == QLatin1String("1") || s == QLatin1String("y"))
        return true;
    if (s == QLatin1String("false") || s == QLatin1String("f") || s == QLatin1String("0") || s == QLatin1String("n"))
        return false;
    return std::nullopt;
}

} // namespace

// The buffer and the blob list take their sizes from m_layout, because the argument has been moved
// from by then. This relies on m_layout being declared before them in the class.
Parameters::Parameters(MessageLayout layout, QString purpose)
    : m_layout(std::move(layout))
    , m_purpose(std::move(purpose))
    , m_buffer(m_layout.length(), 0)
    , m_pendingBlobs(m_layout.columns().size())
{
    // A zero null flag means "has a value", so without this call the zero-filled buffer would bind
    // zeros for parameters nobody has set.
    clear();
}

// The message counts parameters from 1, the error's index from 0: i = 2 is shown as parameter 3.
void Parameters::fail(int i, const QString &reason, ParameterError::Reason kind) const
{
    throw ParameterError(m_purpose, QStringLiteral("参数 %1：%2").arg(i + 1).arg(reason), i, kind);
}

void Parameters::failTooLong(int i, const QString &reason, int limit, int length) const
{
    ParameterError e(m_purpose, QStringLiteral("参数 %1：%2").arg(i + 1).arg(reason), i, ParameterError::Reason::TooLong);
    e.limit = limit;
    e.length = length;
    throw e;
}

void Parameters::clear()
{
    // Only the flags and pending contents are reset. Old bytes stay in the slots, where the null
    // flag makes them meaningless.
    for (int i = 0; i < count(); ++i) {
        setNullFlag(i, true);
        m_pendingBlobs[std::size_t(i)].reset();
    }
}

void Parameters::setNullFlag(int i, bool null)
{
    const std::int16_t flag = null ? -1 : 0;
    // Copied bytewise because the buffer is an array of bytes and the flag's offset is only known
    // at run time.
    std::memcpy(m_buffer.data() + info(i).nullOffset, &flag, sizeof flag);
}

void Parameters::setNull(int i) { assign(i, std::monostate{}); }
void Parameters::setInt64(int i, std::int64_t value) { assign(i, value); }
void Parameters::setDouble(int i, double value) { assign(i, value); }
void Parameters::setText(int i, const QString &value) { assign(i, value); }
void Parameters::setBytes(int i, const QByteArray &value) { assign(i, value); }
// A default Value holds monostate, its first alternative. An invalid date therefore binds NULL
// instead of raising an error, and the two setters below do the same for times.
void Parameters::setDate(int i, const QDate &value) { assign(i, value.isValid() ? Value(value) : Value()); }
void Parameters::setTime(int i, const QTime &value) { assign(i, value.isValid() ? Value(value) : Value()); }
void Parameters::setDateTime(int i, const QDateTime &value) { assign(i, value.isValid() ? Value(value) : Value()); }
void Parameters::setBool(int i, bool value) { assign(i, value); }
void Parameters::setBlobId(int i, BlobId value) { assign(i, value); }

// Chooses the setter by the type stored in the QVariant. Types without a case, strings among them,
// are bound as text, and the writer for the declared type parses that text.
void Parameters::setValue(int i, const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        setNull(i);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool: setBool(i, value.toBool()); return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::LongLong: setInt64(i, value.toLongLong()); return;
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong v = value.toULongLong();
        // Anything above 2^63 - 1 would turn negative in the cast below, so it is refused first.
        if (v > qulonglong(std::numeric_limits<std::int64_t>::max()))
            fail(i, QStringLiteral("数值超出范围"));
        setInt64(i, std::int64_t(v));
        return;
    }
    case QMetaType::Double:
    case QMetaType::Float: setDouble(i, value.toDouble()); return;
    case QMetaType::QByteArray: setBytes(i, value.toByteArray()); return;
    case QMetaType::QDate: setDate(i, value.toDate()); return;
    case QMetaType::QTime: setTime(i, value.toTime()); return;
    case QMetaType::QDateTime: setDateTime(i, value.toDateTime()); return;
    default: break;
    }
    const QString text = value.toString();
    const ColumnInfo &c = info(i);
    // Text parameters (the usual case) take the text as it is, without a trimmed copy.
    if (!c.isText() && c.type != SqlType::Blob && text.trimmed().isEmpty()) {
        setNull(i);
        return;
    }
    setText(i, text);
}

void Parameters::assign(int i, const Value &value)
{
    // info() and the blob list are indexed without a check of their own, so a wrong index has to
    // stop here.
    if (i < 0 || i >= count())
        throw DbError(m_purpose, QStringLiteral("参数 %1 不存在（共 %2 个参数）").arg(i + 1).arg(count()));
    // Contents left from an earlier binding would otherwise be written at the next execute, and
    // their id would replace a newly bound one in the slot.
    m_pendingBlobs[std::size_t(i)].reset();
    const bool null = std::holds_alternative<std::monostate>(value);
    setNullFlag(i, null);
    // NULL returns before the type is looked at, so it can be bound even to the array and quad
    // types, which accept no value.
    if (null)
        return;
    switch (info(i).type) {
    case SqlType::Text:
    case SqlType::Varying: writeText(i, textOf(i, value)); return;
    case SqlType::Short:
    case SqlType::Long:
    case SqlType::Int64: writeInteger(i, value); return;
    case SqlType::Float:
    case SqlType::Double:
    case SqlType::DFloat: writeFloating(i, value); return;
    case SqlType::Date: writeDate(i, value); return;
    case SqlType::Time: writeTime(i, value); return;
    case SqlType::Timestamp: writeTimestamp(i, value); return;
    case SqlType::Boolean: writeBoolean(i, value); return;
    case SqlType::Blob: writeBlob(i, value); return;
    case SqlType::Null: return;  // only the flag matters ("? is null")
    case SqlType::Quad:
    case SqlType::Array: break;
    }
    fail(i, QStringLiteral("不支持的参数类型 %1").arg(unsigned(info(i).type)), ParameterError::Reason::Other);
}

// Gives the text form used for text columns and for blob contents. Byte arrays pass unchanged, and
// a double takes the shortest form that reads back as the same number, so 0.1 stays "0.1".
QByteArray Parameters::textOf(int i, const Value &value) const
{
    return std::visit(ParameterOverloads{
        [](std::monostate) { return QByteArray(); },
        [](std::int64_t v) { return QByteArray::number(qlonglong(v)); },
        [](double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest).toUtf8(); },
        [](const QString &v) { return v.toUtf8(); },
        [](const QByteArray &v) { return v; },
        [](const QDate &v) { return v.toString(QStringLiteral("yyyy-MM-dd")).toUtf8(); },
        [](const QTime &v) { return v.toString(QStringLiteral("hh:mm:ss.zzz")).toUtf8(); },
        [](const QDateTime &v) { return v.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toUtf8(); },
        [](bool v) { return QByteArray(v ? "true" : "false"); },
        [this, i](BlobId) -> QByteArray {
            // fail() does not return. The lambda still spells out QByteArray as its result,
            // because std::visit needs the same return type from every alternative.
            fail(i, QStringLiteral("大对象标识不能作为文本"), ParameterError::Reason::Other);
        },
    }, value);
}

void Parameters::writeText(int i, const QByteArray &bytes)
{
    const ColumnInfo &c = info(i);
    // Continuation bytes (10xxxxxx) of UTF-8 do not start a character.
    const auto characters = [&] {
        // In UTF-8 "é" is two bytes but counts once; in other character sets each byte is taken as
        // one character.
        return c.charset == CharsetUtf8
            ? int(std::count_if(bytes.begin(), bytes.end(), [](char b) { return (b & 0xC0) != 0x80; }))
            : int(bytes.size());
    };
    // This test keeps the copies below inside the slot, so it has to come before them.
    if (unsigned(bytes.size()) > c.length)
        failTooLong(i, QStringLiteral("文本长度 %1 字节超过参数长度 %2 字节").arg(bytes.size()).arg(c.length),
                    int(c.characters()), characters());
    // Firebird reserves four bytes per UTF-8 character, so the byte test alone is too wide: eleven
    // ASCII letters fit the 40 bytes of a VARCHAR(10) but exceed its ten characters.
    if (c.charset == CharsetUtf8 && unsigned(characters()) > c.characters())
        failTooLong(i, QStringLiteral("文本长度 %1 个字符超过参数长度 %2 个字符").arg(characters()).arg(c.characters()),
                    int(c.characters()), characters());
    unsigned char *p = slot(i);
    // A varying slot starts with a two-byte length and the text follows it. Bytes after that
    // length do not count, so leftovers of a longer earlier value need no clearing.
    if (c.type == SqlType::Varying) {
        const auto length = std::uint16_t(bytes.size());
        std::memcpy(p, &length, sizeof length);
        std::memcpy(p + 2, bytes.constData(), std::size_t(bytes.size()));
        return;
    }
    std::memcpy(p, bytes.constData(), std::size_t(bytes.size()));
    // A fixed-length slot has no length field and must be filled to its end: "AB" in a five-byte
    // CHAR gets three blanks, or three zero bytes in a binary column.
    std::memset(p + bytes.size(), c.charset == CharsetOctets ? 0 : ' ', c.length - unsigned(bytes.size()));
}

// Brings every accepted source to one 64-bit integer at the declared scale, then narrows it to the
// column's width. For NUMERIC(15,2) the scale is -2 and the factor 100, so the integer 42 is
// stored as 4200 and the double 3.5 as 350.
void Parameters::writeInteger(int i, const Value &value)
{
    const ColumnInfo &c = info(i);
    const double factor = std::pow(10.0, -c.scale);
    std::int64_t scaled = 0;
    bool ok = std::visit(ParameterOverloads{
        [&](std::int64_t v) {
            if (c.scale >= 0) {
                scaled = v;
                return true;
            }
            // The product may exceed 64 bits, so it is formed in 128 and tested there. The
            // narrowed copy is used only when that test passes.
            const __int128 wide = __int128(v) * __int128(std::llround(factor));
            scaled = std::int64_t(wide);
            return wide >= std::numeric_limits<std::int64_t>::min() && wide <= std::numeric_limits<std::int64_t>::max();
        },
        [&](double v) {
            // Halves go away from zero, as in parseScaled(), so the double 2.5 and the text "2.5"
            // both store 3 in an INTEGER.
            const double rounded = std::round(v * factor);
            scaled = std::int64_t(rounded);
            return std::isfinite(rounded) && std::fabs(rounded) < 9.2e18;
        },
        [&](bool v) {
            scaled = v ? std::llround(factor) : 0;
            return true;
        },
        [&](const QString &v) { return parseScaled(v, std::min(c.scale, 0), scaled); },
        [&](const QByteArray &v) { return parseScaled(QString::fromUtf8(v), std::min(c.scale, 0), scaled); },
        [&](const auto &) { return false; },
    }, value);
    if (!ok)
        fail(i, QStringLiteral("值不是有效的数值或超出范围"));
    unsigned char *p = slot(i);
    // The limits apply to the scaled number, not to the value as given: 400 for a SMALLINT with
    // scale -2 is 40000 and is refused, since 32767 is the most it holds.
    if (c.type == SqlType::Short) {
        if (scaled < std::numeric_limits<std::int16_t>::min() || scaled > std::numeric_limits<std::int16_t>::max())
            fail(i, QStringLiteral("数值超出范围"));
        const auto v = std::int16_t(scaled);
        std::memcpy(p, &v, sizeof v);
    } else if (c.type == SqlType::Long) {
        if (scaled < std::numeric_limits<std::int32_t>::min() || scaled > std::numeric_limits<std::int32_t>::max())
            fail(i, QStringLiteral("数值超出范围"));
        const auto v = std::int32_t(scaled);
        std::memcpy(p, &v, sizeof v);
    } else {
        std::memcpy(p, &scaled, sizeof scaled);
    }
}

// Text is read with a point as decimal mark whatever the locale, and exponents such as "1e3" are
// accepted here, unlike in writeInteger(). Dates, times and blob ids are refused.
void Parameters::writeFloating(int i, const Value &value)
{
    double number = 0;
    const bool ok = std::visit(ParameterOverloads{
        [&](std::int64_t v) { number = double(v); return true; },
        [&](double v) { number = v; return true; },
        [&](bool v) { number = v ? 1 : 0; return true; },
        [&](const QString &v) { bool good = false; number = v.trimmed().toDouble(&good); return good; },
        [&](const QByteArray &v) { bool good = false; number = v.trimmed().toDouble(&good); return good; },
        [&](const auto &) { return false; },
    }, value);
    if (!ok)
        fail(i, QStringLiteral("值不是有效的数值"));
    if (info(i).type == SqlType::Float) {
        const auto v = float(number);
        std::memcpy(slot(i), &v, sizeof v);
    } else {
        std::memcpy(slot(i), &number, sizeof number);
    }
}

namespace {

// Value is private to Parameters, so the variant is spelled out here and has to list the same
// types in the same order. Kinds without a date, such as numbers or a lone QTime, give an invalid
// result.
QDateTime dateTimeOf(const std::variant<std::monostate, std::int64_t, double, QString, QByteArray, QDate, QTime,
                                        QDateTime, bool, BlobId> &value)
{
    if (const auto *v = std::get_if<QDateTime>(&value))
        return *v;
    if (const auto *v = std::get_if<QDate>(&value))
        return QDateTime(*v, QTime(0, 0));
    if (const auto *v = std::get_if<QString>(&value))
        return parseDateTime(*v);
    if (const auto *v = std::get_if<QByteArray>(&value))
        return parseDateTime(QString::fromUtf8(*v));
    return {};
}

} // namespace

void Parameters::writeDate(int i, const Value &value)
{
    // A time of day is accepted and left out: "2024-03-05 14:30:00" stores the day alone.
    const QDateTime dt = dateTimeOf(value);
    if (!dt.isValid())
        fail(i, QStringLiteral("值不是有效的日期"));
    const FbDate date = FbDate::fromQDate(dt.date());
    std::memcpy(slot(i), &date.days, sizeof date.days);
}

void Parameters::writeTime(int i, const Value &value)
{
    QTime time;
    if (const auto *v = std::get_if<QTime>(&value))
        time = *v;
    else if (const auto *s = std::get_if<QString>(&value))
        time = parseTime(*s);
    // What is not a time by itself may still carry one: a QDateTime gives its time part, and a
    // plain date gives midnight.
    if (!time.isValid())
        time = dateTimeOf(value).time();
    if (!time.isValid())
        fail(i, QStringLiteral("值不是有效的时间"));
    const FbTime t = FbTime::fromQTime(time);
    std::memcpy(slot(i), &t.ticks, sizeof t.ticks);
}

void Parameters::writeTimestamp(int i, const Value &value)
{
    const QDateTime dt = dateTimeOf(value);
    if (!dt.isValid())
        fail(i, QStringLiteral("值不是有效的日期时间"));
    const FbDate date = FbDate::fromQDate(dt.date());
    const FbTime time = FbTime::fromQTime(dt.time());
    // A timestamp slot holds the day number first and the time ticks four bytes later.
    std::memcpy(slot(i), &date.days, sizeof date.days);
    std::memcpy(slot(i) + 4, &time.ticks, sizeof time.ticks);
}

void Parameters::writeBoolean(int i, const Value &value)
{
    std::optional<bool> flag;
    if (const auto *v = std::get_if<bool>(&value))
        flag = *v;
    else if (const auto *n = std::get_if<std::int64_t>(&value))
        flag = *n != 0;
    else if (const auto *s = std::get_if<QString>(&value))
        flag = parseBool(*s);
    // Integers and text differ here: the integer 2 counts as true, while the text "2" has no
    // meaning for parseBool() and is refused, as are doubles.
    if (!flag)
        fail(i, QStringLiteral("值不是有效的逻辑值"));
    *slot(i) = *flag ? 1 : 0;
}

void Parameters::writeBlob(int i, const Value &value)
{
    // An id names a blob that already exists, so it goes straight into the slot and nothing stays
    // pending.
    if (const auto *id = std::get_if<BlobId>(&value)) {
        std::memcpy(slot(i), id, sizeof *id);
        return;
    }
    // A blob can only be created inside a transaction, which is not known while binding. The
    // contents are kept as bytes until then; a number is kept as its text, 42 as "42".
    m_pendingBlobs[std::size_t(i)] = textOf(i, value);
}

unsigned char *Parameters::prepareBuffer(Firebird::IAttachment *attachment, Firebird::ITransaction *transaction)
{
    for (int i = 0; i < count(); ++i) {
        auto &pending = m_pendingBlobs[std::size_t(i)];
        // Empty contents still count as pending and produce an empty blob; only NULL or a bound id
        // is passed over.
        if (!pending)
            continue;
        const BlobId id = BlobIo::write(attachment, transaction, *pending, m_purpose);
        std::memcpy(slot(i), &id, sizeof id);
        // Blob ids belong to one transaction: the contents stay pending for the next execute.
    }
    return m_buffer.data();
}

} // namespace zelkor::db
