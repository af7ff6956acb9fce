// The message and frame codecs: round trips in both field orders, fragments and
// compression, and fail-closed decoding of malformed bytes.
#include "platform/rpc/wirebytes.h"
#include "platform/rpc/framereader.h"
#include "platform/rpc/framewriter.h"
#include "platform/rpc/messagecodec.h"
#include "platform/rpc/tests/demoservice.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <zlib.h>

namespace codec_test {

using namespace zelkor::rpc;
using namespace zelkor::rpc::demo;

// Both codec calls get this library so that alphabetical field order can be worked out from the
// declared structures; decoding such a message with a null library throws.
ServiceLibrary demoLibrary()
{
    ServiceLibrary lib(QStringLiteral("DemoLibrary"));
    lib.addService<DemoService>();
    return lib;
}

// The first member fills its fields with awkward values: a negative 64-bit number beyond 32 bits,
// a date with 123 milliseconds, non-ASCII text, a variant holding a 64-bit integer. The second
// keeps its defaults apart from a variant holding a date, and the tags end in a null string, so
// default and null values travel too.
TDemoGroup sampleGroup()
{
    // The byte array is built with its length of 5 because it starts with a zero byte; without the
    // length the constructor would stop there and give an empty array.
    TDemoInfo info{QStringLiteral("{A}"), -7, QStringLiteral("李四"), -(1ll << 50), true, -1.5,
                   QDateTime::fromMSecsSinceEpoch(1234567890123), QByteArray("\0bin\xff", 5), QVariant(qint64(1) << 40),
                   QStringLiteral("ansi"), QStringLiteral("宽")};
    TDemoInfo empty;
    empty.Extra = QVariant(QDateTime::fromMSecsSinceEpoch(5));
    return TDemoGroup{QStringLiteral("组"), {info, empty}, {QStringLiteral("x"), QString()}};
}

// The header names are fixed, so two messages built here differ only in what a test passes or sets
// afterwards. The write id stays empty, which keeps its option bit off the wire.
Message request(std::vector<Value> values, quint8 options = 0)
{
    Message m;
    m.library = QStringLiteral("DemoLibrary");
    m.service = QStringLiteral("DemoService");
    m.operation = QStringLiteral("MakeGroup");
    m.options = options;
    m.values = std::move(values);
    return m;
}

TEST(Codec, StructuresRoundTripInBothFieldOrders)
{
    const ServiceLibrary lib = demoLibrary();
    const TDemoGroup group = sampleGroup();
    const Value value = StructType<TDemoGroup>::toValue(group);
    for (const quint8 options : {quint8(0), protocol::kOptionAlphabeticalFields}) {
        // An empty variant follows the structure as a second value: a structure decoder that took
        // one byte too many or too few would misread it or fail.
        const QByteArray bytes = MessageCodec::encode(request({value, Value::variant({})}, options), &lib);
        const Message back = MessageCodec::decode(bytes, Limits{}, &lib);
        ASSERT_EQ(back.values.size(), 2u) << int(options);
        EXPECT_EQ(StructType<TDemoGroup>::fromValue(back.values[0]), group) << int(options);
        EXPECT_EQ(back.values[1], Value::variant({}));
        EXPECT_EQ(back.operation, QStringLiteral("MakeGroup"));
    }
    // The two orders differ on the wire: a reader must use the writer's order.
    const TDemoInfo info = group.Members.first();
    const QByteArray strict = MessageCodec::encode(request({StructType<TDemoInfo>::toValue(info)}), &lib);
    const QByteArray sorted = MessageCodec::encode(request({StructType<TDemoInfo>::toValue(info)},
                                                           protocol::kOptionAlphabeticalFields), &lib);
    // The first two bytes, kind and options, are skipped because the options differ anyway and
    // would make the comparison pass without any difference in field order.
    EXPECT_NE(strict.mid(2), sorted.mid(2));
    // Alphabetical order needs the structure's declaration.
    EXPECT_THROW(MessageCodec::decode(sorted, Limits{}, nullptr), RpcError);
}

// A request's write id follows its options byte as a str8, with option bit 1
// set; a request without one, and every other kind, carries neither.
TEST(Codec, AWriteIdTravelsRightAfterTheOptionsOfARequest)
{
    Message withId = request({Value::utf8(QStringLiteral("x"))});
    withId.writeId = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    const QByteArray bytes = MessageCodec::encode(withId);
    // Kind 1, options 2, then the length 0x24, which is the 36 characters of the id. The id
    // therefore fills bytes 3 to 38 and the rest starts at 39; without an id the rest starts at 2,
    // hence the two offsets compared below.
    EXPECT_EQ(bytes.left(3), QByteArray("\x01\x02\x24", 3));
    EXPECT_EQ(bytes.mid(3, 36), withId.writeId.toLatin1());
    EXPECT_EQ(bytes.mid(39), MessageCodec::encode(request({Value::utf8(QStringLiteral("x"))})).mid(2))
        << "the rest of the request is as without an id";
    const Message back = MessageCodec::decode(bytes, Limits{});
    EXPECT_EQ(back.writeId, withId.writeId);
    // The request was built with options 0, so the encoder set this bit itself because the id was
    // not empty.
    EXPECT_EQ(back.options, protocol::kOptionWriteId);
    EXPECT_EQ(back.operation, QStringLiteral("MakeGroup"));
    EXPECT_EQ(back.values, withId.values);

    // The digest a repeat must match covers every byte after the id, nothing of the id.
    EXPECT_EQ(back.writeDigest, QCryptographicHash::hash(bytes.mid(39), QCryptographicHash::Sha256));
    Message otherId = withId;
    otherId.writeId = QStringLiteral("x ");
    EXPECT_EQ(MessageCodec::decode(MessageCodec::encode(otherId), Limits{}).writeDigest, back.writeDigest);
    EXPECT_EQ(MessageCodec::decode(MessageCodec::encode(otherId), Limits{}).writeId, QStringLiteral("x "))
        << "nothing of an id is trimmed";
    Message otherBody = withId;
    otherBody.values = {Value::utf8(QStringLiteral("y"))};
    EXPECT_NE(MessageCodec::decode(MessageCodec::encode(otherBody), Limits{}).writeDigest, back.writeDigest);

    const Message plain = MessageCodec::decode(MessageCodec::encode(request({})), Limits{});
    EXPECT_TRUE(plain.writeId.isEmpty());
    EXPECT_TRUE(plain.writeDigest.isEmpty());
    EXPECT_EQ(plain.options, 0);
    // An answer echoes the request's options: the id's bit does not go with it.
    Message answer = withId;
    // The copy still holds the id and the options still hold its bit, so the encoder has to drop
    // both on account of the kind alone.
    answer.kind = protocol::MessageKind::Response;
    answer.options = back.options;
    const QByteArray answered = MessageCodec::encode(answer);
    EXPECT_EQ(answered.at(1), 0);
    EXPECT_TRUE(MessageCodec::decode(answered, Limits{}).writeId.isEmpty());
    // An id over the cap is refused before anything is sent.
    Message tooLong = request({});
    tooLong.writeId = QString(65, QLatin1Char('a'));
    EXPECT_THROW(MessageCodec::encode(tooLong), RpcError);
}

TEST(Codec, EveryMessageKindRoundTrips)
{
    Message ex = Message::exception(9, RpcError::Kind::SessionNotFound, QStringLiteral("会话不存在"), QStringLiteral("ESession"));
    const Message exBack = MessageCodec::decode(MessageCodec::encode(ex), Limits{});
    EXPECT_EQ(exBack.kind, protocol::MessageKind::Exception);
    EXPECT_EQ(exBack.errorKind, RpcError::Kind::SessionNotFound);
    EXPECT_EQ(exBack.errorMessage, QStringLiteral("会话不存在"));
    EXPECT_EQ(exBack.className, QStringLiteral("ESession"));
    EXPECT_EQ(exBack.error().refusal(), Refusal{}) << "only a refusal carries facts";

    // The second fact has a null text and the row contains a zero byte, so the comparison at the
    // end also covers empty text and binary rows.
    const RpcError refused(QStringLiteral("记录已被他人修改"),
                           Refusal{QStringLiteral("RowChanged"),
                                   {{QStringLiteral("field"), QStringLiteral("NOTE")}, {QStringLiteral("read"), QString()}},
                                   QByteArray("\x01\x00row", 5)});
    const Message refusalBack = MessageCodec::decode(MessageCodec::encode(Message::exception(3, refused)), Limits{});
    EXPECT_EQ(refusalBack.errorKind, RpcError::Kind::Refused);
    // A refusal's code arrives in the class name field; error() puts it together again with the
    // facts and the row.
    EXPECT_EQ(refusalBack.className, QStringLiteral("RowChanged"));
    EXPECT_EQ(refusalBack.errorMessage, QStringLiteral("记录已被他人修改"));
    const RpcError error = refusalBack.error();
    EXPECT_EQ(error.kind(), RpcError::Kind::Refused);
    EXPECT_EQ(error.refusal(), refused.refusal());

    Message welcome;
    welcome.kind = protocol::MessageKind::Welcome;
    welcome.sessionId = QStringLiteral("{D73F8432-3391-431F-AA11-882956012300}");
    EXPECT_EQ(MessageCodec::decode(MessageCodec::encode(welcome), Limits{}).sessionId, welcome.sessionId);

    Message event = request({Value::utf8(QStringLiteral("CLIENTINFO"))});
    event.kind = protocol::MessageKind::Event;
    const Message eventBack = MessageCodec::decode(MessageCodec::encode(event), Limits{});
    EXPECT_EQ(eventBack.kind, protocol::MessageKind::Event);
    EXPECT_EQ(eventBack.values, event.values);
}

// Gives a bare zlib stream, without the size that a compressed frame carries before it; withSize
// adds that, so a test can announce a size that is not the true one.
QByteArray deflate(const QByteArray &data)
{
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    // On entry size is the room in the buffer, the worst case from compressBound; on return it is
    // the length really written, to which the buffer is then cut.
    compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
              static_cast<uLong>(data.size()), 1);
    out.resize(static_cast<qsizetype>(size));
    return out;
}

