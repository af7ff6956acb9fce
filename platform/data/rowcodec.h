#pragma once
// Encoding of field lists and rows, shared by the table stream and the delta.
// A row is a null bitmap (one bit per field, set = NULL) followed by the
// non-null values in field order; see docs/datastream.md.

#include "platform/data/fielddef.h"
#include "platform/data/streambytes.h"

#include <QList>
#include <QVariant>

#include <string_view>
#include <vector>

namespace zelkor::data {

using Row = QList<QVariant>;

// Caps that every decoder checks before it allocates.
struct StreamLimits {
    quint32 maxFields = 1024;
    quint32 maxNameBytes = 256;
    quint32 maxTextBytes = 16u << 20;   // one text value
    quint32 maxBlobBytes = 256u << 20;  // one blob value
    quint32 maxChunkBytes = 512u << 20; // one chunk of the stream
    quint32 maxTables = 256;
    quint64 maxRows = 50'000'000;       // per table
};

class RowCodec {
public:
    static void writeFields(ByteWriter &out, const FieldList &fields);
    static FieldList readFields(ByteReader &in, const StreamLimits &limits);

    // The row must hold one value per field, each NULL or of the field's type.
    static void writeRow(ByteWriter &out, const FieldList &fields, const Row &row);
    static Row readRow(ByteReader &in, const FieldList &fields, const StreamLimits &limits);
    // The encoded bytes of each value of a row just read, by field (empty for NULL).
    using ValueBytes = std::vector<std::string_view>;
    static Row readRow(ByteReader &in, const FieldList &fields, const StreamLimits &limits, ValueBytes &bytes);
    // A row that repeats most values of a row read before it (an update's new
    // row after its old one): a text or blob whose bytes are those of the
    // earlier row's value shares that value instead of holding a second copy.
    // bytes, when given, gets each value's encoded bytes as readRow notes them.
    static Row readRowLike(ByteReader &in, const FieldList &fields, const StreamLimits &limits, const Row &like,
                           const ValueBytes &likeBytes, ValueBytes *bytes = nullptr);
    // Checks a row as readRow does and steps over it, building no values.
    static void skipRow(ByteReader &in, const FieldList &fields, const StreamLimits &limits);

    // One row on its own, as held by memory tables (compact: the stream's bytes).
    static QByteArray encodeRow(const FieldList &fields, const Row &row);
    static Row decodeRow(const FieldList &fields, const QByteArray &bytes);
    // Reads only the fields set in `wanted` (one flag per field); the others stay NULL.
    // Filters, sorts and grids look at a few fields of many rows.
    static Row decodeFields(const FieldList &fields, const QByteArray &bytes, const QList<bool> &wanted);
    static QVariant decodeValue(const FieldList &fields, const QByteArray &bytes, int field);

    // A value in the form the stream holds, or throws DataError naming the field.
    static QVariant checkedValue(const FieldDef &field, const QVariant &value);
};

} // namespace zelkor::data
