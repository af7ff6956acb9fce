// Contract calls over real loopback sockets: proxy -> TCP -> invoker -> the
// test implementations; events through the writer to the client's handler;
// dispatch rules (answers without outs, the file-transfer pool, unknown
// names); and a SOAP caller getting the TCP caller's answer.
#include "contract/constants.h"
#include "contract/tcommservice_proxy.h"
#include "contract/tdataservice_proxy.h"
#include "contract/tests/contractserver.h"
#include "contract/tloginservice_proxy.h"
#include "contract/trfcservice_proxy.h"
#include "contract/tserverevents_invoker.h"
#include "contract/tserverevents_writer.h"
#include "platform/rpc/eventreceiver.h"
#include "platform/rpc/proxy.h"
#include "platform/rpc/soap/soapcodec.h"

#include <QTest>

#include <httplib.h>

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace contractcalls_test {

using namespace zelkor::contract;
using zelkor::contract::testing::ContractServer;
using zelkor::rpc::RpcError;

// Drives one client channel through all four services and checks in, out and returned values
// against what the test implementations compute. Variables are reused from call to call, so a
// value left over from an earlier answer shows up as a failure.
TEST(ContractCalls, InOutAndResultParametersThroughProxyTcpAndInvoker)
{
    ContractServer server;
    auto channel = server.channel();
    TLoginService_Proxy login(*channel);

    TOperInfo info;
    bool success = false;
    // The test service trims the password before comparing it, so the padded text is accepted.
    login.Login(QStringLiteral("演示账套"), 12, QStringLiteral(" 1 "), QStringLiteral("1.0.0"), info, success);
    EXPECT_TRUE(success);
    EXPECT_EQ(info.OperID, 12);
    // The service copies the session id of its own context into the answer. Equality shows that
    // the call ran under the session this channel holds.
    EXPECT_EQ(info.SessionID, channel->sessionId());
    EXPECT_EQ(info.LogMsg, QStringLiteral("登录成功！"));
    login.Login(QStringLiteral("演示账套"), 12, QStringLiteral("2"), QStringLiteral("1.0.0"), info, success);
    EXPECT_FALSE(success);
    // A refused login answers 0 here, so the 12 from the first login must have been overwritten.
    EXPECT_EQ(info.OperID, 0);

    AccountInfoArr accounts;
    EXPECT_TRUE(login.GetAccountList(accounts));
    ASSERT_EQ(accounts.Count(), 2);
    EXPECT_EQ(accounts.Items(1).AccountName, QStringLiteral("第二账套"));

    QString type, host, user, password, database = QStringLiteral("stale");
    // For an unknown account the test service returns false without writing its outs, so nothing
    // in the service could have emptied database.
    EXPECT_FALSE(login.GetAccountDBInfo(QStringLiteral("无"), type, host, user, password, database));
    EXPECT_TRUE(database.isEmpty()) << "outs are cleared before the call";
    EXPECT_TRUE(login.GetAccountDBInfo(QStringLiteral("演示账套"), type, host, user, password, database));
    EXPECT_EQ(QStringList({type, host, user, password, database}),
              QStringList({"Firebird", "localhost", "SYSDBA", "masterkey", "Conn1"}));

    QString msg;
    EXPECT_TRUE(login.GetUserList(QStringLiteral("0000000000"), QStringLiteral("演示账套"), msg).isEmpty());
    EXPECT_EQ(msg, QStringLiteral("校验密钥不正确，无法获取用户列表！"));
    // msg still holds the refusal at this point, and the service leaves it alone when the key
    // matches. An empty msg therefore comes from the clearing of the outs, not from the service.
    login.GetUserList(AKey, QStringLiteral("演示账套"), msg);
    EXPECT_TRUE(msg.isEmpty());

    TDataService_Proxy data(*channel);
    const DataParameterArray in{DataParameter{QStringLiteral("A"), QVariant(1)}, DataParameter{QStringLiteral("B"), QVariant(QStringLiteral("二"))}};
    DataParameterArray outs;
    // The service returns the number of inputs and answers them in reverse, followed by a null
    // parameter named after the command: A, B come back as B, A, PR_TEST, with the result 2.
    EXPECT_EQ(data.ExecuteCommandEx(QStringLiteral("PR_TEST"), in, outs), 2);
    EXPECT_EQ(outs, (DataParameterArray{in.Items(1), in.Items(0), DataParameter{QStringLiteral("PR_TEST"), QVariant()}}));

    const TableRequestInfoArray requests{TableRequestInfo{QStringLiteral("X = 1"), true, 10, in}, TableRequestInfo{}};
    // The answer lists the names first, then one part per request as
    // filter/schema/limit/parameters, all joined by '|'. The default request gives "/0/-1/": no
    // filter, false as 0, no row limit and no parameters.
    EXPECT_EQ(QString::fromUtf8(data.GetData(StringArray{QStringLiteral("CLIENTINFO"), QStringLiteral("USERINFO")}, requests).bytes()),
              QStringLiteral("CLIENTINFO|USERINFO|X = 1/1/10/A=1&B=二|/0/-1/"));

    TCommService_Proxy comm(*channel);
    EXPECT_EQ(comm.GetSchema(QStringLiteral("f")), QStringLiteral("schema:f"));
    TRFCService_Proxy rfc(*channel);
    // Starts at 5 so that the -1 expected below can only have come from the answer.
    qint64 size = 5;
    EXPECT_EQ(rfc.GetFileSizeCount(QStringLiteral("\\Doc\\a.txt"), size), -1);
    EXPECT_EQ(size, -1);
}

// Sends a value of each contract structure and array through an echo operation and compares what
// returns by operator==. The first round uses the channel's default field order, the second the
// alphabetical one, and the same server object answers both.
TEST(ContractCalls, EveryStructureAndArrayCrossesTheWireInBothFieldOrders)
{
    ContractServer server;
    const auto clientLibrary = makeServiceLibrary();
    const TAccountInfo account{QStringLiteral("Conn1"), QStringLiteral("演示账套"), QStringLiteral("Firebird"), QStringLiteral("1.117")};
    const TOperInfo oper{QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"), 12, QStringLiteral("0012"), QStringLiteral("张三"),
                         QStringLiteral("ZS"), QStringLiteral("scrambled"), 1, 3, QStringLiteral("销售部"), QStringLiteral("登录成功！")};
    const DataParameter parameter{QStringLiteral("OPERID"), QVariant(7)};
    // Mixes an integer, a text, a date with time and a null, so that different QVariant types
    // cross in one array, and the null has to come back equal too.
    const DataParameterArray parameters{parameter, DataParameter{QStringLiteral("NAME"), QVariant(QStringLiteral("王"))},
                                        DataParameter{QStringLiteral("WHEN"), QVariant(QDateTime::fromMSecsSinceEpoch(1700000000000))},
                                        DataParameter{QStringLiteral("NONE"), QVariant()}};
    const TableRequestInfo request{QStringLiteral("CLIENTID > 0"), true, 50, parameters};
    for (const bool alphabetical : {false, true}) {
        auto channel = server.channel();
        // get() leaves ownership of the library here. It is declared outside the loop, so it
        // outlives the channels that are given the pointer.
        if (alphabetical)
            channel->setAlphabeticalFields(clientLibrary.get());
        // The generic Proxy is used directly, with the operation's declaration as template
        // argument. The nine inputs are passed first, then the nine outs in the same order.
        zelkor::rpc::Proxy<zelkor::contract::testing::ContractEcho> echo(*channel, kLibraryName);
        TAccountInfo account2;
        TOperInfo oper2;
        AccountInfoArr accounts2;
        OperinfoArr opers2;
        StringArray names2;
        DataParameter parameter2;
        DataParameterArray parameters2;
        TableRequestInfo request2;
        TableRequestInfoArray requests2;
        // The arrays built in this call end with a default element, so empty members are tested
        // next to filled ones.
        echo.call<zelkor::contract::testing::EchoTypes>(account, oper, AccountInfoArr{account, TAccountInfo{}}, OperinfoArr{oper, TOperInfo{}},
                                      StringArray{QStringLiteral("CLIENTINFO"), QString()}, parameter, parameters, request,
                                      TableRequestInfoArray{request, TableRequestInfo{}}, account2, oper2, accounts2, opers2,
                                      names2, parameter2, parameters2, request2, requests2);
        // Both rounds run the same checks, so each failure message needs to say which round it
        // came from.
        const char *order = alphabetical ? "alphabetical" : "strict";
        EXPECT_EQ(account2, account) << order;
        EXPECT_EQ(oper2, oper) << order;
        EXPECT_EQ(accounts2, (AccountInfoArr{account, TAccountInfo{}})) << order;
        EXPECT_EQ(opers2, (OperinfoArr{oper, TOperInfo{}})) << order;
        EXPECT_EQ(names2, (StringArray{QStringLiteral("CLIENTINFO"), QString()})) << order;
        EXPECT_EQ(parameter2, parameter) << order;
        EXPECT_EQ(parameters2, parameters) << order;
        EXPECT_EQ(request2, request) << order;
        EXPECT_EQ(requests2, (TableRequestInfoArray{request, TableRequestInfo{}})) << order;

        // The contract's own operations carry them the same way.
        TLoginService_Proxy login(*channel);
        TOperInfo info;
        bool success = false;
        login.Login(QStringLiteral("演示账套"), 12, QStringLiteral("1"), QStringLiteral("1.0.0"), info, success);
        EXPECT_TRUE(success) << order;
        EXPECT_EQ(info.LogMsg, QStringLiteral("登录成功！")) << order;
        AccountInfoArr accounts;
        EXPECT_TRUE(login.GetAccountList(accounts)) << order;
        EXPECT_EQ(accounts.Count(), 2) << order;
    }
}

// Covers void operations without outs. The proxy must still wait for the server's answer, which is
// why the counters can be read right after the calls.
TEST(ContractCalls, OperationsWithoutResultOrOutsStillAnswer)
{
    ContractServer server;
    auto channel = server.channel();
    TLoginService_Proxy login(*channel);
    login.ClientChange(QStringLiteral("{S}"), QStringLiteral("C1"));
    login.SendWeiXinMessage(QStringLiteral("u"), QStringLiteral("i"), QStringLiteral("t"));
    login.mbLogout(QStringLiteral("{S}"));
    TCommService_Proxy(*channel).NewMethod(QStringLiteral("x"));
    // Of these four calls only ClientChange adds to this counter; the other three have empty
    // bodies in the test services.
    EXPECT_EQ(server.counters.calls.load(), 1) << "the call returned after the server ran it";
    // Three LoginService calls made three objects. The CommService object does not count itself,
    // so it is not in this total.
    EXPECT_EQ(server.counters.loginObjects.load(), 3) << "a new service object per call";
}

// Stores each event as one text, its name followed by its arguments, so that content and order can
// be compared as a single list.
class RecordingHandler : public IServerEvents
{
public:
    void onShowdown(const QString &msg) override { seen << QStringLiteral("onShowdown:") + msg; }
    void onDataTableChange(const QString &table) override { seen << QStringLiteral("onDataTableChange:") + table; }
    void onSendMsg(const QString &type, const QString &session, const QString &msg) override
    {
        seen << QStringLiteral("onSendMsg:%1,%2,%3").arg(type, session, msg);
    }
    void onClientChange(const QString &session, const QString &client) override
    {
        seen << QStringLiteral("onClientChange:%1,%2").arg(session, client);
    }
    QStringList seen;
};

// Connects two clients and raises events both inside service calls and from the server's own
// writer. One event is aimed at the second client alone, so that client's list ends up one entry
// longer.
TEST(ContractCalls, EventsThroughTheWriterReachTheClientsHandlerInOrder)
{
    ContractServer server;
    auto channel = server.channel();
    auto other = server.channel();
    zelkor::rpc::EventReceiver receiver(*channel, kLibraryName);
    zelkor::rpc::EventReceiver otherReceiver(*other, kLibraryName);
    RecordingHandler handler;
    RecordingHandler otherHandler;
    // Both handlers are attached before the first event is raised, because the lists are compared
    // from their very first entry.
    TServerEvents_Invoker::attach(receiver, handler);
    TServerEvents_Invoker::attach(otherReceiver, otherHandler);

    // From a service call (sender: the all-zero GUID, so the caller gets it too) ...
    TLoginService_Proxy login(*channel);
    login.ClientChange(QStringLiteral("{A}"), QStringLiteral("client-1"));
    login.OnSendMessageNow(QStringLiteral("1"), QString(), QStringLiteral("通知"));
    // ... and from the server itself.
    TServerEvents_Writer writer(server.events);
    EXPECT_TRUE(writer.SkipSender());
    EXPECT_FALSE(writer.SkipTargetSessions());
    // The result is the number of sessions reached: both clients, as no sender is named and no
    // targets are set yet.
    EXPECT_EQ(writer.onDataTableChange(kNoSender, QStringLiteral("CLIENTINFO")), 2);
    // The target list stays with the writer, so it is filled only after the event meant for both
    // clients. As SkipTargetSessions is false, the list names who receives, and the next event
    // reaches one session.
    writer.TargetSessionList() << other->sessionId();
    EXPECT_EQ(writer.onShowdown(kNoSender, other->sessionId()), 1);

    const QStringList expected{QStringLiteral("onClientChange:{A},client-1"), QStringLiteral("onSendMsg:1,,通知"),
                               QStringLiteral("onDataTableChange:CLIENTINFO")};
    // Events arrive asynchronously, so this runs the Qt event loop until three and four entries
    // are in, or for ten seconds at most. Comparing the lists straight away could find them
    // incomplete.
    EXPECT_TRUE(QTest::qWaitFor([&] { return handler.seen.size() >= 3 && otherHandler.seen.size() >= 4; }, 10000));
    EXPECT_EQ(handler.seen, expected);
    EXPECT_EQ(otherHandler.seen, expected + QStringList{QStringLiteral("onShowdown:") + other->sessionId()});
}

// Five threads download over five channels while the service holds each call until all five are
// inside. The pool of four is then fully busy, and the fifth call needs an extra object.
TEST(ContractCalls, FiveSimultaneousDownloadsAreAllServedFromThePoolAndOneMore)
{
    ContractServer server;
    // Has to be set before the calls start, because DownloadBlock reads it to decide how long to
    // hold a caller.
    server.counters.downloadsWanted = 5;
    std::vector<std::unique_ptr<zelkor::rpc::ClientChannel>> channels;
    for (int i = 0; i < 5; ++i) {
        channels.push_back(server.channel());
        // Connecting here keeps that time out of the threads, so the five calls overlap more
        // closely.
        channels.back()->open();
    }
    std::vector<std::future<std::pair<qint32, QByteArray>>> calls;
    // Gets its full size before the threads start and is not resized while they run, so each
    // thread can write its own element without a lock.
    std::vector<qint64> sizes(5);
    for (int i = 0; i < 5; ++i) {
        // i is captured by value, since the loop changes it while the threads run. The async
        // policy matters as well: deferred calls would run one after another inside get(), and
        // five could never be inside together.
        calls.push_back(std::async(std::launch::async, [&, i] {
            TRFCService_Proxy rfc(*channels[static_cast<std::size_t>(i)]);
            QByteArray data;
            const qint32 r = rfc.DownloadBlock(QStringLiteral("f%1").arg(i), i + 1, data, sizes[static_cast<std::size_t>(i)]);
            return std::pair{r, data};
        }));
    }
    for (int i = 0; i < 5; ++i) {
        const auto [result, data] = calls[static_cast<std::size_t>(i)].get();
        EXPECT_EQ(result, 0);
        // The file name uses i and the sequence i + 1, so for i = 2 the call sends "f2" and 3 and
        // must get "f23" back. An answer delivered to the wrong caller would not match.
        EXPECT_EQ(data, QStringLiteral("f%1%2").arg(i).arg(i + 1).toUtf8());
        EXPECT_EQ(sizes[static_cast<std::size_t>(i)], 5) << "all five were inside at once";
    }
    EXPECT_EQ(server.rfcPool->pooledCreated(), kRFCPoolSize);
    EXPECT_EQ(server.rfcPool->extraCreated(), 1);
    // Four pooled objects and the extra one, each counted by its constructor.
    EXPECT_EQ(server.counters.rfcObjects.load(), 5);

    // A later call reuses a pooled object.
    server.counters.downloadsWanted = 0;
    QByteArray data;
    qint64 size = 0;
    TRFCService_Proxy(*channels[0]).DownloadBlock(QStringLiteral("g"), 1, data, size);
    // With the wanted number at 0 the service does not hold the call, and the total staying at 5
    // shows that no new object was made for it.
    EXPECT_EQ(server.counters.rfcObjects.load(), 5);
}

// Calls by plain names, which the typed proxies could not get wrong, and expects both the right
// error kind and the offending name in the message. No service object may have been made, and the
// connection must remain usable.
TEST(ContractCalls, UnknownServiceOrOperationAnswersAnExceptionNamingItAndChangesNothing)
{
    ContractServer server;
    auto channel = server.channel();
    struct Case {
        const char *service;
        const char *operation;
        RpcError::Kind kind;
        const char *named;
    };
    // The last case names an operation that does exist, but in another service, so the lookup has
    // to be made within the named service and not across the whole library.
    const std::vector<Case> cases{
        {"NoSuchService", "Login", RpcError::Kind::UnknownService, "NoSuchService"},
        {"LoginService", "NoSuchOperation", RpcError::Kind::UnknownOperation, "NoSuchOperation"},
        {"RFCService", "Login", RpcError::Kind::UnknownOperation, "Login"},
    };
    for (const auto &c : cases) {
        try {
            channel->call(kLibraryName, QString::fromLatin1(c.service), QString::fromLatin1(c.operation), {});
            // Without this line a call that returned normally would skip the catch block and the
            // case would pass.
            ADD_FAILURE() << c.service << "." << c.operation << " answered";
        } catch (const RpcError &e) {
            EXPECT_EQ(e.kind(), c.kind) << c.operation;
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.named))) << e.message().toStdString();
        }
    }
    EXPECT_EQ(server.counters.loginObjects.load(), 0);
    EXPECT_EQ(server.counters.rfcObjects.load(), 0);
    // The failed calls neither dropped the channel's session nor added another.
    EXPECT_EQ(server.sessions.count(), 1u);
    AccountInfoArr accounts;
    EXPECT_TRUE(TLoginService_Proxy(*channel).GetAccountList(accounts)) << "the connection still serves";
}

