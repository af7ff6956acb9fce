// FrameReader: the frame layout of docs/protocol.md, fail-closed.
#include "platform/rpc/framereader.h"

#include "platform/rpc/wirebytes.h"
#include "platform/rpc/protocol.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace zelkor::rpc {

namespace {
// The staging buffer's size: the small messages of a burst, and the head of a large one.
constexpr qsizetype kStagingSize = 16 * 1024;
// A read into the staging buffer is given at least this much room.
constexpr qsizetype kLeastRead = 4 * 1024;
// Room left after a message's first fragment for the bytes of a short last one.
constexpr qsizetype kTailRoom = 4 * 1024;
} // namespace

void FrameReader::stage(qsizetype wanted)
{
    if (m_offset == m_end)
        m_offset = m_end = 0;
    if (m_staging.size() - m_offset >= wanted)
        return;
    if (m_offset > 0) {
        std::memmove(m_staging.data(), m_staging.constData() + m_offset, static_cast<std::size_t>(staged()));
        m_end -= m_offset;
        m_offset = 0;
    }
    if (m_staging.size() < wanted) {
        if (m_end == 0)
            m_staging = QByteArray(std::max(wanted, kStagingSize), Qt::Uninitialized);
        else
            m_staging.resize(std::max(wanted, kStagingSize));
    }
}

void FrameReader::rest()
{
    if (staged() == 0) {
        m_staging = QByteArray();
        m_offset = m_end = 0;
    }
}

FrameReader::Space FrameReader::space()
{
    if (m_frame.open && m_frame.remaining > 0)
        return {m_frame.to, m_frame.remaining};
    stage(std::max(m_wanted, staged() + kLeastRead));
    return {m_staging.data() + m_end, m_staging.size() - m_end};
}

void FrameReader::received(qsizetype size)
{
    if (m_frame.open && m_frame.remaining > 0) {
        m_frame.to += size;
        m_frame.remaining -= size;
    } else {
        m_end += size;
    }
}

void FrameReader::feed(const char *data, qsizetype size)
{
    while (size > 0) {
        const Space room = space();
        const qsizetype n = std::min(size, room.size);
        std::memcpy(room.data, data, static_cast<std::size_t>(n));
        received(n);
        data += n;
        size -= n;
    }
}

quint32 FrameReader::announcedSize(const char *data, qsizetype size, const Limits &limits)
{
    ByteReader in(data, size);
    const quint32 announced = in.u32();
    if (announced > limits.maxInflatedFrame)
        ByteReader::fail(QStringLiteral("compressed frame announces %1 bytes").arg(announced));
    return announced;
}

namespace {
// The zlib state of this thread, kept from frame to frame (reset, not started anew).
class Inflater
{
public:
    ~Inflater()
    {
        if (m_ready)
            inflateEnd(&m_z);
    }
    z_stream *stream()
    {
        if (!m_ready) {
            if (inflateInit(&m_z) != Z_OK)
                ByteReader::fail(QStringLiteral("zlib cannot start"));
            m_ready = true;
        } else if (inflateReset(&m_z) != Z_OK) {
            ByteReader::fail(QStringLiteral("zlib cannot start"));
        }
        return &m_z;
    }

private:
    z_stream m_z {};
    bool m_ready = false;
};
} // namespace

void FrameReader::inflateInto(const char *data, qsizetype size, char *to, quint32 announced)
{
    thread_local Inflater inflater;
    z_stream &z = *inflater.stream();
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data + 4));
    z.avail_in = static_cast<uInt>(size - 4);
    z.next_out = reinterpret_cast<Bytef *>(to);
    z.avail_out = announced;
    // Inflation stops at the announced size: a stream that wants more is a bomb.
    const int rc = ::inflate(&z, Z_FINISH);
    const bool whole = rc == Z_STREAM_END && z.total_out == announced && z.avail_in == 0;
    if (!whole)
        ByteReader::fail(QStringLiteral("compressed frame does not inflate to its announced %1 bytes").arg(announced));
}

