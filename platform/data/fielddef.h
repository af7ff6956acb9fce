#pragma once
// Field descriptions shared by the table stream, the delta, the schema and the
// memory table: a field's name, type, size and flags, and how values of each
// type are held in memory (a QVariant; an invalid QVariant is NULL).

#include <QList>
#include <QString>
#include <QVariant>

#include <cstring>
#include <optional>

namespace zelkor::data {

enum class FieldType : quint8 {
    SmallInt = 1, // qint16 held as int
    Integer = 2,  // int
    LargeInt = 3, // qlonglong
    Float = 4,    // double
    Boolean = 5,  // bool
    Text = 6,     // QString, size = characters
    Memo = 7,     // QString (text blob)
    Blob = 8,     // QByteArray
    Date = 9,     // QDate
    Time = 10,    // QTime
    DateTime = 11 // QDateTime, wall-clock time kept in UTC spec so no DST shifts it
};

constexpr quint8 kLastFieldType = 11;

enum FieldFlag : quint8 {
    FieldRequired = 0x01,   // NOT NULL in the database
    FieldKey = 0x02,        // locates the row for UPDATE and DELETE
    FieldReadOnly = 0x04,   // never written back
    FieldJoined = 0x08,     // joined or computed by the statement (read-only too)
    FieldGenerated = 0x10,  // filled from a generator on insert
    FieldClientOnly = 0x20, // computed on the client, never sent
};

constexpr quint8 kKnownFieldFlags = 0x3F;

struct FieldDef {
    QString name;
    FieldType type = FieldType::Text;
    quint32 size = 0;
    quint8 flags = 0;

    bool has(FieldFlag flag) const { return (flags & flag) != 0; }
    // Whether a save writes this field to the target table.
    bool writable() const { return (flags & (FieldReadOnly | FieldJoined | FieldClientOnly)) == 0; }
    bool operator==(const FieldDef &) const = default;
};

using FieldList = QList<FieldDef>;

// Index of a field by name ignoring case, or -1.
int fieldIndex(const FieldList &fields, const QString &name);

QString fieldTypeName(FieldType type, quint32 size = 0);

// "integer", "text(20)", ... as written in dataset definitions; nullopt when unknown.
std::optional<FieldDef> parseFieldType(const QString &word);

bool isNumericType(FieldType type);
bool isTextType(FieldType type);

// Converts a value to the in-memory form of a field type. NULL stays NULL;
// false in *ok (and NULL returned) when the value does not convert.
QVariant convertToFieldType(const QVariant &value, FieldType type, bool *ok = nullptr);

// NULL is an invalid QVariant (a null QVariant of Qt 6 counts too).
inline bool isNullValue(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// Equality of two values of one field, NULL equal only to NULL.
bool sameValue(const QVariant &a, const QVariant &b);
// The same bits are the same value (a text shared with the row it was read
// beside, an equal number); told inline, where a delta checks every field of every row.
inline bool sameBits(const QVariant &a, const QVariant &b)
{
    return std::memcmp(&a.data_ptr(), &b.data_ptr(), sizeof(QVariant::Private)) == 0;
}

// Order of two non-null values of one field (numbers as numbers, times as
// times, texts exactly): <0, 0, >0.
int compareValues(const QVariant &a, const QVariant &b);

} // namespace zelkor::data
