// The channel's paths without copies: a stored payload received straight into
// the message it belongs to, split and partial reads, the caps checked before
// anything is received, a large Binary sent from where it lies (gathered
// writes) and decoded into the body's own bytes.
#include "platform/rpc/framereader.h"
#include "platform/rpc/framewriter.h"
#include "platform/rpc/messagecodec.h"
#include "platform/rpc/valuecodec.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <algorithm>
#include <cstring>

namespace zerocopy_test {

using namespace zelkor::rpc;

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QByteArray out(size, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    gen.fillRange(reinterpret_cast<quint32 *>(out.data()), size / 4);
    return out;
}

QByteArray text(qsizetype size)
{
    QByteArray out;
    for (int i = 0; out.size() < size; ++i)
        out += "Kunde " + QByteArray::number(i) + " Hauptstrasse " + QByteArray::number(i % 97) + " Berlin;";
    out.truncate(size);
    return out;
}

// Hands bytes to the reader the way a socket does: each read at most `step`
// bytes into the space the reader offers, the messages taken after every read.
std::vector<FrameReader::Body> receive(FrameReader &reader, const QByteArray &wire, qsizetype step)
{
    std::vector<FrameReader::Body> out;
    qsizetype at = 0;
    while (at < wire.size()) {
        const FrameReader::Space room = reader.space();
        EXPECT_GT(room.size, 0);
        const qsizetype n = std::min({step, room.size, wire.size() - at});
        std::memcpy(room.data, wire.constData() + at, static_cast<std::size_t>(n));
        reader.received(n);
        at += n;
        while (auto body = reader.next())
            out.push_back(std::move(*body));
    }
    return out;
}

TEST(ZeroCopy, SplitReadsOfMixedMessagesComeOutWhole)
{
    // A large message of stored and compressed fragments, a lone stored frame
    // over the staging size, and small messages between them, read in steps
    // that cut headers, payloads and fragments anywhere.
    QByteArray large;
    for (int i = 0; i < 4; ++i)
        large += i % 2 ? randomBytes(kFragmentSize, quint32(i)) : text(kFragmentSize);
    large += "tail";
    std::vector<QByteArray> largeFrames;
    FrameWriter::write(5, large, [&](const OutFrame &f) { largeFrames.push_back(f.joined()); });
    ASSERT_EQ(largeFrames.size(), 5u);
    const QByteArray lone = randomBytes(40000, 9);
    QByteArray wire = largeFrames[0] + FrameWriter::frames(6, "small") + largeFrames[1] + FrameWriter::frames(7, lone);
    for (std::size_t i = 2; i < largeFrames.size(); ++i)
        wire += largeFrames[i];
    wire += FrameWriter::frames(8, QByteArray());

    for (const qsizetype step : {qsizetype(1), qsizetype(9), qsizetype(11), qsizetype(4093), qsizetype(70000),
                                 qsizetype(1 << 30)}) {
        FrameReader reader(Limits{});
        const auto bodies = receive(reader, wire, step);
        ASSERT_EQ(bodies.size(), 4u) << step;
        EXPECT_EQ(bodies[0].streamId, 6u);
        EXPECT_EQ(bodies[0].bytes, QByteArray("small"));
        EXPECT_EQ(bodies[1].streamId, 7u);
        EXPECT_EQ(bodies[1].bytes, lone) << step;
        EXPECT_EQ(bodies[2].streamId, 5u);
        EXPECT_EQ(bodies[2].bytes, large) << step;
        EXPECT_EQ(bodies[3].streamId, 8u);
        EXPECT_TRUE(bodies[3].bytes.isEmpty());
        // All taken: the reader holds nothing back, and lets its staging buffer go.
        reader.rest();
        EXPECT_FALSE(reader.next().has_value());
    }
}

TEST(ZeroCopy, StoredPayloadIsReceivedWhereItsMessageIsJoined)
{
    const QByteArray first = randomBytes(kFragmentSize, 1);
    const QByteArray second = randomBytes(30000, 2);
    const QByteArray wire = FrameWriter::frame(3, protocol::kFlagMore, first) + FrameWriter::frame(3, 0, second);
    FrameReader reader(Limits{});
    // The header and a few bytes: the rest of the payload goes straight to its place.
    reader.feed(wire.constData(), protocol::kFrameHeaderSize + 100);
    EXPECT_FALSE(reader.next().has_value());
    FrameReader::Space room = reader.space();
    ASSERT_EQ(room.size, kFragmentSize - 100);
    std::memcpy(room.data, first.constData() + 100, static_cast<std::size_t>(room.size));
    reader.received(room.size);
    EXPECT_FALSE(reader.next().has_value());
    // The second fragment's header comes through the staging buffer, its payload after the first.
    const QByteArray secondFrame = wire.mid(protocol::kFrameHeaderSize + kFragmentSize);
    reader.feed(secondFrame.constData(), protocol::kFrameHeaderSize);
    EXPECT_FALSE(reader.next().has_value());
    room = reader.space();
    ASSERT_EQ(room.size, second.size());
    const char *secondAt = room.data;
    std::memcpy(room.data, second.constData(), static_cast<std::size_t>(room.size));
    reader.received(room.size);
    const auto body = reader.next();
    ASSERT_TRUE(body.has_value());
    EXPECT_EQ(body->bytes, first + second);
    // The second payload was received into the message itself, right after the first.
    EXPECT_EQ(body->bytes.constData() + first.size(), secondAt);
}

TEST(ZeroCopy, CapsHoldBeforeAStoredPayloadIsReceived)
{
    Limits limits;
    limits.maxMessageBytes = 100000;
    limits.maxInflatedFrame = 70000;
    const struct {
        const char *name;
        QByteArray head;  // frames, the last one's header alone
    } cases[] = {
        {"stored frame over the inflated cap", FrameWriter::frame(1, 0, QByteArray(70001, 's')).left(protocol::kFrameHeaderSize)},
        {"message over its cap", FrameWriter::frame(1, protocol::kFlagMore, QByteArray(60000, 's'))
                                     + FrameWriter::frame(1, 0, QByteArray(40001, 's')).left(protocol::kFrameHeaderSize)},
        {"messages joined at once over the cap", FrameWriter::frame(1, protocol::kFlagMore, QByteArray(60000, 's'))
                                                     + FrameWriter::frame(2, protocol::kFlagMore, QByteArray(40001, 's'))
                                                           .left(protocol::kFrameHeaderSize)},
    };
    for (const auto &c : cases) {
        FrameReader reader(limits);
        reader.feed(c.head.constData(), c.head.size());
        EXPECT_THROW(while (reader.next()) {}, RpcError) << c.name;
    }
    // At the caps exactly, it reads.
    FrameReader reader(limits);
    const QByteArray atCap = FrameWriter::frame(1, protocol::kFlagMore, QByteArray(60000, 'a'))
        + FrameWriter::frame(1, 0, QByteArray(40000, 'b'));
    const auto bodies = receive(reader, atCap, 1000);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0].bytes, QByteArray(60000, 'a') + QByteArray(40000, 'b'));
}

