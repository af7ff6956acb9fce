#pragma once
// StreamedAnswer: reads an answer whose result is a Binary while its fragments
// arrive, and hands the Binary's bytes to a sink piece by piece instead of
// keeping the message whole. A "Binary in chunks" (tag 13) reaches the sink as
// the producer's own chunks (a table stream's chunks, so the reader can keep
// them where they lie); a plain Binary as the pieces that arrive. Everything
// else of the message (names, the values after the Binary, or a whole message
// of another shape such as an exception) is decoded by MessageCodec at the end
// with the caps of a whole message.

#include "platform/rpc/limits.h"
#include "platform/rpc/message.h"
#include "platform/rpc/value.h"

#include <QByteArray>

namespace zelkor::rpc {

class ServiceLibrary;

class StreamedAnswer
{
public:
    StreamedAnswer(const Limits &limits, const ServiceLibrary *library, BinaryChunkSink sink);

    // The next fragment of the message body. Throws a protocol RpcError on
    // malformed bytes, and passes on what the sink throws.
    void feed(const QByteArray &fragment);
    // After the last fragment: the message; a streamed result is left as an
    // empty Binary (its bytes went to the sink).
    Message finish();
    // The sender aborted the message: forget what came so far.
    void reset();

private:
    enum class Phase { Head, Whole, Plain, ChunkSize, ChunkBytes, Tail };

    bool readHead();
    qsizetype take(const char *data, qsizetype size);
    void countStreamed(quint64 size);

    Limits m_limits;
    const ServiceLibrary *m_library;
    BinaryChunkSink m_sink;

    Phase m_phase = Phase::Head;
    QByteArray m_head;       // the message up to its first value's tag (Head, Whole: all of it)
    qsizetype m_headSize = 0;  // bytes of m_head before the first value
    quint64 m_left = 0;      // bytes left of the plain Binary or of the current chunk
    QByteArray m_sizeBytes;  // a chunk size cut by a fragment boundary
    QByteArray m_chunk;
    quint64 m_streamed = 0;
    QByteArray m_tail;       // the values after the Binary
};

} // namespace zelkor::rpc
