// The web and mobile calls over the SOAP port: account list, mobile login
// codes, customer insert and search with their result codes and JSON, the
// switch of the web calls, and what the SOAP port does not offer.
#include "testserver.h"

#include "contract/constants.h"

#include "platform/db/attachment.h"
#include "platform/rpc/rpcerror.h"
#include "platform/rpc/soap/soapcodec.h"
#include "server/core/accountdatabase.h"
#include "server/core/serverlog.h"
#include "server/core/servicebindings.h"
#include "server/core/sessionvalues.h"
#include "server/core/webclientcalls.h"
#include "server/schema/accounttemplate.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QTcpServer>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace webcalls_test {

using namespace zelkor;
using server::testing::TestClient;
using server::testing::TestServer;
using ordered_json = nlohmann::ordered_json;

// Both account names are outside ASCII, so the logins and account lists in these tests also carry
// Chinese text through the SOAP codec and the JSON.
const QString kA = QStringLiteral("演示帐套");
const QString kB = QStringLiteral("第二公司");

// The web and mobile calls open their own connection to the account: against
// the embedded engine and, when the test run started one, a Firebird server.
class WebCalls : public ::testing::TestWithParam<bool>
{
protected:
    // GTEST_SKIP returns from SetUp, and GoogleTest then leaves out the test body. The tests can
    // therefore hand serverMode() straight to TestServer without asking again whether a Firebird
    // server is there.
    void SetUp() override
    {
        if (serverMode() && server::testing::TestHome::firebirdServer().isEmpty())
            GTEST_SKIP() << "no Firebird server was started for this run (scripts/test starts one)";
    }
    // The test parameter is the choice of engine: false for the embedded one, true for the
    // Firebird server.
    bool serverMode() const { return GetParam(); }
};

// GoogleTest accepts only ASCII letters, digits and underscores in a parameter name. The result is
// the last part of the test's name, as in Engines/WebCalls.MobileLoginCodesAndSession/Embedded.
std::string webEngineName(const ::testing::TestParamInfo<bool> &info)
{
    return info.param ? "FirebirdServer" : "Embedded";
}

// Given to TestServer as the function that adjusts the settings. Tests that expect the Web
// operations to work pass it; the tests of the mb operations alone run without it, which shows
// that the mobile calls do not depend on this switch.
void enableWebCalls(server::ServerSettings &s)
{
    s.enableWebCalls = true;
}

// Works only on the answer of a successful login. A refusal such as "6" parses as a plain JSON
// number, and asking that for a member throws, so a login that fails unexpectedly ends the test
// here.
QString sessionOf(const QString &mbLoginAnswer)
{
    return QString::fromStdString(ordered_json::parse(mbLoginAnswer.toStdString())["sessionId"].get<std::string>());
}

// A SOAP caller of the server's web port.
class SoapCaller
{
public:
    // Only a reference to the server's library is kept, so the server has to outlive the caller.
    explicit SoapCaller(TestServer &server) : SoapCaller(server.core().library(), server.core().webPort()) {}
    SoapCaller(const rpc::ServiceLibrary &library, quint16 port)
        : m_library(library), m_codec(m_library), m_http("127.0.0.1", port)
    {
    }

    // Finds the declaration, encodes the inputs by it, posts them and decodes the reply by the
    // same declaration. Both names must exist in the library, because the results of the lookups
    // are dereferenced at once. The HTTP status is not looked at: the body goes to the codec
    // whatever it is, and an operation that fails on the server reaches the test as an RpcError.
    std::vector<rpc::Value> call(const char *service, const char *operation, const QStringList &ansiInputs)
    {
        const rpc::OperationDecl &decl = *m_library.findService(QLatin1String(service))->find(QLatin1String(operation));
        std::vector<rpc::Value> inputs;
        for (int i = 0; i < ansiInputs.size(); ++i) {
            // Input i is matched with parameter i, so the operation has to declare its inputs
            // before its out values. Whatever is not an AnsiString is sent as UTF-8 text, so an
            // operation with Boolean, Integer or array inputs cannot be called this way.
            const rpc::ValueType t = decl.params[std::size_t(i)].type.type;
            inputs.push_back(t == rpc::ValueType::AnsiString ? rpc::Value::ansi(ansiInputs[i]) : rpc::Value::utf8(ansiInputs[i]));
        }
        const auto reply = m_http.Post((QStringLiteral("/SOAP?service=") + QLatin1String(service)).toStdString(),
                                       m_codec.encodeRequest(decl, inputs).toStdString(), "text/xml; charset=utf-8");
        // httplib gives an empty result when no HTTP response arrived, be it a refused connection
        // or a timeout. It becomes the NoConnection kind, which the start-up test takes as the
        // sign to try again.
        if (!reply)
            throw rpc::RpcError(rpc::RpcError::Kind::NoConnection, QStringLiteral("no answer"));
        return m_codec.decodeResponse(decl, QByteArray::fromStdString(reply->body));
    }

    // An operation whose one out value is a text.
    QString text(const char *service, const char *operation, const QStringList &inputs)
    {
        // front() needs at least one decoded value, so an operation without an out value has to go
        // through call() instead.
        return call(service, operation, inputs).front().text();
    }

private:
    // Must stay declared before m_codec: members are initialised in the order of their
    // declaration, and the codec is built from this reference.
    const rpc::ServiceLibrary &m_library;
    rpc::soap::SoapCodec m_codec;
    httplib::Client m_http;
};

// Two different ports on loopback that nobody holds at the moment.
std::pair<quint16, quint16> freePorts()
{
    // Both sockets listen at the same time, so the system cannot hand out one port twice. They
    // close on return, which frees the ports for the server. If listen fails, serverPort() is 0,
    // and the caller asserts against that.
    QTcpServer first;
    QTcpServer second;
    first.listen(QHostAddress::LocalHost, 0);
    second.listen(QHostAddress::LocalHost, 0);
    return {first.serverPort(), second.serverPort()};
}

