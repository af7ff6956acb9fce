// The command line's backup and restore of an account: exit codes, the
// scheduled name without a file, and a backup killed midway that leaves no
// backup under its name, BACKUP_DATE as it was and a sound account.
#include "testhome.h"
#include "testserver.h"

#include "platform/db/attachment.h"
#include "platform/db/servicemanager.h"
#include "server/core/accountadministration.h"
#include "server/core/accountdatabase.h"
#include "server/core/accountlist.h"
#include "server/core/instancelock.h"
#include "server/core/serversettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTest>

#include <csignal>

namespace commandline_test {

using namespace zelkor;
using namespace zelkor::server;
using server::testing::TestHome;

const QString kEast = QStringLiteral("华东公司");

int runToEnd(const QString &home, const QStringList &args)
{
    QProcess p;
    p.setProgram(QStringLiteral(ZELKOR_CORVANE));
    p.setArguments(QStringList{QStringLiteral("--headless"), QStringLiteral("--home"), home} + args);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start();
    p.waitForFinished(120000);
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QDateTime backupDateOf(const ServerSettings &settings)
{
    return AccountList::load(settings.accountListPath).rows.front().backupDate;
}

// Enough rows that a backup takes a while.
void fill(const ServerSettings &settings, const QString &file)
{
    db::Attachment a = db::Attachment::open(AccountDatabase::paramsFor(settings, file));
    db::Transaction ddl = a.begin();
    a.execute(ddl, QStringLiteral("CREATE TABLE BULK_ROWS (ID INTEGER, T VARCHAR(300))"), QStringLiteral("make a bulk table"));
    ddl.commit();
    db::Transaction t = a.begin();
    a.execute(t,
              QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 400000) DO BEGIN "
                             "INSERT INTO BULK_ROWS VALUES (:I, LPAD(:I, 300, 'x')); I = I + 1; END END"),
              QStringLiteral("fill the bulk table"));
    t.commit();
}

TEST(CommandLine, BackupAndRestoreAndABackupKilledMidway)
{
    TestHome home;
    ASSERT_TRUE(home.ok());
    ASSERT_EQ(runToEnd(home.path(), {QStringLiteral("--create-account"), kEast}), 0);
    const ServerSettings settings = ServerSettings::load(home.path());
    const QString file = AccountList::load(settings.accountListPath).rows.front().accountFileName;
    fill(settings, file);

    // Without a file: the scheduled folder and name.
    ASSERT_EQ(runToEnd(home.path(), {QStringLiteral("--backup-account"), kEast}), 0);
    const QString month = QDir(home.path()).filePath(QStringLiteral("DBBackup/")
                                                     + QDate::currentDate().toString(QStringLiteral("yyyy年MM月")));
    EXPECT_EQ(QDir(month).entryList({kEast + QStringLiteral("_*.ybk")}, QDir::Files).size(), 1);
    const QString first = QDir(home.path()).filePath(QStringLiteral("first.ybk"));
    ASSERT_EQ(runToEnd(home.path(), {QStringLiteral("--backup-account"), kEast, first}), 0);
    EXPECT_EQ(runToEnd(home.path(), {QStringLiteral("--backup-account"), kEast, first}), 1);  // never over a file
    EXPECT_EQ(runToEnd(home.path(), {QStringLiteral("--backup-account"), QStringLiteral("无此账套")}), 1);
    const QDateTime backedUp = backupDateOf(settings);
    ASSERT_TRUE(backedUp.isValid());

    // Killed while the service writes: the temporary file is seen, then SIGKILL.
    const QString killed = QDir(home.path()).filePath(QStringLiteral("killed.ybk"));
    QProcess p;
    p.setProgram(QStringLiteral(ZELKOR_CORVANE));
    p.setArguments({QStringLiteral("--headless"), QStringLiteral("--home"), home.path(), QStringLiteral("--backup-account"),
                    kEast, killed});
    p.start();
    ASSERT_TRUE(p.waitForStarted());
    const bool writing = QTest::qWaitFor([&] { return QFileInfo::exists(killed + QStringLiteral(".part")); }, 60000);
    ASSERT_TRUE(writing);
    ASSERT_EQ(p.state(), QProcess::Running);
    ::kill(pid_t(p.processId()), SIGKILL);
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
    EXPECT_FALSE(QFileInfo::exists(killed));
    EXPECT_EQ(backupDateOf(settings), backedUp);
    {
        const db::ConnectionParams params = AccountDatabase::paramsFor(settings, file);
        db::Attachment::open(params).close();
        EXPECT_FALSE(db::ServiceManager::hasValidationErrors(db::ServiceManager(params).validate(params.path())));
    }

    // Restores: the good backup; without a file; while a server holds the home.
    EXPECT_EQ(runToEnd(home.path(), {QStringLiteral("--restore-account"), kEast, first}), 0);
    EXPECT_EQ(runToEnd(home.path(), {QStringLiteral("--restore-account"), kEast}), 1);
    {
        InstanceLock running(home.path());
        ASSERT_TRUE(running.acquired());
        EXPECT_EQ(runToEnd(home.path(), {QStringLiteral("--restore-account"), kEast, first}), 1);
        EXPECT_EQ(runToEnd(home.path(), {QStringLiteral("--backup-account"), kEast}), 1);
    }
}

// A file that another process holds (a server serving it) cannot be read
// here: attaching it is refused with the reader's message, nothing appended.
TEST(CommandLine, AFileAnotherServerHoldsIsNotAttached)
{
    TestHome served;
    ASSERT_TRUE(served.ok());
    ASSERT_EQ(runToEnd(served.path(), {QStringLiteral("--create-account"), kEast}), 0);
    ServerSettings settings = ServerSettings::load(served.path());
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    settings.port = probe.serverPort();
    probe.close();
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    settings.webPort = probe.serverPort();
    probe.close();
    ASSERT_TRUE(settings.save());
    const QString file = AccountList::load(settings.accountListPath).rows.front().accountFileName;

    QProcess corvane;
    corvane.setProgram(QStringLiteral(ZELKOR_CORVANE));
    corvane.setArguments({QStringLiteral("--headless"), QStringLiteral("--home"), served.path()});
    corvane.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    corvane.start();
    ASSERT_TRUE(corvane.waitForStarted());
    {
        server::testing::TestClient client(quint16(settings.port));
        bool loggedIn = false;
        ASSERT_TRUE(client.waitFor([&] {
            try {
                loggedIn = client.logIn(kEast);  // the server's pool now holds the file
            } catch (const std::exception &) {
                client.channel.close();
            }
            return loggedIn;
        }));

        TestHome here;
        ServerSettings mine = ServerSettings::load(here.path());
        AccountList list = AccountList::load(mine.accountListPath);
        AccountRegistry registry;
        AccountAdministration admin(mine, list, registry);
        const AdminOutcome out = admin.attachAccount(QStringLiteral("别人的账套"), file);
        EXPECT_FALSE(out.ok);
        EXPECT_TRUE(out.message.startsWith(QStringLiteral("获取账套版本失败！"))) << out.message.toStdString();
        EXPECT_TRUE(list.rows.empty());
    }
    corvane.terminate();
    ASSERT_TRUE(corvane.waitForFinished(30000));
}

} // namespace commandline_test