Message blobRequest(const std::vector<Value> &values)
{
    Message m;
    m.library = QStringLiteral("L");
    m.service = QStringLiteral("S");
    m.operation = QStringLiteral("Blob");
    m.values = values;
    return m;
}

TEST(ZeroCopy, LargeBinaryIsSentFromWhereItLies)
{
    const QByteArray packed = randomBytes(300000, 3);
    const Message m = blobRequest({Value::utf8(QStringLiteral("名")), Value::binary(packed), Value::integer(7)});
    QByteArray wire;
    int partsInBinary = 0;
    FrameWriter frames(4, [&](const OutFrame &f) {
        for (int i = 0; i < f.partCount; ++i) {
            const char *p = f.parts[std::size_t(i)].data;
            if (p >= packed.constData() && p < packed.constData() + packed.size())
                ++partsInBinary;
        }
        f.appendTo(wire);
    });
    MessageCodec::encode(m, nullptr, frames);
    EXPECT_EQ(frames.queued(), MessageCodec::encode(m).size());  // nothing sent before finish
    frames.finish();
    // Packed bytes go stored: every frame's payload but the ends points into the value itself.
    EXPECT_GE(partsInBinary, int(packed.size() / kFragmentSize));
    FrameReader reader(Limits{});
    const auto bodies = receive(reader, wire, 1 << 30);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0].bytes, MessageCodec::encode(m));
}

TEST(ZeroCopy, FragmentsOverManyPiecesRoundTrip)
{
    // Pieces of every size, packed and text, drained as they come, as a
    // produced Binary adds them. Small ones: a fragment that spans more pieces
    // than a frame has parts is gathered first, one over a few packed pieces
    // goes out as their views (the packed test reads through them). Large
    // ones: a stored fragment goes out as views of the pieces it spans.
    const struct {
        const char *name;
        std::vector<qsizetype> sizes;
        bool someText;  // every third piece text, the others packed
        bool viewsOfSeveralPieces;
    } cases[] = {
        {"many small pieces", {3, 5000, 1, 17000, 9000, 2, 700, 40000, 12, 65536, 6000, 3000, 2500, 8000, 100, 4}, true, true},
        {"few large packed pieces", {100, 70000, 60000, 50, 70000, 30}, false, true},
    };
    for (const auto &c : cases) {
        QByteArray whole;
        int mostParts = 0;
        QByteArray wire;
        FrameWriter frames(2, [&](const OutFrame &f) {
            mostParts = std::max(mostParts, f.partCount);
            // zlib's output is one run.
            if (f.flags() & protocol::kFlagCompressed) {
                EXPECT_EQ(f.partCount, 1) << c.name;
            }
            f.appendTo(wire);
        });
        quint32 seed = 1;
        for (const qsizetype size : c.sizes) {
            const QByteArray piece = c.someText && seed % 3 == 0 ? text(size) : randomBytes(size, seed);
            ++seed;
            whole += piece;
            frames.add(piece);
            frames.drain();
        }
        frames.finish();
        EXPECT_EQ(mostParts > 1, c.viewsOfSeveralPieces) << c.name;
        for (const qsizetype step : {qsizetype(5), qsizetype(20000), qsizetype(1 << 30)}) {
            FrameReader reader(Limits{});
            const auto bodies = receive(reader, wire, step);
            ASSERT_EQ(bodies.size(), 1u) << c.name << step;
            EXPECT_EQ(bodies[0].bytes, whole) << c.name << step;
        }
    }
}

