// Bad bytes from a client over a real socket: that one connection is closed
// with a logged reason while the server keeps serving everyone else; a client
// that does not read its events is cut off at the queue's bound.
#include "platform/rpc/framereader.h"
#include "platform/rpc/framewriter.h"
#include "platform/rpc/messagecodec.h"
#include "platform/rpc/proxy.h"
#include "platform/rpc/tests/demoserver.h"
#include "platform/rpc/tests/rawclient.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <set>

#include <zlib.h>

namespace badinput_test {

using namespace zelkor::rpc;
using namespace zelkor::rpc::demo;

// The bytes are copied in the host's memory order, so this gives little-endian data on a
// little-endian host: le32(2) becomes 02 00 00 00.
QByteArray le32(quint32 v) { return QByteArray(reinterpret_cast<const char *>(&v), 4); }

// Builds an Echo request by hand: kind and options bytes, three names, the value count, then the
// values. The count is passed apart from the values, so a case can announce what the bytes do not
// hold. With no values the body is 2 + 12 + 12 + 5 + 2 = 33 bytes.
QByteArray requestBody(const QByteArray &values, quint16 count)
{
    // One byte holds the length, so a name may be at most 255 bytes long.
    const auto name = [](const QByteArray &n) { return QByteArray(1, static_cast<char>(n.size())) + n; };
    return QByteArray("\x01\x00", 2) + name("DemoLibrary") + name("DemoService") + name("Echo")
        + QByteArray(reinterpret_cast<const char *>(&count), 2) + values;
}

// An Echo request whose options byte is options, followed by extra (a write id as sent).
QByteArray requestWithOptions(quint8 options, const QByteArray &extra)
{
    // The single value is a string: its tag 01, the length 2 in four bytes, then the text "ok".
    const QByteArray body = requestBody(QByteArray("\x01", 1) + le32(2) + "ok", 1);
    // Dropping the first two bytes of the body removes its kind and options, which are written
    // anew here; extra thus lands between the options byte and the library name.
    return QByteArray(1, '\x01') + QByteArray(1, static_cast<char>(options)) + extra + body.mid(2);
}

// Puts the announced size in front of a zlib stream without checking it against the data, so a
// caller can understate what the stream inflates to.
QByteArray deflated(const QByteArray &data, quint32 announced)
{
    // size goes in as the room available, which compressBound makes large enough for the worst
    // case, and comes back from compress2 as the length really written. The resize below cuts the
    // unused tail, which would otherwise travel as part of the stream.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
              static_cast<uLong>(data.size()), 1);
    out.resize(static_cast<qsizetype>(size));
    return le32(announced) + out;
}

