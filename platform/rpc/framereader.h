#pragma once
// FrameReader: turns the bytes of a connection into whole message bodies. It
// checks each frame header (version, flags, payload length against its cap),
// inflates compressed payloads (refusing any that would exceed their announced
// size or the cap), and joins fragments per stream id within the message cap.
// Any violation throws a protocol RpcError; the connection is then closed.
//
// A stream id that the owner marks as incremental (a caller that takes its
// answer piece by piece) is not joined: each of its fragments comes out of
// next() on its own as it arrives, so that nothing holds the whole message.

#include "platform/rpc/limits.h"

#include <QByteArray>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace zelkor::rpc {

class FrameReader
{
public:
    struct Body {
        quint32 streamId = 0;
        QByteArray bytes;
        // Fragments of an incremental stream: one fragment, whether more
        // follow, or the sender's abort (no bytes; an exception follows).
        bool fragment = false;
        bool more = false;
        bool aborted = false;
    };
    // Asked once per message, at its first fragment of several.
    using IncrementalTest = std::function<bool(quint32 streamId)>;

    explicit FrameReader(const Limits &limits, IncrementalTest incremental = {})
        : m_limits(limits), m_incrementalTest(std::move(incremental))
    {
    }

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
    // The fragments of a message being joined, joined once it is complete
    // (appending fragment after fragment would copy the message again and again).
    struct Partial {
        std::vector<QByteArray> fragments;
        quint64 bytes = 0;
    };
    static QByteArray join(Partial &partial);

    IncrementalTest m_incrementalTest;
    std::map<quint32, Partial> m_partial;
    quint64 m_partialBytes = 0;  // of all messages in m_partial
    std::set<quint32> m_incremental;  // streams handed on fragment by fragment
};

} // namespace zelkor::rpc
