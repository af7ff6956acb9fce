// The running server and the clients of the end-to-end tests.
#include "testserver.h"

#include "common/scrambler.h"
#include "contract/constants.h"
#include "contract/tserverevents_invoker.h"
#include "platform/db/attachment.h"
#include "platform/db/fbstatus.h"
#include "server/core/accountadministration.h"
#include "server/core/accountdatabase.h"
#include "server/core/servicebindings.h"
#include "server/core/serverlog.h"

#include "testing/eventwait.h"

#include <QTest>

namespace zelkor::server::testing {

namespace {
// Runs a real server core in the test process and drives it with clients over loopback. The
// TestServer constructor creates the accounts and edits their databases directly, before any core
// exists; the core is then given only the home path, so everything prepared reaches it through the
// files there. A TestClient logs in through its channel, attaches itself as event sink and appends
// each event to one list. Events arrive while the event loop runs, which is why the waits go
// through waitFor.
void setVersion(const ServerSettings &settings, const QString &file, const QString &version)
{
    db::Attachment a = db::Attachment::open(AccountDatabase::paramsFor(settings, file));
    db::Transaction t = a.begin();
    a.execute(t, QStringLiteral("UPDATE SYSPARAMINFO SET SYSPARAMVALUE = '%1' WHERE SYSPARAMNAME = 'DBVER'").arg(version),
              QStringLiteral("date the account back"));
    t.commit();
}

// The ids must match kZhangId and kLiId; 1 is the admin's. Operator 2's scrambled password is
// stored with a blank on each side and operator 3's without, so both stored forms occur. Operator
// 3 gets no USERINFO row.
void addOperators(const ServerSettings &settings, const QString &file)
{
    db::Attachment a = db::Attachment::open(AccountDatabase::paramsFor(settings, file));
    db::Transaction t = a.begin();
    const QString secret = ScrambleText(QStringLiteral("secret"));
    a.execute(t, QStringLiteral("INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERPYM, USERSTATE, USERTYPE, CREATEDATE) "
                                "VALUES (2, 'E002', '张三', 'ZS', 1, 1, '2026-01-01 00:00:00')"),
              QStringLiteral("add an employee"));
    a.execute(t, QStringLiteral("INSERT INTO OPERINFO (OPERID, OPERNO, OPERNAME, OPERPYM, OPERPWD, ISUSE) "
                                "VALUES (2, 'E002', '张三', 'ZS', ' %1 ', 1)").arg(secret),
              QStringLiteral("add an operator"));
    a.execute(t, QStringLiteral("INSERT INTO OPERINFO (OPERID, OPERNO, OPERNAME, OPERPYM, OPERPWD, ISUSE) "
                                "VALUES (3, 'E003', '李四', 'LS', '%1', 0)").arg(secret),
              QStringLiteral("add a disabled operator"));
    t.commit();
}
} // namespace

// When an account cannot be created, the constructor returns before startCore: ok() stays false
// and there is no core, so tests must check ok() before they call core().
TestServer::TestServer(const QStringList &accounts, bool serverMode, const std::function<void(ServerSettings &)> &adjust,
                       const QStringList &outdated)
    : m_home(serverMode)
{
    ServerLog::setQuiet(true);
    {
        // This block ends before the core starts, so the local settings, list and registry are
        // gone by then and cannot drift from the core's own.
        ServerSettings settings = ServerSettings::load(m_home.path());
        if (adjust) {
            adjust(settings);
            // Saved at once, because the core sees an adjustment only through the file.
            settings.save();
        }
        AccountList list = AccountList::load(settings.accountListPath);
        AccountRegistry registry;
        AccountAdministration admin(settings, list, registry);
        for (const QString &name : accounts) {
            QString message;
            if (!admin.createAccount(name, &message))
                return;
            // The account just created is taken to be the last row of the list.
            addOperators(settings, list.rows.back().accountFileName);
            if (outdated.contains(name))
                setVersion(settings, list.rows.back().accountFileName, QStringLiteral("1.100"));
        }
    }
    startCore();
}

namespace {

// Loopback only; a web port of the system's choosing.
StartOptions loopbackOn(quint16 tcpPort)
{
    StartOptions options;
    options.listenAddress = QStringLiteral("127.0.0.1");
    options.tcpPort = tcpPort;
    options.webPort = 0;
    options.workerThreads = 4;
    return options;
}

} // namespace

// Services are bound before the ports open, so no client can reach a core without them. The web
// port was requested as 0, so a number other than 0 shows that it really opened.
void TestServer::startCore()
{
    m_core = std::make_unique<ServerCore>(m_home.path());
    bindServices(*m_core);
    m_core->start(loopbackOn(0));
    m_ok = m_home.ok() && m_core->tcpRunning() && m_core->webPort() != 0;
}

// Does not stop the ports itself and leaves m_ok as it was: the caller must have stopped them
// first. The core and its bound services stay the same, while the web port is chosen anew.
void TestServer::startPortsOn(quint16 tcpPort)
{
    m_core->sessions().removeAll();
    m_core->start(loopbackOn(tcpPort));
}

// Does nothing without a core, which covers a constructor that gave up early. The close sequence
// runs while the ports are still open; the core is destroyed last.
void TestServer::stopCore()
{
    if (!m_core)
        return;
    m_core->closeSequence();
    m_core->stopPorts();
    m_core.reset();
}

// There is no core while whileStopped runs, so the callback may replace files in the home but must
// not call core(). ok() is worked out afresh for the new core.
void TestServer::restart(const std::function<void()> &whileStopped)
{
    stopCore();
    if (whileStopped)
        whileStopped();
    startCore();
}

// Members are destroyed after this body, so the core has let go of its files before m_home deletes
// the folder.
TestServer::~TestServer()
{
    stopCore();
    ServerLog::setQuiet(false);
}

TestClient::TestClient(quint16 port)
{
    rpc::ChannelSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    s.connectTimeoutMs = 10000;
    s.requestTimeoutMs = 60000;
    channel.setSettings(s);
    m_receiver = std::make_unique<rpc::EventReceiver>(channel, contract::kLibraryName);
}

// The receiver was built on the channel, so it goes first.
TestClient::~TestClient()
{
    m_receiver.reset();
    channel.close();
}

// A refused login returns false, keeps the earlier session id and attaches nothing; a connection
// failure is thrown, which logInOnceServing relies on.
bool TestClient::logIn(const QString &account, int operId, const QString &password)
{
    contract::TOperInfo info;
    bool success = false;
    login.Login(account, operId, password, ServerCore::serverVersion(), info, success);
    if (!success)
        return false;
    m_sessionId = info.SessionID;
    contract::TServerEvents_Invoker::attach(*m_receiver, *this);
    return true;
}

bool TestClient::logInOnceServing(const QProcess &program, const QString &account)
{
    bool loggedIn = false;
    waitFor([&] {
        if (program.state() == QProcess::NotRunning)
            return true;  // it ended: no login will be taken
        try {
            loggedIn = logIn(account);
        } catch (const std::exception &) {
            channel.close();  // not listening yet: the next try connects afresh
        }
        return loggedIn;
    });
    // The result of waitFor is not used, because it is also true when the program ended without a
    // login.
    return loggedIn;
}

bool TestClient::waitFor(const std::function<bool()> &pred)
{
    return QTest::qWaitFor(pred, zelkor::testing::kEventWaitMs);
}

// Matches the whole recorded string, and an event received before the call counts too: clear the
// list first to wait for a repeat.
bool TestClient::waitForEvent(const QString &event)
{
    return waitFor([&] { return events.contains(event); });
}

data::DataTable TestClient::select(const QString &sql)
{
    // An answer without tables becomes an empty table, so front() is never called on an empty
    // list.
    const auto tables = data::TableStreamReader::decode(data.SQLGetData(sql, true, -1).bytes());
    return tables.isEmpty() ? data::DataTable{} : tables.front();
}

void TestClient::onShowdown(const QString &AMsg)
{
    events << QStringLiteral("onShowdown|") + AMsg;
}

void TestClient::onDataTableChange(const QString &ATableName)
{
    events << QStringLiteral("onDataTableChange|") + ATableName;
}

void TestClient::onSendMsg(const QString &AMsgType, const QString &ASessionID, const QString &AMsg)
{
    // The three values are filled in by one arg() call, so a "%1" inside a message stays as text;
    // chained calls would replace it.
    events << QStringLiteral("onSendMsg|%1|%2|%3").arg(AMsgType, ASessionID, AMsg);
}

void TestClient::onClientChange(const QString &ASessionID, const QString &AClientID)
{
    events << QStringLiteral("onClientChange|%1|%2").arg(ASessionID, AClientID);
}

} // namespace zelkor::server::testing
