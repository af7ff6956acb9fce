#pragma once
// ValueCodec: typed values to and from bytes (layout in docs/protocol.md).
// Decoding checks every count against its cap and the remaining bytes before
// allocating, bounds the nesting depth and the number of values decoded, and
// throws a protocol RpcError on anything malformed. A codec reads one message.

#include "platform/rpc/wirebytes.h"
#include "platform/rpc/limits.h"
#include "platform/rpc/value.h"

#include <functional>

namespace zelkor::rpc {

class ServiceLibrary;

class ValueCodec
{
public:
    // alphabetical: structures in alphabetical field order, which needs the
    // library to know each structure's fields.
    // Called after each chunk of a produced Binary with the bytes encoded so far,
    // so that the caller can send (and remove) the finished fragments.
    using Flush = std::function<void(QByteArray &encoded)>;

    ValueCodec(const Limits &limits, bool alphabetical = false, const ServiceLibrary *library = nullptr,
               Flush flush = {});

    void encode(ByteWriter &out, const Value &value) const;
    Value decode(ByteReader &in) const;

private:
    void encodeStruct(ByteWriter &out, const StructValue &s) const;
    void encodeVariant(ByteWriter &out, const QVariant &v) const;
    void encodeProduced(ByteWriter &out, const BinaryProducer &producer) const;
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
    Flush m_flush;
};

} // namespace zelkor::rpc
