// Calls over real loopback sockets: marshalling, exceptions with their kinds,
// sessions bound to connections, time-outs and the pooled factory.
#include "platform/rpc/proxy.h"
#include "platform/rpc/session.h"
#include "platform/rpc/tests/demoserver.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QUuid>

#include <future>
#include <thread>

namespace channel_test {

using namespace zelkor::rpc;
using namespace zelkor::rpc::demo;

// Varies the fields with i so that mixed-up members or fields show up. For i = 3 the flag is
// false, the double 0.75, the binary three bytes of 03 and the variant null; i = 0 gives an empty
// binary. The 64-bit field starts at 2^40, which would not survive a cut to 32 bits, and quarters
// are exact in binary.
TDemoInfo sampleInfo(int i)
{
    return TDemoInfo{QStringLiteral("{S-%1}").arg(i), i, QStringLiteral("操作员%1").arg(i), (1ll << 40) + i, i % 2 == 0,
                     i * 0.25, QDateTime::fromMSecsSinceEpoch(1700000000000 + i), QByteArray(i, char(i)),
                     i % 3 == 0 ? QVariant() : QVariant(QStringLiteral("v%1").arg(i)), QStringLiteral("甲%1").arg(i),
                     QStringLiteral("乙%1").arg(i)};
}

// Runs the same calls with the default and the alphabetical field order. A disagreement between
// the two sides about the order would put values into the wrong fields of the structures.
TEST(Channel, CallWithInOutAndResultInBothFieldOrders)
{
    DemoServer demo;
    // The channel is handed a pointer to this library, so it is declared outside the loop and
    // outlives the channels made there.
    ServiceLibrary clientLibrary(kLibrary);
    clientLibrary.addService<DemoService>();
    for (const bool alphabetical : {false, true}) {
        auto channel = demo.channel();
        if (alphabetical)
            channel->setAlphabeticalFields(&clientLibrary);
        Proxy<DemoService> proxy(*channel, kLibrary);

        // The start values show the direction of each parameter: -1 must be overwritten by the
        // result, while 10 must reach the server and come back as 11. The quotient is 3 because 17
        // = 3 * 5 + 2.
        qint32 remainder = -1;
        qint64 calls = 10;
        EXPECT_EQ(proxy.call<Divide>(17, 5, remainder, calls), 3);
        EXPECT_EQ(remainder, 2);
        EXPECT_EQ(calls, 11);

        EXPECT_EQ(proxy.call<Echo>(QStringLiteral("你好, world")), QStringLiteral("你好, world"));
        proxy.call<Ping>();  // no result, no outs: still answered

        QList<TDemoInfo> members;
        for (int i = 0; i < 5; ++i)
            members << sampleInfo(i);
        // Starts at a value no list size can have, so the 5 checked below must come from the
        // answer.
        qint32 count = -1;
        const TDemoGroup group = proxy.call<MakeGroup>(QStringLiteral("销售组"), members, count);
        EXPECT_EQ(count, 5) << alphabetical;
        EXPECT_EQ(group.Name, QStringLiteral("销售组")) << alphabetical;
        EXPECT_EQ(group.Members, members) << alphabetical;
        EXPECT_EQ(group.Tags, (QList<QString>{QStringLiteral("销售组"), QStringLiteral("tag")})) << alphabetical;
    }
}

TEST(Channel, LargeBinaryBothWays)
{
    DemoServer demo;
    auto channel = demo.channel();
    Proxy<DemoService> proxy(*channel, kLibrary);
    const struct { const char *name; QByteArray data; } cases[] = {
        {"compressible", QByteArray(10 << 20, 'x')},
        {"random", [] {
             // 3 MiB is a multiple of four, so the 786432 random words fill the buffer to its last
             // byte. The fixed seed makes a failure repeatable.
             QByteArray b(3 << 20, Qt::Uninitialized);
             QRandomGenerator gen(7);
             gen.fillRange(reinterpret_cast<quint32 *>(b.data()), b.size() / 4);
             return b;
         }()},
        {"empty", QByteArray()},
    };
    for (const auto &c : cases) {
        // With -1 as the start, the empty case also proves something: its 0 must have been written
        // by the call.
        qint64 size = -1;
        EXPECT_EQ(proxy.call<Blob>(c.data, size), c.data) << c.name;
        EXPECT_EQ(size, c.data.size()) << c.name;
    }
}

// Runs the call and hands back the kind of the RpcError it threw. Without an exception the result
// is the value-initialised kind, and exceptions of other types pass through to the caller.
RpcError::Kind kindOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const RpcError &e) {
        return e.kind();
    }
    return RpcError::Kind{};
}