// Builds the payload of a compressed frame: four bytes with the announced inflated size, then the
// zlib stream. The size is not checked against the stream here, since several tests depend on it
// being wrong.
QByteArray withSize(quint32 announced, const QByteArray &z)
{
    QByteArray out(reinterpret_cast<const char *>(&announced), 4);
    return out + z;
}

// Feeds the bytes in pieces of step and collects the completed messages in the order they
// complete; the default step feeds everything at once. An RpcError from the reader passes through
// to the caller, while a message left incomplete at the end simply does not appear in the result.
std::vector<FrameReader::Body> readAll(const QByteArray &bytes, qsizetype step = 1 << 30)
{
    FrameReader reader(Limits{});
    std::vector<FrameReader::Body> out;
    for (qsizetype i = 0; i < bytes.size(); i += step) {
        reader.feed(bytes.constData() + i, std::min(step, bytes.size() - i));
        // One feed can complete several messages, so the reader is emptied before more bytes go
        // in.
        while (auto body = reader.next())
            out.push_back(std::move(*body));
    }
    return out;
}

TEST(Codec, FramesFragmentCompressAndInterleave)
{
    const QByteArray small("tiny");
    // The run of one letter compresses well, and the different tail shows whether the last
    // fragment arrived and in its place.
    const QByteArray big = QByteArray(300000, 'a') + QByteArray(5, 'z');
    const QByteArray framesBig = FrameWriter::frames(7, big);
    EXPECT_LT(framesBig.size(), big.size() / 10);  // compressed
    // Index 5 is the flags byte of the frame header; the four bytes at 0 to 3 are the length.
    EXPECT_EQ(static_cast<quint8>(FrameWriter::frames(1, small)[5]), 0);  // small frames stay plain

    // A small message of another stream between the fragments of a big one.
    std::vector<QByteArray> bigFrames;
    FrameWriter::write(7, big, [&](const OutFrame &f) { bigFrames.push_back(f.joined()); });
    // Guards the indexing of the first two fragments below and makes sure that some are left to
    // follow the interleaved message.
    ASSERT_GT(bigFrames.size(), 4u);
    QByteArray wire = bigFrames[0] + bigFrames[1] + FrameWriter::frames(8, small);
    for (std::size_t i = 2; i < bigFrames.size(); ++i)
        wire += bigFrames[i];
    // Steps of 1 and 7 bytes cut through headers and payloads, so the reader must keep partial
    // frames between feeds; the last step delivers everything in one call.
    for (const qsizetype step : {qsizetype(1), qsizetype(7), qsizetype(1 << 30)}) {
        const auto bodies = readAll(wire, step);
        ASSERT_EQ(bodies.size(), 2u) << step;
        // Stream 8 started later but comes out first: a message is handed over when its last frame
        // is in, and stream 7 still had fragments to come.
        EXPECT_EQ(bodies[0].streamId, 8u);
        EXPECT_EQ(bodies[0].bytes, small);
        EXPECT_EQ(bodies[1].streamId, 7u);
        EXPECT_EQ(bodies[1].bytes, big);
    }
    // An empty body still takes a frame and is delivered as an empty message; front() relies on
    // that.
    EXPECT_EQ(readAll(FrameWriter::frames(3, QByteArray())).front().bytes, QByteArray());

    // An abort frame drops what a stream sent so far; the stream may start again.
    const QByteArray aborted = bigFrames[0] + FrameWriter::frame(7, protocol::kFlagAbort, {}) + FrameWriter::frames(7, small);
    // Had the abort not dropped the first fragment, the one message read here would begin with its
    // letters instead of being just the small body.
    const auto afterAbort = readAll(aborted);
    ASSERT_EQ(afterAbort.size(), 1u);
    EXPECT_EQ(afterAbort[0].bytes, small);
}