// Logins sent the moment each port starts to accept, over twenty starts of a
// server on the same home: both the desktop and the mobile login are served,
// never refused for an account that is not there yet.
TEST(StartUp, ALoginTheMomentThePortsAcceptIsServed)
{
    // This server writes the home and the account on which the later starts work. It stays in
    // scope to the end of the test; only its ports and its sequence are shut down before the
    // rounds begin.
    std::optional<TestServer> first(std::in_place, QStringList{kA});
    ASSERT_TRUE(first->ok());
    const QString home = first->home();
    // The template and the account stay open in the engine between the starts
    // (each start reads both), so that a start is the server's work alone and
    // not the engine's opening and closing of the files (the race is the server's).
    const auto keptOpen = [&first](const QString &file) {
        return db::Attachment::open(server::AccountDatabase::paramsFor(first->core().settings(), file));
    };
    const db::Attachment keptTemplate = keptOpen(schema::AccountTemplate::pathIn(home));
    const db::Attachment keptAccount = keptOpen(first->core().accounts().rows.front().accountFileName);
    first->core().closeSequence();
    first->core().stopPorts();
    // The switch is static and so holds for the whole process, which is why it is set back after
    // the loop.
    server::ServerLog::setQuiet(true);

    for (int round = 0; round < 20; ++round) {
        const auto ports = freePorts();
        const quint16 tcp = ports.first;
        const quint16 web = ports.second;
        ASSERT_NE(tcp, 0);
        ASSERT_NE(web, 0);
        auto core = std::make_unique<server::ServerCore>(home);
        server::bindServices(*core);
        // One limit for both client threads, taken before the server starts, so that the joins
        // below cannot wait forever on a port that never opens. It is checked only between tries:
        // a login already sent may still use up its own 30 second request timeout.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);

        // The flag is atomic, while the message beside it is a plain QString. That is enough
        // because only the thread writes the message and the test reads it after join().
        std::atomic<bool> desktopServed {false};
        QString desktopMessage;
        // Both clients are started before core->start(), so they are already knocking when the
        // ports open. Started afterwards, they would miss the short moment this test is about.
        std::thread desktop([&] {
            while (std::chrono::steady_clock::now() < deadline) {
                rpc::ClientChannel channel;
                rpc::ChannelSettings s;
                s.host = QStringLiteral("127.0.0.1");
                s.port = tcp;
                s.connectTimeoutMs = 1000;
                s.requestTimeoutMs = 30000;
                channel.setSettings(s);
                contract::TLoginService_Proxy login(channel);
                contract::TOperInfo info;
                bool success = false;
                try {
                    login.Login(kA, TestServer::kZhangId, QStringLiteral("secret"), server::ServerCore::serverVersion(),
                                info, success);
                } catch (const rpc::RpcError &e) {
                    // Only a missing connection is tried again. Any other error means that the
                    // server did answer, and trying again would hide just the early refusal the
                    // test looks for.
                    if (e.kind() == rpc::RpcError::Kind::NoConnection) {
                        std::this_thread::yield();
                        continue;  // the port does not accept yet
                    }
                    desktopMessage = e.message();
                    return;
                }
                // A refusal without an exception also ends the thread: success stays false and
                // LogMsg carries the server's reason into the failure text.
                desktopMessage = info.LogMsg;
                desktopServed = success;
                channel.close();
                return;
            }
            desktopMessage = QStringLiteral("the port never accepted");
        });

        std::atomic<bool> mobileServed {false};
        QString mobileAnswer;
        std::thread mobile([&] {
            SoapCaller soap(core->library(), web);
            while (std::chrono::steady_clock::now() < deadline) {
                try {
                    mobileAnswer = soap.text("LoginService", "mbLogin", {kA, QStringLiteral("张三"), QStringLiteral("secret")});
                } catch (const rpc::RpcError &e) {
                    if (e.kind() == rpc::RpcError::Kind::NoConnection) {
                        std::this_thread::yield();
                        continue;
                    }
                    mobileAnswer = e.message();
                    return;
                }
                // A successful mbLogin answers with a JSON object and a refusal with a bare digit,
                // so the first character tells them apart.
                mobileServed = mobileAnswer.startsWith(QLatin1Char('{'));
                return;
            }
            mobileAnswer = QStringLiteral("the port never accepted");
        });

        server::StartOptions options;
        options.listenAddress = QStringLiteral("127.0.0.1");
        options.tcpPort = tcp;
        options.webPort = web;
        options.workerThreads = 4;
        core->start(options);
        // Both threads use core's library or ports, so they are joined before the server is closed
        // and before their messages are read.
        desktop.join();
        mobile.join();
        EXPECT_TRUE(core->tcpRunning()) << "round " << round;
        EXPECT_EQ(core->startProblems(), QStringList()) << "round " << round;
        EXPECT_FALSE(core->registry().clientAccounts().empty()) << "round " << round;
        EXPECT_TRUE(desktopServed) << "round " << round << ": " << desktopMessage.toStdString();
        EXPECT_TRUE(mobileServed) << "round " << round << ": " << mobileAnswer.toStdString();
        core->closeSequence();
        core->stopPorts();
        // Leaves by break and not by return, so that the log is switched back on after the loop.
        // The failed round's messages already name the round and the server's answer.
        if (HasFailure())
            break;
    }
    server::ServerLog::setQuiet(false);
}