TEST(BadInput, EachBadConnectionIsClosedAndOthersAreServed)
{
    // One server lives through all the cases, so damage done by an early connection would show in
    // a later one.
    DemoServer demo;
    auto good = demo.channel();
    Proxy<DemoService> proxy(*good, kLibrary);
    // This call puts the good connection in use before the first bad one arrives; the later calls
    // on the same proxy then show that it is still served.
    EXPECT_EQ(proxy.call<Echo>(QStringLiteral("before")), QStringLiteral("before"));

    // A hundred arrays, one inside the other, each announcing one element. The case below adds an
    // integer as the innermost element, so the message is complete and the depth alone is at
    // fault.
    QByteArray deep;
    for (int i = 0; i < 100; ++i)
        deep += QByteArray("\x0c", 1) + le32(1);
    // There really are 300 integers here, matching the announced count, so the refusal must come
    // from the cap on values and not from missing bytes.
    QByteArray manyValues;
    for (int i = 0; i < 300; ++i)
        manyValues += QByteArray("\x04", 1) + le32(i);
    Message response;
    response.kind = protocol::MessageKind::Response;
    // Used twice below: whole, where a client has no business sending this kind, and with its last
    // two bytes chopped off, where decoding must fail before the kind is judged.
    const QByteArray refusal = MessageCodec::encode(Message::exception(
        1, RpcError(QStringLiteral("记录已被他人修改"), Refusal{QStringLiteral("RowChanged"), {{QStringLiteral("field"), QStringLiteral("NOTE")}}, "row"})));

    // The third column is a piece of text the logged reason must contain, which proves that the
    // intended check fired and not another one. For example, the truncated message announces a
    // string of 100 bytes and brings three, while the bomb announces 1000 bytes and inflates to 16
    // MiB.
    const struct { const char *name; QByteArray bytes; const char *reason; } cases[] = {
        {"wrong version", FrameWriter::frame(1, 0, requestBody({}, 0), 9), "version"},
        {"length over the cap", le32(0x7fffffff) + QByteArray("\x01\x00", 2) + le32(1), "cap"},
        {"garbage", QByteArray("GET / HTTP/1.1\r\nHost: x\r\n\r\n"), "bad bytes"},
        {"decompression bomb", FrameWriter::frame(1, protocol::kFlagCompressed, deflated(QByteArray(16 << 20, 'A'), 1000)), "inflate"},
        {"count over the cap", FrameWriter::frame(1, 0, requestBody(manyValues, 300)), "values"},
        {"nesting over the depth", FrameWriter::frame(1, 0, requestBody(deep + QByteArray("\x04", 1) + le32(0), 1)), "nested"},
        {"array count over the bytes", FrameWriter::frame(1, 0, requestBody(QByteArray("\x0c", 1) + le32(1000000), 1)), "array"},
        {"truncated message", FrameWriter::frame(1, 0, requestBody(QByteArray("\x01", 1) + le32(100) + "abc", 1)), "truncated"},
        {"a response from a client", FrameWriter::frame(1, 0, MessageCodec::encode(response)), "kind"},
        {"a refusal from a client", FrameWriter::frame(1, 0, refusal), "kind"},
        {"a refusal whose row is cut short", FrameWriter::frame(1, 0, refusal.chopped(2)), "truncated"},
        {"a write id over its cap", FrameWriter::frame(1, 0, requestWithOptions(protocol::kOptionWriteId, QByteArray(1, 65) + QByteArray(65, 'a'))), "write id of 65"},
        {"an empty write id", FrameWriter::frame(1, 0, requestWithOptions(protocol::kOptionWriteId, QByteArray(1, 0))), "write id of 0"},
        // An id is compared as its bytes: bytes that are no UTF-8 would decode
        // to the same replacement text as other such bytes.
        {"a write id that is not UTF-8", FrameWriter::frame(1, 0, requestWithOptions(protocol::kOptionWriteId, QByteArray("\x04\xff\xfe\x41\x42", 5))), "not UTF-8"},
        {"a write id cut short", FrameWriter::frame(1, 0, requestWithOptions(protocol::kOptionWriteId, QByteArray(1, 40) + "abc")), "truncated"},
        {"a write id on a response", FrameWriter::frame(1, 0, QByteArray("\x02\x02\x03abc", 6) + requestBody({}, 0).mid(2)), "write id on a message"},
        {"an unknown option", FrameWriter::frame(1, 0, requestWithOptions(0x04, {})), "options"},
        {"request id in the server's range", FrameWriter::frame(0x80000001u, 0, requestBody(QByteArray("\x01", 1) + le32(0), 1)), "range"},
    };
    // The server's list of disconnects grows over the whole test, so the wait below is for a
    // running total. Bad clients come one at a time, which makes the last entry the current
    // case's.
    int closed = 0;
    for (const auto &c : cases) {
        RawClient raw(demo.port);
        // A session id shows that the connection was accepted before the bad bytes went out, so
        // the close that follows is an answer to them.
        ASSERT_FALSE(raw.sessionId.isEmpty()) << c.name;
        raw.send(c.bytes);
        EXPECT_TRUE(raw.closedByServer()) << c.name;
        ASSERT_TRUE(demo.waitDisconnects(++closed)) << c.name;
        const QString reason = demo.disconnected().last();
        EXPECT_TRUE(reason.startsWith(raw.sessionId)) << c.name;
        EXPECT_TRUE(reason.contains(QLatin1String(c.reason))) << c.name << ": " << reason.toStdString();
        // Closing the connection must also end its session, or each bad client would leave one
        // behind.
        EXPECT_EQ(demo.sessions.find(raw.sessionId), nullptr) << c.name;
        EXPECT_EQ(proxy.call<Echo>(QString::fromLatin1(c.name)), QString::fromLatin1(c.name));
    }

    // A truncated frame followed by the client leaving: only that connection ends.
    RawClient truncated(demo.port);
    // Twelve bytes cannot hold the 33-byte body, so the server is still waiting for the rest when
    // the stream ends.
    truncated.send(FrameWriter::frame(1, 0, requestBody({}, 0)).left(12));
    truncated.socket.shutdown();
    ASSERT_TRUE(demo.waitDisconnects(++closed));
    EXPECT_EQ(proxy.call<Echo>(QStringLiteral("after")), QStringLiteral("after"));
    // The one left is the good channel's; a higher number would mean a bad connection was not
    // released.
    EXPECT_EQ(demo.server->connectionCount(), 1u);
}