// Bytes zlib cannot shrink, as in a packed image or archive.
QByteArray packedBytes(qsizetype size, quint32 seed)
{
    QByteArray out(size, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    // The generator fills whole 32-bit words, so size has to be a multiple of four; otherwise up
    // to three bytes at the end would stay uninitialized. The fixed seed gives the same bytes on
    // every run.
    gen.fillRange(reinterpret_cast<quint32 *>(out.data()), size / 4);
    return out;
}

// Rows of text, as a customers table carries.
QByteArray textBytes(qsizetype size)
{
    QByteArray out;
    // Rows are added until the size is reached or passed, and the surplus is cut off, so the
    // result has exactly the asked size and may end in the middle of a row.
    for (int i = 0; out.size() < size; ++i)
        out += QByteArrayLiteral("Kunde ") + QByteArray::number(i) + " Hauptstrasse " + QByteArray::number(i % 97)
            + " Berlin;";
    out.truncate(size);
    return out;
}

// The flags of the frames a body is written in (and the frames, when asked).
std::vector<quint8> flagsOf(quint32 streamId, const QByteArray &body, std::vector<QByteArray> *frames = nullptr)
{
    std::vector<quint8> flags;
    FrameWriter::write(streamId, body, [&](const OutFrame &f) {
        flags.push_back(f.flags());
        if (frames)
            frames->push_back(f.joined());
    });
    return flags;
}

TEST(Codec, MixedFragmentsRoundTripCompressedOrStored)
{
    // Text, packed, text, packed, text: each fragment goes compressed only
    // when it shrinks, and the message reads back whole.
    QByteArray body;
    // Each piece is exactly one fragment long, so the kinds of data line up with the fragments.
    // The index is also the seed, so the two packed pieces, 1 and 3, differ from each other. The
    // three bytes of "end" become a sixth fragment.
    for (int i = 0; i < 5; ++i)
        body += i % 2 ? packedBytes(kFragmentSize, static_cast<quint32>(i)) : textBytes(kFragmentSize);
    body += "end";
    std::vector<QByteArray> frames;
    const auto flags = flagsOf(9, body, &frames);
    using protocol::kFlagCompressed;
    using protocol::kFlagMore;
    // The last entry is 0 because the three closing bytes are stored and nothing follows them, so
    // neither flag is set.
    const std::vector<quint8> expected = {kFlagMore | kFlagCompressed, kFlagMore, kFlagMore | kFlagCompressed,
                                          kFlagMore, kFlagMore | kFlagCompressed, 0};
    EXPECT_EQ(flags, expected);
    ASSERT_EQ(frames.size(), 6u);
    // A stored fragment is its bytes as they are.
    EXPECT_EQ(frames[1].mid(protocol::kFrameHeaderSize), body.mid(kFragmentSize, kFragmentSize));
    QByteArray wire;
    for (const QByteArray &f : frames)
        wire += f;
    // Thirteen-byte feeds split the frame headers and payloads at shifting places, in compressed
    // and stored fragments alike.
    for (const qsizetype step : {qsizetype(13), qsizetype(1 << 30)}) {
        const auto bodies = readAll(wire, step);
        ASSERT_EQ(bodies.size(), 1u) << step;
        EXPECT_EQ(bodies[0].streamId, 9u);
        EXPECT_EQ(bodies[0].bytes, body);
    }
}

TEST(Codec, FragmentThatHardlyShrinksGoesStored)
{
    // The second fragment shrinks by some 3 %: smaller, but not enough to pay.
    const QByteArray body = textBytes(kFragmentSize) + packedBytes(kFragmentSize - 2048, 1) + QByteArray(2048, '\0');
    const auto flags = flagsOf(4, body);
    ASSERT_EQ(flags.size(), 2u);
    EXPECT_EQ(flags[0], protocol::kFlagMore | protocol::kFlagCompressed);
    // Only the 2048 zeros at the end of this fragment can shrink, and that saving is too small for
    // the writer, so it is stored. As the last fragment it has no more flag either.
    EXPECT_EQ(flags[1], 0);
    EXPECT_EQ(readAll(FrameWriter::frames(4, body)).front().bytes, body);
}

TEST(Codec, OnlyFragmentsThatLookPackedSkipTheTrial)
{
    // Bytes of 40 symbols, packed bytes with a long run of zeros, Chinese text
    // in UTF-16: spread over many byte values, yet each shrinks by more than a
    // tenth, so each is tried and goes compressed. Random bytes go stored.
    QByteArray symbols(kFragmentSize, Qt::Uninitialized);
    QRandomGenerator gen(3);
    // Forty symbols, '0' to 'W', need about 5.3 bits each instead of 8, so entropy coding alone
    // saves about a third even though the order is random.
    for (char &c : symbols)
        c = char('0' + gen.bounded(40));
    const QByteArray halfZeros = packedBytes(kFragmentSize / 2, 4) + QByteArray(kFragmentSize / 2, '\0');
    QString chinese;
    // 7919 and 600 have no common factor, so the characters run through 600 different code points,
    // U+4E00 to U+5057, before the sequence repeats. The repeat comes after 1200 bytes, well
    // within the window in which zlib finds matches.
    for (int i = 0; i < kFragmentSize / 2; ++i)
        chinese += QChar(char16_t(0x4E00 + (i * 7919) % 600));
    // The length is in bytes: kFragmentSize / 2 characters of two bytes each make exactly one
    // fragment.
    const QByteArray utf16(reinterpret_cast<const char *>(chinese.utf16()), kFragmentSize);
    const struct {
        const char *name;
        QByteArray body;
        bool compressed;
    } cases[] = {
        {"40 symbols", symbols, true},
        {"half zeros", halfZeros, true},
        {"Chinese in UTF-16", utf16, true},
        {"random", packedBytes(kFragmentSize, 8), false},
    };
    for (const auto &c : cases) {
        const auto flags = flagsOf(3, c.body);
        ASSERT_EQ(flags.size(), 1u) << c.name;
        EXPECT_EQ(bool(flags[0] & protocol::kFlagCompressed), c.compressed) << c.name;
        EXPECT_EQ(readAll(FrameWriter::frames(3, c.body)).front().bytes, c.body) << c.name;
    }
}

TEST(Codec, MessageWhoseFirstFragmentsDoNotShrinkGoesStored)
{
    // Packed fragments first: the text after them is not tried.
    const QByteArray packedFirst = packedBytes(kCompressTrials * kFragmentSize, 5) + textBytes(3 * kFragmentSize);
    const auto stored = flagsOf(5, packedFirst);
    ASSERT_EQ(stored.size(), static_cast<std::size_t>(kCompressTrials + 3));
    for (const quint8 f : stored)
        EXPECT_FALSE(f & protocol::kFlagCompressed);
    EXPECT_EQ(readAll(FrameWriter::frames(5, packedFirst)).front().bytes, packedFirst);

    // Fewer packed fragments than the trials, then text: the text still goes compressed.
    const QByteArray oneThenText = packedBytes((kCompressTrials - 1) * kFragmentSize, 6) + textBytes(3 * kFragmentSize);
    const auto tried = flagsOf(6, oneThenText);
    ASSERT_EQ(tried.size(), static_cast<std::size_t>(kCompressTrials + 2));
    // The first text fragment has index kCompressTrials - 1. If the constant were 4, fragments 0
    // to 2 would be packed and stored, and 3 to 5 text and compressed, six in all.
    for (std::size_t i = 0; i < tried.size(); ++i)
        EXPECT_EQ(bool(tried[i] & protocol::kFlagCompressed), i + 1 >= static_cast<std::size_t>(kCompressTrials)) << i;

    // The rule holds per message: the next message on the same stream is tried again.
    EXPECT_TRUE(flagsOf(5, textBytes(kFragmentSize)).front() & protocol::kFlagCompressed);

    // A message produced piece by piece follows the same rule.
    std::vector<quint8> drained;
    FrameWriter writer(7, [&](const OutFrame &f) { drained.push_back(f.flags()); });
    writer.add(packedBytes(kCompressTrials * kFragmentSize + 100, 7));
    writer.drain();
    // The packed bytes have already used up the trials in the earlier drain. The verdict has to
    // outlast that call, or this text would go compressed.
    writer.add(textBytes(2 * kFragmentSize));
    writer.drain();
    writer.finish();
    // The whole body is kCompressTrials + 2 fragments and 100 bytes, so it takes one frame more
    // than the full fragments.
    ASSERT_EQ(drained.size(), static_cast<std::size_t>(kCompressTrials + 3));
    for (const quint8 f : drained)
        EXPECT_FALSE(f & protocol::kFlagCompressed);
}

TEST(Codec, StoredFrameIsCappedLikeAnInflatedOne)
{
    Limits limits;
    limits.maxInflatedFrame = 100;
    FrameReader over(limits);
    const QByteArray tooBig = FrameWriter::frame(1, 0, QByteArray(101, 's'));
    over.feed(tooBig.constData(), tooBig.size());
    // The oversized frame is reported by next(), not by feed(). The cap itself is allowed: 101
    // bytes throw here, 100 pass below.
    EXPECT_THROW(over.next(), RpcError);
    FrameReader atCap(limits);
    const QByteArray fits = FrameWriter::frame(1, 0, QByteArray(100, 's'));
    atCap.feed(fits.constData(), fits.size());
    EXPECT_EQ(atCap.next()->bytes.size(), 100);
}

TEST(Codec, MalformedFramesAreRefused)
{
    using protocol::kFlagCompressed;
    using protocol::kFlagMore;
    const QByteArray ok = FrameWriter::frame(1, 0, "abc");
    EXPECT_EQ(readAll(ok).size(), 1u);

    Limits limits;
    QByteArray tooManyPartial;
    // The loop includes the limit itself, so it opens one stream more than may be unfinished at
    // once, each with its own id and a more flag.
    for (int i = 0; i <= limits.maxPartialMessages; ++i)
        tooManyPartial += FrameWriter::frame(static_cast<quint32>(i + 1), kFlagMore, "x");
    QByteArray overMessageCap;
    const QByteArray chunk(1 << 20, 'q');
    // Including the quotient makes one chunk more than fit: with a cap of 3 MiB the loop would
    // write four chunks of 1 MiB. All have the more flag, so the message never ends and only its
    // running total can stop it.
    for (quint32 i = 0; i <= limits.maxMessageBytes / chunk.size(); ++i)
        overMessageCap += FrameWriter::frame(1, kFlagMore, chunk);

    // Eight MiB of zeros shrink to a tiny fraction. The stream is used twice: announced as 1000
    // bytes, where the inflated data overruns the announcement, and with its true size, which is
    // itself over the cap.
    const QByteArray bomb = deflate(QByteArray(8 << 20, '\0'));
    // The rows for compressed frames break the size rule from each side: "ab" is shorter than the
    // four size bytes, "short" gives 5 bytes where 100 are announced, and a correct 5 is followed
    // by two bytes that zlib does not consume.
    const struct { const char *name; QByteArray bytes; } cases[] = {
        {"wrong version", FrameWriter::frame(1, 0, "abc", 2)},
        {"unknown flags", FrameWriter::frame(1, 0x80, "abc")},
        {"length over the cap", FrameWriter::frame(1, 0, QByteArray()).replace(0, 4, QByteArray("\xff\xff\xff\x7f", 4))},
        {"bomb announced small", FrameWriter::frame(1, kFlagCompressed, withSize(1000, bomb))},
        {"bomb announced over the cap", FrameWriter::frame(1, kFlagCompressed, withSize(8u << 20, bomb))},
        {"compressed garbage", FrameWriter::frame(1, kFlagCompressed, withSize(10, "garbage!!"))},
        {"compressed without size", FrameWriter::frame(1, kFlagCompressed, "ab")},
        {"inflates short", FrameWriter::frame(1, kFlagCompressed, withSize(100, deflate("short")))},
        {"trailing bytes after zlib", FrameWriter::frame(1, kFlagCompressed, withSize(5, deflate("short") + "xx"))},
        {"too many partial messages", tooManyPartial},
        {"abort with a payload", FrameWriter::frame(1, protocol::kFlagAbort, "x")},
        {"abort with more", FrameWriter::frame(1, protocol::kFlagAbort | kFlagMore, {})},
        {"message over the cap", overMessageCap},
    };
    for (const auto &c : cases)
        EXPECT_THROW(readAll(c.bytes), RpcError) << c.name;
    // The messages being joined at once share one cap, so that many half-sent
    // messages cannot hold many times the cap of one.
    Limits small;
    small.maxMessageBytes = 1000;
    const QByteArray half(600, 'h');
    FrameReader oneAtATime(small);
    // The first message completes at 601 bytes and must give its share back before the second
    // starts; otherwise the second would push the total over the cap of 1000.
    const QByteArray serial = FrameWriter::frame(1, kFlagMore, half) + FrameWriter::frame(1, 0, "x")
        + FrameWriter::frame(2, kFlagMore, half) + FrameWriter::frame(2, 0, "y");
    oneAtATime.feed(serial.constData(), serial.size());
    EXPECT_EQ(oneAtATime.next()->bytes, half + "x");
    EXPECT_EQ(oneAtATime.next()->bytes, half + "y");
    FrameReader together(small);
    // Each half is 600 bytes and under the cap, but both are unfinished together, and 1200 is over
    // 1000.
    const QByteArray interleaved = FrameWriter::frame(1, kFlagMore, half) + FrameWriter::frame(2, kFlagMore, half);
    together.feed(interleaved.constData(), interleaved.size());
    EXPECT_THROW(together.next(), RpcError);

    // A truncated frame is not an error yet: the reader waits for the rest.
    FrameReader reader(limits);
    reader.feed(ok.constData(), ok.size() - 1);
    EXPECT_FALSE(reader.next().has_value());
    reader.feed(ok.constData() + ok.size() - 1, 1);
    const auto whole = reader.next();
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(whole->bytes, QByteArray("abc"));
}

// Copies the number as it lies in memory, so the result is little-endian on a little-endian host:
// 5 becomes 05 00 00 00.
QByteArray le32(quint32 v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); }
QByteArray le16(quint16 v) { return QByteArray(reinterpret_cast<const char *>(&v), 2); }

