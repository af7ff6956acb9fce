// FrameReader: the frame layout of docs/protocol.md, fail-closed.
#include "platform/rpc/framereader.h"

#include "platform/rpc/bytereader.h"
#include "platform/rpc/protocol.h"

#include <zlib.h>

namespace zelkor::rpc {

void FrameReader::feed(const char *data, qsizetype size)
{
    compact();
    m_buffer.append(data, size);
}

void FrameReader::compact()
{
    if (m_offset == 0)
        return;
    m_buffer.remove(0, m_offset);
    m_offset = 0;
}

QByteArray FrameReader::inflate(const char *data, qsizetype size, const Limits &limits)
{
    ByteReader in(data, size);
    const quint32 announced = in.u32();
    if (announced > limits.maxInflatedFrame)
        ByteReader::fail(QStringLiteral("compressed frame announces %1 bytes").arg(announced));
    QByteArray out(static_cast<qsizetype>(announced), Qt::Uninitialized);
    z_stream z {};
    if (inflateInit(&z) != Z_OK)
        ByteReader::fail(QStringLiteral("zlib cannot start"));
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data + 4));
    z.avail_in = static_cast<uInt>(size - 4);
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = announced;
    // Inflation stops at the announced size: a stream that wants more is a bomb.
    const int rc = ::inflate(&z, Z_FINISH);
    const bool whole = rc == Z_STREAM_END && z.total_out == announced && z.avail_in == 0;
    inflateEnd(&z);
    if (!whole)
        ByteReader::fail(QStringLiteral("compressed frame does not inflate to its announced %1 bytes").arg(announced));
    return out;
}

std::optional<FrameReader::Body> FrameReader::next()
{
    for (;;) {
        if (pending() < protocol::kFrameHeaderSize)
            return std::nullopt;
        ByteReader header(m_buffer.constData() + m_offset, protocol::kFrameHeaderSize);
        const quint32 length = header.u32();
        const quint8 version = header.u8();
        const quint8 flags = header.u8();
        const quint32 streamId = header.u32();
        if (version != protocol::kVersion)
            ByteReader::fail(QStringLiteral("frame version %1, expected %2").arg(version).arg(protocol::kVersion));
        if (flags & ~protocol::kKnownFlags)
            ByteReader::fail(QStringLiteral("unknown frame flags %1").arg(flags));
        if (length > m_limits.maxFramePayload)
            ByteReader::fail(QStringLiteral("frame of %1 bytes over the cap of %2").arg(length).arg(m_limits.maxFramePayload));
        if (pending() < protocol::kFrameHeaderSize + static_cast<qsizetype>(length))
            return std::nullopt;

        const char *payload = m_buffer.constData() + m_offset + protocol::kFrameHeaderSize;
        m_offset += protocol::kFrameHeaderSize + length;
        if (flags & protocol::kFlagAbort) {
            // The sender gave up on a message half sent (its producer failed).
            if (flags != protocol::kFlagAbort || length != 0)
                ByteReader::fail(QStringLiteral("abort frame with flags %1 and %2 bytes").arg(flags).arg(length));
            if (const auto dropped = m_partial.find(streamId); dropped != m_partial.end()) {
                m_partialBytes -= static_cast<quint64>(dropped->second.size());
                m_partial.erase(dropped);
            }
            continue;
        }
        QByteArray bytes = (flags & protocol::kFlagCompressed) ? inflate(payload, length, m_limits)
                                                               : QByteArray(payload, length);

        auto partial = m_partial.find(streamId);
        if (partial == m_partial.end()) {
            if (!(flags & protocol::kFlagMore))
                return Body{streamId, std::move(bytes)};
            if (static_cast<int>(m_partial.size()) >= m_limits.maxPartialMessages)
                ByteReader::fail(QStringLiteral("more than %1 messages in flight").arg(m_limits.maxPartialMessages));
            partial = m_partial.emplace(streamId, QByteArray()).first;
        }
        if (static_cast<quint64>(partial->second.size()) + bytes.size() > m_limits.maxMessageBytes)
            ByteReader::fail(QStringLiteral("message over the cap of %1 bytes").arg(m_limits.maxMessageBytes));
        if (m_partialBytes + bytes.size() > m_limits.maxMessageBytes)
            ByteReader::fail(QStringLiteral("messages being joined over the cap of %1 bytes").arg(m_limits.maxMessageBytes));
        partial->second.append(bytes);
        m_partialBytes += static_cast<quint64>(bytes.size());
        if (flags & protocol::kFlagMore)
            continue;
        m_partialBytes -= static_cast<quint64>(partial->second.size());
        Body body{streamId, std::move(partial->second)};
        m_partial.erase(partial);
        return body;
    }
}

} // namespace zelkor::rpc
