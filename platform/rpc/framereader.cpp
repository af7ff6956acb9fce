// FrameReader: the frame layout of docs/protocol.md, fail-closed.
#include "platform/rpc/framereader.h"

#include "platform/rpc/wirebytes.h"
#include "platform/rpc/protocol.h"

#include <zlib.h>

#include <cstring>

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
            if (m_incremental.erase(streamId) > 0) {
                Body body{streamId, {}};
                body.fragment = true;
                body.aborted = true;
                return body;
            }
            if (const auto dropped = m_partial.find(streamId); dropped != m_partial.end()) {
                m_partialBytes -= dropped->second.bytes;
                m_partial.erase(dropped);
            }
            continue;
        }
        // A stored payload is held to the same cap as an inflated one.
        if (!(flags & protocol::kFlagCompressed) && length > m_limits.maxInflatedFrame)
            ByteReader::fail(QStringLiteral("stored frame of %1 bytes over the cap of %2").arg(length).arg(m_limits.maxInflatedFrame));
        QByteArray bytes = (flags & protocol::kFlagCompressed) ? inflate(payload, length, m_limits)
                                                               : QByteArray(payload, length);
        const bool more = flags & protocol::kFlagMore;

        auto partial = m_partial.find(streamId);
        if (partial == m_partial.end()) {
            const bool incremental = m_incremental.count(streamId) > 0;
            if (!incremental && !more)
                return Body{streamId, std::move(bytes)};
            if (!incremental && static_cast<int>(m_partial.size() + m_incremental.size()) >= m_limits.maxPartialMessages)
                ByteReader::fail(QStringLiteral("more than %1 messages in flight").arg(m_limits.maxPartialMessages));
            if (incremental || (m_incrementalTest && m_incrementalTest(streamId))) {
                if (more)
                    m_incremental.insert(streamId);
                else
                    m_incremental.erase(streamId);
                Body body{streamId, std::move(bytes)};
                body.fragment = true;
                body.more = more;
                return body;
            }
            partial = m_partial.emplace(streamId, Partial()).first;
        }
        const auto size = static_cast<quint64>(bytes.size());
        if (partial->second.bytes + size > m_limits.maxMessageBytes)
            ByteReader::fail(QStringLiteral("message over the cap of %1 bytes").arg(m_limits.maxMessageBytes));
        if (m_partialBytes + size > m_limits.maxMessageBytes)
            ByteReader::fail(QStringLiteral("messages being joined over the cap of %1 bytes").arg(m_limits.maxMessageBytes));
        partial->second.fragments.push_back(std::move(bytes));
        partial->second.bytes += size;
        m_partialBytes += size;
        if (more)
            continue;
        m_partialBytes -= partial->second.bytes;
        Body body{streamId, join(partial->second)};
        m_partial.erase(partial);
        return body;
    }
}

QByteArray FrameReader::join(Partial &partial)
{
    QByteArray out(static_cast<qsizetype>(partial.bytes), Qt::Uninitialized);
    char *to = out.data();
    for (QByteArray &f : partial.fragments) {
        std::memcpy(to, f.constData(), static_cast<std::size_t>(f.size()));
        to += f.size();
        f = QByteArray();
    }
    return out;
}

} // namespace zelkor::rpc
