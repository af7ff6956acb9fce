// Server events over loopback: the delivery rules, order, the hold during a
// synchronous call, the end of delivery after logout and disconnect, the
// server's threads not growing with idle connections, and clients that stop
// reading holding up nobody else's events.
#include "platform/rpc/eventreceiver.h"
#include "platform/rpc/proxy.h"
#include "platform/rpc/tests/demoserver.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QRandomGenerator>

#include <chrono>
#include <cstdio>
#include <thread>

namespace events_test {

using namespace zelkor::rpc;
using namespace zelkor::rpc::demo;

// One client: its channel, proxy, receiver and the notices it handled.
struct Client {
    explicit Client(const DemoServer &demo)
        : channel(demo.channel()), proxy(*channel, kLibrary), receiver(*channel, kLibrary)
    {
        receiver.on<DemoEvents, onNotice>([this](const QString &, const QString &text) { notices << text; });
        receiver.on<DemoEvents, onGone>([this](const QString &msg) { gone << msg; });
        channel->open();
        id = channel->sessionId();
    }
    std::unique_ptr<ClientChannel> channel;
    Proxy<DemoService> proxy;
    EventReceiver receiver;
    QString id;
    QStringList notices;
    QStringList gone;
};

// Handles queued events until every client has `count` notices (or 10 s passed).
bool waitNotices(const std::vector<Client *> &clients, const std::vector<int> &counts)
{
    QDeadlineTimer deadline(10000);
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        bool all = true;
        for (std::size_t i = 0; i < clients.size(); ++i)
            all = all && clients[i]->notices.size() >= counts[i];
        if (all)
            return true;
        if (deadline.hasExpired())
            return false;
    }
}

int raiseFromServer(DemoServer &demo, const QString &text, const QStringList &targets = {}, bool skipTargets = false)
{
    EventWriter<DemoEvents> writer(demo.events);
    writer.targetSessionList = targets;
    writer.skipTargetSessions = skipTargets;
    return writer.raise<onNotice>(kNoSender, QString(), text);
}

TEST(Events, DeliveryRulesReachExactlyTheNamedSessions)
{
    DemoServer demo;
    Client a(demo), b(demo), c(demo), unregistered(demo);
    for (Client *cl : {&a, &b, &c})
        cl->receiver.activate<DemoEvents>();

    // Empty target list: every registered session, none other.
    EXPECT_EQ(raiseFromServer(demo, QStringLiteral("all")), 3);
    // Listed targets only.
    EXPECT_EQ(raiseFromServer(demo, QStringLiteral("only b"), {b.id}), 1);
    // A GUID names its session however it is written.
    EXPECT_EQ(raiseFromServer(demo, QStringLiteral("b again"), {b.id.mid(1, 36).toLower()}), 1);
    // Every registered session except the listed ones.
    EXPECT_EQ(raiseFromServer(demo, QStringLiteral("not b"), {b.id}, true), 2);
    // A listed session that is not registered gets nothing.
    EXPECT_EQ(raiseFromServer(demo, QStringLiteral("nobody"), {unregistered.id}), 0);
    // Raised by a client with SkipSender: everyone registered but the sender.
    EXPECT_EQ(a.proxy.call<Raise>(QList<QString>{}, false, true, QStringLiteral("from a")), 2);
    // Without SkipSender the sender hears its own event too.
    EXPECT_EQ(a.proxy.call<Raise>(QList<QString>{}, false, false, QStringLiteral("a too")), 3);

    ASSERT_TRUE(waitNotices({&a, &b, &c}, {3, 5, 4}));
    EXPECT_EQ(a.notices, (QStringList{QStringLiteral("all"), QStringLiteral("not b"), QStringLiteral("a too")}));
    EXPECT_EQ(b.notices, (QStringList{QStringLiteral("all"), QStringLiteral("only b"), QStringLiteral("b again"),
                                      QStringLiteral("from a"), QStringLiteral("a too")}));
    EXPECT_EQ(c.notices, (QStringList{QStringLiteral("all"), QStringLiteral("not b"), QStringLiteral("from a"), QStringLiteral("a too")}));
    EXPECT_TRUE(unregistered.notices.isEmpty());
}

TEST(Events, ArriveInTheOrderRaised)
{
    DemoServer demo;
    Client a(demo);
    a.receiver.activate<DemoEvents>();
    QStringList expected;
    for (int i = 0; i < 500; ++i) {
        expected << QString::number(i);
        raiseFromServer(demo, expected.last());
    }
    ASSERT_TRUE(waitNotices({&a}, {500}));
    EXPECT_EQ(a.notices, expected);
}

