#pragma once
// FrameWriter: cuts a message body into fragments of kFragmentSize, compresses
// each on its own (zlib level 1, only when that helps and the fragment is at
// least kCompressThreshold bytes) and hands every finished frame to a sink, so
// that the caller can send fragment n while fragment n+1 is being compressed.

#include <QByteArray>

#include <functional>

namespace zelkor::rpc {

class FrameWriter
{
public:
    using Sink = std::function<void(const QByteArray &frame)>;

    static void write(quint32 streamId, const QByteArray &body, const Sink &sink);
    // All frames of one body joined (small messages, tests).
    static QByteArray frames(quint32 streamId, const QByteArray &body);
    // One frame as given, for tests that need to build frames by hand.
    static QByteArray frame(quint32 streamId, quint8 flags, const QByteArray &payload, quint8 version = 1);
};

} // namespace zelkor::rpc