char *FrameReader::open(quint32 streamId, bool more, qsizetype size)
{
    m_frame = Frame();
    m_frame.open = true;
    m_frame.streamId = streamId;
    m_frame.more = more;
    auto partial = m_partial.find(streamId);
    if (partial == m_partial.end()) {
        const bool incremental = m_incremental.count(streamId) > 0;
        if (!incremental && !more) {
            m_frame.target = Target::Lone;
            m_frame.own = QByteArray(size, Qt::Uninitialized);
            return m_frame.own.data();
        }
        if (!incremental && static_cast<int>(m_partial.size() + m_incremental.size()) >= m_limits.maxPartialMessages)
            ByteReader::fail(QStringLiteral("more than %1 messages in flight").arg(m_limits.maxPartialMessages));
        if (incremental || (m_incrementalTest && m_incrementalTest(streamId))) {
            if (more)
                m_incremental.insert(streamId);
            else
                m_incremental.erase(streamId);
            m_frame.target = Target::Fragment;
            m_frame.own = QByteArray(size, Qt::Uninitialized);
            return m_frame.own.data();
        }
        partial = m_partial.emplace(streamId, QByteArray()).first;
    }
    // Checked before anything is allocated or received.
    QByteArray &bytes = partial->second;
    if (static_cast<quint64>(bytes.size()) + static_cast<quint64>(size) > m_limits.maxMessageBytes)
        ByteReader::fail(QStringLiteral("message over the cap of %1 bytes").arg(m_limits.maxMessageBytes));
    if (m_partialBytes + static_cast<quint64>(size) > m_limits.maxMessageBytes)
        ByteReader::fail(QStringLiteral("messages being joined over the cap of %1 bytes").arg(m_limits.maxMessageBytes));
    const qsizetype at = bytes.size();
    const qsizetype need = at + size;
    if (bytes.capacity() < need) {
        // Doubling keeps the moves few (a large array is remapped, not
        // copied), and never beyond what the cap on all messages being joined
        // still allows. The first fragment leaves room for a short last one:
        // a 64 KiB block with the few values after it is joined without a move.
        const quint64 allowance = m_limits.maxMessageBytes - (m_partialBytes + static_cast<quint64>(size));
        const auto doubled = std::max(static_cast<quint64>(2 * bytes.capacity()), static_cast<quint64>(need + kTailRoom));
        bytes.reserve(static_cast<qsizetype>(
            std::max<quint64>(static_cast<quint64>(need), std::min(doubled, static_cast<quint64>(need) + allowance))));
    }
    bytes.resize(need);
    m_partialBytes += static_cast<quint64>(size);
    m_frame.target = Target::Joined;
    return bytes.data() + at;
}

std::optional<FrameReader::Body> FrameReader::close()
{
    Frame frame = std::move(m_frame);
    m_frame = Frame();
    switch (frame.target) {
    case Target::Lone: return Body{frame.streamId, std::move(frame.own)};
    case Target::Fragment: {
        Body body{frame.streamId, std::move(frame.own)};
        body.fragment = true;
        body.more = frame.more;
        return body;
    }
    case Target::Joined: break;
    }
    if (frame.more)
        return std::nullopt;
    const auto partial = m_partial.find(frame.streamId);
    m_partialBytes -= static_cast<quint64>(partial->second.size());
    Body body{frame.streamId, std::move(partial->second)};
    m_partial.erase(partial);
    return body;
}

std::optional<FrameReader::Body> FrameReader::next()
{
    for (;;) {
        if (m_frame.open) {
            if (m_frame.remaining > 0)
                return std::nullopt;
            if (auto body = close())
                return body;
            continue;
        }
        if (staged() < protocol::kFrameHeaderSize) {
            m_wanted = protocol::kFrameHeaderSize;
            return std::nullopt;
        }
        ByteReader header(m_staging.constData() + m_offset, protocol::kFrameHeaderSize);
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
        const bool more = flags & protocol::kFlagMore;

        if (flags & protocol::kFlagAbort) {
            // The sender gave up on a message half sent (its producer failed).
            if (flags != protocol::kFlagAbort || length != 0)
                ByteReader::fail(QStringLiteral("abort frame with flags %1 and %2 bytes").arg(flags).arg(length));
            m_offset += protocol::kFrameHeaderSize;
            if (m_incremental.erase(streamId) > 0) {
                Body body{streamId, {}};
                body.fragment = true;
                body.aborted = true;
                return body;
            }
            if (const auto dropped = m_partial.find(streamId); dropped != m_partial.end()) {
                m_partialBytes -= static_cast<quint64>(dropped->second.size());
                m_partial.erase(dropped);
            }
            continue;
        }

        if (flags & protocol::kFlagCompressed) {
            // A compressed payload is inflated once it is here whole.
            const qsizetype whole = protocol::kFrameHeaderSize + static_cast<qsizetype>(length);
            if (staged() < whole) {
                m_wanted = whole;
                return std::nullopt;
            }
            const char *payload = m_staging.constData() + m_offset + protocol::kFrameHeaderSize;
            const quint32 announced = announcedSize(payload, length, m_limits);
            char *to = open(streamId, more, announced);
            inflateInto(payload, length, to, announced);
            m_offset += whole;
            m_wanted = protocol::kFrameHeaderSize;
            continue;
        }

        // A stored payload is held to the same cap as an inflated one. What
        // of it is staged is copied to its place, the rest received there.
        if (length > m_limits.maxInflatedFrame)
            ByteReader::fail(QStringLiteral("stored frame of %1 bytes over the cap of %2").arg(length).arg(m_limits.maxInflatedFrame));
        m_offset += protocol::kFrameHeaderSize;
        char *to = open(streamId, more, length);
        const qsizetype here = std::min(static_cast<qsizetype>(length), staged());
        if (here > 0)
            std::memcpy(to, m_staging.constData() + m_offset, static_cast<std::size_t>(here));
        m_offset += here;
        m_frame.to = to + here;
        m_frame.remaining = static_cast<qsizetype>(length) - here;
    }
}

} // namespace zelkor::rpc