// These requests decode properly but cannot be carried out. They are answered with an exception,
// and since the same socket is used throughout, a closed connection would fail the next read.
TEST(BadInput, RefusedRequestsKeepTheConnection)
{
    DemoServer demo;
    RawClient raw(demo.port);
    const struct { const char *name; QString service, operation; std::vector<Value> values; RpcError::Kind kind; } cases[] = {
        {"unknown service", QStringLiteral("Nope"), QStringLiteral("Echo"), {}, RpcError::Kind::UnknownService},
        {"unknown operation", QStringLiteral("DemoService"), QStringLiteral("Nope"), {}, RpcError::Kind::UnknownOperation},
        {"wrong value type", QStringLiteral("DemoService"), QStringLiteral("Echo"), {Value::boolean(true)}, RpcError::Kind::BadRequest},
        {"structure for a string", QStringLiteral("DemoService"), QStringLiteral("Echo"), {StructType<TDemoInfo>::toValue({})}, RpcError::Kind::BadRequest},
    };
    quint32 id = 1;
    for (const auto &c : cases) {
        raw.sendRequest(id, c.service, c.operation, c.values);
        const auto answer = raw.read();
        ASSERT_TRUE(answer.has_value()) << c.name;
        // The answer must carry the id of its request, because that is how a client matches the
        // two.
        EXPECT_EQ(answer->streamId, id) << c.name;
        EXPECT_EQ(answer->kind, protocol::MessageKind::Exception) << c.name;
        EXPECT_EQ(answer->errorKind, c.kind) << c.name;
        ++id;
    }
    // The four refusals used ids 1 to 4, so this valid request goes out as 5 on the same
    // connection.
    raw.sendRequest(id, QStringLiteral("DemoService"), QStringLiteral("Echo"), {Value::utf8(QStringLiteral("ok"))});
    const auto answer = raw.read();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->kind, protocol::MessageKind::Response);
    EXPECT_EQ(answer->operation, QStringLiteral("EchoResponse"));
    EXPECT_EQ(answer->values, std::vector<Value>{Value::utf8(QStringLiteral("ok"))});
    // A write id on an operation that does not write once is no fault: it is served as without one.
    raw.send(FrameWriter::frame(++id, 0, requestWithOptions(protocol::kOptionWriteId, QByteArray(1, 3) + "abc")));
    const auto withId = raw.read();
    ASSERT_TRUE(withId.has_value());
    EXPECT_EQ(withId->kind, protocol::MessageKind::Response) << withId->errorMessage.toStdString();
    EXPECT_EQ(withId->values, std::vector<Value>{Value::utf8(QStringLiteral("ok"))});
}

TEST(BadInput, AClientThatDoesNotReadItsEventsIsCutOff)
{
    ServerSettings settings;
    // A low bound lets the queue overflow after a modest number of events.
    settings.queueBound.maxEvents = 100;
    DemoServer demo(settings);
    auto good = demo.channel();
    Proxy<DemoService> proxy(*good, kLibrary);

    RawClient sleeper(demo.port);
    sleeper.sendRequest(1, QStringLiteral("$Platform"), QStringLiteral("RegisterEvents"), {Value::utf8(QStringLiteral("DemoEvents"))});
    // The answer is read before anything is raised, so the registration is in force for the first
    // event. From here on the client reads nothing.
    const auto registered = sleeper.read();
    ASSERT_TRUE(registered.has_value());
    ASSERT_EQ(registered->kind, protocol::MessageKind::Response);

    // Incompressible texts, so the socket buffers fill and the queue grows.
    QString text;
    // A fixed seed gives the same text on each run. The 4000 characters lie between U+4E00 and
    // U+9DFF and take three bytes each in UTF-8, 12000 bytes in all.
    QRandomGenerator gen(3);
    for (int i = 0; i < 4000; ++i)
        text += QChar(0x4e00 + gen.bounded(0x5000));
    EventWriter<DemoEvents> writer(demo.events);
    int raised = 0;
    // The loop goes on while raise returns 1, for the one registered client, and stops once the
    // sleeper is gone. The limit of 100000 keeps the test finite should the cut-off fail to
    // happen, and the check after the loop tells the two endings apart.
    while (raised < 100000 && writer.raise<onNotice>(kNoSender, QString(), text) == 1)
        ++raised;
    EXPECT_LT(raised, 100000);
    ASSERT_TRUE(demo.waitDisconnects(1));
    EXPECT_TRUE(demo.disconnected().first().contains(QLatin1String("bound")));
    EXPECT_EQ(demo.sessions.find(sleeper.sessionId), nullptr);
    EXPECT_EQ(proxy.call<Echo>(QStringLiteral("served")), QStringLiteral("served"));
}

