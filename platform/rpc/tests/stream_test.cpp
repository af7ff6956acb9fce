// A Binary produced piece by piece: sent fragment by fragment while it is being
// produced, received whole; a producer that fails mid-way ends in an exception.
#include "platform/rpc/framewriter.h"
#include "platform/rpc/messagecodec.h"
#include "platform/rpc/proxy.h"
#include "platform/rpc/streamedanswer.h"
#include "platform/rpc/tests/demoserver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace stream_test {

using namespace zelkor::rpc;
using namespace zelkor::rpc::demo;

TEST(Stream, ProducedBinaryArrivesWhole)
{
    DemoServer demo;
    auto channel = demo.channel();
    Proxy<DemoService> proxy(*channel, kLibrary);
    for (const qint64 size : {qint64(0), qint64(5), qint64(3 << 20)}) {
        const BinaryStream result = proxy.call<Stream>(size, qint64(-1), qint64(-1));
        EXPECT_EQ(result.bytes(), streamBytes(size)) << size;
    }
}

TEST(Stream, AProducerThatFailsEndsInAnException)
{
    DemoServer demo;
    auto channel = demo.channel();
    Proxy<DemoService> proxy(*channel, kLibrary);
    for (const qint64 failAt : {qint64(0), qint64(500000)}) {  // before and after fragments went out
        try {
            proxy.call<Stream>(qint64(1 << 20), failAt, qint64(-1));
            ADD_FAILURE() << failAt << ": no exception";
        } catch (const RpcError &e) {
            EXPECT_EQ(e.kind(), RpcError::Kind::ServerError) << failAt;
            EXPECT_EQ(e.message(), QStringLiteral("读取失败")) << failAt;
        }
        EXPECT_EQ(proxy.call<Echo>(QStringLiteral("next")), QStringLiteral("next"));
    }
}

// Reads one frame header and payload from a raw socket.
bool readFrame(TcpSocket &socket, quint8 &flags, quint32 &stream)
{
    auto readExactly = [&socket](char *to, qsizetype size) {
        while (size > 0) {
            if (!socket.waitReadable(10000))
                return false;
            const qsizetype n = socket.receive(to, size);
            if (n <= 0)
                return false;
            to += n;
            size -= n;
        }
        return true;
    };
    char header[protocol::kFrameHeaderSize];
    if (!readExactly(header, sizeof header))
        return false;
    quint32 length;
    std::memcpy(&length, header, 4);
    flags = static_cast<quint8>(header[5]);
    std::memcpy(&stream, header + 6, 4);
    QByteArray payload(length, Qt::Uninitialized);
    return readExactly(payload.data(), length);
}

TEST(Stream, FragmentsLeaveBeforeTheProducerFinishes)
{
    DemoServer demo;
    QString error;
    TcpSocket socket = TcpSocket::connectTo(QStringLiteral("127.0.0.1"), demo.port, 5000, &error);
    quint8 flags = 0;
    quint32 stream = 0;
    ASSERT_TRUE(readFrame(socket, flags, stream));  // the welcome

    Message request;
    request.library = kLibrary;
    request.service = QStringLiteral("DemoService");
    request.operation = QStringLiteral("Stream");
    request.values = {Value::int64(1 << 20), Value::int64(-1), Value::int64(300000)};
    const QByteArray frames = FrameWriter::frames(1, MessageCodec::encode(request));
    ASSERT_TRUE(socket.sendAll(frames.constData(), frames.size()));

    // The producer now waits at 300000 bytes: fragments of the answer are already here.
    ASSERT_TRUE(readFrame(socket, flags, stream));
    EXPECT_EQ(stream, 1u);
    EXPECT_TRUE(flags & protocol::kFlagMore);
    openStreamGate();
    int more = 0;
    while (readFrame(socket, flags, stream) && (flags & protocol::kFlagMore))
        ++more;
    EXPECT_GT(more, 2);
    EXPECT_FALSE(flags & protocol::kFlagMore);  // the last fragment ended the message
}

// A produced Binary taken piece by piece: the sink sees the producer's own
// chunks, in order, each as it arrives; the outs still come back.
TEST(Stream, StreamedCallHandsOnTheProducersChunks)
{
    DemoServer demo;
    auto channel = demo.channel();
    Proxy<DemoService> proxy(*channel, kLibrary);
    for (const qint64 size : {qint64(0), qint64(5), qint64(10000), qint64(3 << 20)}) {
        QByteArray joined;
        QList<qsizetype> pieces;
        proxy.callStreamed<Stream>([&](const QByteArray &chunk) {
            joined += chunk;
            pieces.append(chunk.size());
        }, size, qint64(-1), qint64(-1));
        EXPECT_EQ(joined, streamBytes(size)) << size;
        EXPECT_EQ(pieces.size(), (size + 9999) / 10000) << size;
        for (qsizetype i = 0; i + 1 < pieces.size(); ++i)
            ASSERT_EQ(pieces[i], 10000) << size << " piece " << i;
    }
}