TEST(Channel, ExceptionsCarryTheirKinds)
{
    DemoServer demo;
    auto channel = demo.channel();
    Proxy<DemoService> proxy(*channel, kLibrary);

    try {
        proxy.call<Fail>(QStringLiteral("账套不存在"));
        FAIL() << "no exception";
    } catch (const RpcError &e) {
        EXPECT_EQ(e.kind(), RpcError::Kind::ServerError);
        EXPECT_EQ(e.message(), QStringLiteral("账套不存在"));
    }
    qint32 r;
    qint64 c = 0;
    // A divisor of 0 fails inside the operation and arrives with the same kind as the explicit
    // Fail above.
    EXPECT_EQ(kindOf([&] { proxy.call<Divide>(1, 0, r, c); }), RpcError::Kind::ServerError);
    // Refused by the login check for operations that need a logged-in session.
    EXPECT_EQ(kindOf([&] { proxy.call<GetValue>(QStringLiteral("UserID")); }), RpcError::Kind::ServerError);
    // SetValue is served without a login, and the UserID it stores in the session is what lets
    // GetValue, refused a moment ago, through.
    proxy.call<SetValue>(QStringLiteral("UserID"), QStringLiteral("7"));
    EXPECT_EQ(proxy.call<GetValue>(QStringLiteral("UserID")), QStringLiteral("7"));

    // The last column is the name the message must mention, so that a caller learns which service,
    // operation, parameter or sink was wrong.
    const struct { const char *name; QString library, service, operation; std::vector<Value> values; RpcError::Kind kind; QString named; } cases[] = {
        {"unknown service", kLibrary, QStringLiteral("NoService"), QStringLiteral("Echo"), {}, RpcError::Kind::UnknownService, QStringLiteral("NoService")},
        {"unknown operation", kLibrary, QStringLiteral("DemoService"), QStringLiteral("NoSuchOp"), {}, RpcError::Kind::UnknownOperation, QStringLiteral("NoSuchOp")},
        {"unknown library", QStringLiteral("Other"), QStringLiteral("DemoService"), QStringLiteral("Echo"), {Value::utf8({})}, RpcError::Kind::UnknownService, QStringLiteral("Other")},
        {"wrong type", kLibrary, QStringLiteral("DemoService"), QStringLiteral("Echo"), {Value::integer(1)}, RpcError::Kind::BadRequest, QStringLiteral("AText")},
        {"missing value", kLibrary, QStringLiteral("DemoService"), QStringLiteral("Echo"), {}, RpcError::Kind::BadRequest, QStringLiteral("Echo")},
        {"extra value", kLibrary, QStringLiteral("DemoService"), QStringLiteral("Ping"), {Value::integer(1)}, RpcError::Kind::BadRequest, QStringLiteral("Ping")},
        {"unknown sink", kLibrary, QStringLiteral("$Platform"), QStringLiteral("RegisterEvents"), {Value::utf8(QStringLiteral("NoSink"))}, RpcError::Kind::BadRequest, QStringLiteral("NoSink")},
    };
    for (const auto &k : cases) {
        try {
            // Calling the channel directly goes around the typed proxy, which would not let a
            // wrong name, type or number of values be written.
            channel->call(k.library, k.service, k.operation, k.values);
            // ADD_FAILURE records the problem and goes on to the next case, where FAIL would leave
            // the whole test.
            ADD_FAILURE() << k.name << ": no exception";
        } catch (const RpcError &e) {
            EXPECT_EQ(e.kind(), k.kind) << k.name;
            EXPECT_TRUE(e.message().contains(k.named)) << k.name << ": " << e.message().toStdString();
        }
    }
    // The connection stays usable after every refused request.
    EXPECT_EQ(proxy.call<Echo>(QStringLiteral("still here")), QStringLiteral("still here"));
}