TEST(BadInput, AClientThatSendsFasterThanItIsServedWaitsForRoom)
{
    ServerSettings settings;
    settings.maxRequestsInFlight = 4;
    DemoServer demo(settings);
    RawClient flood(demo.port);
    // Twenty requests in one burst: the server takes four at a time and reads
    // the rest only as answers make room, although eight workers are idle.
    flood.send(HoldBurst(20, 200));
    // Requests running side by side may be answered in a different order, so ids are collected in
    // a set; its size of 20 at the end rules out a doubled answer.
    std::set<quint32> answered;
    int mostInside = 0;
    for (int i = 0; i < 20; ++i) {
        const auto answer = flood.read();
        ASSERT_TRUE(answer.has_value()) << i;
        ASSERT_EQ(answer->kind, protocol::MessageKind::Response) << answer->errorMessage.toStdString();
        answered.insert(answer->streamId);
        // Each answer reports how many requests were inside at once. The highest may not pass the
        // limit of 4, while the lower bound is just 2 because the exact overlap depends on
        // scheduling.
        mostInside = std::max(mostInside, answer->values.at(0).toInteger());
    }
    EXPECT_EQ(answered.size(), 20u);
    EXPECT_LE(mostInside, 4);
    EXPECT_GE(mostInside, 2) << "the four ran side by side";
    EXPECT_TRUE(demo.sessions.find(flood.sessionId)) << "the connection stays";
}

TEST(BadInput, ConnectionsOverTheCapAreClosedAtOnce)
{
    ServerSettings settings;
    settings.maxConnections = 2;
    DemoServer demo(settings);
    auto first = demo.channel();
    auto second = demo.channel();
    // Both places must be taken before the third channel tries, so the two are opened explicitly.
    first->open();
    second->open();
    auto third = demo.channel();
    try {
        third->open();
        FAIL() << "a third connection was served";
    } catch (const RpcError &e) {
        // The client gets no special kind for a full server: being closed at once looks to it like
        // having no connection.
        EXPECT_EQ(e.kind(), RpcError::Kind::NoConnection) << e.message().toStdString();
    }
    EXPECT_EQ(demo.sessions.count(), 2u);
    // Room again once a client leaves.
    first->close();
    // The server learns of the close on its own side, so without this wait the third channel could
    // still find both places taken.
    ASSERT_TRUE(demo.waitDisconnects(1));
    third->open();
    EXPECT_FALSE(third->sessionId().isEmpty());
    Proxy<DemoService> proxy(*third, kLibrary);
    EXPECT_EQ(proxy.call<Echo>(QStringLiteral("in")), QStringLiteral("in"));
}

TEST(BadInput, ARequestOverTheServersCapIsRefusedBeforeItIsSent)
{
    DemoServer demo;
    auto channel = demo.channel();
    Proxy<DemoService> proxy(*channel, kLibrary);
    channel->open();
    // Kept for the end of the test: a silent reconnect would bring a different session id.
    const QString session = channel->sessionId();
    qint64 size = 0;
    try {
        // The payload alone is one byte over the limit, so the request is too large whatever its
        // names and framing add.
        proxy.call<Blob>(QByteArray(static_cast<qsizetype>(serverLimits().maxMessageBytes) + 1, 'x'), size);
        FAIL() << "an oversized request was sent";
    } catch (const RpcError &e) {
        EXPECT_EQ(e.kind(), RpcError::Kind::BadRequest);
        EXPECT_TRUE(e.message().contains(QLatin1String("Blob"))) << e.message().toStdString();
    }
    // The connection, and with it the session, are still there.
    EXPECT_EQ(proxy.call<Echo>(QStringLiteral("still")), QStringLiteral("still"));
    EXPECT_EQ(channel->sessionId(), session);
    // An empty list shows that the server saw no connection end, so the refusal cost nothing
    // there.
    EXPECT_TRUE(demo.disconnected().isEmpty());
}

} // namespace badinput_test
