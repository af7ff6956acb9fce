// FrameWriter: fragmenting and compressing frames.
#include "platform/rpc/framewriter.h"

#include "platform/rpc/wirebytes.h"
#include "platform/rpc/limits.h"
#include "platform/rpc/protocol.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace zelkor::rpc {

// The compressed payload of one fragment (announced size + zlib stream), or
// nothing when zlib fails.
static QByteArray compressed(const char *data, qsizetype size)
{
    uLongf bound = compressBound(static_cast<uLong>(size));
    QByteArray out(static_cast<qsizetype>(bound) + 4, Qt::Uninitialized);
    const quint32 inflated = static_cast<quint32>(size);
    std::memcpy(out.data(), &inflated, 4);
    if (compress2(reinterpret_cast<Bytef *>(out.data() + 4), &bound, reinterpret_cast<const Bytef *>(data),
                  static_cast<uLong>(size), 1) != Z_OK)
        return {};
    out.resize(static_cast<qsizetype>(bound) + 4);
    return out;
}

// True when a sample of the bytes is spread over nearly all byte values
// (above 7.5 bits of entropy per byte, where random bytes give 8): packed data
// (an image, an archive, random bytes) that zlib would spend a millisecond per
// fragment on without shrinking it. Sixteen runs of 256 bytes across the
// fragment cost a few microseconds.
static bool looksPacked(const char *data, qsizetype size)
{
    constexpr qsizetype kRuns = 16;
    constexpr qsizetype kRun = 256;
    std::array<int, 256> counts {};
    qsizetype sampled = 0;
    const qsizetype step = std::max<qsizetype>(kRun, size / kRuns);
    for (qsizetype at = 0; at < size && sampled < kRuns * kRun; at += step) {
        const qsizetype n = std::min(kRun, size - at);
        for (qsizetype i = 0; i < n; ++i)
            ++counts[static_cast<unsigned char>(data[at + i])];
        sampled += n;
    }
    double bits = 0;
    for (const int c : counts) {
        if (c > 0) {
            const double p = double(c) / double(sampled);
            bits -= p * std::log2(p);
        }
    }
    // A small sample cannot show 8 bits even for random bytes; it needs enough bytes to tell.
    return sampled >= 2048 && bits > 7.5;
}

QByteArray FrameWriter::frame(quint32 streamId, quint8 flags, const QByteArray &payload, quint8 version)
{
    QByteArray out;
    out.reserve(protocol::kFrameHeaderSize + payload.size());
    ByteWriter w(out);
    w.u32(static_cast<quint32>(payload.size()));
    w.u8(version);
    w.u8(flags);
    w.u32(streamId);
    w.raw(payload);
    return out;
}

void FrameWriter::fragment(const char *data, qsizetype size, bool last)
{
    quint8 flags = last ? 0 : protocol::kFlagMore;
    QByteArray payload;
    if (size >= kCompressThreshold && !m_storeRest) {
        // Worth it only when it saves at least a tenth: inflating costs the
        // receiver more than the few bytes a smaller gain spares the wire.
        if (!looksPacked(data, size))
            payload = compressed(data, size);
        if (!payload.isEmpty() && payload.size() * 10 < size * kWorthCompressingTenths) {
            flags |= protocol::kFlagCompressed;
            m_shrunk = true;
        } else {
            payload.clear();
        }
        // A message whose first fragments do not shrink is a packed binary
        // (an image, an archive): the rest of it is not tried.
        if (++m_tried >= kCompressTrials && !m_shrunk)
            m_storeRest = true;
    }
    if (!(flags & protocol::kFlagCompressed))
        payload = QByteArray::fromRawData(data, size);
    m_started = true;
    m_sink(frame(m_streamId, flags, payload));
}

void FrameWriter::drain(QByteArray &body)
{
    qsizetype offset = 0;
    while (body.size() - offset > kFragmentSize) {
        fragment(body.constData() + offset, kFragmentSize, false);
        offset += kFragmentSize;
    }
    body.remove(0, offset);
}

void FrameWriter::finish(const QByteArray &rest)
{
    qsizetype offset = 0;
    do {
        const qsizetype size = std::min<qsizetype>(kFragmentSize, rest.size() - offset);
        fragment(rest.constData() + offset, size, offset + size == rest.size());
        offset += size;
    } while (offset < rest.size());
}

void FrameWriter::abort()
{
    m_sink(frame(m_streamId, protocol::kFlagAbort, QByteArray()));
}

void FrameWriter::write(quint32 streamId, const QByteArray &body, const Sink &sink)
{
    FrameWriter(streamId, sink).finish(body);
}

QByteArray FrameWriter::frames(quint32 streamId, const QByteArray &body)
{
    QByteArray out;
    write(streamId, body, [&out](const QByteArray &f) { out.append(f); });
    return out;
}

} // namespace zelkor::rpc