// A refusal reaches the caller whole: kind, code, facts in order and the row,
// empty row and no facts as well as a row of a megabyte.
TEST(Channel, RefusalsArriveWithTheirCodeFactsAndRow)
{
    DemoServer demo;
    auto channel = demo.channel();
    Proxy<DemoService> proxy(*channel, kLibrary);
    // The first row begins with a zero byte, so its length is given explicitly; taken as a C
    // string it would be empty. It also shows that rows travel as raw bytes and not as text.
    const struct { const char *name; QString code, field; QByteArray row; } cases[] = {
        {"a changed row", QStringLiteral("RowChanged"), QStringLiteral("TELEPHONE"), QByteArray("\x00\x05row", 5)},
        {"no row", QStringLiteral("RowDeleted"), QString(), QByteArray()},
        {"a large row", QStringLiteral("RowChanged"), QStringLiteral("备注"), QByteArray(1 << 20, 'r')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            proxy.call<Refuse>(c.code, c.field, c.row);
            ADD_FAILURE() << "no exception";
        } catch (const RpcError &e) {
            EXPECT_EQ(e.kind(), RpcError::Kind::Refused);
            // The refusal's code doubles as the exception's class name, so code that looks at
            // either one sees the same text.
            EXPECT_EQ(e.className(), c.code);
            EXPECT_EQ(e.message(), QStringLiteral("记录已被他人修改：字段 %1").arg(c.field));
            EXPECT_EQ(e.refusal().code, c.code);
            // Facts are compared as a list of pairs, so their order counts as well as their
            // content.
            const QList<std::pair<QString, QString>> facts{{QStringLiteral("field"), c.field},
                                                           {QStringLiteral("stored"), QStringLiteral("别人的")}};
            EXPECT_EQ(e.refusal().facts, facts);
            EXPECT_EQ(e.refusal().fact(QStringLiteral("stored")), QStringLiteral("别人的"));
            // A fact that is not there reads as an empty string and does not throw, so a caller
            // cannot tell it from a fact with an empty value this way.
            EXPECT_EQ(e.refusal().fact(QStringLiteral("nothing")), QString());
            EXPECT_EQ(e.refusal().row, c.row);
        }
    }
    EXPECT_EQ(proxy.call<Echo>(QStringLiteral("still here")), QStringLiteral("still here"));
}

TEST(Channel, SessionIsTheConnections)
{
    DemoServer demo;
    auto a = demo.channel();
    auto b = demo.channel();
    Proxy<DemoService> pa(*a, kLibrary);
    Proxy<DemoService> pb(*b, kLibrary);
    // Both channels are opened first because the session ids read below come with the connection.
    a->open();
    b->open();
    const QString idA = a->sessionId();
    const QString idB = b->sessionId();
    ASSERT_FALSE(idA.isEmpty());
    ASSERT_NE(idA, idB);
    EXPECT_FALSE(QUuid::fromString(idA).isNull());
    EXPECT_EQ(demo.sessions.count(), 2u);

    // A request naming B's session acts on A's own.
    EXPECT_EQ(pa.call<WhoAmI>(idB), idA);
    pa.call<SetValue>(QStringLiteral("Conn_Name"), QStringLiteral("A账套"));
    // The server runs in this process, so the test can look straight into its session table and
    // see that the value went to A and not to B.
    EXPECT_EQ(demo.sessions.find(idA)->value(QStringLiteral("Conn_Name")).toString(), QStringLiteral("A账套"));
    EXPECT_FALSE(demo.sessions.find(idB)->value(QStringLiteral("Conn_Name")).isValid());

    // Logout ends the session; the connection gets a fresh one.
    pa.call<Logout>();
    // The old session is already gone when Logout returns, and the client's channel already knows
    // the new id. WhoAmI then confirms that the server means the same session.
    EXPECT_EQ(demo.sessions.find(idA), nullptr);
    const QString renewed = a->sessionId();
    EXPECT_NE(renewed, idA);
    EXPECT_EQ(pa.call<WhoAmI>(QString()), renewed);

    // A session the server ended: the next request hears "session not found".
    ASSERT_TRUE(demo.sessions.remove(idB));
    try {
        pb.call<Ping>();
        FAIL() << "no exception";
    } catch (const RpcError &e) {
        EXPECT_EQ(e.kind(), RpcError::Kind::SessionNotFound);
        EXPECT_TRUE(e.message().contains(idB));
    }
}