TEST(ZeroCopy, AFileBlockStaysWhereTheSocketWroteIt)
{
    // An upload block's request: the name and offset before the block, the
    // file's size after it, so its body is a full fragment and a short one.
    const QByteArray block = randomBytes(kFragmentSize, 5);
    const std::vector<Value> values {Value::utf8(QStringLiteral("\\演示帐套\\报价单.bin")), Value::int64(0),
                                     Value::binary(block), Value::int64(1 << 20)};
    QByteArray wire;
    int frameCount = 0;
    FrameWriter frames(4, [&](const OutFrame &f) {
        ++frameCount;
        f.appendTo(wire);
    });
    MessageCodec::encode(blobRequest(values), nullptr, frames);
    frames.finish();
    ASSERT_EQ(frameCount, 2);
    // Read as a socket does, each read as large as the room the reader gives.
    FrameReader reader(Limits{});
    std::vector<const char *> places;
    std::vector<FrameReader::Body> bodies;
    qsizetype at = 0;
    while (at < wire.size()) {
        const FrameReader::Space room = reader.space();
        const qsizetype n = std::min(room.size, wire.size() - at);
        places.push_back(room.data);
        std::memcpy(room.data, wire.constData() + at, static_cast<std::size_t>(n));
        reader.received(n);
        at += n;
        while (auto body = reader.next())
            bodies.push_back(std::move(*body));
    }
    ASSERT_EQ(bodies.size(), 1u);
    const char *begin = bodies[0].bytes.constData();
    const char *end = begin + bodies[0].bytes.size();
    const auto inBody = [&](const char *p) { return p >= begin && p < end; };
    // Staging (the header and the payload's start), the rest of the first
    // payload straight into the message, staging (the short last frame, copied
    // on into the message): the message is still where the socket wrote.
    ASSERT_EQ(places.size(), 3u);
    EXPECT_TRUE(inBody(places[1]));
    // Decoded, the block keeps those bytes, and the size after it reads right.
    const Message back = MessageCodec::decode(std::move(bodies[0].bytes), Limits{});
    ASSERT_EQ(back.values.size(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(back.values[i], values[i]) << i;
    EXPECT_TRUE(inBody(back.values[2].bytes().constData()));
}

TEST(ZeroCopy, BinaryAtTheEndKeepsTheBodysBytes)
{
    const QByteArray large = randomBytes(ValueCodec::kShareAtLeast + 5, 4);
    const struct {
        const char *name;
        std::vector<Value> values;
        bool shares;
    } cases[] = {
        {"large, last", {Value::integer(1), Value::binary(large)}, true},
        // A file block's shape: the name and offset before it, the size after it.
        {"large, a few values after it", {Value::utf8(QStringLiteral("报价单.bin")), Value::binary(large), Value::int64(7), Value::utf8(QStringLiteral("尾"))}, true},
        {"large, more than the tail room after it", {Value::binary(large), Value::binary(QByteArray(ValueCodec::kShareTail, 'x'))}, false},
        {"large, a longer value before it", {Value::utf8(QString(large.size() + 10, QLatin1Char('y'))), Value::binary(large)}, false},
        {"small, last", {Value::integer(1), Value::binary(large.left(100))}, false},
    };
    for (const auto &c : cases) {
        QByteArray body = MessageCodec::encode(blobRequest(c.values));
        const char *begin = body.constData();
        const char *end = begin + body.size();
        const Message back = MessageCodec::decode(std::move(body), Limits{});
        ASSERT_EQ(back.values.size(), c.values.size()) << c.name;
        for (std::size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(back.values[i], c.values[i]) << c.name;
        const Value &binary = back.values[c.values[0].type() == ValueType::Binary ? 0 : 1];
        const char *at = binary.bytes().constData();
        EXPECT_EQ(at >= begin && at < end, c.shares) << c.name;
    }
    // A body the caller still holds is copied from, and stays as it was.
    const QByteArray kept = MessageCodec::encode(blobRequest({Value::binary(large)}));
    const QByteArray before = kept;
    const Message back = MessageCodec::decode(QByteArray(kept), Limits{});
    EXPECT_EQ(back.values[0].bytes(), large);
    EXPECT_EQ(kept, before);
}

} // namespace zerocopy_test
