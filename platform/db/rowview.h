#pragma once
// Typed, non-owning access to one fetched row: the values are read straight
// from Firebird's message buffer, with no per-value allocation.
//
// For a stream writer (the data platform's table stream), per column:
//   - `columns()` gives name, alias, relation, SQL type, sub-type, length,
//     scale, character set and nullability, plus the value's offset in the buffer;
//   - `isNull(i)` reads the null flag;
//   - `visit(i, f)` hands the value to `f` in its natural type without boxing:
//       std::nullptr_t              SQL NULL
//       std::int64_t                SMALLINT, INTEGER, BIGINT with scale 0
//       ScaledInteger               NUMERIC/DECIMAL (value × 10^scale)
//       double                      FLOAT, DOUBLE PRECISION
//       std::string_view            CHAR/VARCHAR bytes (UTF-8, or raw for OCTETS:
//                                   check `column(i).charset`); CHAR is right-trimmed
//       FbDate, FbTime, FbTimestamp the engine's own encodings (cheap to convert)
//       bool                        BOOLEAN
//       BlobId                      BLOB (read it through ResultSet::readBlob)
//   - or the typed accessors below (`integer`, `number`, `textBytes`, `date`...),
//     which convert where a conversion is obvious;
//   - `data(i)` is the raw pointer for a writer that copies fixed-size values itself.
// A RowView is valid until the next fetch of its result set.

#include "platform/db/columninfo.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QVariant>

#include <cstring>
#include <string_view>
#include <vector>

namespace zelkor::db {

struct ScaledInteger
{
    std::int64_t value = 0;
    int scale = 0;  // negative: the number of decimals
    double toDouble() const;
    QString toString() const;  // exact decimal text, e.g. "-12.50"
};

// Days since 1858-11-17 (the engine's date zero).
struct FbDate
{
    std::int32_t days = 0;
    QDate toQDate() const { return QDate::fromJulianDay(days + kJulianDayOfZero); }
    static FbDate fromQDate(const QDate &date) { return {std::int32_t(date.toJulianDay() - kJulianDayOfZero)}; }
    static constexpr qint64 kJulianDayOfZero = 2400001;
};

// Ticks of 1/10000 second since midnight.
struct FbTime
{
    std::uint32_t ticks = 0;
    QTime toQTime() const { return QTime::fromMSecsSinceStartOfDay(int(ticks / 10)); }
    static FbTime fromQTime(const QTime &time) { return {std::uint32_t(time.msecsSinceStartOfDay()) * 10}; }
};

struct FbTimestamp
{
    FbDate date;
    FbTime time;
    QDateTime toQDateTime() const { return QDateTime(date.toQDate(), time.toQTime()); }
};

class RowView
{
public:
    RowView(const unsigned char *buffer, const std::vector<ColumnInfo> &columns)
        : m_buffer(buffer), m_columns(&columns) {}

    int count() const { return int(m_columns->size()); }
    const std::vector<ColumnInfo> &columns() const { return *m_columns; }
    const ColumnInfo &column(int i) const { return (*m_columns)[std::size_t(i)]; }
    // Index of the column whose alias (else name) equals `name` ignoring case; -1 when none.
    int indexOf(const QString &name) const;

    bool isNull(int i) const;
    const unsigned char *data(int i) const { return m_buffer + column(i).offset; }
    const unsigned char *buffer() const { return m_buffer; }

    template <class F>
    decltype(auto) visit(int i, F &&f) const;

    // Conversions; each throws DbError when the column's type cannot give that kind of value.
    std::int64_t integer(int i) const;        // integers (scale applied, rounded), booleans, numeric text
    double number(int i) const;               // any numeric type, scale applied
    std::string_view textBytes(int i) const;  // CHAR/VARCHAR only
    QString text(int i) const;                // any non-blob type as text; empty for NULL
    QDate date(int i) const;
    QTime time(int i) const;
    QDateTime dateTime(int i) const;
    bool boolean(int i) const;
    BlobId blobId(int i) const;
    // A boxed value for convenience (not for bulk paths); blobs answer their BlobId as an invalid
    // QVariant: use ResultSet::value() to read them.
    QVariant value(int i) const;

private:
    template <class T>
    T raw(int i, unsigned extraOffset = 0) const
    {
        T v;
        std::memcpy(&v, data(i) + extraOffset, sizeof v);
        return v;
    }
    [[noreturn]] void throwNotConvertible(int i, const char *wanted) const;

    const unsigned char *m_buffer;
    const std::vector<ColumnInfo> *m_columns;
};

template <class F>
decltype(auto) RowView::visit(int i, F &&f) const
{
    const ColumnInfo &c = column(i);
    if (isNull(i))
        return f(nullptr);
    auto integral = [&](std::int64_t v) -> decltype(auto) {
        if (c.scale == 0)
            return f(v);
        return f(ScaledInteger{v, c.scale});
    };
    switch (c.type) {
    case SqlType::Short: return integral(raw<std::int16_t>(i));
    case SqlType::Long: return integral(raw<std::int32_t>(i));
    case SqlType::Int64: return integral(raw<std::int64_t>(i));
    case SqlType::Float: return f(double(raw<float>(i)));
    case SqlType::Double:
    case SqlType::DFloat: return f(raw<double>(i));
    case SqlType::Text:
    case SqlType::Varying: return f(textBytes(i));
    case SqlType::Date: return f(FbDate{raw<std::int32_t>(i)});
    case SqlType::Time: return f(FbTime{raw<std::uint32_t>(i)});
    case SqlType::Timestamp: return f(FbTimestamp{FbDate{raw<std::int32_t>(i)}, FbTime{raw<std::uint32_t>(i, 4)}});
    case SqlType::Boolean: return f(*data(i) != 0);
    case SqlType::Blob:
    case SqlType::Quad:
    case SqlType::Array: return f(blobId(i));
    case SqlType::Null: break;
    }
    return f(nullptr);
}

} // namespace zelkor::db