// Gets the account list once through the TCP proxy and once as a SOAP request over HTTP, and
// expects the same text. It then checks that a raw SQL operation is refused over SOAP and that the
// service's WSDL can be fetched.
TEST(ContractCalls, ATcpAndASoapCallerOfTheSameOperationGetTheSameAnswer)
{
    ContractServer server;
    auto channel = server.channel();
    QString overTcp;
    TLoginService_Proxy(*channel).mbGetAccountList(overTcp);

    const zelkor::rpc::soap::SoapCodec codec(*server.library);
    // The codec needs the operation's declaration both to build the request and to read the outs
    // from the answer.
    const auto &decl = *server.library->findService(QStringLiteral("LoginService"))->find(QStringLiteral("mbGetAccountList"));
    httplib::Client http("127.0.0.1", server.soapPort);
    // Without ?service=: only LoginService has the operation.
    const auto reply = http.Post("/SOAP", codec.encodeRequest(decl, {}).toStdString(), "text/xml; charset=utf-8");
    // The httplib result is empty when no response arrived at all, so it is checked before the
    // body is used.
    ASSERT_TRUE(reply);
    const auto outs = codec.decodeResponse(decl, QByteArray::fromStdString(reply->body));
    ASSERT_EQ(outs.size(), 1u);
    EXPECT_EQ(outs[0].text(), overTcp);
    EXPECT_EQ(overTcp, QStringLiteral("[{\"accountName\":\"演示账套\"},{\"accountName\":\"第二账套\"}]"));

    // Raw SQL is not offered on the SOAP port.
    const auto &sql = *server.library->findService(QStringLiteral("DataService"))->find(QStringLiteral("SQLExecuteCommand"));
    // The service is named here because DataService and CommService both declare the data-access
    // operations, so the operation name alone would fit two services.
    const auto refused = http.Post("/SOAP?service=DataService", codec.encodeRequest(sql, {zelkor::rpc::Value::utf8(QStringLiteral("delete from x"))}).toStdString(),
                                   "text/xml; charset=utf-8");
    ASSERT_TRUE(refused);
    // SOAP over HTTP reports a fault with status 500, and the codec turns the fault in the body
    // into an RpcError.
    EXPECT_EQ(refused->status, 500);
    EXPECT_THROW(codec.decodeResponse(sql, QByteArray::fromStdString(refused->body)), RpcError);

    const auto wsdl = http.Get("/SOAP?service=LoginService&wsdl");
    ASSERT_TRUE(wsdl);
    EXPECT_EQ(wsdl->status, 200);
    EXPECT_NE(wsdl->body.find("urn:zelkor-crm:ServiceLibrary"), std::string::npos);
    EXPECT_NE(wsdl->body.find("name=\"mbLogin\""), std::string::npos);
}

} // namespace contractcalls_test