// Builds the insert JSON with the full set of members, since an insert that lacks some is answered
// with 6. The empty clientno leaves the number to the server, and ctype 0 is an ordinary customer,
// not a supplier.
QString customer(const char *name, const char *abbr, const char *owner = "管理员", int ctype = 0)
{
    ordered_json j;
    j["clientname"] = name;
    j["cabbr"] = abbr;
    j["clientno"] = "";
    j["ausername"] = owner;
    // The comparison goes through std::string so that the characters are compared and not the two
    // pointers. Only linkman gets a text; the other members are sent empty but present.
    for (const char *m : {"caddress", "postcode", "linkman", "contactphone", "telephone", "clientqq", "fax",
                          "homepage", "email", "busiarea", "bank", "taxno", "accountno"})
        j[m] = m == std::string("linkman") ? "王五" : "";
    j["ctype"] = ctype;
    return QString::fromStdString(j.dump());
}

// Builds the search JSON. Empty texts and userid 0 do not narrow the search, but the members must
// still be there: a search without them is answered with 6. The texts that tests vary are the name
// and the pinyin code.
QString where(const char *name = "", int userid = 0, const char *pym = "")
{
    ordered_json j;
    j["clientname"] = name;
    j["cabbr"] = "";
    j["clientpym"] = pym;
    j["linkman"] = "";
    j["contactphone"] = "";
    j["telephone"] = "";
    j["clientqq"] = "";
    j["userid"] = userid;
    return QString::fromStdString(j.dump());
}

TEST_P(WebCalls, MobileLoginCodesAndSession)
{
    TestServer server({kA}, serverMode());
    ASSERT_TRUE(server.ok());
    SoapCaller soap(server);
    // The list needs no session. The whole text is compared, so the form without blanks counts
    // too.
    EXPECT_EQ(soap.text("LoginService", "mbGetAccountList", {}), QStringLiteral("[{\"accountName\":\"演示帐套\"}]"));

    // The caller gets nothing but a digit when a login is refused, so each reason has its own: 1
    // for the account, 4 for an unknown operator, 5 for a disabled one, 6 for the password. An
    // account that needs upgrading gives 2, which a later test covers.
    struct Case {
        const char *what;
        QString account, user, password, code;
    };
    for (const Case &c : {Case{"unknown account", QStringLiteral("无"), QStringLiteral("张三"), QStringLiteral("secret"), QStringLiteral("1")},
                          Case{"unknown operator", kA, QStringLiteral("王二"), QStringLiteral("secret"), QStringLiteral("4")},
                          Case{"disabled operator", kA, QStringLiteral("李四"), QStringLiteral("secret"), QStringLiteral("5")},
                          Case{"wrong password", kA, QStringLiteral("张三"), QStringLiteral("nope"), QStringLiteral("6")}}) {
        EXPECT_EQ(soap.text("LoginService", "mbLogin", {c.account, c.user, c.password}), c.code) << c.what;
    }

    // A desktop session of 张三 survives a mobile login with a wrong password, and ends with a right one.
    TestClient desktop(server.core().tcpPort());
    ASSERT_TRUE(desktop.logIn(kA, TestServer::kZhangId, QStringLiteral("secret")));
    EXPECT_EQ(soap.text("LoginService", "mbLogin", {kA, QStringLiteral("张三"), QStringLiteral("bad")}), QStringLiteral("6"));
    EXPECT_TRUE(server.core().sessions().find(desktop.sessionId()));
    const QString answer = soap.text("LoginService", "mbLogin", {kA, QStringLiteral("张三"), QStringLiteral("secret")});
    const ordered_json j = ordered_json::parse(answer.toStdString());
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it)
        keys.push_back(it.key());
    // ordered_json keeps the members in the order of the text, so this compares their order as
    // well as their names.
    EXPECT_EQ(keys, (std::vector<std::string>{"sessionId", "operId", "operNo", "operName", "operPym", "operPwd",
                                              "isUse", "deptId", "deptName"}));
    // The ids in the login answer are JSON strings, unlike the numbers in the rows of a customer
    // search.
    EXPECT_EQ(j["operId"], "2");
    EXPECT_EQ(j["deptId"], "0");
    EXPECT_EQ(j["operName"], "张三");
    EXPECT_FALSE(server.core().sessions().find(desktop.sessionId()));
    const QString mobileSession = QString::fromStdString(j["sessionId"].get<std::string>());
    // Mobile and desktop sessions are kept in the same place; the client type stored in the
    // session is what marks this one as mobile.
    const auto session = server.core().sessions().find(mobileSession);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->value(server::SessionValue::kClientType).toString(), QStringLiteral("移动设备"));

    // A desktop session is no mobile session: mbLogout leaves it alone.
    TestClient other(server.core().tcpPort());
    ASSERT_TRUE(other.logIn(kA));
    soap.call("LoginService", "mbLogout", {other.sessionId()});
    EXPECT_TRUE(server.core().sessions().find(other.sessionId()));
    // The session is alive, but a desktop one, and so gets the same 2 as a session that does not
    // exist.
    EXPECT_EQ(soap.text("DataService", "mbInsertClient", {other.sessionId(), customer("甲", "甲")}), QStringLiteral("2"));
    EXPECT_EQ(soap.text("DataService", "mbQueryClient", {other.sessionId(), where()}), QStringLiteral("2"));
    soap.call("LoginService", "mbLogout", {mobileSession});
    EXPECT_FALSE(server.core().sessions().find(mobileSession));
    // A well-formed id of the wrong kind was passed over in silence above; text that is no GUID at
    // all comes back as an error.
    EXPECT_THROW(soap.call("LoginService", "mbLogout", {QStringLiteral("not a guid")}), rpc::RpcError);
}

