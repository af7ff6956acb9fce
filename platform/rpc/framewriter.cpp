// FrameWriter: fragmenting and compressing frames.
#include "platform/rpc/framewriter.h"

#include "platform/rpc/wirebytes.h"
#include "platform/rpc/limits.h"
#include "platform/rpc/protocol.h"
#include "platform/rpc/tcpsocket.h"

#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace zelkor::rpc {

// The zlib state of this thread, kept from fragment to fragment: starting
// deflate anew allocates some 270 KB, which the C library maps and unmaps
// (and every other thread of the process pays for the unmapping).
class Deflater
{
public:
    ~Deflater()
    {
        if (m_ready)
            deflateEnd(&m_z);
    }
    // Compresses one fragment into out (announced size + zlib stream, as
    // compress2 at level 1 writes it); false when zlib fails.
    bool compress(QByteArray &out, const char *data, qsizetype size)
    {
        if (!m_ready) {
            if (deflateInit(&m_z, 1) != Z_OK)
                return false;
            m_ready = true;
        } else if (deflateReset(&m_z) != Z_OK) {
            return false;
        }
        const uLong bound = deflateBound(&m_z, static_cast<uLong>(size));
        out.resize(static_cast<qsizetype>(bound) + 4);
        const quint32 inflated = qToLittleEndian(static_cast<quint32>(size));
        std::memcpy(out.data(), &inflated, 4);
        m_z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
        m_z.avail_in = static_cast<uInt>(size);
        m_z.next_out = reinterpret_cast<Bytef *>(out.data() + 4);
        m_z.avail_out = static_cast<uInt>(bound);
        if (deflate(&m_z, Z_FINISH) != Z_STREAM_END)
            return false;
        out.resize(static_cast<qsizetype>(m_z.total_out) + 4);
        return true;
    }

private:
    z_stream m_z {};
    bool m_ready = false;
};

static bool compressInto(QByteArray &out, const char *data, qsizetype size)
{
    thread_local Deflater deflater;
    return deflater.compress(out, data, size);
}

namespace {
constexpr qsizetype kSampleRuns = 16;
constexpr qsizetype kSampleRun = 256;
constexpr qsizetype kSampleBytes = kSampleRuns * kSampleRun;

// c * log2(c) for every count a sample can reach, worked out once: calling
// log2 for each of 256 byte values took tens of microseconds per fragment on
// some threads, far more than the counting.
const std::array<double, kSampleBytes + 1> &countTimesLog2()
{
    static const std::array<double, kSampleBytes + 1> table = [] {
        std::array<double, kSampleBytes + 1> t {};
        for (qsizetype c = 1; c <= kSampleBytes; ++c)
            t[static_cast<std::size_t>(c)] = double(c) * std::log2(double(c));
        return t;
    }();
    return table;
}
} // namespace

// True when a sample of the fragment's bytes is spread over nearly all byte
// values (above 7.5 bits of entropy per byte, where random bytes give 8):
// packed data (an image, an archive, random bytes) that zlib would spend a
// millisecond per fragment on without shrinking it. Sixteen runs of 256 bytes
// across the fragment cost a few microseconds. They are read through the
// frame's views, so a packed fragment spread over pieces is not gathered.
static bool looksPacked(const OutFrame &frame, qsizetype size)
{
    std::array<int, 256> counts {};
    qsizetype sampled = 0;
    const qsizetype step = std::max<qsizetype>(kSampleRun, size / kSampleRuns);
    std::size_t part = 0;
    qsizetype partStart = 0;  // where the view `part` begins in the fragment
    for (qsizetype at = 0; at < size && sampled < kSampleBytes; at += step) {
        const qsizetype end = std::min(at + kSampleRun, size);
        for (qsizetype i = at; i < end;) {
            while (i >= partStart + frame.parts[part].size)
                partStart += frame.parts[part++].size;
            const OutFrame::Part &view = frame.parts[part];
            const qsizetype n = std::min(end, partStart + view.size) - i;
            const auto *bytes = reinterpret_cast<const unsigned char *>(view.data + (i - partStart));
            for (qsizetype k = 0; k < n; ++k)
                ++counts[bytes[k]];
            i += n;
        }
        sampled += end - at;
    }
    // Entropy per byte: the sum of -p log2 p, with p = c / n, is log2 n - (sum of c log2 c) / n.
    const auto &table = countTimesLog2();
    double sum = 0;
    for (const int c : counts)
        sum += table[static_cast<std::size_t>(c)];
    const double n = double(sampled);
    const double bits = std::log2(n) - sum / n;
    // A small sample cannot show 8 bits even for random bytes; it needs enough bytes to tell.
    return sampled >= 2048 && bits > 7.5;
}

qsizetype OutFrame::payloadSize() const
{
    qsizetype size = 0;
    for (int i = 0; i < partCount; ++i)
        size += parts[static_cast<std::size_t>(i)].size;
    return size;
}

void OutFrame::appendTo(QByteArray &out) const
{
    out.reserve(out.size() + protocol::kFrameHeaderSize + payloadSize());
    out.append(header, protocol::kFrameHeaderSize);
    for (int i = 0; i < partCount; ++i)
        out.append(parts[static_cast<std::size_t>(i)].data, parts[static_cast<std::size_t>(i)].size);
}

