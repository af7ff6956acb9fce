// Result set to table stream.
#include "platform/dataservice/resultstreamer.h"

#include "platform/data/streambytes.h"

#include <QDateTime>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace zelkor::data {

using db::ColumnInfo;
using db::SqlType;

namespace {

constexpr qint64 kMsecsPerDay = 86'400'000;

template <class... F> struct Overloads : F... { using F::operator()...; };
template <class... F> Overloads(F...) -> Overloads<F...>;

// Whether a column's natural field type is the one the stream declares, so its
// value can be copied from the row buffer without conversion.
bool encodesDirectly(const ColumnInfo &column, const FieldDef &field)
{
    return ResultStreamer::fieldOf(column).type == field.type;
}

// Writes the stream's encoding through a pointer into room made beforehand,
// with the names of ByteWriter.
class PointerWriter
{
public:
    explicit PointerWriter(char *at) : m_at(at) {}
    char *at() const { return m_at; }
    void u8(quint8 v) { put(v); }
    void u32(quint32 v) { put(v); }
    void i16(qint16 v) { put(v); }
    void i32(qint32 v) { put(v); }
    void i64(qint64 v) { put(v); }
    void f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        put(bits);
    }
    void blob(const char *data, qsizetype size)
    {
        u32(static_cast<quint32>(size));
        std::memcpy(m_at, data, std::size_t(size));
        m_at += size;
    }

private:
    template <typename T>
    void put(T v)
    {
        qToLittleEndian(v, m_at);
        m_at += sizeof(T);
    }
    char *m_at;
};

// Writes one row's values in the stream's encoding straight from the fetched
// buffer (no QVariant, no QString; text goes through as the engine's UTF-8)
// and tells markNull(i) of each null. Blobs are read only where the writer
// can take them; a bounded row has none.
template <typename Writer, typename MarkNull>
void encodeValues(db::ResultSet &result, const FieldList &fields, Writer &w, MarkNull markNull)
{
    const db::RowView row = result.row();
    const int n = int(fields.size());
    for (int i = 0; i < n; ++i) {
        const FieldType type = fields[i].type;
        const bool isNull = row.visit(i, Overloads{
            [](std::nullptr_t) { return true; },
            [&](std::int64_t v) {
                if (type == FieldType::SmallInt) w.i16(static_cast<qint16>(v));
                else if (type == FieldType::Integer) w.i32(static_cast<qint32>(v));
                else w.i64(v);
                return false;
            },
            [&](db::ScaledInteger v) { w.f64(v.toDouble()); return false; },
            [&](double v) { w.f64(v); return false; },
            [&](std::string_view v) { w.blob(v.data(), qsizetype(v.size())); return false; },
            [&](db::FbDate v) { w.i32(static_cast<qint32>(v.days + db::FbDate::kJulianDayOfZero)); return false; },
            [&](db::FbTime v) { w.u32(v.ticks / 10); return false; },
            [&](db::FbTimestamp v) {
                w.i64((v.date.days + db::FbDate::kJulianDayOfZero) * kMsecsPerDay + v.time.ticks / 10);
                return false;
            },
            [&](bool v) { w.u8(v ? 1 : 0); return false; },
            [&](db::BlobId) {
                if constexpr (std::is_same_v<Writer, ByteWriter>) {
                    w.blob(result.readBlob(i));
                    return false;
                } else {
                    return true;  // no blob column reaches here
                }
            },
        });
        if (isNull)
            markNull(i);
    }
}

// Appends one row, value by value through the array.
void encodeRow(db::ResultSet &result, const FieldList &fields, QByteArray &out)
{
    const qsizetype bitmapAt = out.size();
    out.append((int(fields.size()) + 7) / 8, '\0');
    ByteWriter w(out);
    encodeValues(result, fields, w, [&](int i) {
        out[bitmapAt + i / 8] = static_cast<char>(out[bitmapAt + i / 8] | (1 << (i % 8)));
    });
}

// The most bytes one row of these columns takes in the stream's encoding, or
// -1 when a column's values have no bound (blobs).
qsizetype rowBound(const std::vector<ColumnInfo> &columns)
{
    qsizetype bound = qsizetype(columns.size() + 7) / 8;
    for (const ColumnInfo &c : columns) {
        if (c.type == SqlType::Blob)
            return -1;
        bound += (c.type == SqlType::Text || c.type == SqlType::Varying) ? 4 + qsizetype(c.length) : 8;
    }
    return bound;
}

// encodeRow for columns without blobs: the row is written through a pointer
// into room made once for the longest row, not value by value through the array.
void encodeBoundedRow(db::ResultSet &result, const FieldList &fields, QByteArray &out, qsizetype bound)
{
    const int n = int(fields.size());
    const qsizetype start = out.size();
    out.resize(start + bound);
    char *const bitmap = out.data() + start;
    std::memset(bitmap, 0, std::size_t((n + 7) / 8));
    PointerWriter w(bitmap + (n + 7) / 8);
    encodeValues(result, fields, w, [bitmap](int i) { bitmap[i / 8] = static_cast<char>(bitmap[i / 8] | (1 << (i % 8))); });
    out.resize(start + (w.at() - bitmap));
}

} // namespace

