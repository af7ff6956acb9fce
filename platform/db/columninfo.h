#pragma once
// Description of one field of a Firebird message (a result column or a
// statement parameter): what the engine reports about it, and where its value
// and its null flag sit in the message buffer.

#include <QString>

#include <cstdint>

namespace zelkor::db {

// Firebird's SQL type codes (ibase.h, without the nullable bit).
enum class SqlType : unsigned {
    Varying = 448,    // uint16 length, then the bytes
    Text = 452,       // fixed length, blank padded
    Double = 480,
    Float = 482,
    Long = 496,       // int32, scaled by `scale`
    Short = 500,      // int16, scaled by `scale`
    Timestamp = 510,  // int32 date + uint32 time
    Blob = 520,       // 8-byte blob id
    DFloat = 530,
    Array = 540,
    Quad = 550,
    Time = 560,       // uint32, 1/10000 s since midnight
    Date = 570,       // int32, days since 1858-11-17
    Int64 = 580,      // int64, scaled by `scale`
    Boolean = 32764,  // one byte
    Null = 32766,     // no value, only the null flag (e.g. "? is null")
};

// Character sets met in this system's databases.
enum CharsetId : unsigned {
    CharsetNone = 0,
    CharsetOctets = 1,
    CharsetUtf8 = 4,
};

// A blob's id as it sits in a message; opaque outside the engine.
struct BlobId
{
    std::uint32_t high = 0;
    std::uint32_t low = 0;
    bool operator==(const BlobId &) const = default;
};

struct ColumnInfo
{
    QString name;      // the field's own name (empty for expressions)
    QString alias;     // the name the select gives it (what a result shows)
    QString relation;  // the table or view it comes from
    QString owner;
    SqlType type = SqlType::Null;
    int subType = 0;   // blobs: 0 binary, 1 text
    unsigned length = 0;  // bytes in the message (text: characters × bytes per character)
    int scale = 0;        // NUMERIC/DECIMAL: negative count of decimals
    unsigned charset = CharsetNone;
    bool nullable = true;
    unsigned offset = 0;      // of the value in the message buffer
    unsigned nullOffset = 0;  // of the int16 null flag (-1 = null)

    bool isText() const { return type == SqlType::Text || type == SqlType::Varying; }
    bool isInteger() const { return type == SqlType::Short || type == SqlType::Long || type == SqlType::Int64; }
    bool isBinaryText() const { return isText() && charset == CharsetOctets; }
    bool isTextBlob() const { return type == SqlType::Blob && subType == 1; }
    // Characters a text column holds (its byte length over the character set's width).
    unsigned characters() const { return charset == CharsetUtf8 ? length / 4 : length; }
};

} // namespace zelkor::db
