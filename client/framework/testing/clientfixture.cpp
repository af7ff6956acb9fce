// The client's world for tests.
#include "client/framework/testing/clientfixture.h"

#include "client/framework/data/clientcontext.h"
#include "client/framework/data/clienthome.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/tlogdata.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/data/tpubvars.h"
#include "common/textfuncs.h"
#include "platform/db/attachment.h"
#include "server/core/accountdatabase.h"
#include "server/core/accountlist.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace zelkor::client::testing {

// Starts the server in this process, points the client's global objects at it, and lets a test log
// in and seed rows. The constructor prepares the home, the context and the connection settings but
// logs nobody in; LogIn does that when a test asks. Seeding goes around the client through a
// separate attachment to the account's database. A test should check ok() first, since a server
// that failed to start leaves the fixture built but without the seed attachment.
ClientFixture::ClientFixture(const QStringList &extraAccounts,
                             const std::function<void(server::ServerSettings &)> &adjust)
    : m_server(std::make_unique<server::testing::TestServer>(QStringList{accountName()} + extraAccounts, false, adjust)),
      m_homePath(m_home.path())
{
    SetClientHome(m_homePath);
    m_context = std::make_unique<ClientContext>();
    DM->SetServer(QStringLiteral("127.0.0.1"), port());
    PubVars->LoadSettings();
    // Set after LoadSettings so that the test server's address and account replace whatever was
    // loaded.
    PubVars->AppServer = QStringLiteral("127.0.0.1");
    PubVars->Port = port();
    PubVars->AccountName = accountName();
    LogData->DeviceName = GetLocalComputerName();
    if (m_server->ok())
        m_seed = std::make_unique<db::Attachment>(db::Attachment::open(accountParams()));
}

ClientFixture::~ClientFixture()
{
    // The client goes first, while its server still runs, then the seed attachment, then the
    // server. Doing this in the body matters because m_home, declared later, would otherwise be
    // removed before them.
    m_context.reset();
    m_seed.reset();
    m_server.reset();
    SetClientHome(QString());
}

bool ClientFixture::ok() const
{
    return m_server->ok() && m_home.isValid();
}

quint16 ClientFixture::port() const
{
    return m_server->core().tcpPort();
}

bool ClientFixture::LogIn(int operId, const QString &password)
{
    contract::TOperInfo info;
    bool success = false;
    DM->ActivateChannel();
    DM->LoginService().Login(accountName(), operId, password, server::ServerCore::serverVersion(), info, success);
    // A successful login still counts as failed when the writes in doubt cannot be settled; the
    // logged-in flag is then not set here.
    if (!success || !DM->SettleWritesInDoubt(accountName(), info.OperID))
        return false;
    DM->SetLoginOperInfo(info);
    DM->SetLoggedIn(true);
    DM->SetWaits(TDM::kSessionWaitMs);
    OperData->LoadOperator(info.OperID);
    OperData->LoadOperatorRights(info.OperID);
    DM->RegisterServerEvents();
    DM->DropRowsOutOfScope();
    return true;
}

bool ClientFixture::waitFor(const std::function<bool()> &pred, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // A condition that already holds returns true without running any events. The time is checked
    // between rounds, so a slow pred can overrun the limit.
    while (!pred()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

db::ConnectionParams ClientFixture::accountParams() const
{
    const server::ServerSettings &settings = m_server->core().settings();
    // Takes the first row of the account list, so the list must not be empty.
    const QString file = server::AccountList::load(settings.accountListPath).rows.front().accountFileName;
    return server::AccountDatabase::paramsFor(settings, file);
}

void ClientFixture::execOnAccount(const QString &sql)
{
    execOnAccount(QStringList{sql});
}

void ClientFixture::execOnAccount(const QStringList &statements)
{
    if (!m_seed)
        m_seed = std::make_unique<db::Attachment>(db::Attachment::open(accountParams()));
    db::Attachment &a = *m_seed;
    db::Transaction t = a.begin();
    bool schemaChanged = false;
    for (const QString &sql : statements) {
        a.execute(t, sql, QStringLiteral("seed a test row"));
        // The first word up to a space, in upper case: "alter table T" gives ALTER. One such
        // statement is enough to mark the whole batch.
        const QString verb = sql.trimmed().section(u' ', 0, 0).toUpper();
        schemaChanged = schemaChanged || verb == u"CREATE" || verb == u"ALTER" || verb == u"DROP" || verb == u"RECREATE";
    }
    // The pools are cleared only after this commit, so fresh connections find the new schema.
    t.commit();
    // A change of the schema behind the server's back is an administration
    // script: as after one, the server's connections (and the statements
    // they keep) start afresh.
    if (schemaChanged)
        m_server->core().registry().clearPools();
}

} // namespace zelkor::client::testing