// The threads of this process (the server runs in it).
int threadCount()
{
    return static_cast<int>(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Bare connections: each gets its session and welcome from the server, then
// reads nothing more. Answers once the server counts them all.
std::vector<TcpSocket> bareConnections(DemoServer &demo, int count)
{
    const std::size_t before = demo.server->connectionCount();
    std::vector<TcpSocket> sockets;
    for (int i = 0; i < count; ++i) {
        QString error;
        sockets.push_back(TcpSocket::connectTo(QStringLiteral("127.0.0.1"), demo.port, 10000, &error));
        EXPECT_TRUE(sockets.back().isValid()) << error.toStdString();
    }
    QDeadlineTimer deadline(20000);
    while (demo.server->connectionCount() < before + count && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(demo.server->connectionCount(), before + count);
    return sockets;
}

TEST(Events, IdleConnectionsAddNoThreadsAndEventsStayInOrder)
{
    DemoServer demo;
    Client a(demo), b(demo);
    a.receiver.activate<DemoEvents>();
    b.receiver.activate<DemoEvents>();
    ASSERT_EQ(demo.server->connectionCount(), 2u);
    const int before = threadCount();

    constexpr int kIdle = 300;
    std::vector<TcpSocket> idle = bareConnections(demo, kIdle);
    ASSERT_EQ(demo.sessions.count(), kIdle + 2u);
    const int after = threadCount();
    std::printf("threads with 2 connections: %d, with %d more idle ones: %d\n", before, kIdle, after);
    EXPECT_LT(after - before, kIdle / 10);

    // Events still reach each listening client, in the order raised.
    QStringList expected;
    for (int i = 0; i < 500; ++i) {
        expected << QString::number(i);
        EXPECT_EQ(raiseFromServer(demo, expected.last()), 2);
    }
    ASSERT_TRUE(waitNotices({&a, &b}, {500, 500}));
    EXPECT_EQ(a.notices, expected);
    EXPECT_EQ(b.notices, expected);

    idle.clear();
    ASSERT_TRUE(demo.waitDisconnects(kIdle, 20000));
    EXPECT_EQ(demo.server->connectionCount(), 2u);
}

TEST(Events, ClientsThatStopReadingHoldUpNobodyElse)
{
    DemoServer demo;
    Client listener(demo);
    listener.receiver.activate<DemoEvents>();
    // Registered for the events like any client, but they never read them.
    constexpr int kStalled = 3;
    std::vector<TcpSocket> stalled = bareConnections(demo, kStalled);
    for (const auto &session : demo.sessions.sessions()) {
        if (session->id() != listener.id)
            session->registerSink(QStringLiteral("DemoEvents"));
    }
    // Far more than the sockets' buffers hold (about 18 MB of text that hardly
    // compresses): the stalled connections fill up early, while the listener
    // gets every event in order.
    QRandomGenerator random(11);
    constexpr int kEvents = 1200;
    QStringList expected;
    for (int i = 0; i < kEvents; ++i) {
        QString text = QString::number(i) + QLatin1Char(':');
        for (int c = 0; c < 5000; ++c)
            text += QChar(char16_t(0x4E00 + random.bounded(0x5000)));
        expected << text;
        EXPECT_EQ(raiseFromServer(demo, text), kStalled + 1);
    }
    ASSERT_TRUE(waitNotices({&listener}, {kEvents}));
    EXPECT_EQ(listener.notices, expected);
    // The stalled clients are still connected (their queues are within bounds), and calls are answered.
    EXPECT_EQ(demo.server->connectionCount(), kStalled + 1u);
    EXPECT_EQ(listener.proxy.call<Raise>(QList<QString>{listener.id}, false, false, QStringLiteral("me")), 1);
    ASSERT_TRUE(waitNotices({&listener}, {kEvents + 1}));
}

TEST(Events, HeldWhileASynchronousCallRuns)
{
    DemoServer demo;
    Client a(demo);
    a.receiver.activate<DemoEvents>();
    // The event reaches the client before the call's answer; the handler must
    // not run inside the blocked call, only afterwards on the event loop.
    EXPECT_EQ(a.proxy.call<Raise>(QList<QString>{}, false, false, QStringLiteral("during")), 1);
    EXPECT_TRUE(a.notices.isEmpty());
    ASSERT_TRUE(waitNotices({&a}, {1}));
    EXPECT_EQ(a.notices, QStringList{QStringLiteral("during")});
}

TEST(Events, NoneAfterLogoutOrDisconnect)
{
    DemoServer demo;
    Client a(demo), b(demo), c(demo);
    for (Client *cl : {&a, &b, &c})
        cl->receiver.activate<DemoEvents>();
    EXPECT_EQ(raiseFromServer(demo, QStringLiteral("before")), 3);

    b.proxy.call<Logout>();
    c.channel->close();
    ASSERT_TRUE(demo.waitDisconnects(1));
    EXPECT_EQ(raiseFromServer(demo, QStringLiteral("after")), 1);
    ASSERT_TRUE(waitNotices({&a, &b}, {2, 1}));
    EXPECT_EQ(a.notices, (QStringList{QStringLiteral("before"), QStringLiteral("after")}));
    EXPECT_EQ(b.notices, QStringList{QStringLiteral("before")});

    // Unregistering ends delivery too.
    a.receiver.deactivate<DemoEvents>();
    EXPECT_EQ(raiseFromServer(demo, QStringLiteral("unregistered")), 0);
}

TEST(Events, EventsWithBadValuesAreReportedNotHandled)
{
    DemoServer demo;
    Client a(demo);
    a.receiver.activate<DemoEvents>();
    QStringList failures;
    QObject::connect(&a.receiver, &EventReceiver::eventFailed, [&](const QString &, const QString &event, const QString &) {
        failures << event;
    });
    // Wrong value types for onGone (an Integer for AMsg): reported, not handled.
    EXPECT_EQ(demo.events.store(QStringLiteral("DemoEvents"), QStringLiteral("onGone"), {Value::integer(1)},
                                EventDelivery{kNoSender, {}, true, false}), 1);
    EventWriter<DemoEvents> writer(demo.events);
    writer.raise<onGone>(kNoSender, QStringLiteral("bye"));
    QDeadlineTimer deadline(10000);
    while (a.gone.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(a.gone, QStringList{QStringLiteral("bye")});
    EXPECT_EQ(failures, QStringList{QStringLiteral("onGone")});
}

} // namespace events_test
