#pragma once
// BinaryStream: the C++ value of a StreamedBinary parameter. On the server an
// implementation may answer with a producer that writes the bytes piece by
// piece (a table stream read from the database): each piece is compressed and
// sent while the next is produced. On the client it holds the bytes received.

#include "platform/rpc/value.h"

#include <QByteArray>

namespace zelkor::rpc {

class BinaryStream
{
public:
    BinaryStream() = default;
    BinaryStream(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    static BinaryStream produced(BinaryProducerFunction produce);

    // The bytes (empty for a producer that has not run).
    const QByteArray &bytes() const { return m_bytes; }
    bool isProduced() const { return m_producer.produce != nullptr; }

    Value toValue() const;
    static BinaryStream fromValue(const Value &value);

private:
    QByteArray m_bytes;
    BinaryProducer m_producer;
};

} // namespace zelkor::rpc