bool OutFrame::sendTo(TcpSocket &socket) const
{
    std::array<iovec, kMaxParts + 1> iov;
    iov[0] = {const_cast<char *>(header), sizeof header};
    for (int i = 0; i < partCount; ++i)
        iov[static_cast<std::size_t>(i) + 1] = {const_cast<char *>(parts[static_cast<std::size_t>(i)].data),
                                                static_cast<std::size_t>(parts[static_cast<std::size_t>(i)].size)};
    return socket.sendAll(iov.data(), partCount + 1);
}

QByteArray OutFrame::joined() const
{
    QByteArray out;
    appendTo(out);
    return out;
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

void FrameWriter::add(QByteArray piece)
{
    if (piece.isEmpty())
        return;
    m_queued += piece.size();
    m_pieces.push_back(std::move(piece));
}

void FrameWriter::send(quint8 flags, OutFrame &frame, qsizetype payloadSize)
{
    const quint32 length = qToLittleEndian(static_cast<quint32>(payloadSize));
    const quint32 stream = qToLittleEndian(m_streamId);
    std::memcpy(frame.header, &length, 4);
    frame.header[4] = static_cast<char>(protocol::kVersion);
    frame.header[5] = static_cast<char>(flags);
    std::memcpy(frame.header + 6, &stream, 4);
    m_started = true;
    m_sink(frame);
}

void FrameWriter::gather(OutFrame &frame, qsizetype size)
{
    m_gathered.resize(size);
    qsizetype at = 0;
    qsizetype left = size;
    qsizetype offset = m_front;
    for (std::size_t i = 0; left > 0; ++i, offset = 0) {
        const QByteArray &piece = m_pieces[m_first + i];
        const qsizetype n = std::min(left, piece.size() - offset);
        std::memcpy(m_gathered.data() + at, piece.constData() + offset, static_cast<std::size_t>(n));
        at += n;
        left -= n;
    }
    frame.partCount = 1;
    frame.parts[0] = {m_gathered.constData(), size};
}

void FrameWriter::fragment(qsizetype size, bool last)
{
    quint8 flags = last ? 0 : protocol::kFlagMore;
    // The views of the pieces this fragment spans.
    OutFrame frame;
    bool spread = false;  // over more pieces than a frame has parts
    {
        qsizetype left = size;
        qsizetype offset = m_front;
        for (std::size_t i = 0; left > 0; ++i, offset = 0) {
            const QByteArray &piece = m_pieces[m_first + i];
            const qsizetype n = std::min(left, piece.size() - offset);
            if (frame.partCount == OutFrame::kMaxParts) {
                spread = true;
                break;
            }
            frame.parts[static_cast<std::size_t>(frame.partCount++)] = {piece.constData() + offset, n};
            left -= n;
        }
    }
    // A frame of many small pieces goes out gathered: its views would not fit.
    if (spread)
        gather(frame, size);
    if (size >= kCompressThreshold && !m_storeRest) {
        // Worth it only when it saves at least a tenth: inflating costs the
        // receiver more than the few bytes a smaller gain spares the wire.
        if (!looksPacked(frame, size)) {
            // zlib needs the fragment in one run.
            if (frame.partCount > 1)
                gather(frame, size);
            if (compressInto(m_compressed, frame.parts[0].data, size)
                && m_compressed.size() * 10 < size * kWorthCompressingTenths) {
                flags |= protocol::kFlagCompressed;
                m_shrunk = true;
            }
        }
        // A message whose first fragments do not shrink is a packed binary
        // (an image, an archive): the rest of it is not tried.
        if (++m_tried >= kCompressTrials && !m_shrunk)
            m_storeRest = true;
    }
    if (flags & protocol::kFlagCompressed) {
        OutFrame compressed;
        compressed.partCount = 1;
        compressed.parts[0] = {m_compressed.constData(), m_compressed.size()};
        send(flags, compressed, m_compressed.size());
    } else {
        send(flags, frame, size);
    }
    // The bytes sent leave the queue (only now: the frame pointed into them).
    m_queued -= size;
    qsizetype left = size;
    while (left > 0) {
        QByteArray &first = m_pieces[m_first];
        const qsizetype n = std::min(left, first.size() - m_front);
        left -= n;
        m_front += n;
        if (m_front == first.size()) {
            first = QByteArray();
            ++m_first;
            m_front = 0;
        }
    }
    // The slots of sent pieces go once they are half of the vector (a long produced stream).
    if (m_first == m_pieces.size()) {
        m_pieces.clear();
        m_first = 0;
    } else if (m_first * 2 >= m_pieces.size() && m_first >= 64) {
        m_pieces.erase(m_pieces.begin(), m_pieces.begin() + static_cast<std::ptrdiff_t>(m_first));
        m_first = 0;
    }
}

void FrameWriter::drain()
{
    while (m_queued > kFragmentSize)
        fragment(kFragmentSize, false);
}

void FrameWriter::finish()
{
    do {
        const qsizetype size = std::min<qsizetype>(kFragmentSize, m_queued);
        fragment(size, size == m_queued);
    } while (m_queued > 0);
}

void FrameWriter::abort()
{
    OutFrame frame;
    send(protocol::kFlagAbort, frame, 0);
}

void FrameWriter::write(quint32 streamId, const QByteArray &body, const Sink &sink)
{
    FrameWriter writer(streamId, sink);
    writer.add(body);
    writer.finish();
}

QByteArray FrameWriter::frames(quint32 streamId, const QByteArray &body)
{
    QByteArray out;
    write(streamId, body, [&out](const OutFrame &f) { f.appendTo(out); });
    return out;
}

} // namespace zelkor::rpc