// A plain Binary (a server that builds its answer whole) reaches the sink too,
// in pieces when it travels in several frames; the outs are read as usual.
TEST(Stream, StreamedCallTakesAPlainBinary)
{
    DemoServer demo;
    auto channel = demo.channel();
    for (const qint64 size : {qint64(0), qint64(100), qint64(1 << 20)}) {
        const QByteArray data = streamBytes(size);
        QByteArray joined;
        int calls = 0;
        const std::vector<Value> outs = channel->callStreamed(kLibrary, QStringLiteral("DemoService"), QStringLiteral("Blob"),
                                                              {Value::binary(data)}, [&](const QByteArray &piece) {
                                                                  joined += piece;
                                                                  ++calls;
                                                              });
        EXPECT_EQ(joined, data) << size;
        ASSERT_EQ(outs.size(), 2u);
        EXPECT_EQ(outs[1].toInt64(), size);
        if (size == (1 << 20)) {
            EXPECT_GT(calls, 1);
        }
    }
}

TEST(Stream, StreamedCallThatFailsMidwayThrowsTheServersError)
{
    DemoServer demo;
    auto channel = demo.channel();
    Proxy<DemoService> proxy(*channel, kLibrary);
    for (const qint64 failAt : {qint64(0), qint64(500000)}) {
        qint64 seen = 0;
        try {
            proxy.callStreamed<Stream>([&](const QByteArray &chunk) { seen += chunk.size(); }, qint64(1 << 20), failAt,
                                       qint64(-1));
            ADD_FAILURE() << failAt << ": no exception";
        } catch (const RpcError &e) {
            EXPECT_EQ(e.kind(), RpcError::Kind::ServerError) << failAt;
            EXPECT_EQ(e.message(), QStringLiteral("读取失败")) << failAt;
        }
        EXPECT_LT(seen, qint64(1 << 20));
        EXPECT_EQ(proxy.call<Echo>(QStringLiteral("next")), QStringLiteral("next"));
    }
}

// A sink that gives up ends the call with its own error; the rest of the
// answer is dropped as it arrives and the channel goes on serving calls.
TEST(Stream, ASinkThatThrowsEndsOnlyItsCall)
{
    DemoServer demo;
    auto channel = demo.channel();
    Proxy<DemoService> proxy(*channel, kLibrary);
    int pieces = 0;
    EXPECT_THROW(proxy.callStreamed<Stream>([&](const QByteArray &) {
        if (++pieces == 3)
            throw std::runtime_error("enough");
    }, qint64(4 << 20), qint64(-1), qint64(-1)), std::runtime_error);
    EXPECT_EQ(pieces, 3);
    EXPECT_EQ(proxy.call<Echo>(QStringLiteral("after")), QStringLiteral("after"));
    const BinaryStream whole = proxy.call<Stream>(qint64(200000), qint64(-1), qint64(-1));
    EXPECT_EQ(whole.bytes(), streamBytes(200000));
}

// The streamed reader fed by hand: any cut of the fragments gives the same
// bytes, and malformed answers are refused.
TEST(Stream, StreamedAnswerReadsAnyCutOfTheBody)
{
    Message response;
    response.kind = protocol::MessageKind::Response;
    response.library = kLibrary;
    response.service = QStringLiteral("DemoService");
    response.operation = QStringLiteral("BlobResponse");
    const QByteArray data = streamBytes(70000);
    const QByteArray chunkA = data.left(30000), chunkB = data.mid(30000);
    for (const bool chunked : {false, true}) {
        response.values = {chunked ? Value::binaryProducer([&](const BinaryChunkSink &sink) { sink(chunkA); sink(chunkB); })
                                   : Value::binary(data),
                           Value::int64(7)};
        const QByteArray body = MessageCodec::encode(response);
        for (const qsizetype cut : {qsizetype(1), qsizetype(3), qsizetype(4096), qsizetype(65536), body.size()}) {
            QByteArray joined;
            QList<QByteArray> pieces;
            StreamedAnswer answer(clientLimits(), nullptr, [&](const QByteArray &p) {
                joined += p;
                pieces.append(p);
            });
            for (qsizetype at = 0; at < body.size(); at += cut)
                answer.feed(body.mid(at, cut));
            const Message m = answer.finish();
            EXPECT_EQ(joined, data) << chunked << " " << cut;
            ASSERT_EQ(m.values.size(), 2u);
            EXPECT_EQ(m.values[0], Value::binary(QByteArray()));
            EXPECT_EQ(m.values[1], Value::int64(7));
            if (chunked) {
                EXPECT_EQ(pieces, (QList<QByteArray>{chunkA, chunkB})) << cut;
            }
        }
        // Cut short inside the Binary.
        StreamedAnswer shortAnswer(clientLimits(), nullptr, [](const QByteArray &) {});
        shortAnswer.feed(body.left(body.size() / 2));
        EXPECT_THROW(shortAnswer.finish(), RpcError) << chunked;
    }
    // An exception, or an answer of another shape, is read whole.
    const QByteArray exception = MessageCodec::encode(Message::exception(1, RpcError::Kind::ServerError, QStringLiteral("坏了")));
    StreamedAnswer answer(clientLimits(), nullptr, [](const QByteArray &) { ADD_FAILURE() << "no bytes to stream"; });
    answer.feed(exception);
    EXPECT_EQ(answer.finish().errorMessage, QStringLiteral("坏了"));
    // A streamed Binary over the cap is refused before its bytes arrive.
    Limits small;
    small.maxMessageBytes = 1000;
    response.values = {Value::binary(data)};
    StreamedAnswer capped(small, nullptr, [](const QByteArray &) {});
    EXPECT_THROW(capped.feed(MessageCodec::encode(response).left(200)), RpcError);
}

} // namespace stream_test
