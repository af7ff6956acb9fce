#pragma once
// FrameReader: turns the bytes of a connection into whole message bodies. It
// checks each frame header (version, flags, payload length against its cap),
// inflates compressed payloads (refusing any that would exceed their announced
// size or the cap), and joins fragments per stream id within the message cap.
// Any violation throws a protocol RpcError; the connection is then closed.

#include "platform/rpc/limits.h"

#include <QByteArray>

#include <map>
#include <optional>

namespace zelkor::rpc {

class FrameReader
{
public:
    struct Body {
        quint32 streamId = 0;
        QByteArray bytes;
    };

    explicit FrameReader(const Limits &limits) : m_limits(limits) {}

    void feed(const char *data, qsizetype size);
    // The next complete message body, when one is complete.
    std::optional<Body> next();
    // Bytes received but not yet part of a complete frame.
    qsizetype pending() const { return m_buffer.size() - m_offset; }

    static QByteArray inflate(const char *data, qsizetype size, const Limits &limits);

private:
    void compact();

    Limits m_limits;
    QByteArray m_buffer;
    qsizetype m_offset = 0;
    std::map<quint32, QByteArray> m_partial;
    quint64 m_partialBytes = 0;  // of all messages in m_partial
};

} // namespace zelkor::rpc
