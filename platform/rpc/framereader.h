#pragma once
// FrameReader: turns the bytes of a connection into whole message bodies. It
// checks each frame header (version, flags, payload length against its cap),
// inflates compressed payloads (refusing any that would exceed their announced
// size or the cap), and joins fragments per stream id within the message cap.
// Any violation throws a protocol RpcError; the connection is then closed.
//
// The socket reads into the space the reader gives (space, then received):
// headers, small frames and compressed payloads land in a small staging
// buffer, while the rest of a stored payload is received straight into the
// message it belongs to, and a compressed one is inflated there. So a stored
// fragment's bytes are written once, by the kernel, and a joined message is
// never copied again.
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

    // Where the next bytes from the socket go (never empty), valid until
    // received() or next(); then the count the socket wrote there.
    struct Space {
        char *data;
        qsizetype size;
    };
    Space space();
    void received(qsizetype size);
    // The same for bytes at hand (tests, fuzzing): copied in as a socket would write them.
    void feed(const char *data, qsizetype size);
    // The next complete message body, when one is complete.
    std::optional<Body> next();
    // Lets the staging buffer go when nothing waits in it: the owner calls
    // this when the socket has nothing more for now, so an idle connection
    // holds no buffer.
    void rest();

    // Inflates a compressed payload (announced size + zlib stream) into `to`,
    // which holds the announced size; the size read first by announcedSize.
    static quint32 announcedSize(const char *data, qsizetype size, const Limits &limits);
    static void inflateInto(const char *data, qsizetype size, char *to, quint32 announced);

private:
    // Where a frame's payload goes: a message of its own, a fragment handed
    // on, or the end of a message being joined.
    enum class Target { Lone, Fragment, Joined };
    // The frame whose payload is being received or inflated.
    struct Frame {
        bool open = false;
        quint32 streamId = 0;
        bool more = false;
        Target target = Target::Lone;
        QByteArray own;             // Lone and Fragment: the payload's own array
        char *to = nullptr;         // where the payload goes
        qsizetype remaining = 0;    // stored bytes still to come from the socket
    };

    // Decides where `size` payload bytes of a frame go and makes room there.
    char *open(quint32 streamId, bool more, qsizetype size);
    // The frame's payload is complete: its body, if one is complete now.
    std::optional<Body> close();
    void stage(qsizetype wanted);
    qsizetype staged() const { return m_end - m_offset; }

    Limits m_limits;
    QByteArray m_staging;
    qsizetype m_offset = 0;  // first byte not yet taken
    qsizetype m_end = 0;     // end of the bytes received into the staging buffer
    qsizetype m_wanted = 0;  // bytes from m_offset the next frame needs staged (a compressed one whole)
    Frame m_frame;

    // The messages being joined: each grows in one array, into which its
    // stored fragments are received and its compressed ones inflated.
    std::map<quint32, QByteArray> m_partial;
    quint64 m_partialBytes = 0;  // of all messages in m_partial

    IncrementalTest m_incrementalTest;
    std::set<quint32> m_incremental;  // streams handed on fragment by fragment
};

} // namespace zelkor::rpc