TEST_P(WebCalls, MobileCustomerInsertAndSearch)
{
    TestServer server({kA}, serverMode());
    ASSERT_TRUE(server.ok());
    SoapCaller soap(server);
    const QString zhang = QString::fromStdString(
        ordered_json::parse(soap.text("LoginService", "mbLogin", {kA, QStringLiteral("张三"), QStringLiteral("secret")}).toStdString())
            ["sessionId"].get<std::string>());
    // The administrator logs in with an empty password. Zhang's session has to survive this login,
    // as both are used side by side below: a mobile login ends sessions of its own operator, not
    // those of others.
    const QString admin = QString::fromStdString(
        ordered_json::parse(soap.text("LoginService", "mbLogin", {kA, QStringLiteral("管理员"), QString()}).toStdString())
            ["sessionId"].get<std::string>());

    // The three inserts cover three kinds of owner: Zhang, the name 超级用户, whose customer turns up
    // in the administrator's search below, and a name no employee has, which is accepted all the
    // same.
    EXPECT_EQ(soap.text("DataService", "mbInsertClient", {zhang, customer("华东公司", "华东", "张三", 2)}), QStringLiteral("1"));
    EXPECT_EQ(soap.text("DataService", "mbInsertClient", {admin, customer("O'Brien 贸易", "奥布", "超级用户", 1)}), QStringLiteral("1"));
    EXPECT_EQ(soap.text("DataService", "mbInsertClient", {admin, customer("海外客户", "海外", "不是员工")}), QStringLiteral("1"));

    // Refusals are 5 for a customer that exists, 6 for unusable JSON or a blank name, and 2 for
    // the session. The first two rows rely on 华东公司 with the short name 华东 from above; either name
    // alone is enough for a 5.
    struct Refusal {
        const char *what;
        QString session, json, code;
    };
    // Has the form of a GUID, so it is looked up and not found, instead of failing as malformed.
    const QString unknownSession = QStringLiteral("{12345678-1234-1234-1234-123456789012}");
    for (const Refusal &r : {Refusal{"same name", zhang, customer("华东公司", "别的"), QStringLiteral("5")},
                             Refusal{"same short name", zhang, customer("别的公司", "华东"), QStringLiteral("5")},
                             Refusal{"blank name", zhang, customer("  ", "空"), QStringLiteral("6")},
                             Refusal{"not JSON", zhang, QStringLiteral("{clientname"), QStringLiteral("6")},
                             Refusal{"member missing", zhang, QStringLiteral("{\"clientname\":\"甲\",\"cabbr\":\"甲\"}"), QStringLiteral("6")},
                             Refusal{"unknown session", unknownSession, customer("乙", "乙"), QStringLiteral("2")}}) {
        EXPECT_EQ(soap.text("DataService", "mbInsertClient", {r.session, r.json}), r.code) << r.what;
    }

    // Zhang's search is limited to his own customers, whatever userid his JSON names.
    const QString mine = soap.text("DataService", "mbQueryClient", {zhang, where("", 1)});
    const ordered_json rows = ordered_json::parse(mine.toStdString());
    ASSERT_EQ(rows.size(), 1u);
    const ordered_json &row = rows[0];
    EXPECT_EQ(row.begin().key(), "clientid");
    EXPECT_EQ(row["clientname"], "华东公司");
    EXPECT_EQ(row["ctype"], 0);  // 2 stores 0
    EXPECT_EQ(row["clientstate"], "成交客户");
    // The insert sent an empty number, so the server gave the account's first one, filled up to
    // twelve digits.
    EXPECT_EQ(row["clientno"], "000000000001");
    EXPECT_EQ(row["username"], "张三");
    // The first letters of the syllables: Hua Dong Gong Si gives HDGS.
    EXPECT_EQ(row["clientpym"], "HDGS");
    ASSERT_TRUE(row["handoverdate"].is_number_integer());
    {
        // Dates travel as milliseconds since 1970 UTC of the server's local time.
        TestClient desk(server.core().tcpPort());
        ASSERT_TRUE(desk.logIn(kA));
        const auto stored = desk.select(QStringLiteral("select HANDOVERDATE from CLIENTINFO where CLIENTNAME = '华东公司'"));
        ASSERT_EQ(stored.rows.size(), 1);
        EXPECT_EQ(row["handoverdate"].get<qint64>(), stored.rows.front().front().toDateTime().toMSecsSinceEpoch());
    }
    EXPECT_TRUE(row["clientnote"].is_null());
    EXPECT_EQ(mine.toStdString(), rows.dump());  // no blanks between members, nothing escaped that need not be
    EXPECT_TRUE(mine.contains(QStringLiteral("华东公司")));  // characters, not escapes

    // Userid 2 is Zhang's, yet his 华东公司 does not come back. The administrator's session decides
    // here just as Zhang's did above, and the customer without a known owner stays out as well.
    const ordered_json adminRows = ordered_json::parse(soap.text("DataService", "mbQueryClient", {admin, where("", 2)}).toStdString());
    ASSERT_EQ(adminRows.size(), 1u);
    EXPECT_EQ(adminRows[0]["clientname"], "O'Brien 贸易");
    EXPECT_EQ(adminRows[0]["ctype"], 1);
    EXPECT_EQ(adminRows[0]["ctypename"], "供货商");
    // A quote in a search text is a literal character of the pattern.
    const ordered_json quoted = ordered_json::parse(soap.text("DataService", "mbQueryClient", {admin, where("O'Brien")}).toStdString());
    ASSERT_EQ(quoted.size(), 1u);
    EXPECT_EQ(quoted[0]["cabbr"], "奥布");
    // The text is looked for as it stands, quote included, and no customer has such a name. A
    // search without a hit answers 1 and not an empty array.
    EXPECT_EQ(soap.text("DataService", "mbQueryClient", {admin, where("' or 1=1 --")}), QStringLiteral("1"));
    EXPECT_EQ(soap.text("DataService", "mbQueryClient", {zhang, where("没有")}), QStringLiteral("1"));
    EXPECT_EQ(soap.text("DataService", "mbQueryClient", {zhang, QStringLiteral("{\"clientname\":\"\"}")}), QStringLiteral("6"));
    EXPECT_EQ(soap.text("DataService", "mbQueryClient", {unknownSession, where()}), QStringLiteral("2"));
}

