// BinaryStream: bytes at hand or a producer.
#include "platform/rpc/binarystream.h"

namespace zelkor::rpc {

// Carries binary data as plain bytes or as a shared producer function, and converts either form to
// and from Value; a set producer decides which form is built.
BinaryStream BinaryStream::produced(BinaryProducerFunction produce)
{
    BinaryStream s;
    s.m_producer.produce = std::make_shared<const BinaryProducerFunction>(std::move(produce));
    return s;
}

Value BinaryStream::toValue() const
{
    return isProduced() ? Value::binaryProducer(*m_producer.produce) : Value::binary(m_bytes);
}

BinaryStream BinaryStream::fromValue(const Value &value)
{
    if (!value.isProducer())
        return BinaryStream(value.bytes());
    // m_bytes stays empty: the producer is handed on without being run.
    BinaryStream s;
    s.m_producer = value.producer();
    return s;
}

} // namespace zelkor::rpc
