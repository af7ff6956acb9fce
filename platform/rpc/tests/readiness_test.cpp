// How the server's workers take turns at the connections: bytes that arrive
// while a worker reads (or while a connection waits for room) are read too, so
// no request is left unread; and a connection that keeps every worker busy
// with its requests does not keep another connection's request waiting until
// it is done.
#include "platform/rpc/proxy.h"
#include "platform/rpc/tests/demoserver.h"
#include "platform/rpc/tests/rawclient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include <sys/socket.h>

namespace readiness_test {

using namespace zelkor::rpc;
using namespace zelkor::rpc::demo;

struct OneByOne {
    const char *name;
    int maxInFlight;
    int requests;
};

class Readiness : public ::testing::TestWithParam<OneByOne>
{
};

TEST_P(Readiness, RequestsSentOneByOneWithoutWaitingAreAllAnswered)
{
    ServerSettings settings;
    settings.maxRequestsInFlight = GetParam().maxInFlight;
    DemoServer demo(settings);
    RawClient client(demo.port);
    const int count = GetParam().requests;
    // Each request in a write of its own while the earlier ones are being
    // read and served: every arrival is a readiness of its own, many of them
    // reach the server while a worker reads this connection or while it waits
    // for room.
    std::thread sender([&] {
        for (int id = 1; id <= count; ++id)
            client.sendRequest(quint32(id), QStringLiteral("DemoService"), QStringLiteral("Echo"),
                               {Value::utf8(QString::number(id))});
    });
    std::set<quint32> answered;
    for (int i = 0; i < count; ++i) {
        const auto answer = client.read();
        ASSERT_TRUE(answer.has_value()) << "answers so far: " << i;
        ASSERT_EQ(answer->kind, protocol::MessageKind::Response) << answer->errorMessage.toStdString();
        EXPECT_EQ(answer->values.at(0).text(), QString::number(answer->streamId));
        answered.insert(answer->streamId);
    }
    sender.join();
    EXPECT_EQ(answered.size(), std::size_t(count));
    EXPECT_EQ(*answered.begin(), 1u);
    EXPECT_EQ(*answered.rbegin(), quint32(count));
}

INSTANTIATE_TEST_SUITE_P(Bounds, Readiness,
                         ::testing::Values(OneByOne {"roomy", 64, 3000}, OneByOne {"tight", 2, 2000},
                                           OneByOne {"single", 1, 500}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Readiness, AHangUpRightAfterRequestsEndsTheConnection)
{
    DemoServer demo;
    // The requests and the end of the stream often reach the server as one
    // readiness: the end must still be read although nothing announces it
    // again (whether the requests are answered first does not matter to a
    // client that has gone).
    constexpr int kClients = 100;
    for (int c = 0; c < kClients; ++c) {
        RawClient client(demo.port);
        ASSERT_FALSE(client.sessionId.isEmpty());
        QByteArray both;
        for (quint32 id = 1; id <= 2; ++id) {
            Message m;
            m.library = kLibrary;
            m.service = QStringLiteral("DemoService");
            m.operation = QStringLiteral("Echo");
            m.values = {Value::utf8(QStringLiteral("bye"))};
            both += FrameWriter::frames(id, MessageCodec::encode(m));
        }
        client.send(both);
        ::shutdown(client.socket.fd(), SHUT_WR);
        EXPECT_TRUE(client.closedByServer()) << "client " << c;
        ASSERT_TRUE(demo.waitDisconnects(c + 1)) << "client " << c;
        EXPECT_TRUE(demo.disconnected().last().contains(QLatin1String("closed by the client")))
            << demo.disconnected().last().toStdString();
    }
    EXPECT_EQ(demo.server->connectionCount(), 0u);
}

TEST(Fairness, AConnectionThatKeepsEveryWorkerBusyDoesNotHoldUpAnother)
{
    ServerSettings settings;
    settings.workerThreads = 4;
    DemoServer demo(settings);
    RawClient flood(demo.port);
    // Far more requests than workers, all at once: the flood's own requests
    // would give every worker work until the last of them is answered.
    constexpr int kFlood = 400;
    flood.send(HoldBurst(kFlood, 5));
    std::atomic<int> floodAnswered {0};
    std::thread reader([&] {
        while (floodAnswered < kFlood && flood.read())
            ++floodAnswered;
    });
    while (floodAnswered == 0)
        std::this_thread::yield();

    auto other = demo.channel();
    Proxy<DemoService> proxy(*other, kLibrary);
    EXPECT_EQ(proxy.call<Echo>(QStringLiteral("served")), QStringLiteral("served"));
    const int floodAnsweredBefore = floodAnswered;
    reader.join();
    EXPECT_EQ(floodAnswered, kFlood);
    // Served while the flood still had more requests waiting than it may have
    // unanswered, that is before its last requests were even read.
    EXPECT_LT(floodAnsweredBefore, kFlood - settings.maxRequestsInFlight);
}

} // namespace readiness_test