TEST_P(WebCalls, WebCallsAnswerOnlyWhenEnabled)
{
    TestServer off({kA}, serverMode());
    ASSERT_TRUE(off.ok());
    SoapCaller offSoap(off);
    // The account exists and the JSON is complete, so the 3 comes from the switch alone.
    EXPECT_EQ(offSoap.text("DataService", "WebInsertClient", {kA, customer("甲", "甲")}), QStringLiteral("3"));
    EXPECT_EQ(offSoap.text("DataService", "WebQueryClient", {kA, where()}), QStringLiteral("3"));

    TestServer on({kA}, serverMode(), enableWebCalls);
    ASSERT_TRUE(on.ok());
    SoapCaller soap(on);
    EXPECT_EQ(soap.text("DataService", "WebInsertClient", {kA, customer("海外客户", "海外", "不是员工")}), QStringLiteral("1"));
    // With the calls switched on, an unknown account gets the same 3, so a caller cannot tell the
    // two cases apart by the code.
    EXPECT_EQ(soap.text("DataService", "WebInsertClient", {QStringLiteral("无"), customer("甲", "甲")}), QStringLiteral("3"));
    // The pinyin codes are stored in capitals, and the lower-case "hw" still finds 海外客户.
    const ordered_json rows = ordered_json::parse(soap.text("DataService", "WebQueryClient", {kA, where("", 0, "hw")}).toStdString());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["username"], "公海客户");  // no such employee: the company's public pool
    EXPECT_EQ(rows[0]["deptname"], "公海客户");
    EXPECT_EQ(rows[0]["createuser"], -2);
    // All seven texts are present, so the 6 shows that the numeric userid is required too and is
    // not taken as 0.
    EXPECT_EQ(soap.text("DataService", "WebQueryClient", {kA, QStringLiteral("{\"clientname\":\"\",\"cabbr\":\"\",\"clientpym\":\"\",\"linkman\":\"\",\"contactphone\":\"\",\"telephone\":\"\",\"clientqq\":\"\"}")}),
              QStringLiteral("6"));  // userid missing
}

TEST(SoapPort, OffersOnlyTheLoginAndWebOperations)
{
    TestServer server({kA});
    ASSERT_TRUE(server.ok());
    SoapCaller soap(server);
    for (const char *op : {"SQLExecuteCommand", "SQLGetData", "GetData"}) {
        // The library does declare these operations, so the request is well formed and the refusal
        // is the port's own decision. It is posted by hand because SoapCaller sends only texts and
        // does not show the HTTP status.
        const auto &decl = *server.core().library().findService(QStringLiteral("DataService"))->find(QLatin1String(op));
        std::vector<rpc::Value> inputs;
        for (const auto &p : decl.params) {
            // Out parameters are not part of a request. Types other than UTF-8 text, Boolean and
            // Integer get an empty array.
            if (p.isInput())
                inputs.push_back(p.type.type == rpc::ValueType::Utf8String ? rpc::Value::utf8(QStringLiteral("delete from CLIENTINFO"))
                                 : p.type.type == rpc::ValueType::Boolean ? rpc::Value::boolean(true)
                                 : p.type.type == rpc::ValueType::Integer ? rpc::Value::integer(-1)
                                                                           : rpc::Value::array({}));
        }
        httplib::Client http("127.0.0.1", server.core().webPort());
        const rpc::soap::SoapCodec codec(server.core().library());
        const auto reply = http.Post("/SOAP?service=DataService", codec.encodeRequest(decl, inputs).toStdString(),
                                     "text/xml; charset=utf-8");
        ASSERT_TRUE(reply) << op;
        // SOAP over HTTP reports a fault with status 500.
        EXPECT_EQ(reply->status, 500) << op;
    }
    // For this service the port is only asked what it offers; nothing is sent, so no directory or
    // file is touched.
    for (const char *op : {"MakeDir", "DeleteOne"}) {
        const auto &decl = *server.core().library().findService(QStringLiteral("RFCService"))->find(QLatin1String(op));
        EXPECT_FALSE(server.core().soap().isOffered(QStringLiteral("RFCService"), decl.name)) << op;
    }
    // The counter-check: without it, a port that offered nothing at all would pass the test.
    EXPECT_TRUE(server.core().soap().isOffered(QStringLiteral("LoginService"), QStringLiteral("mbLogin")));
}