// A request body with the given value bytes after the header.
QByteArray body(quint16 count, const QByteArray &values)
{
    // Kind 1 without options, then library, service and operation as one-letter strings, each
    // behind its length byte. The count is written as given and need not match the values, which
    // is how the tests announce too many or too few.
    return QByteArray("\x01\x00", 2) + QByteArray("\x01L\x01S\x01O", 6) + le16(count) + values;
}

// Puts an integer inside depth arrays of one item each: a depth of 2 gives tag 0c with count 1,
// the same again, then tag 04 with the number 1.
QByteArray nested(int depth)
{
    QByteArray v;
    for (int i = 0; i < depth; ++i)
        v += QByteArray("\x0c", 1) + le32(1);
    return v + QByteArray("\x04", 1) + le32(1);
}

TEST(Codec, MalformedMessagesAreRefused)
{
    const Limits limits;
    EXPECT_EQ(MessageCodec::decode(body(1, QByteArray("\x04", 1) + le32(5)), limits).values.front(), Value::integer(5));
    // The limit is inclusive: this many arrays around an integer decode, and one more is refused
    // in the table below.
    EXPECT_NO_THROW(MessageCodec::decode(body(1, nested(limits.maxDepth)), limits));
    // A chunked binary is a run of chunks, each a length and its bytes, ended by a length of zero.
    // "ab" and "c" are joined and come back as an ordinary binary value.
    const QByteArray chunked = QByteArray("\x0d", 1) + le32(2) + "ab" + le32(1) + "c" + le32(0);
    EXPECT_EQ(MessageCodec::decode(body(1, chunked), limits).values.front(), Value::binary("abc"));

    // The rows with oversized counts carry few or no bytes after them, so a decoder that trusted
    // the count would reserve far too much. The array row, for instance, announces 16,777,215
    // items and then ends.
    const struct { const char *name; QByteArray bytes; } cases[] = {
        {"empty", QByteArray()},
        {"unknown kind", QByteArray("\x09\x00", 2)},
        {"unknown option", QByteArray("\x01\x80", 2)},
        {"truncated header", QByteArray("\x01\x00\x05LIB", 5)},
        {"too many values", body(limits.maxValues + 1, QByteArray())},
        {"fewer values than counted", body(2, QByteArray("\x04", 1) + le32(5))},
        {"unknown value tag", body(1, QByteArray("\x2a", 1))},
        {"null outside a variant", body(1, QByteArray("\x00", 1))},
        {"string longer than the message", body(1, QByteArray("\x01", 1) + le32(0x7fffffff) + "abc")},
        {"binary longer than the message", body(1, QByteArray("\x09", 1) + le32(1000) + "abc")},
        {"array count over the bytes", body(1, QByteArray("\x0c", 1) + le32(0x00ffffff))},
        {"array count over the cap", body(1, QByteArray("\x0c", 1) + le32(0xffffffff))},
        {"structure with too many fields", body(1, QByteArray("\x0b\x01T", 3) + le16(0xffff))},
        {"nesting over the depth", body(1, nested(limits.maxDepth + 1))},
        {"boolean of 2", body(1, QByteArray("\x07\x02", 2))},
        {"variant holding a structure", body(1, QByteArray("\x0a\x0b\x01T", 4) + le16(0))},
        {"variant of nested variant", body(1, QByteArray("\x0a\x0a\x00", 3))},
        {"chunked binary unterminated", body(1, QByteArray("\x0d", 1) + le32(2) + "ab")},
        {"trailing bytes", body(0, "x")},
        {"unknown error kind", QByteArray("\x03\x00\x63\x00", 4) + le32(0)},
        {"exception text longer than the message", QByteArray("\x03\x00\x04\x00", 4) + le32(1000)},
    };
    for (const auto &c : cases)
        EXPECT_THROW(MessageCodec::decode(c.bytes, limits), RpcError) << c.name;
}

