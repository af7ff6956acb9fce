// A Binary produced piece by piece: sent fragment by fragment while it is being
// produced, received whole; a producer that fails mid-way ends in an exception.
#include "platform/rpc/framewriter.h"
#include "platform/rpc/messagecodec.h"
#include "platform/rpc/proxy.h"
#include "platform/rpc/tests/demoserver.h"

#include <gtest/gtest.h>

#include <cstring>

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

} // namespace stream_test