TEST_P(WebCalls, AnAccountThatNeedsUpgradingIsRefusedEverywhere)
{
    // The last argument names the account that is set up as needing an upgrade. The web calls are
    // switched on, so that their answer is 4 for the account's state and not the 3 of the switch.
    TestServer server({kA, kB}, serverMode(), enableWebCalls, {kB});
    ASSERT_TRUE(server.ok());
    EXPECT_EQ(server.core().accounts().rows[1].status, QStringLiteral("需升级账套"));
    // In place of a connection name the registry gives this marker, so an account in this state
    // has no usable connection to look up.
    EXPECT_EQ(server.core().registry().getConnName(kB), QStringLiteral("-100"));
    SoapCaller soap(server);
    EXPECT_EQ(soap.text("LoginService", "mbLogin", {kB, QStringLiteral("张三"), QStringLiteral("secret")}), QStringLiteral("2"));
    EXPECT_EQ(soap.text("DataService", "WebInsertClient", {kB, customer("甲", "甲")}), QStringLiteral("4"));
    EXPECT_EQ(soap.text("DataService", "WebQueryClient", {kB, where()}), QStringLiteral("4"));

    TestClient client(server.core().tcpPort());
    contract::TOperInfo info;
    // Starts as true, so that the check below holds only if the call really sets it to false.
    bool success = true;
    client.login.Login(kB, 1, QString(), server::ServerCore::serverVersion(), info, success);
    EXPECT_FALSE(success);
    EXPECT_EQ(info.LogMsg, QStringLiteral("您要连接的账套需要升级才能使用，请与系统管理员\r\n\r\n联系，在应用服务器上执行升级账套操作！"));
    QString message;
    EXPECT_FALSE(client.login.CheckConnect(kB, message));
    EXPECT_EQ(message, QStringLiteral("此账套需升级才能使用，请在应用服务器上升级账套！"));
    EXPECT_TRUE(client.login.GetUserList(contract::AKey, kB, message).isEmpty());
    EXPECT_EQ(message, QStringLiteral("此账套需升级才能使用，请在应用服务器上升级账套！"));
    contract::AccountInfoArr accounts;
    ASSERT_TRUE(client.login.GetAccountList(accounts));
    EXPECT_EQ(accounts.Count(), 2);  // offered, so that the client can say why it cannot log in
}

TEST_P(WebCalls, MobileLoginEndsOnlySessionsOfTheSameAccount)
{
    TestServer server({kA, kB}, serverMode());
    ASSERT_TRUE(server.ok());
    // The same operator id and password are used in both accounts, so only the account can tell
    // the two desktop sessions apart.
    TestClient onA(server.core().tcpPort());
    TestClient onB(server.core().tcpPort());
    ASSERT_TRUE(onA.logIn(kA, TestServer::kZhangId, QStringLiteral("secret")));
    ASSERT_TRUE(onB.logIn(kB, TestServer::kZhangId, QStringLiteral("secret")));
    SoapCaller soap(server);
    // A refusal is a single digit, so any other length means that the login went through. Without
    // this check a refused login would leave onB alive and prove nothing.
    ASSERT_NE(soap.text("LoginService", "mbLogin", {kA, QStringLiteral("张三"), QStringLiteral("secret")}).size(), 1);
    EXPECT_FALSE(server.core().sessions().find(onA.sessionId()));
    EXPECT_TRUE(server.core().sessions().find(onB.sessionId()));
}

TEST_P(WebCalls, TwoCallersCannotBothAddTheSameCustomer)
{
    TestServer server({kA}, serverMode(), enableWebCalls);
    ASSERT_TRUE(server.ok());
    // The connection is worked out from the registry, as account name to connection name to
    // database, so that the threads can call insertClient directly and meet in the database
    // without the SOAP port in between.
    const auto definition = server.core().registry().definition(server.core().registry().getConnName(kA));
    ASSERT_TRUE(definition);
    const db::ConnectionParams params = server::AccountDatabase::paramsFor(server.core().settings(), definition->database);
    constexpr int kCallers = 6;
    std::vector<QString> answers(kCallers);
    std::vector<std::thread> callers;
    for (int i = 0; i < kCallers; ++i) {
        // The answers were sized beforehand and each thread writes only its own element, so no
        // lock is needed. The index is captured by value because the loop goes on changing it.
        callers.emplace_back([&, i] {
            answers[std::size_t(i)] = server.core().webCalls().insertClient(params, customer("同名客户", "同名"));
        });
    }
    for (std::thread &t : callers)
        t.join();
    // One caller wins and the other five must be told 5, that the customer exists. Counting both
    // codes also rules out a loser that ends with the 0 of a failed insert.
    EXPECT_EQ(std::count(answers.begin(), answers.end(), QStringLiteral("1")), 1);
    EXPECT_EQ(std::count(answers.begin(), answers.end(), QStringLiteral("5")), kCallers - 1);
}

TEST_P(WebCalls, NumbersAndPinyinCodesWithoutAutomaticNumbering)
{
    TestServer server({kA}, serverMode(), enableWebCalls);
    ASSERT_TRUE(server.ok());
    TestClient desk(server.core().tcpPort());
    ASSERT_TRUE(desk.logIn(kA));
    // With automatic numbering off, an empty clientno is filled with the pinyin code in lower
    // case, and a number the caller sends is kept as it is.
    desk.data.SQLExecuteCommand(QStringLiteral("update SYSPARAMINFO set SYSPARAMVALUE = 'False' "
                                               "where SYSPARAMNAME = '客户编码自动生成'"));
    SoapCaller soap(server);

    struct Case {
        const char *name;
        const char *abbr;
        const char *clientno;
        const char *expectedNo;
        const char *expectedPym;
    };
    // The pinyin code is cut to its column (20 characters), and so is a number made from it.
    const Case cases[] = {
        {"华南贸易", "华南", "", "hnmy", "HNMY"},
        {"华北贸易", "华北", "K-0001", "K-0001", "HBMY"},
        {"东南西北中发白一二三四五六七八九十东南西北中发白", "长名", "", "dnxbzfbyesswlqbjsdnx", "DNXBZFBYESSWLQBJSDNX"},
    };
    // The third name has 24 characters. Its code is DNXBZFB for the first seven, YESSWLQBJS for
    // the ten numerals and DNX for the next three, which makes 20; the last four are cut off.
    for (const Case &c : cases) {
        ordered_json j = ordered_json::parse(customer(c.name, c.abbr).toStdString());
        j["clientno"] = c.clientno;
        ASSERT_EQ(soap.text("DataService", "WebInsertClient", {kA, QString::fromStdString(j.dump())}), QStringLiteral("1")) << c.name;
        const ordered_json rows = ordered_json::parse(soap.text("DataService", "WebQueryClient", {kA, where(c.name)}).toStdString());
        ASSERT_EQ(rows.size(), 1u) << c.name;
        EXPECT_EQ(rows[0]["clientno"], c.expectedNo) << c.name;
        EXPECT_EQ(rows[0]["clientpym"], c.expectedPym) << c.name;
    }
}

