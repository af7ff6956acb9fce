#pragma once
// ValueCodec: typed values to and from bytes (layout in docs/protocol.md).
// Decoding checks every count against its cap and the remaining bytes before
// allocating, bounds the nesting depth and the number of values decoded, and
// throws a protocol RpcError on anything malformed. A codec reads one message.

#include "platform/rpc/wirebytes.h"
#include "platform/rpc/limits.h"
#include "platform/rpc/value.h"

namespace zelkor::rpc {

class FrameWriter;
class ServiceLibrary;

class ValueCodec
{
public:
    // alphabetical: structures in alphabetical field order, which needs the
    // library to know each structure's fields.
    // frames: encoding hands the bytes so far to this writer before a large
    // Binary, which goes in shared rather than copied, and after each chunk of a
    // produced Binary, when the writer sends its finished fragments.
    // owned: the body being decoded, when nobody else needs it: a large Binary
    // that makes most of it (with no more than kShareTail bytes after it)
    // takes the body's bytes over instead of a copy.
    ValueCodec(const Limits &limits, bool alphabetical = false, const ServiceLibrary *library = nullptr,
               FrameWriter *frames = nullptr, QByteArray *owned = nullptr);

    // A Binary from this size on is handed to the frame writer (or taken from
    // the decoded body) without a copy.
    static constexpr qsizetype kShareAtLeast = 16 * 1024;
    // The most bytes after a Binary that takes the decoded body over.
    static constexpr qsizetype kShareTail = 4 * 1024;

    void encode(ByteWriter &out, const Value &value) const;
    Value decode(ByteReader &in) const;

private:
    void encodeStruct(ByteWriter &out, const StructValue &s) const;
    void encodeVariant(ByteWriter &out, const QVariant &v) const;
    void encodeProduced(ByteWriter &out, const BinaryProducer &producer) const;
    // Binary bytes after their count: shared with the frame writer when large.
    void encodeBytes(ByteWriter &out, const QByteArray &bytes) const;
    QByteArray decodeBytes(ByteReader &in) const;
    Value decodeAt(ByteReader &in, int depth) const;
    Value decodeScalar(ByteReader &in, ValueType type) const;
    Value decodeVariant(ByteReader &in) const;
    Value decodeStruct(ByteReader &in, int depth) const;
    Value decodeArray(ByteReader &in, int depth) const;
    QByteArray decodeChunks(ByteReader &in) const;
    const std::vector<int> *orderOf(const QString &structName, std::size_t fieldCount) const;

    Limits m_limits;
    // Values decoded so far (one codec reads one message), against maxTotalValues.
    mutable quint32 m_decoded = 0;
    bool m_alphabetical;
    const ServiceLibrary *m_library;
    FrameWriter *m_frames;
    mutable QByteArray *m_owned;
    // The bytes after a Binary that took the body over, read on from here.
    mutable QByteArray m_rest;
};

} // namespace zelkor::rpc
