// End to end over loopback with the contract's proxies: logins with their
// refusals, account list, connection check, operator list, data on the
// caller's account with change events after commit, two accounts at once,
// disconnects, cut-off and notices, and the mends of the login service.
#include "testserver.h"

#include "contract/constants.h"
#include "platform/data/delta.h"
#include "platform/rpc/rpcerror.h"
#include "platform/rpc/session.h"
#include "platform/rpc/value.h"
#include "contract/tcommservice_proxy.h"

#include <gtest/gtest.h>

namespace desktopcalls_test {

using namespace zelkor;
using server::testing::TestClient;
using server::testing::TestServer;

// The server tests below put kA first and kB, where both are used, second, and some rely on that
// order: the account list is checked by position, and one test erases the first row and then
// disables what has become the new first row.
const QString kA = QStringLiteral("演示帐套");
const QString kB = QStringLiteral("第二公司");

// The same calls run against the embedded engine and, when the test run
// started one, against a Firebird server on loopback.
class DesktopCalls : public ::testing::TestWithParam<bool>
{
protected:
    // Skipping here, before the body runs, reports a server-mode test as skipped rather than
    // failed. The embedded half has the parameter false, so it never asks for a server and is
    // never skipped for want of one.
    void SetUp() override
    {
        if (serverMode() && server::testing::TestHome::firebirdServer().isEmpty())
            GTEST_SKIP() << "no Firebird server was started for this run (scripts/test starts one)";
    }
    bool serverMode() const { return GetParam(); }
};

// Turns the bool parameter into the last part of the test's name, so a result reads Embedded or
// FirebirdServer instead of 0 or 1. The two names must stay different and free of blanks or
// punctuation, as GoogleTest demands.
std::string engineName(const ::testing::TestParamInfo<bool> &info)
{
    return info.param ? "FirebirdServer" : "Embedded";
}

// An insert of one row into a dataset, with the dataset's own fields; the
// fields not named stay null.
QByteArray insertDelta(TestClient &client, const QString &dataset, const QMap<QString, QVariant> &values,
                       const contract::DataParameterArray &parameters = {})
{
    // The condition "1 = 0" matches no row, so the answer carries the dataset's field definitions
    // and nothing else. This request goes through the client's own session, which means the client
    // must be logged in before a delta can be built.
    contract::StringArray names;
    names.push_back(dataset);
    contract::TableRequestInfoArray requests;
    requests.push_back(contract::TableRequestInfo{QStringLiteral("1 = 0"), true, -1, parameters});
    const auto tables = data::TableStreamReader::decode(client.data.GetData(names, requests).bytes());
    // Taking the fields from the answer keeps their order and types as the server has them; the
    // row filled next has to have one value for each of them, in the same order.
    data::DatasetDelta delta{dataset, tables.front().fields, {}};
    data::Row row;
    for (const data::FieldDef &f : delta.fields)
        row << values.value(f.name.toUpper());
    // An insert has no old row, so that place stays empty and only the new row is given. The
    // change is numbered 1 and is the only one in the delta.
    delta.changes.append(data::DeltaChange{1, data::ChangeKind::Insert, data::ChangeStatus::Pending, {}, {}, row});
    return data::DeltaCodec::encode({delta});
}

// A customer row; an empty name leaves the required name null, so the save fails.
QByteArray customerInsert(TestClient &client, const QString &name)
{
    // The same value goes into CLIENTNAME and CABBR. QVariant() is null, whereas QVariant(name)
    // with an empty name would be an empty text, which is not the missing value the failing save
    // is after.
    const QVariant n = name.isEmpty() ? QVariant() : QVariant(name);
    // The keys must be in upper case, because insertDelta looks fields up by their upper-case
    // name; a key that matches no field would be dropped without a word. CLIENTNO is C followed by
    // a number from 0 to 99999 derived from the name, so it is filled even when the name is null.
    return insertDelta(client, QStringLiteral("CLIENTINFO"),
                       {{QStringLiteral("CLIENTNAME"), n},
                        {QStringLiteral("CABBR"), n},
                        {QStringLiteral("CLIENTNO"), QStringLiteral("C") + QString::number(qHash(name) % 100000)}});
}

// Counts through the client's session, so the number belongs to the account that client is logged
// in to. A refused query comes out as an RpcError, which tests use to check that a session may no
// longer read.
int countRows(TestClient &client, const QString &table)
{
    return client.select(QStringLiteral("select count(*) from ") + table).rows.front().front().toInt();
}

int countCustomers(TestClient &client)
{
    return countRows(client, QStringLiteral("CLIENTINFO"));
}

TEST_P(DesktopCalls, LoginRefusalsInTheirOrderThenSuccess)
{
    TestServer server({kA}, serverMode());
    ASSERT_TRUE(server.ok());
    struct Case {
        const char *what;
        QString account;
        int operId;
        QString password;
        QString version;
        int expectedOperId;
        QString message;
    };
    const QString v = server::ServerCore::serverVersion();
    // The order shows in cases with more than one thing amiss: the wrong version is sent with the
    // password "wrong", and the version is what gets reported. Refusals before an operator is
    // found answer OperID 0, while a disabled operator or a wrong password answers that operator's
    // id. The blank after kA shows that account names are compared exactly.
    const Case cases[] = {
        {"unknown account", QStringLiteral("没有的账套"), 2, QStringLiteral("secret"), v, 0,
         QStringLiteral("您要连接的账套无效或不存在，请重新选择账套！")},
        {"account with a trailing blank", kA + QLatin1Char(' '), 2, QStringLiteral("secret"), v, 0,
         QStringLiteral("您要连接的账套无效或不存在，请重新选择账套！")},
        {"wrong version", kA, 2, QStringLiteral("wrong"), v + QStringLiteral(".1"), 0,
         QStringLiteral("客户端与应用服务器的版本类型或版本号不一致，无法登录！\r\n\r\n客户端版本号：V") + v
             + QStringLiteral(".1  服务器端版本号：V") + v},
        {"unknown operator", kA, 99, QStringLiteral("secret"), v, 0, QStringLiteral("操作员不存在！")},
        {"disabled operator", kA, TestServer::kLiId, QStringLiteral("secret"), v, TestServer::kLiId,
         QStringLiteral("您输入的员工状态已被禁用，无法登录系统，请与系统管理员联系！")},
        {"wrong password", kA, TestServer::kZhangId, QStringLiteral("Secret"), v, TestServer::kZhangId,
         QStringLiteral("操作员密码不正确，请重新输入！")},
    };
    // One client makes all the attempts, so each refusal must also leave the connection fit for
    // the next login.
    TestClient client(server.core().tcpPort());
    for (const Case &c : cases) {
        contract::TOperInfo info;
        // Starts as true so that the check passes only if the call itself sets it to false.
        bool success = true;
        client.login.Login(c.account, c.operId, c.password, c.version, info, success);
        EXPECT_FALSE(success) << c.what;
        EXPECT_EQ(info.OperID, c.expectedOperId) << c.what;
        EXPECT_EQ(info.LogMsg, c.message) << c.what;
    }
    EXPECT_EQ(server.core().clients().rows().front().userNo, QString());  // no refused login left a filled row

    contract::TOperInfo info;
    bool success = false;
    // Blanks around the password are ignored, but its case counts: "  secret " is accepted here,
    // while "Secret" was refused above.
    client.login.Login(kA, TestServer::kZhangId, QStringLiteral("  secret "), v, info, success);
    ASSERT_TRUE(success);
    EXPECT_EQ(info.LogMsg, QStringLiteral("登录成功！"));
    EXPECT_EQ(info.OperID, TestServer::kZhangId);
    EXPECT_EQ(info.OperNo, QStringLiteral("E002"));
    EXPECT_EQ(info.OperName, QStringLiteral("张三"));
    EXPECT_EQ(info.IsUse, 1);
    EXPECT_EQ(info.DeptID, 0);
    EXPECT_EQ(info.SessionID, client.channel.sessionId());
    const auto rows = server.core().clients().rows();
    // Six refusals and one success on the same connection leave a single row, so refused attempts
    // do not pile up in the client list.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().userName, QStringLiteral("张三(E002)"));
    EXPECT_EQ(rows.front().accountName, kA);
    EXPECT_EQ(rows.front().clientType, QStringLiteral("电脑"));
    EXPECT_EQ(rows.front().loginIp, QStringLiteral("127.0.0.1"));

    // Logout ends the session and its row.
    client.login.Logout();
    // Accepts either outcome for the row, gone altogether or left without a user. The rows are
    // kept in a local so that begin and end belong to the same answer.
    EXPECT_TRUE(client.waitFor([&] {
        const auto r = server.core().clients().rows();
        return std::none_of(r.begin(), r.end(), [](const server::ClientRow &x) { return !x.userNo.isEmpty(); });
    }));
}

// What a client written from the protocol page alone meets: the error kinds and
// class names, a refused login's fresh session, the administrator's login.
TEST_P(DesktopCalls, SessionsErrorKindsAndTheAdministratorAsTheWireGivesThem)
{
    TestServer server({kA}, serverMode());
    ASSERT_TRUE(server.ok());
    TestClient client(server.core().tcpPort());
    // Opened explicitly because the session id is needed before the first call is made.
    client.channel.open();
    const QString welcomed = client.channel.sessionId();
    ASSERT_TRUE(server.core().sessions().find(welcomed));
    // Hands back the error a call raised so that its parts can be compared. If the call succeeds,
    // the answer is a NoConnection error, a kind none of the checks below expect, so a missing
    // failure shows up as a failed comparison.
    const auto errorOf = [](const std::function<void()> &call) {
        try {
            call();
        } catch (const rpc::RpcError &e) {
            return e;
        }
        return rpc::RpcError(rpc::RpcError::Kind::NoConnection, QStringLiteral("the call did not fail"));
    };
    const auto readClients = [&] { client.select(QStringLiteral("select count(*) from CLIENTINFO")); };

    // Before a login: a server error with the system's text and no class name.
    const rpc::RpcError anonymous = errorOf(readClients);
    // There is a session at this point, only no login, so the kind is ServerError. The same query
    // after the cut-off further down gives SessionNotFound, and a client can tell the two
    // situations apart by that.
    EXPECT_EQ(anonymous.kind(), rpc::RpcError::Kind::ServerError);
    EXPECT_EQ(anonymous.message(), QStringLiteral("会话不存在或未登录，请重新登录！"));
    EXPECT_EQ(anonymous.className(), QString());
    // The platform's registration needs a session, not a login.
    EXPECT_TRUE(client.channel
                    .call(contract::kLibraryName, QStringLiteral("$Platform"), QStringLiteral("RegisterEvents"),
                          {rpc::Value::utf8(QStringLiteral("ServerEvents"))})
                    .empty());

    // A refused login ends the session; the welcome of a fresh one came before its answer.
    contract::TOperInfo info;
    bool success = true;
    client.login.Login(kA, 1, QStringLiteral("wrong"), server::ServerCore::serverVersion(), info, success);
    EXPECT_FALSE(success);
    EXPECT_EQ(info.SessionID, QString());
    // The channel has already taken over the new session's id when Login returns, which is why the
    // next login works on the same client without opening anything again.
    EXPECT_NE(client.channel.sessionId(), welcomed);
    EXPECT_FALSE(server.core().sessions().find(welcomed));
    EXPECT_TRUE(server.core().sessions().find(client.channel.sessionId()));

    // The administrator of a new account: operator 1, empty password.
    client.login.Login(kA, 1, QString(), server::ServerCore::serverVersion(), info, success);
    ASSERT_TRUE(success);
    EXPECT_EQ(info.OperNo, QStringLiteral("ADMIN"));
    EXPECT_EQ(info.OperName, QStringLiteral("管理员"));
    EXPECT_EQ(info.SessionID, client.channel.sessionId());

    // A failure inside the service: a server error whose class name is "Exception".
    const rpc::RpcError failed = errorOf([&] { client.select(QStringLiteral("select * from NO_SUCH_TABLE")); });
    EXPECT_EQ(failed.kind(), rpc::RpcError::Kind::ServerError);
    EXPECT_EQ(failed.className(), QStringLiteral("Exception"));

    // Cut off by the server's operator: the connection stays, its session is gone.
    ASSERT_TRUE(server.core().cutOff(info.SessionID));
    // The cut-off removed the session but not the connection, so the call still gets an answer
    // from the server, this time of the kind SessionNotFound.
    const rpc::RpcError cut = errorOf(readClients);
    EXPECT_EQ(cut.kind(), rpc::RpcError::Kind::SessionNotFound);
    EXPECT_EQ(cut.className(), QString());
    EXPECT_TRUE(client.channel.isOpen());
}

TEST_P(DesktopCalls, AccountListConnectionCheckAndOperatorList)
{
    TestServer server({kA, kB}, serverMode());
    ASSERT_TRUE(server.ok());
    TestClient client(server.core().tcpPort());
    contract::AccountInfoArr accounts;
    ASSERT_TRUE(client.login.GetAccountList(accounts));
    ASSERT_EQ(accounts.Count(), 2);
    EXPECT_EQ(accounts.Items(0).AccountName, kA);
    EXPECT_EQ(accounts.Items(1).AccountName, kB);
    // This list gives the database type as "Interbase", while GetAccountDBInfo answers "FireBird"
    // for an account; the two texts are separate and both are checked.
    EXPECT_EQ(accounts.Items(0).DBVer, QStringLiteral("Interbase"));

    QString message;
    EXPECT_TRUE(client.login.CheckConnect(kB, message));
    EXPECT_TRUE(message.isEmpty());
    EXPECT_FALSE(client.login.CheckConnect(QStringLiteral("没有的账套"), message));
    EXPECT_EQ(message, QStringLiteral("连接的账套无效或不存在！"));

    const QByteArray users = client.login.GetUserList(contract::AKey, kA, message);
    // The message still held the refusal from the connection check above, so this also shows that
    // a successful call empties it.
    EXPECT_TRUE(message.isEmpty());
    const auto tables = data::TableStreamReader::decode(users);
    ASSERT_EQ(tables.size(), 1);
    EXPECT_EQ(tables.front().rows.size(), 2);  // the enabled operators: admin and 张三

    struct Refusal {
        const char *what;
        QString key;
        QString account;
        QString message;
    };
    // Each case has one thing wrong and the other right, so the message can be traced to a single
    // check. The text for an unknown account differs from the one CheckConnect gives.
    for (const Refusal &r : {Refusal{"wrong key", QStringLiteral("0000000000"), kA,
                                     QStringLiteral("校验密钥不正确，无法获取用户列表！")},
                             Refusal{"unknown account", contract::AKey, QStringLiteral("没有的账套"),
                                     QStringLiteral("连接账套无效或不存在，请重新选择账套！")}}) {
        EXPECT_TRUE(client.login.GetUserList(r.key, r.account, message).isEmpty()) << r.what;
        EXPECT_EQ(message, r.message) << r.what;
    }
}

TEST_P(DesktopCalls, DataOnTheCallersAccountWithEventsAfterCommitOnly)
{
    TestServer server({kA, kB}, serverMode());
    ASSERT_TRUE(server.ok());
    TestClient saver(server.core().tcpPort());
    TestClient colleague(server.core().tcpPort());
    TestClient other(server.core().tcpPort());
    ASSERT_TRUE(saver.logIn(kA));
    ASSERT_TRUE(colleague.logIn(kA, TestServer::kZhangId, QStringLiteral("secret")));
    ASSERT_TRUE(other.logIn(kB));

    saver.data.UpdateData(customerInsert(saver, QStringLiteral("甲客户")));
    // The change event reaches the client of the other account as well. It names only the table,
    // and the counts that follow show that the row itself stayed in kA.
    for (TestClient *c : {&saver, &colleague, &other})
        EXPECT_TRUE(c->waitForEvent(QStringLiteral("onDataTableChange|CLIENTINFO")));
    EXPECT_EQ(countCustomers(saver), 1);
    EXPECT_EQ(countCustomers(colleague), 1);
    EXPECT_EQ(countCustomers(other), 0);  // two accounts, no crossing

    // A failing save rolls back and announces nothing.
    EXPECT_THROW(saver.data.UpdateData(customerInsert(saver, QString())), rpc::RpcError);
    // This save also serves as a marker: had the failed one been announced, the colleague would
    // end up with three events instead of two. The count of two customers further down likewise
    // shows that the failed row was not kept.
    saver.data.UpdateData(customerInsert(saver, QStringLiteral("乙客户")));
    ASSERT_TRUE(colleague.waitFor([&] { return colleague.events.count(QStringLiteral("onDataTableChange|CLIENTINFO")) == 2; }));
    EXPECT_EQ(colleague.events.count(QStringLiteral("onDataTableChange|CLIENTINFO")), 2);
    EXPECT_EQ(countCustomers(saver), 2);

    // A dataset that is not announced saves without an event; the notice after
    // it arrives on the same channel, so nothing came before it.
    const int customerId = saver.select(QStringLiteral("select max(CLIENTID) from CLIENTINFO")).rows.front().front().toInt();
    // Goes along with the request for the dataset's fields inside insertDelta, as the parameter
    // CLIENTID; the values of the new row are given separately.
    const contract::DataParameterArray ofCustomer{contract::DataParameter{QStringLiteral("CLIENTID"), customerId}};
    saver.data.UpdateData(insertDelta(saver, QStringLiteral("CLIENTVISIBLERIGHT"),
                                      {{QStringLiteral("CLIENTID"), customerId}, {QStringLiteral("USERID"), 1}}, ofCustomer));
    EXPECT_EQ(countRows(saver, QStringLiteral("CLIENTVISIBLERIGHT")), 1);
    const QStringList before = colleague.events;
    server.core().sendNotice(QString(), QStringLiteral("0"), QStringLiteral("之后"));
    ASSERT_TRUE(colleague.waitForEvent(QStringLiteral("onSendMsg|0||之后")));
    EXPECT_EQ(colleague.events, before + QStringList{QStringLiteral("onSendMsg|0||之后")});

    // Before a login there is no account to work on.
    TestClient anonymous(server.core().tcpPort());
    EXPECT_THROW(anonymous.select(QStringLiteral("select count(*) from CLIENTINFO")), rpc::RpcError);
}

TEST_P(DesktopCalls, ASessionWhoseAccountWasDisabledIsRefused)
{
    TestServer server({kA, kB}, serverMode());
    ASSERT_TRUE(server.ok());
    TestClient client(server.core().tcpPort());
    ASSERT_TRUE(client.logIn(kB));
    EXPECT_EQ(countCustomers(client), 0);
    // The first account is deleted from the list and the second disabled: no session may move.
    server.core().accounts().rows.erase(server.core().accounts().rows.begin());
    // Changes to the rows take effect for connections through this call. After the erase kB has
    // moved from position 1 to 0, so a session that remembered its account by position would no
    // longer find it.
    server.core().registry().initConnections(server.core().accounts(), server.core().settings());
    EXPECT_EQ(countCustomers(client), 0);
    // The front row is now kB, the account this client is logged in to.
    server.core().accounts().rows.front().isUse = 0;
    server.core().registry().initConnections(server.core().accounts(), server.core().settings());
    EXPECT_THROW(countCustomers(client), rpc::RpcError);
}

TEST_P(DesktopCalls, DisconnectCutOffAndNoticesReachExactlyTheirSessions)
{
    TestServer server({kA}, serverMode());
    ASSERT_TRUE(server.ok());
    // Held by pointer so that it can be destroyed in the middle of the test, which breaks its
    // connection without a logout.
    auto leaver = std::make_unique<TestClient>(server.core().tcpPort());
    TestClient first(server.core().tcpPort());
    TestClient second(server.core().tcpPort());
    ASSERT_TRUE(leaver->logIn(kA));
    ASSERT_TRUE(first.logIn(kA));
    ASSERT_TRUE(second.logIn(kA, TestServer::kZhangId, QStringLiteral("secret")));
    EXPECT_EQ(server.core().clients().count(), 3u);

    leaver.reset();  // the channel breaks: its session and row go without any call
    // The server notices the broken connection in its own time, hence the wait; going from three
    // rows to two shows that only the leaver's row went.
    EXPECT_TRUE(first.waitFor([&] { return server.core().clients().count() == 2u; }));

    EXPECT_GT(server.core().sendNotice(first.sessionId(), QStringLiteral("1"), QStringLiteral("只给第一位")), 0);
    EXPECT_TRUE(server.core().cutOff(second.sessionId()));
    // The result is the number of sessions reached. It is 1 because the leaver is gone and the
    // second was cut off just before, so a cut-off takes a session out of the notices at once.
    EXPECT_EQ(server.core().sendNotice(QString(), QStringLiteral("0"), QStringLiteral("给大家")), 1);
    ASSERT_TRUE(first.waitForEvent(QStringLiteral("onSendMsg|0||给大家")));
    // Compares the whole list, so order and absence count too. The middle part of a notice is the
    // session it is meant for, and is empty when it goes to everybody.
    EXPECT_EQ(first.events, QStringList({QStringLiteral("onSendMsg|1|%1|只给第一位").arg(first.sessionId()),
                                         QStringLiteral("onSendMsg|0||给大家")}));
    ASSERT_TRUE(second.waitForEvent(QStringLiteral("onShowdown|") + second.sessionId()));
    // The client that was cut off is still told so, with its own session id, but gets neither the
    // notice for the first client nor the later one for everybody.
    EXPECT_EQ(second.events, QStringList({QStringLiteral("onShowdown|") + second.sessionId()}));
    EXPECT_FALSE(server.core().sessions().find(second.sessionId()));
    EXPECT_FALSE(server.core().cutOff(second.sessionId()));
    EXPECT_EQ(server.core().sendNotice(QString(), QStringLiteral("0"), QStringLiteral("   ")), 0);  // blank refused
}

TEST_P(DesktopCalls, MessagesAndLookupsStayInsideTheCallersAccount)
{
    TestServer server({kA, kB}, serverMode());
    ASSERT_TRUE(server.ok());
    TestClient sender(server.core().tcpPort());
    TestClient colleague(server.core().tcpPort());
    TestClient stranger(server.core().tcpPort());
    ASSERT_TRUE(sender.logIn(kA));
    ASSERT_TRUE(colleague.logIn(kA, TestServer::kZhangId, QStringLiteral("secret")));
    // The same operator is logged in to both accounts, so a lookup by number alone would find two
    // candidates for E002.
    ASSERT_TRUE(stranger.logIn(kB, TestServer::kZhangId, QStringLiteral("secret")));

    QString message;
    QString found;
    EXPECT_TRUE(sender.login.GetUserOnLine(contract::AKey, kA, QStringLiteral("E002"), message, found));
    EXPECT_EQ(found, colleague.sessionId());  // not the other account's E002
    sender.login.OnSendMessageNow(QStringLiteral("0"), colleague.sessionId(), QStringLiteral("你好"));
    sender.login.ClientChange(colleague.sessionId(), QStringLiteral("7"));
    // ClientChange was sent after the message, so once its event has arrived the message must be
    // there already and can be checked without a wait of its own.
    ASSERT_TRUE(colleague.waitForEvent(QStringLiteral("onClientChange|%1|7").arg(colleague.sessionId())));
    EXPECT_TRUE(colleague.events.contains(QStringLiteral("onSendMsg|0|%1|你好").arg(colleague.sessionId())));
    // A notice to everybody closes the exchange: when it has arrived, anything sent wrongly before
    // it would be in the events too, so the absence checks below mean something.
    server.core().sendNotice(QString(), QStringLiteral("0"), QStringLiteral("结束"));
    ASSERT_TRUE(stranger.waitForEvent(QStringLiteral("onSendMsg|0||结束")));
    // A message for one session reaches only that session, not the sender's.
    ASSERT_TRUE(sender.waitForEvent(QStringLiteral("onSendMsg|0||结束")));
    EXPECT_FALSE(sender.events.contains(QStringLiteral("onSendMsg|0|%1|你好").arg(colleague.sessionId())));
    EXPECT_EQ(stranger.events, QStringList({QStringLiteral("onSendMsg|0||结束")}));

    // The account's connection facts: only for a logged-in caller, never the password.
    QString type, dbServer, user, password, database;
    EXPECT_TRUE(sender.login.GetAccountDBInfo(kA, type, dbServer, user, password, database));
    EXPECT_EQ(type, QStringLiteral("FireBird"));
    EXPECT_TRUE(password.isEmpty());
    EXPECT_TRUE(database.endsWith(QStringLiteral(".ydb")));
    TestClient anonymous(server.core().tcpPort());
    EXPECT_FALSE(anonymous.login.GetAccountDBInfo(kA, type, dbServer, user, password, database));
    EXPECT_FALSE(anonymous.login.GetUserOnLine(contract::AKey, kA, QStringLiteral("E002"), message, found));
    // The text still held the colleague's session id from the first lookup, so a refused lookup
    // has to clear it.
    EXPECT_TRUE(found.isEmpty());
    // Relays need a login too: nothing reaches anybody from an anonymous caller.
    EXPECT_THROW(anonymous.login.OnSendMessageNow(QStringLiteral("1"), QString(), QStringLiteral("匿名")), rpc::RpcError);
    EXPECT_THROW(anonymous.login.ClientChange(colleague.sessionId(), QStringLiteral("8")), rpc::RpcError);
    server.core().sendNotice(QString(), QStringLiteral("0"), QStringLiteral("最后"));
    ASSERT_TRUE(colleague.waitForEvent(QStringLiteral("onSendMsg|0||最后")));
    EXPECT_FALSE(colleague.events.contains(QStringLiteral("onSendMsg|1||匿名")));
    EXPECT_FALSE(colleague.events.contains(QStringLiteral("onClientChange|%1|8").arg(colleague.sessionId())));

    qint32 count = 0;
    // Two clients are logged in to kA here, the sender and the colleague; with the sender's own
    // session id passed, the count expected is 1.
    EXPECT_TRUE(sender.login.GetClientCount(kA, sender.sessionId(), count));
    EXPECT_EQ(count, 1);
}

// Runs once and not for each engine, since only settings and timers are looked at.
TEST(ServerTimers, FollowTheirSwitches)
{
    TestServer off({kA});
    ASSERT_TRUE(off.ok());
    EXPECT_FALSE(off.core().backupTimer().isActive());  // AutoBackupDB "False", the default
    EXPECT_TRUE(off.core().publicPoolTimer().isActive());
    // Intervals are in milliseconds: 600000 is ten minutes and 1800000 half an hour. The backup
    // timer has its interval even while it is switched off.
    EXPECT_EQ(off.core().backupTimer().interval(), 600000);
    EXPECT_EQ(off.core().publicPoolTimer().interval(), 1800000);
    // The last argument changes the settings the server is made with. The value "false" differs
    // from "False" only in case, and that is enough to leave the timer running.
    TestServer on({kA}, false, [](server::ServerSettings &s) { s.autoBackupDB = QStringLiteral("false"); });
    ASSERT_TRUE(on.ok());
    EXPECT_TRUE(on.core().backupTimer().isActive());  // only exactly "False" switches it off
}

TEST_P(DesktopCalls, WithoutUsableAccountsTheListsAreEmpty)
{
    TestServer server({kA, kB}, serverMode());
    ASSERT_TRUE(server.ok());
    for (server::AccountRow &row : server.core().accounts().rows)
        row.isUse = 0;
    // Setting isUse on the rows is not enough; the registry has to be set up again from them
    // before the client asks.
    server.core().registry().initConnections(server.core().accounts(), server.core().settings());
    TestClient client(server.core().tcpPort());
    contract::AccountInfoArr accounts;
    EXPECT_FALSE(client.login.GetAccountList(accounts));
    EXPECT_EQ(accounts.Count(), 0);
    QString list;
    client.login.mbGetAccountList(list);
    EXPECT_EQ(list, QStringLiteral("0"));  // not "[]"
}

TEST_P(DesktopCalls, TheCommunicationServiceServesNoTables)
{
    TestServer server({kA}, serverMode());
    ASSERT_TRUE(server.ok());
    TestClient client(server.core().tcpPort());
    // Shares the client's channel and with it the session, so logging in through the client's
    // login service below also counts for this proxy.
    contract::TCommService_Proxy comm(client.channel);
    EXPECT_THROW(comm.NewMethod(QStringLiteral("x")), rpc::RpcError);  // a login first, like every data call
    ASSERT_TRUE(client.logIn(kA));
    // The same call that was refused before the login must now pass; an exception here would fail
    // the test.
    comm.NewMethod(QStringLiteral("x"));
    contract::StringArray names;
    names.push_back(QStringLiteral("CALLLOG"));
    contract::TableRequestInfoArray requests;
    requests.push_back(contract::TableRequestInfo{QString(), true, -1, {}});
    // The client is logged in by now, so these refusals come from the service itself and not from
    // a missing login. Both ways of reading are tried, by table name and by SQL text.
    EXPECT_THROW(comm.GetData(names, requests), rpc::RpcError);
    EXPECT_THROW(comm.SQLGetData(QStringLiteral("select count(*) from CALLLOG"), true, -1), rpc::RpcError);
}

// Each TEST_P above runs twice, with false for the embedded engine and true for the server, and
// engineName supplies the matching suffix.
INSTANTIATE_TEST_SUITE_P(Engines, DesktopCalls, ::testing::Values(false, true), engineName);

} // namespace desktopcalls_test