// With automatic numbering the next customer number counts up from the
// highest one; a highest number with nothing left to count up gives no next
// number, and the insert then fails and stores nothing.
TEST_P(WebCalls, AutomaticNumbersCountUpOrTheInsertFails)
{
    TestServer server({kA}, serverMode());
    ASSERT_TRUE(server.ok());
    TestClient desk(server.core().tcpPort());
    // The desktop logs in as Zhang because the mobile session below is the administrator's: a
    // mobile login ends the desktop sessions of the same operator and would take this one away.
    ASSERT_TRUE(desk.logIn(kA, TestServer::kZhangId, QStringLiteral("secret")));
    SoapCaller soap(server);
    const QString admin = sessionOf(soap.text("LoginService", "mbLogin", {kA, QStringLiteral("管理员"), QString()}));

    struct Case {
        const char *highest;
        const char *code;
        const char *expectedNo;  // the new customer's number when it was added
    };
    // Counting keeps the width and carries to the left: 000000000009 becomes 000000000010, and in
    // A99 both nines turn to 0 and the A to B. In 99 and ZZ each place is already at its highest,
    // and 客户 has no place that counts.
    const Case cases[] = {
        {"ZZ", "0", nullptr},
        {"客户", "0", nullptr},
        {"99", "0", nullptr},
        {"000000000009", "1", "000000000010"},
        {"A99", "1", "B00"},
    };
    int round = 0;
    for (const Case &c : cases) {
        ++round;
        // Emptying the table leaves the seed as the only customer, so the update without a
        // condition sets exactly one number, and that one is the highest.
        desk.data.SQLExecuteCommand(QStringLiteral("delete from CLIENTINFO"));
        const std::string seed = "种子" + std::to_string(round);
        ASSERT_EQ(soap.text("DataService", "mbInsertClient", {admin, customer(seed.c_str(), seed.c_str())}), QStringLiteral("1"))
            << c.highest;
        desk.data.SQLExecuteCommand(QStringLiteral("update CLIENTINFO set CLIENTNO = '%1'").arg(QString::fromUtf8(c.highest)));

        const std::string name = "新客户" + std::to_string(round);
        EXPECT_EQ(soap.text("DataService", "mbInsertClient", {admin, customer(name.c_str(), name.c_str())}), QString::fromUtf8(c.code))
            << c.highest;
        const data::DataTable added = desk.select(QStringLiteral("select CLIENTNO from CLIENTINFO where CLIENTNAME = '%1'")
                                                      .arg(QString::fromStdString(name)));
        // A null expectedNo stands for a refused insert, which must leave no row behind under the
        // new name.
        if (c.expectedNo) {
            ASSERT_EQ(added.rows.size(), 1) << c.highest;
            EXPECT_EQ(added.rows.front().front().toString(), QString::fromUtf8(c.expectedNo)) << c.highest;
        } else {
            EXPECT_TRUE(added.rows.isEmpty()) << c.highest;
        }
        // Checked in each round, so that a failed count cannot leave a customer with an empty
        // number either.
        EXPECT_EQ(desk.select(QStringLiteral("select count(*) from CLIENTINFO where CLIENTNO is null or trim(CLIENTNO) = ''"))
                      .rows.front().front().toInt(),
                  0)
            << c.highest;
    }
}

TEST_P(WebCalls, MobileSessionsExpireWhenIdleAndLiveWhileUsed)
{
    TestServer server({kA}, serverMode());
    ASSERT_TRUE(server.ok());
    // Atomic because the server's threads read it through the clock while the test changes it.
    std::atomic<int> minutes {0};
    const auto origin = std::chrono::steady_clock::now();
    // The time is a fixed origin plus the minutes set here, so it moves only when the test moves
    // it and the run needs no waiting.
    server.core().soap().sessions().setClock([&] { return origin + std::chrono::minutes(minutes.load()); });
    SoapCaller soap(server);
    const QString session = sessionOf(soap.text("LoginService", "mbLogin", {kA, QStringLiteral("张三"), QStringLiteral("secret")}));

    // Each call counts as a use, however far apart, as long as no gap reaches half an hour.
    for (int at : {20, 40, 60}) {
        minutes = at;
        EXPECT_EQ(soap.text("DataService", "mbQueryClient", {session, where()}), QStringLiteral("1")) << at;
    }
    // The last use was at minute 60, so the gap is 31 minutes and just over the limit.
    minutes = 60 + 31;
    EXPECT_EQ(soap.text("DataService", "mbQueryClient", {session, where()}), QStringLiteral("2"));
    EXPECT_FALSE(server.core().sessions().find(session));
}

TEST_P(WebCalls, TheAccountListIsJsonWhateverTheNames)
{
    const QString odd = QStringLiteral("甲\"乙\\公司");
    // New accounts may no longer take quotes or backslashes, but a list written
    // before may hold them: the name is put into the saved list and read again.
    TestServer server({kA, QStringLiteral("乙公司")}, serverMode());
    ASSERT_TRUE(server.ok());
    // The odd name is put into the list in memory, saved to its file and then read back by
    // refresh(). The order matters: the refresh works from the saved list, so the save has to come
    // first.
    server.core().accounts().rows[1].accountName = odd;
    ASSERT_TRUE(server.core().accounts().save(server.core().settings().accountListPath));
    ASSERT_TRUE(server.core().administration().refresh().ok);
    SoapCaller soap(server);
    const ordered_json list = ordered_json::parse(soap.text("LoginService", "mbGetAccountList", {}).toStdString());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["accountName"], kA.toStdString());
    EXPECT_EQ(list[1]["accountName"], odd.toStdString());
}