QVariant ResultStreamer::valueOf(const db::RowView &row, int column, const FieldDef &field)
{
    const bool octets = row.column(column).charset == db::CharsetOctets;
    const QVariant natural = row.visit(column, Overloads{
        [](std::nullptr_t) { return QVariant(); },
        [](std::int64_t v) { return QVariant(qlonglong(v)); },
        [](db::ScaledInteger v) { return QVariant(v.toDouble()); },
        [](double v) { return QVariant(v); },
        [octets](std::string_view v) {
            return octets ? QVariant(QByteArray(v.data(), qsizetype(v.size())))
                          : QVariant(QString::fromUtf8(v.data(), qsizetype(v.size())));
        },
        [](db::FbDate v) { return QVariant(v.toQDate()); },
        [](db::FbTime v) { return QVariant(v.toQTime()); },
        [](db::FbTimestamp v) { return QVariant(QDateTime(v.date.toQDate(), v.time.toQTime(), Qt::UTC)); },
        [](bool v) { return QVariant(v); },
        [](db::BlobId) { return QVariant(); },
    });
    return RowCodec::checkedValue(field, natural);
}

FieldDef ResultStreamer::fieldOf(const ColumnInfo &c)
{
    FieldDef f;
    f.name = c.alias.isEmpty() ? c.name : c.alias;
    f.flags = c.nullable ? 0 : FieldRequired;
    switch (c.type) {
    case SqlType::Short: f.type = c.scale == 0 ? FieldType::SmallInt : FieldType::Float; break;
    case SqlType::Long: f.type = c.scale == 0 ? FieldType::Integer : FieldType::Float; break;
    case SqlType::Int64: f.type = c.scale == 0 ? FieldType::LargeInt : FieldType::Float; break;
    case SqlType::Float:
    case SqlType::Double:
    case SqlType::DFloat: f.type = FieldType::Float; break;
    case SqlType::Text:
    case SqlType::Varying:
        f.type = c.isBinaryText() ? FieldType::Blob : FieldType::Text;
        f.size = c.isBinaryText() ? 0 : c.characters();
        break;
    case SqlType::Date: f.type = FieldType::Date; break;
    case SqlType::Time: f.type = FieldType::Time; break;
    case SqlType::Timestamp: f.type = FieldType::DateTime; break;
    case SqlType::Boolean: f.type = FieldType::Boolean; break;
    case SqlType::Blob: f.type = c.isTextBlob() ? FieldType::Memo : FieldType::Blob; break;
    default: f.type = FieldType::Text; break;
    }
    return f;
}

FieldList ResultStreamer::fieldsOf(const std::vector<ColumnInfo> &columns, const DatasetDef *dataset)
{
    FieldList fields;
    for (const ColumnInfo &c : columns) {
        FieldDef f = fieldOf(c);
        if (dataset) {
            for (const auto &[name, type] : dataset->typeOverrides) {
                if (name.compare(f.name, Qt::CaseInsensitive) == 0) {
                    f.type = type.type;
                    f.size = type.size;
                }
            }
            if (dataset->isKey(f.name))
                f.flags |= FieldKey;
            if (!dataset->generatorOf(f.name).isEmpty())
                f.flags |= FieldGenerated;
            if (dataset->columnOf(f.name).isEmpty())
                f.flags |= FieldReadOnly | (dataset->canSave() ? FieldJoined : 0);
        }
        fields.append(f);
    }
    return fields;
}

ResultStreamer::Plan ResultStreamer::plan(const std::vector<ColumnInfo> &columns, const DatasetDef *dataset)
{
    Plan plan;
    plan.dataset = dataset;
    plan.fields = fieldsOf(columns, dataset);
    plan.direct = true;
    for (int i = 0; i < plan.fields.size(); ++i)
        plan.direct = plan.direct && encodesDirectly(columns[std::size_t(i)], plan.fields[i]);
    return plan;
}

qint64 ResultStreamer::write(db::ResultSet &result, const QString &tableName, const DatasetDef *dataset,
                             int maxRecords, TableStreamWriter &writer)
{
    return write(result, tableName, plan(result.columns(), dataset), maxRecords, writer);
}

qint64 ResultStreamer::write(db::ResultSet &result, const QString &tableName, const Plan &plan, int maxRecords,
                             TableStreamWriter &writer)
{
    const FieldList &fields = plan.fields;
    const bool direct = plan.direct;
    writer.beginTable(tableName, fields);
    qint64 count = 0;
    const int n = static_cast<int>(fields.size());
    // Rows whose longest form is short are written into room made for it;
    // wider ones (long text columns) are appended value by value, so that a
    // batch never grows for room its rows do not use.
    constexpr qsizetype kRoomForRowsUpTo = 16 * 1024;
    const qsizetype bound = direct ? rowBound(result.columns()) : -1;
    const bool bounded = bound >= 0 && bound <= kRoomForRowsUpTo;
    Row row(n);
    while ((maxRecords < 0 || count < maxRecords) && result.fetch()) {
        if (bounded) {
            // Grown as appending would grow it, but never past a full batch and its last row.
            QByteArray &batch = writer.batch();
            if (batch.capacity() - batch.size() < bound)
                batch.reserve(std::max(batch.size() + bound,
                                       std::min(2 * batch.capacity(), 16 + writer.batchBytes() + bound)));
            encodeBoundedRow(result, fields, batch, bound);
            writer.rowAppended();
        } else if (direct) {
            encodeRow(result, fields, writer.batch());
            writer.rowAppended();
        } else {
            for (int i = 0; i < n; ++i)
                row[i] = result.value(i);
            writer.addRow(row);
        }
        ++count;
    }
    result.close();
    writer.endTable();
    return count;
}

} // namespace zelkor::data