TEST(Channel, DisconnectIsReportedAndEndsTheSession)
{
    DemoServer demo;
    auto a = demo.channel();
    a->open();
    const QString id = a->sessionId();
    ASSERT_NE(demo.sessions.find(id), nullptr);
    a->close();
    // The server notices the close on its own threads, so the session may be looked up only after
    // the disconnect has been reported.
    ASSERT_TRUE(demo.waitDisconnects(1));
    EXPECT_TRUE(demo.disconnected().first().startsWith(id));
    EXPECT_EQ(demo.sessions.find(id), nullptr);

    // The operator cuts a client off: its connection closes and the client hears it.
    auto b = demo.channel();
    b->open();
    const QString idB = b->sessionId();
    EXPECT_TRUE(demo.server->disconnectSession(idB));
    // The count covers the server's whole life: the first disconnect was A's, so B's makes two.
    ASSERT_TRUE(demo.waitDisconnects(2));
    EXPECT_EQ(demo.sessions.find(idB), nullptr);
    Proxy<DemoService> pb(*b, kLibrary);
    // The broken connection fails the call, or the channel reconnects with a new session.
    try {
        EXPECT_NE(pb.call<WhoAmI>(QString()), idB);
    } catch (const RpcError &e) {
        EXPECT_EQ(e.kind(), RpcError::Kind::NoConnection);
    }
}

TEST(Channel, FailuresBeforeAndDuringCalls)
{
    ChannelSettings settings;
    settings.host = QStringLiteral("127.0.0.1");
    {
        // A port nobody listens on: take a free one and release it.
        DemoServer gone;
        // The port number outlives the block, while the server that held it is destroyed at the
        // closing brace.
        settings.port = gone.port;
    }
    settings.connectTimeoutMs = 5000;
    ClientChannel channel;
    channel.setSettings(settings);
    try {
        channel.open();
        FAIL() << "connected to nothing";
    } catch (const RpcError &e) {
        // A refused connection reaches the caller as an RpcError of its own kind, with a message
        // meant for the user.
        EXPECT_EQ(e.kind(), RpcError::Kind::NoConnection);
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("无法连接应用服务器"))) << e.message().toStdString();
    }

    DemoServer demo;
    auto slow = demo.channel();
    ChannelSettings quick = demo.channelSettings();
    // The limit of 100 ms is far below the 2000 asked of Slow, so the client gives up while the
    // server is still working.
    quick.requestTimeoutMs = 100;
    slow->setSettings(quick);
    Proxy<DemoService> proxy(*slow, kLibrary);
    try {
        proxy.call<Slow>(2000);
        FAIL() << "no time-out";
    } catch (const RpcError &e) {
        EXPECT_EQ(e.kind(), RpcError::Kind::Timeout);
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("应用服务器在"))) << e.message().toStdString();
    }
    // The late answer is dropped; the next call gets its own answer.
    quick.requestTimeoutMs = 30000;
    // The long limit is restored so that the next call is not cut short and its result depends on
    // matching the right answer alone.
    slow->setSettings(quick);
    EXPECT_EQ(proxy.call<Echo>(QStringLiteral("next")), QStringLiteral("next"));

    // The server goes away during a call: the caller hears the connection broke.
    auto pending = std::async(std::launch::async, [&] { return kindOf([&] { proxy.call<Slow>(3000); }); });
    // The pause gives the call on the other thread time to reach the server. Cutting the
    // connection earlier could test a call that had not started yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    demo.server->disconnectSession(slow->sessionId());
    EXPECT_EQ(pending.get(), RpcError::Kind::NoConnection);
}