// A refusal: after the message its facts (u16 count, str8 name, str32 text)
// and its row (u32 count, bytes). Every count is checked against its cap and
// the bytes left before anything is allocated; bad bytes are a protocol error.
TEST(Codec, MalformedRefusalsAreRefused)
{
    const Limits limits;
    const auto refusal = [](const QByteArray &rest) {
        // Kind 3, options 0, error kind 9, then the ten characters of the code behind their length
        // 0x0a, and the message "abc". The caller supplies only what follows the message.
        return QByteArray("\x03\x00\x09\x0aRowChanged", 14) + le32(3) + "abc" + rest;
    };
    // The literal is split after \x05 because "f" is a hex digit and would otherwise be read as
    // part of the escape.
    const QByteArray fact = QByteArray("\x05" "field", 6) + le32(4) + "NOTE";
    // The good case first: one fact and a row of two bytes.
    const Message good = MessageCodec::decode(refusal(le16(1) + fact + le32(2) + "ok"), limits);
    EXPECT_EQ(good.error().refusal(), (Refusal{QStringLiteral("RowChanged"), {{QStringLiteral("field"), QStringLiteral("NOTE")}}, "ok"}));
    EXPECT_EQ(MessageCodec::decode(refusal(le16(0) + le32(0)), limits).error().refusal().code, QStringLiteral("RowChanged"));

    // Some rows fail on the count before the content matters: one claims 60 facts where a single
    // fact of 14 bytes and four zero bytes follow.
    const struct { const char *name; QByteArray bytes; } cases[] = {
        {"no facts count", refusal({})},
        {"fact count over the cap", refusal(le16(quint16(limits.maxRefusalFacts + 1)) + fact.repeated(65) + le32(0))},
        {"fact count over the bytes", refusal(le16(60) + fact + le32(0))},
        {"fewer facts than counted", refusal(le16(2) + fact + le32(0))},
        {"fact name longer than the bytes", refusal(le16(1) + QByteArray("\xff", 1) + "field")},
        {"fact text longer than the bytes", refusal(le16(1) + QByteArray("\x05" "field", 6) + le32(0x7fffffff) + "NOTE")},
        {"no row count", refusal(le16(1) + fact)},
        {"row longer than the bytes", refusal(le16(1) + fact + le32(1000) + "ok")},
        {"row count over the cap", refusal(le16(1) + fact + le32(0xffffffff))},
        {"bytes after the row", refusal(le16(0) + le32(0) + "x")},
    };
    for (const auto &c : cases) {
        // Caught by hand because the error's kind is checked too, which EXPECT_THROW cannot do. A
        // case that decodes is recorded by name and the loop goes on.
        try {
            MessageCodec::decode(c.bytes, limits);
            ADD_FAILURE() << c.name << ": decoded";
        } catch (const RpcError &e) {
            EXPECT_EQ(e.kind(), RpcError::Kind::Protocol) << c.name << ": " << e.message().toStdString();
        }
    }
    // Facts and rows belong to refusals only: the same bytes after a server error are extra bytes.
    EXPECT_THROW(MessageCodec::decode(QByteArray("\x03\x00\x04\x00", 4) + le32(3) + "abc" + le16(0) + le32(0), limits), RpcError);

    // The values of one message are counted, items and fields included.
    Limits few;
    few.maxTotalValues = 10;
    QByteArray nine = QByteArray("\x0c", 1) + le32(8);  // an array and its eight items
    for (int i = 0; i < 8; ++i)
        nine += QByteArray("\x04", 1) + le32(i);
    // The array and its items count as nine and the boolean makes ten, exactly the cap; the second
    // boolean in the next line makes eleven and is refused.
    EXPECT_NO_THROW(MessageCodec::decode(body(2, nine + QByteArray("\x07\x01", 2)), few));
    EXPECT_THROW(MessageCodec::decode(body(3, nine + QByteArray("\x07\x01\x07\x00", 4)), few), RpcError);
    // One structure with ten boolean fields counts as eleven. The fields carry no names on the
    // wire, only their values in order.
    const QByteArray structure = QByteArray("\x0b\x01T", 3) + le16(10) + QByteArray("\x07\x01", 2).repeated(10);
    EXPECT_THROW(MessageCodec::decode(body(1, structure), few), RpcError);
}

} // namespace codec_test
