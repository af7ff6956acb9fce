#pragma once
// FrameWriter: cuts a message body into fragments of kFragmentSize, compresses
// each on its own (zlib level 1, only when the fragment is at least
// kCompressThreshold bytes and shrinks to less than kWorthCompressingTenths
// tenths of its size; otherwise it goes stored) and hands every finished frame
// to a sink at once. A fragment whose sampled bytes are nearly random (packed
// data) goes stored without trying. When none of the first kCompressTrials
// fragments of a message shrank, the rest of that message goes stored without
// trying. A body may be given all at once (write) or as it grows (drain, then
// finish): a Binary produced piece by piece is then compressed and sent while
// the rest is still being produced.

#include <QByteArray>

#include <functional>

namespace zelkor::rpc {

class FrameWriter
{
public:
    using Sink = std::function<void(const QByteArray &frame)>;

    FrameWriter(quint32 streamId, Sink sink) : m_streamId(streamId), m_sink(std::move(sink)) {}

    // Sends the whole fragments at the front of body and removes them from it.
    void drain(QByteArray &body);
    // Sends the rest of the body; its last fragment ends the message.
    void finish(const QByteArray &rest);
    // Tells the receiver to drop what this writer sent (before an exception follows).
    void abort();
    bool started() const { return m_started; }

    static void write(quint32 streamId, const QByteArray &body, const Sink &sink);
    // All frames of one body joined (small messages, tests).
    static QByteArray frames(quint32 streamId, const QByteArray &body);
    // One frame as given, for tests that need to build frames by hand.
    static QByteArray frame(quint32 streamId, quint8 flags, const QByteArray &payload, quint8 version = 1);

private:
    void fragment(const char *data, qsizetype size, bool last);

    quint32 m_streamId;
    Sink m_sink;
    bool m_started = false;
    int m_tried = 0;          // fragments of this message given to zlib
    bool m_shrunk = false;    // one of them went compressed
    bool m_storeRest = false; // none of the first kCompressTrials did
};

} // namespace zelkor::rpc
