// ValueCodec: the value layout of docs/protocol.md.
#include "platform/rpc/valuecodec.h"

#include "platform/rpc/framewriter.h"
#include "platform/rpc/protocol.h"
#include "platform/rpc/servicelibrary.h"

#include <cstring>
#include <limits>
#include <utility>

namespace zelkor::rpc {

namespace {
// Turns Value trees into tagged bytes and back. Encoding writes a tag, then the content, and
// recurses for structures and arrays; with a frame writer, large Binaries bypass the output
// buffer, so whatever is still in the buffer afterwards follows what the writer already has.
// Decoding goes through decodeAt, which counts the value, reads its tag and picks a reader. The
// count and the body being taken over are state of the codec that carries on between calls, so one
// codec must serve one message only.
constexpr qint64 kNoDate = std::numeric_limits<qint64>::min();

qint64 dateToWire(const QDateTime &d)
{
    // Zero could not mark an invalid date, because it is a real instant, the start of 1970 in UTC.
    return d.isValid() ? d.toMSecsSinceEpoch() : kNoDate;
}

QDateTime dateFromWire(qint64 ms)
{
    // The result is in local time: the instant survives the trip, the sender's time zone does not.
    return ms == kNoDate ? QDateTime() : QDateTime::fromMSecsSinceEpoch(ms);
}
} // namespace

ValueCodec::ValueCodec(const Limits &limits, bool alphabetical, const ServiceLibrary *library, FrameWriter *frames,
                       QByteArray *owned)
    : m_limits(limits), m_alphabetical(alphabetical), m_library(library), m_frames(frames), m_owned(owned)
{
}

void ValueCodec::encodeBytes(ByteWriter &out, const QByteArray &bytes) const
{
    out.u32(static_cast<quint32>(bytes.size()));
    if (m_frames && bytes.size() >= kShareAtLeast) {
        // The count just written is still in the buffer, so the buffer has to go to the writer
        // before the bytes do. The exchange leaves it empty for the values that follow. A Binary
        // of 16384 bytes takes this path; one of 16383 is copied into the buffer.
        m_frames->add(std::exchange(out.buffer(), QByteArray()));
        m_frames->add(bytes);
        return;
    }
    out.raw(bytes);
}

void ValueCodec::encodeProduced(ByteWriter &out, const BinaryProducer &producer) const
{
    // The total size is not known in advance, so this form has its own tag and a list of counted
    // chunks instead of one count.
    out.u8(protocol::kChunkedBinaryTag);
    (*producer.produce)([&](const QByteArray &chunk) {
        if (chunk.isEmpty())
            return;  // an empty chunk would end the value
        encodeBytes(out, chunk);
        if (m_frames) {
            // A small chunk is still in the buffer at this point; it must be handed over before
            // drain, or it would wait for a later chunk.
            m_frames->add(std::exchange(out.buffer(), QByteArray()));
            m_frames->drain();
        }
    });
    // The zero count ends the chunk list; decodeChunks reads until it meets it.
    out.u32(0);
}

const std::vector<int> *ValueCodec::orderOf(const QString &structName, std::size_t fieldCount) const
{
    // A null result means declaration order, and callers then use the plain index.
    if (!m_alphabetical)
        return nullptr;
    const std::vector<int> *order = m_library ? m_library->alphabeticalOrder(structName) : nullptr;
    // Callers index the fields through this order, so its length must equal the field count; an
    // undeclared structure fails here as well.
    if (!order || order->size() != fieldCount)
        ByteReader::fail(QStringLiteral("structure %1 is not declared with %2 fields").arg(structName).arg(fieldCount));
    return order;
}

void ValueCodec::encode(ByteWriter &out, const Value &value) const
{
    // This test comes before the switch because a producer also has type Binary, but its payload
    // is not a QByteArray and bytes() would throw.
    if (value.isProducer()) {
        encodeProduced(out, value.producer());
        return;
    }
    out.u8(static_cast<quint8>(value.type()));
    switch (value.type()) {
    case ValueType::Null: return;
    case ValueType::Utf8String:
    case ValueType::AnsiString:
    case ValueType::WideString: out.str32(value.text()); return;
    case ValueType::Integer: out.i32(value.toInteger()); return;
    case ValueType::Int64: out.i64(value.toInt64()); return;
    case ValueType::Double: out.f64(value.toDouble()); return;
    case ValueType::Boolean: out.u8(value.toBoolean() ? 1 : 0); return;
    case ValueType::DateTime: out.i64(dateToWire(value.toDateTime())); return;
    case ValueType::Binary: encodeBytes(out, value.bytes()); return;
    case ValueType::Variant: encodeVariant(out, value.toVariant()); return;
    case ValueType::Struct: encodeStruct(out, value.toStruct()); return;
    case ValueType::Array:
        out.u32(static_cast<quint32>(value.toArray().items.size()));
        for (const Value &item : value.toArray().items)
            encode(out, item);
        return;
    }
}

void ValueCodec::encodeStruct(ByteWriter &out, const StructValue &s) const
{
    out.str8(s.typeName);
    out.u16(static_cast<quint16>(s.fields.size()));
    const std::vector<int> *order = orderOf(s.typeName, s.fields.size());
    // Each entry of the order is a declaration index. With fields declared as b, a and the order
    // {1, 0}, fields[1] is written first, then fields[0].
    for (std::size_t i = 0; i < s.fields.size(); ++i)
        encode(out, s.fields[order ? static_cast<std::size_t>((*order)[i]) : i]);
}

void ValueCodec::encodeVariant(ByteWriter &out, const QVariant &v) const
{
    // The Variant's own tag is already written by encode, so a null becomes the two bytes 10, 0,
    // and an int becomes 10, 4 and its 32 bits.
    if (v.isNull() || !v.isValid()) {
        out.u8(static_cast<quint8>(ValueType::Null));
        return;
    }
    switch (v.typeId()) {
    // Strings in a Variant go out as Utf8String, whichever string type they came from.
    case QMetaType::QString: encode(out, Value::utf8(v.toString())); return;
    case QMetaType::Int: encode(out, Value::integer(v.toInt())); return;
    case QMetaType::LongLong: encode(out, Value::int64(v.toLongLong())); return;
    case QMetaType::Double: encode(out, Value::real(v.toDouble())); return;
    case QMetaType::Bool: encode(out, Value::boolean(v.toBool())); return;
    case QMetaType::QDateTime: encode(out, Value::dateTime(v.toDateTime())); return;
    case QMetaType::QByteArray: encode(out, Value::binary(v.toByteArray())); return;
    default:
        throw RpcError(RpcError::Kind::BadRequest,
                       QStringLiteral("A Variant cannot carry a value of type %1").arg(QString::fromLatin1(v.typeName())));
    }
}

Value ValueCodec::decode(ByteReader &in) const
{
    return decodeAt(in, 0);
}

Value ValueCodec::decodeAt(ByteReader &in, int depth) const
{
    // Nested values count as well, across the whole message; a Variant and its content count as
    // one. With a cap of 3, the fourth value fails.
    if (++m_decoded > m_limits.maxTotalValues)
        ByteReader::fail(QStringLiteral("more than %1 values in one message").arg(m_limits.maxTotalValues));
    const quint8 tag = in.u8();
    // The chunked tag is not a ValueType, so it has to be handled before the known-type check,
    // which would refuse it.
    if (tag == protocol::kChunkedBinaryTag)
        return Value::binary(decodeChunks(in));
    // Null is accepted only inside a Variant, where decodeVariant reads it.
    if (!isKnownValueType(tag) || tag == static_cast<quint8>(ValueType::Null))
        ByteReader::fail(QStringLiteral("unknown value type %1").arg(tag));
    const auto type = static_cast<ValueType>(tag);
    switch (type) {
    case ValueType::Variant: return decodeVariant(in);
    // Only structures and arrays add depth: an outermost structure is at depth 1 and an array in
    // it at depth 2, while scalars add nothing.
    case ValueType::Struct: return decodeStruct(in, depth + 1);
    case ValueType::Array: return decodeArray(in, depth + 1);
    default: return decodeScalar(in, type);
    }
}

Value ValueCodec::decodeScalar(ByteReader &in, ValueType type) const
{
    switch (type) {
    case ValueType::Utf8String: return Value::utf8(in.utf8(in.u32()));
    case ValueType::AnsiString: return Value::ansi(in.utf8(in.u32()));
    case ValueType::WideString: return Value::wide(in.utf8(in.u32()));
    case ValueType::Integer: return Value::integer(in.i32());
    case ValueType::Int64: return Value::int64(in.i64());
    case ValueType::Double: return Value::real(in.f64());
    case ValueType::Boolean: {
        const quint8 b = in.u8();
        if (b > 1)
            ByteReader::fail(QStringLiteral("Boolean value %1").arg(b));
        return Value::boolean(b == 1);
    }
    case ValueType::DateTime: return Value::dateTime(dateFromWire(in.i64()));
    case ValueType::Binary: return Value::binary(decodeBytes(in));
    default: ByteReader::fail(QStringLiteral("value type %1 is not a scalar").arg(static_cast<int>(type)));
    }
}

QByteArray ValueCodec::decodeBytes(ByteReader &in) const
{
    const quint32 size = in.u32();
    // The last test also keeps the subtraction below from going negative.
    if (!m_owned || size < kShareAtLeast || static_cast<quint64>(size) > static_cast<quint64>(in.remaining()))
        return in.bytes(size);
    const qsizetype at = in.position();
    // With 300 bytes before a value of 90000 and 1000 after it, the body is taken over; with 5000
    // after it, the value is copied.
    const qsizetype after = in.remaining() - static_cast<qsizetype>(size);
    // Most of the body (at least half of it, with at most kShareTail bytes
    // after it: a file block and the few values behind it): the value keeps
    // the body's array, which then starts at the value's first byte and ends
    // at its last (no copy, the memory stays). The bytes after it are read
    // on from a copy, as the array's end is then written over.
    if (at > static_cast<qsizetype>(size) || after > kShareTail)
        return in.bytes(size);
    in.skip(size);
    // The tail must be copied before the body is moved and cut, since the reader still points into
    // that array.
    m_rest = QByteArray(in.current(), after);
    QByteArray taken = std::move(*m_owned);
    // Only one Binary per message can take the body. From here the caller's reader runs over
    // m_rest, so the codec must outlive any further reading.
    m_owned = nullptr;
    taken.remove(0, at);
    taken.truncate(static_cast<qsizetype>(size));
    in = ByteReader(m_rest.constData(), m_rest.size());
    return taken;
}

Value ValueCodec::decodeVariant(ByteReader &in) const
{
    const quint8 tag = in.u8();
    if (tag == static_cast<quint8>(ValueType::Null))
        return Value::variant(QVariant());
    // The range 1 to 9 leaves out Variant, structures, arrays and chunked Binaries, so a Variant
    // cannot nest and needs no depth check.
    if (tag < static_cast<quint8>(ValueType::Utf8String) || tag > static_cast<quint8>(ValueType::Binary))
        ByteReader::fail(QStringLiteral("a Variant cannot hold value type %1").arg(tag));
    const Value inner = decodeScalar(in, static_cast<ValueType>(tag));
    switch (inner.type()) {
    case ValueType::Integer: return Value::variant(inner.toInteger());
    case ValueType::Int64: return Value::variant(inner.toInt64());
    case ValueType::Double: return Value::variant(inner.toDouble());
    case ValueType::Boolean: return Value::variant(inner.toBoolean());
    case ValueType::DateTime: return Value::variant(inner.toDateTime());
    case ValueType::Binary: return Value::variant(inner.bytes());
    // Only the three string types get here; which of them it was is not kept.
    default: return Value::variant(inner.text());
    }
}

Value ValueCodec::decodeStruct(ByteReader &in, int depth) const
{
    if (depth > m_limits.maxDepth)
        ByteReader::fail(QStringLiteral("values nested deeper than %1").arg(m_limits.maxDepth));
    StructValue s;
    s.typeName = in.utf8(in.u8());
    const quint16 count = in.u16();
    // Each field takes at least its tag byte, so 50 fields with 40 bytes left are refused before
    // resize allocates them.
    if (count > m_limits.maxStructFields || count > in.remaining())
        ByteReader::fail(QStringLiteral("structure %1 with %2 fields").arg(s.typeName).arg(count));
    const std::vector<int> *order = orderOf(s.typeName, count);
    s.fields.resize(count);
    // Resizing first lets fields arrive in any order: with the order {1, 0}, the first value read
    // lands in fields[1], back in declaration order.
    for (quint16 i = 0; i < count; ++i)
        s.fields[order ? static_cast<std::size_t>((*order)[i]) : i] = decodeAt(in, depth);
    return Value::structure(std::move(s));
}

Value ValueCodec::decodeArray(ByteReader &in, int depth) const
{
    if (depth > m_limits.maxDepth)
        ByteReader::fail(QStringLiteral("values nested deeper than %1").arg(m_limits.maxDepth));
    const quint32 count = in.u32();
    // Every item takes at least its tag byte, so the bytes left bound the count.
    if (count > m_limits.maxArrayCount || count > static_cast<quint64>(in.remaining()))
        ByteReader::fail(QStringLiteral("array of %1 items").arg(count));
    ArrayValue a;
    a.items.reserve(count);
    // The depth passed on is this array's own; decodeAt adds one if an item is itself a structure
    // or array.
    for (quint32 i = 0; i < count; ++i)
        a.items.push_back(decodeAt(in, depth));
    return Value::array(std::move(a));
}

QByteArray ValueCodec::decodeChunks(ByteReader &in) const
{
    // The sizes first (each checked against what remains), then one buffer of
    // the total: growing the value chunk by chunk would copy it again and again.
    ByteReader sizes = in;
    // The sum has 64 bits and is checked after every chunk, so adding 32-bit sizes cannot wrap it.
    quint64 total = 0;
    for (;;) {
        const quint32 size = sizes.u32();
        if (size == 0)
            break;
        total += size;
        if (total > m_limits.maxMessageBytes)
            ByteReader::fail(QStringLiteral("chunked Binary over %1 bytes").arg(m_limits.maxMessageBytes));
        sizes.take(size);
    }
    // The buffer can start uninitialized because the second pass walks the same chunks and fills
    // it exactly: sizes 3, 2, 0 give 5 bytes, written at offsets 0 and 3.
    QByteArray out(static_cast<qsizetype>(total), Qt::Uninitialized);
    char *to = out.data();
    for (;;) {
        const quint32 size = in.u32();
        // Reading the zero count here also leaves the reader at the next value; a list with no
        // chunks gives an empty Binary.
        if (size == 0)
            return out;
        std::memcpy(to, in.take(size), size);
        to += size;
    }
}

} // namespace zelkor::rpc
