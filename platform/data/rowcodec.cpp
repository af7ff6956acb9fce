// Field-list and row encoding.
#include "platform/data/rowcodec.h"

#include <cstring>

#include <QDateTime>

#include <algorithm>

namespace zelkor::data {

namespace {

// The 64-bit type matters: a Julian day times this number is far beyond 32 bits.
constexpr qint64 kMsecsPerDay = 86'400'000;
// Julian days of 0001-01-01 and 9999-12-31: the engine's date range.
constexpr qint64 kFirstDay = 1721426;
constexpr qint64 kLastDay = 5373484;

// Declared ahead because skipValue hands some types to readValue, which is defined after it.
QVariant readValue(ByteReader &in, const FieldDef &field, const StreamLimits &limits);

// Expects a value that is not NULL, since writeRow records NULLs in the bitmap alone. The widths
// chosen here must stay in step with readValue and skipValue: a row stores no offsets, so one
// wrong width shifts every value after it.
void writeValue(ByteWriter &out, FieldType type, const QVariant &v)
{
    switch (type) {
    case FieldType::SmallInt: out.i16(static_cast<qint16>(v.toInt())); break;
    case FieldType::Integer: out.i32(v.toInt()); break;
    case FieldType::LargeInt: out.i64(v.toLongLong()); break;
    case FieldType::Float: out.f64(v.toDouble()); break;
    case FieldType::Boolean: out.u8(v.toBool() ? 1 : 0); break;
    case FieldType::Text:
    case FieldType::Memo: out.str32(v.toString()); break;
    case FieldType::Blob: out.blob(v.toByteArray()); break;
    case FieldType::Date: out.i32(static_cast<qint32>(v.toDate().toJulianDay())); break;
    case FieldType::Time: out.u32(static_cast<quint32>(v.toTime().msecsSinceStartOfDay())); break;
    case FieldType::DateTime: {
        // Date and time go out as the value shows them, with no conversion between time zones, and
        // the zone itself is not written. One second past midnight on 2000-01-01 (Julian day
        // 2451545) becomes 2451545 * 86400000 + 1000 = 211813488001000.
        const QDateTime dt = v.toDateTime();
        out.i64(dt.date().toJulianDay() * kMsecsPerDay + dt.time().msecsSinceStartOfDay());
        break;
    }
    }
}

// Must consume exactly the bytes readValue would for the same field, or the next value is read
// from the wrong place.
void skipValue(ByteReader &in, const FieldDef &field, const StreamLimits &limits)
{
    switch (field.type) {
    case FieldType::SmallInt: in.skip(2, "a value"); return;
    case FieldType::Integer: in.skip(4, "a value"); return;
    case FieldType::LargeInt:
    case FieldType::Float: in.skip(8, "a value"); return;
    case FieldType::Text:
    case FieldType::Memo:
    case FieldType::Blob: {
        const quint32 n = in.u32();
        // The length is held to the same caps as a real read, so skipping a value does not let an
        // oversized one through.
        const quint32 cap = field.type == FieldType::Blob ? limits.maxBlobBytes : limits.maxTextBytes;
        if (n > cap)
            throw DataError(QStringLiteral("field %1: %2 bytes is over the limit of %3").arg(field.name).arg(n).arg(cap));
        in.skip(n, "a value");
        return;
    }
    default:
        readValue(in, field, limits);  // small fixed values with range checks
    }
}

QVariant readValue(ByteReader &in, const FieldDef &field, const StreamLimits &limits)
{
    switch (field.type) {
    case FieldType::SmallInt: return QVariant(static_cast<int>(in.i16()));
    case FieldType::Integer: return QVariant(in.i32());
    case FieldType::LargeInt: return QVariant(static_cast<qlonglong>(in.i64()));
    case FieldType::Float: return QVariant(in.f64());
    case FieldType::Boolean: {
        const quint8 b = in.u8();
        if (b > 1)
            throw DataError(QStringLiteral("field %1: boolean byte %2").arg(field.name).arg(b));
        return QVariant(b == 1);
    }
    case FieldType::Text:
    case FieldType::Memo: return QVariant(in.str32(limits.maxTextBytes, "a text value"));
    case FieldType::Blob: return QVariant(in.blob(limits.maxBlobBytes, "a blob value"));
    case FieldType::Date: {
        const qint64 day = in.i32();
        // Both ends belong to the range. The test comes before the QDate is built, so a bad day
        // number is reported with the field's name.
        if (day < kFirstDay || day > kLastDay)
            throw DataError(QStringLiteral("field %1: date out of range").arg(field.name));
        return QVariant(QDate::fromJulianDay(day));
    }
    case FieldType::Time: {
        const quint32 ms = in.u32();
        if (ms >= kMsecsPerDay)
            throw DataError(QStringLiteral("field %1: time out of range").arg(field.name));
        return QVariant(QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
    }
    case FieldType::DateTime: {
        const qint64 v = in.i64();
        // The upper bound is the first millisecond after the last day and is itself excluded, so
        // 9999-12-31 23:59:59.999 still passes. Values that pass are positive, which lets the
        // division and remainder below split them cleanly into day and time of day.
        if (v < kFirstDay * kMsecsPerDay || v >= (kLastDay + 1) * kMsecsPerDay)
            throw DataError(QStringLiteral("field %1: date-time out of range").arg(field.name));
        const QDate date = QDate::fromJulianDay(v / kMsecsPerDay);
        const QTime time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(v % kMsecsPerDay));
        return QVariant(QDateTime(date, time, Qt::UTC));
    }
    }
    // Reached only by a type with no case above; nothing is consumed then. readFields refuses type
    // numbers outside the known range before they get this far.
    return {};
}

} // namespace

// The order of name, type, size and flags is the one readFields expects; change both together.
void RowCodec::writeFields(ByteWriter &out, const FieldList &fields)
{
    out.u16(static_cast<quint16>(fields.size()));
    for (const FieldDef &f : fields) {
        out.str32(f.name);
        out.u8(static_cast<quint8>(f.type));
        out.u32(f.size);
        out.u8(f.flags);
    }
}

FieldList RowCodec::readFields(ByteReader &in, const StreamLimits &limits)
{
    const quint16 count = in.u16();
    // Tested before the reserve below, so a bad count costs no memory. A list without fields is
    // refused as well.
    if (count == 0 || count > limits.maxFields)
        throw DataError(QStringLiteral("field count %1 is outside 1..%2").arg(count).arg(limits.maxFields));
    FieldList fields;
    fields.reserve(count);
    for (quint16 i = 0; i < count; ++i) {
        FieldDef f;
        f.name = in.str32(limits.maxNameBytes, "a field name");
        const quint8 type = in.u8();
        if (type == 0 || type > kLastFieldType)
            throw DataError(QStringLiteral("field %1 has unknown type %2").arg(f.name).arg(type));
        f.type = static_cast<FieldType>(type);
        f.size = in.u32();
        f.flags = in.u8();
        // An unknown flag bit is an error and is not ignored, so a new flag must be in
        // kKnownFieldFlags before lists that carry it can be read. The message gives the position,
        // counted from 1, because the name may be empty.
        if (f.name.isEmpty() || (f.flags & ~kKnownFieldFlags) != 0)
            throw DataError(QStringLiteral("field %1 is malformed").arg(i + 1));
        if (fieldIndex(fields, f.name) >= 0)
            throw DataError(QStringLiteral("field %1 appears twice").arg(f.name));
        fields.append(f);
    }
    return fields;
}

// Conversion is left to convertToFieldType; its failure becomes a DataError that quotes the value
// and names the type it should have had.
QVariant RowCodec::checkedValue(const FieldDef &field, const QVariant &value)
{
    bool ok = true;
    const QVariant v = convertToFieldType(value, field.type, &ok);
    if (!ok)
        throw DataError(QStringLiteral("field %1: \"%2\" is not a %3")
                            .arg(field.name, value.toString(), fieldTypeName(field.type, field.size)));
    return v;
}

void RowCodec::writeRow(ByteWriter &out, const FieldList &fields, const Row &row)
{
    const qsizetype n = fields.size();
    // Rounded up to whole bytes: 8 fields take one byte, 10 fields take two.
    QByteArray bitmap((n + 7) / 8, '\0');
    for (qsizetype i = 0; i < n; ++i) {
        // Field i owns bit i % 8 of byte i / 8, lowest bit first, so field 9 is bit 1 of the
        // second byte. Fields past the end of a short row count as NULL.
        if (i >= row.size() || isNullValue(row[i]))
            bitmap[i / 8] = static_cast<char>(bitmap[i / 8] | (1 << (i % 8)));
    }
    for (char c : bitmap)
        out.u8(static_cast<quint8>(c));
    for (qsizetype i = 0; i < n && i < row.size(); ++i) {
        // The same NULL test as for the bitmap: a value written while its bit is set, or left out
        // while it is clear, would put the reader out of step.
        if (!isNullValue(row[i]))
            writeValue(out, fields[i].type, row[i]);
    }
}

Row RowCodec::readRow(ByteReader &in, const FieldList &fields, const StreamLimits &limits)
{
    const qsizetype n = fields.size();
    const char *bitmap = in.take((n + 7) / 8, "a null bitmap");
    Row row(n);
    for (qsizetype i = 0; i < n; ++i) {
        if ((bitmap[i / 8] >> (i % 8)) & 1)
            continue;
        row[i] = readValue(in, fields[i], limits);
    }
    return row;
}

// The views point into the memory the reader works on, so they hold only as long as that memory
// does. A text or blob view includes the length before the content, so an empty text that is not
// NULL still has a view that is not empty.
Row RowCodec::readRow(ByteReader &in, const FieldList &fields, const StreamLimits &limits, ValueBytes &bytes)
{
    const qsizetype n = fields.size();
    const char *bitmap = in.take((n + 7) / 8, "a null bitmap");
    Row row(n);
    bytes.assign(std::size_t(n), std::string_view());
    for (qsizetype i = 0; i < n; ++i) {
        if ((bitmap[i / 8] >> (i % 8)) & 1)
            continue;
        const char *start = in.current();
        row[i] = readValue(in, fields[i], limits);
        bytes[std::size_t(i)] = std::string_view(start, std::size_t(in.current() - start));
    }
    return row;
}

// like and likeBytes must come from the same earlier row, read with the same field list. bytes
// should be another vector than likeBytes, because it is cleared before the loop and nothing would
// be left to compare.
Row RowCodec::readRowLike(ByteReader &in, const FieldList &fields, const StreamLimits &limits, const Row &like,
                          const ValueBytes &likeBytes, ValueBytes *bytes)
{
    const qsizetype n = fields.size();
    const char *bitmap = in.take((n + 7) / 8, "a null bitmap");
    Row row(n);
    if (bytes)
        bytes->assign(std::size_t(n), std::string_view());
    for (qsizetype i = 0; i < n; ++i) {
        if ((bitmap[i / 8] >> (i % 8)) & 1)
            continue;
        const char *start = in.current();
        const FieldType type = fields[i].type;
        const std::string_view same = i < like.size() && std::size_t(i) < likeBytes.size() ? likeBytes[std::size_t(i)]
                                                                                           : std::string_view();
        // The compared bytes begin with the length, so a match covers the whole value: "ab" after
        // "abc" already differs in the length. The check on the remaining bytes keeps memcmp
        // within the input. Fixed-size types are simply decoded, as sharing would save nothing.
        if ((type == FieldType::Text || type == FieldType::Memo || type == FieldType::Blob) && !same.empty()
            && in.remaining() >= qsizetype(same.size()) && std::memcmp(in.current(), same.data(), same.size()) == 0) {
            in.skip(same.size());
            row[i] = like[i];
        } else {
            row[i] = readValue(in, fields[i], limits);
        }
        // Noted for shared and decoded values alike, so the result can serve as likeBytes for a
        // further row.
        if (bytes)
            (*bytes)[std::size_t(i)] = std::string_view(start, std::size_t(in.current() - start));
    }
    return row;
}

// A row does not carry its total length, so the end is found only by stepping over each value that
// is not NULL.
void RowCodec::skipRow(ByteReader &in, const FieldList &fields, const StreamLimits &limits)
{
    const qsizetype n = fields.size();
    const char *bitmap = in.take((n + 7) / 8, "a null bitmap");
    for (qsizetype i = 0; i < n; ++i) {
        if (!((bitmap[i / 8] >> (i % 8)) & 1))
            skipValue(in, fields[i], limits);
    }
}

Row RowCodec::decodeFields(const FieldList &fields, const QByteArray &bytes, const QList<bool> &wanted)
{
    ByteReader in(bytes.constData(), bytes.size());
    const StreamLimits limits;
    const qsizetype n = fields.size();
    const char *bitmap = in.take((n + 7) / 8, "a null bitmap");
    Row row(n);
    // Nothing past the last wanted field is walked.
    qsizetype end = std::min(n, qsizetype(wanted.size()));
    // With 10 fields of which 0 and 3 are wanted, end drops from 10 to 4 and fields 4 to 9 are
    // left alone. A wanted list shorter than the fields counts as false for the rest.
    while (end > 0 && !wanted[end - 1])
        --end;
    for (qsizetype i = 0; i < end; ++i) {
        if ((bitmap[i / 8] >> (i % 8)) & 1)
            continue;
        if (wanted[i])
            row[i] = readValue(in, fields[i], limits);
        else
            skipValue(in, fields[i], limits);
    }
    return row;
}

// Walks the values up to the asked field and stops there. A NULL field and an index outside the
// list both give an invalid QVariant.
QVariant RowCodec::decodeValue(const FieldList &fields, const QByteArray &bytes, int field)
{
    ByteReader in(bytes.constData(), bytes.size());
    const StreamLimits limits;
    const qsizetype n = fields.size();
    const char *bitmap = in.take((n + 7) / 8, "a null bitmap");
    for (qsizetype i = 0; i < n && i <= field; ++i) {
        if ((bitmap[i / 8] >> (i % 8)) & 1)
            continue;
        if (i == field)
            return readValue(in, fields[i], limits);
        skipValue(in, fields[i], limits);
    }
    return {};
}

QByteArray RowCodec::encodeRow(const FieldList &fields, const Row &row)
{
    QByteArray bytes;
    ByteWriter out(bytes);
    writeRow(out, fields, row);
    return bytes;
}

// The bytes name neither fields nor types, so the field list must be the one the row was encoded
// with. The default limits apply.
Row RowCodec::decodeRow(const FieldList &fields, const QByteArray &bytes)
{
    ByteReader in(bytes.constData(), bytes.size());
    return readRow(in, fields, StreamLimits{});
}

} // namespace zelkor::data
