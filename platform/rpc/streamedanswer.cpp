// StreamedAnswer: an answer's Binary handed on while the answer arrives.
#include "platform/rpc/streamedanswer.h"

#include "platform/rpc/wirebytes.h"
#include "platform/rpc/messagecodec.h"

#include <algorithm>
#include <cstring>

namespace zelkor::rpc {

namespace {
constexpr quint8 kPlainBinaryTag = static_cast<quint8>(ValueType::Binary);
// A chunk's buffer grows towards its announced size as its bytes arrive, so
// that a size nobody sends allocates nothing.
constexpr quint32 kChunkReserve = 4u << 20;
} // namespace

StreamedAnswer::StreamedAnswer(const Limits &limits, const ServiceLibrary *library, BinaryChunkSink sink)
    : m_limits(limits), m_library(library), m_sink(std::move(sink))
{
}

void StreamedAnswer::reset()
{
    m_phase = Phase::Head;
    m_head.clear();
    m_headSize = 0;
    m_left = 0;
    m_sizeBytes.clear();
    m_chunk.clear();
    m_streamed = 0;
    m_tail.clear();
}

void StreamedAnswer::countStreamed(quint64 size)
{
    m_streamed += size;
    if (m_streamed > m_limits.maxMessageBytes)
        ByteReader::fail(QStringLiteral("streamed Binary over the cap of %1 bytes").arg(m_limits.maxMessageBytes));
}

// Whether m_head holds the message up to its first value's payload; decides
// the phase when it does.
bool StreamedAnswer::readHead()
{
    const qsizetype size = m_head.size();
    const auto *b = reinterpret_cast<const quint8 *>(m_head.constData());
    qsizetype pos = 2;  // kind, options
    if (size < pos)
        return false;
    if (b[0] != static_cast<quint8>(protocol::MessageKind::Response)) {
        m_phase = Phase::Whole;
        return true;
    }
    for (int name = 0; name < 3; ++name) {
        if (size < pos + 1)
            return false;
        if (b[pos] > m_limits.maxNameBytes)
            ByteReader::fail(QStringLiteral("name of %1 bytes").arg(b[pos]));
        pos += 1 + b[pos];
    }
    if (size < pos + 3)  // value count, first tag
        return false;
    quint16 count;
    std::memcpy(&count, m_head.constData() + pos, 2);
    const quint8 tag = b[pos + 2];
    if (count == 0 || (tag != kPlainBinaryTag && tag != protocol::kChunkedBinaryTag)) {
        m_phase = Phase::Whole;
        return true;
    }
    m_headSize = pos + 2;
    if (tag == protocol::kChunkedBinaryTag) {
        m_phase = Phase::ChunkSize;
        return true;
    }
    if (size < pos + 3 + 4)
        return false;
    quint32 length;
    std::memcpy(&length, m_head.constData() + pos + 3, 4);
    countStreamed(length);
    m_left = length;
    m_phase = Phase::Plain;
    return true;
}

// Consumes bytes in the current phase; answers how many it took.
qsizetype StreamedAnswer::take(const char *data, qsizetype size)
{
    switch (m_phase) {
    case Phase::Head: {
        // The head is small (three names of at most 255 bytes): take a byte at a
        // time until it is complete, so that the rest is read where it lies.
        m_head.append(data[0]);
        if (readHead() && m_phase != Phase::Whole) {
            // The bytes after the tag (and a plain Binary's size) stay out of the head.
            const qsizetype extra = m_head.size() - (m_headSize + 1);
            if (m_phase == Phase::Plain)
                m_head.truncate(m_headSize + 1);
            else if (extra != 0)
                ByteReader::fail(QStringLiteral("bad answer head"));
            if (m_phase == Phase::Plain && m_left == 0)
                m_phase = Phase::Tail;
        }
        return 1;
    }
    case Phase::Whole:
        if (static_cast<quint64>(m_head.size()) + size > m_limits.maxMessageBytes)
            ByteReader::fail(QStringLiteral("message over the cap of %1 bytes").arg(m_limits.maxMessageBytes));
        m_head.append(data, size);
        return size;
    case Phase::Plain: {
        const qsizetype n = static_cast<qsizetype>(std::min<quint64>(m_left, static_cast<quint64>(size)));
        m_sink(QByteArray(data, n));
        m_left -= static_cast<quint64>(n);
        if (m_left == 0)
            m_phase = Phase::Tail;
        return n;
    }
    case Phase::ChunkSize: {
        const qsizetype n = std::min<qsizetype>(4 - m_sizeBytes.size(), size);
        m_sizeBytes.append(data, n);
        if (m_sizeBytes.size() < 4)
            return n;
        quint32 length;
        std::memcpy(&length, m_sizeBytes.constData(), 4);
        m_sizeBytes.clear();
        if (length == 0) {
            m_phase = Phase::Tail;
            return n;
        }
        countStreamed(length);
        m_left = length;
        m_chunk = QByteArray();
        m_chunk.reserve(static_cast<qsizetype>(std::min(length, kChunkReserve)));
        m_phase = Phase::ChunkBytes;
        return n;
    }
    case Phase::ChunkBytes: {
        const qsizetype n = static_cast<qsizetype>(std::min<quint64>(m_left, static_cast<quint64>(size)));
        m_chunk.append(data, n);
        m_left -= static_cast<quint64>(n);
        if (m_left == 0) {
            m_phase = Phase::ChunkSize;
            const QByteArray chunk = std::move(m_chunk);
            m_chunk = QByteArray();
            m_sink(chunk);
        }
        return n;
    }
    case Phase::Tail:
        if (static_cast<quint64>(m_tail.size()) + size > m_limits.maxMessageBytes)
            ByteReader::fail(QStringLiteral("message over the cap of %1 bytes").arg(m_limits.maxMessageBytes));
        m_tail.append(data, size);
        return size;
    }
    return size;
}

void StreamedAnswer::feed(const QByteArray &fragment)
{
    const char *data = fragment.constData();
    qsizetype left = fragment.size();
    while (left > 0) {
        const qsizetype n = take(data, left);
        data += n;
        left -= n;
    }
}

Message StreamedAnswer::finish()
{
    if (m_phase == Phase::Head || m_phase == Phase::Whole)
        return MessageCodec::decode(m_head, m_limits, m_library);
    if (m_phase != Phase::Tail)
        ByteReader::fail(QStringLiteral("the answer ends inside its Binary"));
    // The message without the streamed bytes: its head, an empty Binary, the rest.
    QByteArray body = m_head.left(m_headSize);
    ByteWriter out(body);
    out.u8(kPlainBinaryTag);
    out.u32(0);
    out.raw(m_tail);
    return MessageCodec::decode(body, m_limits, m_library);
}

} // namespace zelkor::rpc