// Eight threads make 200 calls each through one proxy, 1600 in all. Each text names its thread and
// round, such as 3-17, so an answer delivered to the wrong caller is noticed.
TEST(Channel, ConcurrentCallersShareOneChannel)
{
    DemoServer demo;
    auto channel = demo.channel();
    Proxy<DemoService> proxy(*channel, kLibrary);
    std::vector<std::future<bool>> results;
    for (int t = 0; t < 8; ++t) {
        // The proxy is shared by reference on purpose, but t is copied, since the loop changes it
        // while the threads run.
        results.push_back(std::async(std::launch::async, [&proxy, t] {
            for (int i = 0; i < 200; ++i) {
                const QString text = QStringLiteral("%1-%2").arg(t).arg(i);
                if (proxy.call<Echo>(text) != text)
                    return false;
            }
            return true;
        }));
    }
    // get() waits for the thread and throws again here what its calls threw, so an RpcError also
    // fails the test.
    for (auto &r : results)
        EXPECT_TRUE(r.get());
}

TEST(Channel, PooledFactoryAddsInstancesWhenAllAreBusy)
{
    DemoServer demo;
    std::vector<std::unique_ptr<ClientChannel>> channels;
    std::vector<std::future<qint32>> calls;
    // The list is complete before the first thread starts. The lambdas below hold references to
    // its elements, which growing the vector would invalidate.
    for (int i = 0; i < 5; ++i)
        channels.push_back(demo.channel());
    for (auto &c : channels) {
        calls.push_back(std::async(std::launch::async, [&c] {
            Proxy<PooledDemo> proxy(*c, kLibrary);
            return proxy.call<Gather>(5);
        }));
    }
    for (auto &c : calls)
        EXPECT_EQ(c.get(), 5);  // all five were inside at once
    // Five calls at once need five instances: four came from the pool, and the fifth was made as
    // an extra because the pool was used up.
    EXPECT_EQ(demo.pool->pooledCreated(), 4);
    EXPECT_EQ(demo.pool->extraCreated(), 1);
    // Later calls reuse the pooled instances.
    Proxy<PooledDemo> again(*channels[0], kLibrary);
    // A lone caller finds a free instance, so both counters must stay where they were.
    EXPECT_EQ(again.call<Gather>(1), 1);
    EXPECT_EQ(demo.pool->pooledCreated(), 4);
    EXPECT_EQ(demo.pool->extraCreated(), 1);
}

} // namespace channel_test

namespace channel_test {

// Three sessions are set against one idle limit: one with a connection, one detached and left
// alone, one detached and touched. The sweep may take the second and no other.
TEST(Sessions, OnlyDetachedSessionsExpireWhenIdle)
{
    SessionManager sessions;
    QStringList created, deleted;
    sessions.setCreatedHook([&](const std::shared_ptr<Session> &s) { created << s->id(); });
    sessions.setDeletedHook([&](const std::shared_ptr<Session> &s) { deleted << s->id(); });
    // No real socket is needed: a session created with a connection object counts as connected,
    // even though the socket inside is invalid.
    auto target = std::make_shared<ServerConnection>(TcpSocket(), Limits{}, QueueBound{});
    const auto tcp = sessions.create(target);
    const auto soap = sessions.createDetached();
    const auto busy = sessions.createDetached();
    EXPECT_TRUE(tcp->isConnected());
    EXPECT_FALSE(soap->isConnected());
    // The created hook has run for both ways of making a session by the time they return, in the
    // order of the calls.
    EXPECT_EQ(created, (QStringList{tcp->id(), soap->id(), busy->id()}));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    busy->touch();
    // After the 300 ms pause the untouched detached session is over the limit of 200 ms. The
    // touched one starts again from about zero, and the connected one is spared although it was
    // idle just as long. Without the touch the result would be 2.
    EXPECT_EQ(sessions.removeIdleDetached(std::chrono::milliseconds(200)), 1);
    EXPECT_EQ(deleted, QStringList{soap->id()});
    EXPECT_NE(sessions.find(tcp->id()), nullptr);
    EXPECT_NE(sessions.find(busy->id()), nullptr);
}

} // namespace channel_test