TEST(WebCallsJson, BlobsAreBase64InLinesOf76)
{
    // Three bytes make four characters, so a line of 76 holds 57 bytes. For 200 bytes that is
    // three full lines with 171 bytes, and the other 29 make 40 characters with padding. 114 bytes
    // expect exactly two entries, so no line break may follow the last line; no bytes give one
    // empty line.
    struct Case {
        int bytes;
        std::vector<std::size_t> lineLengths;
    };
    const Case cases[] = {{0, {0}}, {3, {4}}, {57, {76}}, {58, {76, 4}}, {114, {76, 76}}, {200, {76, 76, 76, 40}}};
    for (const Case &c : cases) {
        QByteArray bytes(c.bytes, Qt::Uninitialized);
        for (int i = 0; i < c.bytes; ++i)
            bytes[i] = char(i * 7);
        const std::string text = server::WebClientCalls::base64Lines(bytes);
        std::vector<std::size_t> lengths;
        std::string joined;
        std::size_t from = 0;
        // Collects each line that ends in a break and steps over its two characters. What follows
        // the last break is added after the loop, so a text without a break still counts as one
        // line.
        for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2) {
            lengths.push_back(at - from);
            joined += text.substr(from, at - from);
        }
        lengths.push_back(text.size() - from);
        joined += text.substr(from);
        EXPECT_EQ(lengths, c.lineLengths) << c.bytes;
        EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(joined)), bytes) << c.bytes;
    }
}

TEST_P(WebCalls, OddInputsGetTheirCodes)
{
    TestServer server({kA}, serverMode(), enableWebCalls);
    ASSERT_TRUE(server.ok());
    SoapCaller soap(server);
    const std::string longName(60, 'N');  // CLIENTNAME holds 50
    const std::string longOwner(80, 'u');  // USERNAME holds 20
    ASSERT_EQ(soap.text("DataService", "WebInsertClient", {kA, customer("短名", "短")}), QStringLiteral("1"));

    // The second and third rows send the same long name and differ in the short one: 短 already
    // exists and gives 5, so the check for an existing customer comes before the attempt to store,
    // which gives 0. An overlong search text is no error, only a search without a hit.
    struct Case {
        const char *what;
        QString operation;
        QStringList inputs;
        QString code;
    };
    const Case cases[] = {
        {"mobile login of a name no operator can have", QStringLiteral("mbLogin"),
         {kA, QString(30, QChar(0x5F20)), QStringLiteral("x")}, QStringLiteral("4")},
        {"insert of a name the column cannot hold", QStringLiteral("WebInsertClient"),
         {kA, customer(longName.c_str(), "长")}, QStringLiteral("0")},
        {"a long name with a short name that exists", QStringLiteral("WebInsertClient"),
         {kA, customer(longName.c_str(), "短")}, QStringLiteral("5")},
        {"an owner name no employee can have", QStringLiteral("WebInsertClient"),
         {kA, customer("长主人", "长主", longOwner.c_str())}, QStringLiteral("1")},
        {"a search text longer than the column", QStringLiteral("WebQueryClient"),
         {kA, where(longName.c_str())}, QStringLiteral("1")},
    };
    for (const Case &c : cases) {
        const char *service = c.operation == QStringLiteral("mbLogin") ? "LoginService" : "DataService";
        EXPECT_EQ(soap.text(service, c.operation.toLatin1().constData(), c.inputs), c.code) << c.what;
    }
    const ordered_json rows = ordered_json::parse(soap.text("DataService", "WebQueryClient", {kA, where("长主人")}).toStdString());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["createuser"], -2);  // the company's public pool

    // ctype: only 1 is a supplier, whatever else the caller sends.
    const struct {
        const char *name;
        // Held as JSON so that a row can send a number, a fraction, a text or an array.
        ordered_json ctype;
        int stored;
    } kinds[] = {{"类一", 1, 1}, {"类二", 1.0, 1}, {"类三", "1", 1}, {"类四", 1e300, 0},
                 {"类五", -9223372036854775807LL, 0}, {"类六", "很多", 0}, {"类七", ordered_json::array({1}), 0}};
    // The values 1, 1.0 and "1" all count as 1. 1e300 lies outside any integer type. The lower 32
    // bits of -9223372036854775807 are exactly 1, so a conversion that merely cut the number down
    // would turn it into a supplier. Other texts and arrays store 0, and the insert still
    // succeeds.
    for (const auto &k : kinds) {
        ordered_json j = ordered_json::parse(customer(k.name, k.name).toStdString());
        j["ctype"] = k.ctype;
        ASSERT_EQ(soap.text("DataService", "WebInsertClient", {kA, QString::fromStdString(j.dump())}), QStringLiteral("1")) << k.name;
        const ordered_json found = ordered_json::parse(soap.text("DataService", "WebQueryClient", {kA, where(k.name)}).toStdString());
        ASSERT_EQ(found.size(), 1u) << k.name;
        EXPECT_EQ(found[0]["ctype"], k.stored) << k.name;
    }
}

// Runs each TEST_P of this suite twice, first embedded and then against the server. The plain TEST
// cases above are not part of it and run once.
INSTANTIATE_TEST_SUITE_P(Engines, WebCalls, ::testing::Values(false, true), webEngineName);

} // namespace webcalls_test
