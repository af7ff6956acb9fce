#pragma once
// FrameWriter: cuts a message body into fragments of kFragmentSize, compresses
// each on its own (zlib level 1, only when the fragment is at least
// kCompressThreshold bytes and shrinks to less than kWorthCompressingTenths
// tenths of its size; otherwise it goes stored) and hands every finished frame
// to a sink at once. A fragment whose sampled bytes are nearly random (packed
// data) goes stored without trying. When none of the first kCompressTrials
// fragments of a message shrank, the rest of that message goes stored without
// trying.
//
// The body is given as pieces (add), shared, not copied: the encoder hands a
// large Binary over as a piece of its own. A stored frame reaches the sink as
// its header and views of the pieces it spans, so the socket gathers them
// (sendmsg) and no byte of a stored payload is copied on its way out. A body
// may be sent as it grows (add, drain, and finish at the end): a Binary
// produced piece by piece is then compressed and sent while the rest is still
// being produced.

#include "platform/rpc/protocol.h"

#include <QByteArray>

#include <array>
#include <functional>
#include <vector>

namespace zelkor::rpc {

class TcpSocket;

// One frame on its way out: its header and its payload in up to kMaxParts
// views, valid until the sink returns.
struct OutFrame {
    static constexpr int kMaxParts = 4;
    struct Part {
        const char *data = nullptr;
        qsizetype size = 0;
    };
    char header[protocol::kFrameHeaderSize] = {};
    std::array<Part, kMaxParts> parts {};
    int partCount = 0;

    quint8 flags() const { return static_cast<quint8>(header[5]); }
    qsizetype payloadSize() const;
    // The frame as one byte array (the event queue, tests).
    QByteArray joined() const;
    void appendTo(QByteArray &out) const;
    // Sends the header and the parts in one gathering write; false when the socket failed.
    bool sendTo(TcpSocket &socket) const;
};

class FrameWriter
{
public:
    using Sink = std::function<void(const OutFrame &frame)>;

    FrameWriter(quint32 streamId, Sink sink) : m_streamId(streamId), m_sink(std::move(sink)) {}

    // Until the first frame is sent (a request gets its id once it is encoded).
    void setStreamId(quint32 streamId) { m_streamId = streamId; }
    // Queues bytes of the body (shared with the caller, not copied).
    void add(QByteArray piece);
    // Bytes queued and not yet sent.
    qsizetype queued() const { return m_queued; }
    // Sends every whole fragment of what is queued; the rest waits for more.
    void drain();
    // Sends the rest; its last fragment ends the message.
    void finish();
    // Tells the receiver to drop what this writer sent (before an exception follows).
    void abort();
    bool started() const { return m_started; }

    static void write(quint32 streamId, const QByteArray &body, const Sink &sink);
    // All frames of one body joined (small messages, tests).
    static QByteArray frames(quint32 streamId, const QByteArray &body);
    // One frame as given, for tests that need to build frames by hand.
    static QByteArray frame(quint32 streamId, quint8 flags, const QByteArray &payload, quint8 version = 1);

private:
    // Sends the next fragment of `size` bytes from the front of the queue.
    void fragment(qsizetype size, bool last);
    // Copies the fragment's `size` bytes from the front of the queue into one
    // buffer and points the frame at it.
    void gather(OutFrame &frame, qsizetype size);
    void send(quint8 flags, OutFrame &frame, qsizetype payloadSize);

    quint32 m_streamId;
    Sink m_sink;
    // The pieces not yet sent from m_first on (a vector: a deque allocates
    // twice at construction, for every message); sent ones are let go at once.
    std::vector<QByteArray> m_pieces;
    std::size_t m_first = 0;
    qsizetype m_front = 0;  // bytes of the first piece already sent
    qsizetype m_queued = 0;
    QByteArray m_gathered;   // a fragment spread over pieces, gathered for zlib
    QByteArray m_compressed;
    bool m_started = false;
    int m_tried = 0;          // fragments of this message given to zlib
    bool m_shrunk = false;    // one of them went compressed
    bool m_storeRest = false; // none of the first kCompressTrials did
};

} // namespace zelkor::rpc
