// Accounts: creation from the template, statuses and versions, the demonstration
// account, connection definitions whose names survive changes of the list.
#include "testhome.h"

#include "platform/db/attachment.h"
#include "platform/db/fbstatus.h"
#include "server/core/accountadministration.h"
#include "server/core/accountdatabase.h"
#include "server/core/engineaccess.h"
#include "server/core/accountregistry.h"
#include "server/core/localaddress.h"
#include "server/core/serverlog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>

namespace accounts_test {

using namespace zelkor::server;
using zelkor::server::testing::TestHome;

struct Fixture {
    TestHome home;
    ServerSettings settings = ServerSettings::load(home.path());
    AccountList list = AccountList::load(settings.accountListPath);
    AccountRegistry registry;
    AccountAdministration admin{settings, list, registry};
};

TEST(AccountDatabase, VersionsCompareAsText)
{
    // Versions compare character by character, not as numbers. "1.99" counts as newer than "1.121"
    // because '9' beats '1' right after the dot, and "1.2" wins the same way.
    for (const char *v : {"1.121", "1.2", "1.99", "2.0"})
        EXPECT_EQ(AccountDatabase::statusForVersion(QString::fromLatin1(v)), AccountStatus::kNormal) << v;
    // These sort before "1.121" as text: "1.100" and "1.117" lose at the second digit after the
    // dot, "1.120" only at the last, and "1.1" because it is a mere prefix.
    for (const char *v : {"1.1", "1.100", "0", "1.117", "1.119", "1.120", ""})
        EXPECT_EQ(AccountDatabase::statusForVersion(QString::fromLatin1(v)), AccountStatus::kNeedsUpgrade) << v;
}

TEST(AccountDatabase, LocalServerForms)
{
    // Letter case, an instance name after a backslash and a port after a slash make no difference,
    // and the whole 127.x.x.x range counts as local, not just the usual loopback address.
    for (const char *s : {"", ".", "(local)", ".\\SQLEXPRESS", "localhost", "LOCALHOST", "127.0.0.1", "127.0.1.1",
                          "127.0.0.1/3051", "127.5.6.7"})
        EXPECT_TRUE(EngineAccess::isLocalDbServer(QString::fromLatin1(s))) << s;
    // A port suffix must not turn a foreign host into a local one.
    for (const char *s : {"192.0.2.10", "dbhost.example.invalid", "8.8.8.8/3050"})
        EXPECT_FALSE(EngineAccess::isLocalDbServer(QString::fromLatin1(s))) << s;
}

TEST(LocalAddress, IsAnOwnIpv4AddressOrNothing)
{
    // The result depends on the machine running the test, so only its properties can be checked. A
    // machine with loopback alone skips the test instead of failing it.
    const QString ip = LocalAddress::ipv4();
    if (ip.isEmpty())
        GTEST_SKIP() << "this machine has no address besides loopback";
    const QHostAddress address(ip);
    EXPECT_EQ(address.protocol(), QAbstractSocket::IPv4Protocol) << ip.toStdString();
    EXPECT_FALSE(address.isLoopback()) << ip.toStdString();  // 127.0.1.1 included
    // The address is not loopback, so the loopback rule cannot accept it; isLocalDbServer must
    // also know the machine's own addresses.
    EXPECT_TRUE(EngineAccess::isLocalDbServer(ip)) << ip.toStdString();
}

TEST(AccountDatabase, EngineCheck)
{
    TestHome home;
    ServerSettings settings = ServerSettings::load(home.path());
    QString message;
    EXPECT_TRUE(AccountDatabase::checkEngine(settings, &message)) << message.toStdString();  // opens the template
    // Without the template the check can no longer rely on opening it, yet it must still succeed
    // as long as the engine works.
    QFile::remove(QDir(home.path()).filePath(QStringLiteral("EModel.fmd")));
    EXPECT_TRUE(AccountDatabase::checkEngine(settings, &message)) << message.toStdString();  // the engine answers
    // The check must leave no probe file in the home directory. Hidden entries are listed too, so
    // a leftover whose name starts with a dot would also be found.
    EXPECT_TRUE(QDir(home.path()).entryList({QStringLiteral("*probe*")}, QDir::AllEntries | QDir::Hidden).isEmpty());

    // A Firebird server that does not answer, and an engine this platform does not have.
    QTcpServer closed;
    // Port 0 lets the system pick a free port. Closing the listener again leaves a port number on
    // which nothing answers, so the connection attempt fails without a fixed port being assumed.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    settings.dbServer = QStringLiteral("127.0.0.1/%1").arg(port);
    EXPECT_FALSE(AccountDatabase::checkEngine(settings, &message));
    // Only the beginning is compared, which leaves room for details after it.
    EXPECT_TRUE(message.startsWith(QStringLiteral("连接账套失败，请检查Firebird数据库引擎是否已启动"))) << message.toStdString();
    // The dead server is cleared first, so that the next refusal can only come from the engine
    // type.
    settings.dbServer.clear();
    settings.dbType = QStringLiteral("SQLServer");
    EXPECT_FALSE(AccountDatabase::checkEngine(settings, &message));
    EXPECT_EQ(message, AccountDatabase::sqlServerRefusal());
}

TEST(AccountAdministration, CreatesFromTheTemplateUnderData)
{
    Fixture f;
    ASSERT_TRUE(f.home.ok());
    QString message;
    ASSERT_TRUE(f.admin.createAccount(QStringLiteral("华东公司"), &message)) << message.toStdString();
    // Stops the test here if no row was added, because front() on an empty list is undefined.
    ASSERT_EQ(f.list.rows.size(), 1u);
    const AccountRow &row = f.list.rows.front();
    // The file name is made from the initials of the pinyin reading: hua dong gong si gives
    // "hdgs", placed under Data with the extension ydb.
    EXPECT_EQ(row.accountFileName, QDir(f.home.path()).filePath(QStringLiteral("Data/hdgs.ydb")));
    EXPECT_TRUE(QFileInfo::exists(row.accountFileName));
    EXPECT_EQ(row.accountVer, QStringLiteral("1.121"));
    EXPECT_EQ(row.status, AccountStatus::kNormal);
    EXPECT_EQ(row.accountType, QStringLiteral("QEN"));
    EXPECT_EQ(row.autoBackup, 1);
    EXPECT_EQ(row.isUse, 1);
    EXPECT_FALSE(row.connName.isEmpty());
    EXPECT_EQ(f.registry.getConnName(QStringLiteral("华东公司")), row.connName);
    // Loading a second list from disk shows that createAccount wrote the row out and did not just
    // add it in memory.
    EXPECT_EQ(AccountList::load(f.settings.accountListPath).rows.size(), 1u);  // saved

    // Refusals: a name that exists (in any letter case), an empty name.
    struct Case {
        const char *name;
        const char *why;
    };
    ASSERT_TRUE(f.admin.createAccount(QStringLiteral("Test"), &message));
    // "test" collides with "Test" from the line above, and a name of blanks alone counts as empty.
    for (const Case &c : {Case{"test", "账套列表中已有账套名称"}, Case{"  ", "账套名称必须输入"}}) {
        EXPECT_FALSE(f.admin.createAccount(QString::fromUtf8(c.name), &message)) << c.name;
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.why))) << c.name << " " << message.toStdString();
    }
    EXPECT_EQ(f.list.rows.size(), 2u);

    // A disabled account that the list hides still owns its name.
    f.settings.hideDB = true;
    // The row is switched off in memory only, which is enough because the duplicate check runs
    // over this same list.
    f.list.rows.back().isUse = 0;
    EXPECT_FALSE(f.admin.createAccount(QStringLiteral("TEST"), &message));
    EXPECT_TRUE(message.contains(QStringLiteral("账套列表中已有账套名称"))) << message.toStdString();
    EXPECT_EQ(f.list.rows.size(), 2u);
}

TEST(AccountAdministration, RefusesAnotherDatabaseServerAndAMissingTemplate)
{
    Fixture f;
    QString message;
    // The address belongs to a range reserved for documentation, so no database server is expected
    // there. The refusal has to come from the address not being local.
    f.settings.dbServer = QStringLiteral("192.0.2.10");
    EXPECT_FALSE(f.admin.createAccount(QStringLiteral("甲"), &message));
    EXPECT_TRUE(message.contains(QStringLiteral("不支持远程创建账套"))) << message.toStdString();
    // With the server local again, the missing template is the only reason left for the second
    // refusal.
    f.settings.dbServer.clear();
    QFile::remove(QDir(f.home.path()).filePath(QStringLiteral("EModel.fmd")));
    EXPECT_FALSE(f.admin.createAccount(QStringLiteral("甲"), &message));
    EXPECT_TRUE(message.contains(QStringLiteral("EModel.fmd")));
    // Both refusals must happen before a row is added.
    EXPECT_TRUE(f.list.rows.empty());
}

TEST(AccountAdministration, StatusRefreshAndTheDemonstrationAccount)
{
    // Both spellings name the demonstration account.
    for (const char *demo : {"演示帐套", "演示账套"}) {
        // A fresh fixture for each spelling starts from an empty list, so the demonstration
        // account is row 0 and the two ordinary accounts are rows 1 and 2.
        Fixture f;
        QString message;
        ASSERT_TRUE(f.admin.createAccount(QString::fromUtf8(demo), &message)) << message.toStdString();
        ASSERT_TRUE(f.admin.createAccount(QStringLiteral("乙公司"), &message));
        ASSERT_TRUE(f.admin.createAccount(QStringLiteral("丙公司"), &message));
        // The demonstration account's stored path is stale but its file lies in Data.
        f.list.rows[0].accountFileName = QStringLiteral("D:\\Old\\Data\\") + QFileInfo(f.list.rows[0].accountFileName).fileName();
        // Another account with a stale path stays missing; one whose file is gone too.
        f.list.rows[1].accountFileName = QStringLiteral("/elsewhere/") + QFileInfo(f.list.rows[1].accountFileName).fileName();
        QFile::remove(f.list.rows[2].accountFileName);
        // Two accounts are meant to fail here, so the log is silenced for the refresh. The setting
        // is static and outlives the fixture, which is why it is switched back right after.
        zelkor::server::ServerLog::setQuiet(true);
        f.admin.refreshStatuses();
        zelkor::server::ServerLog::setQuiet(false);
        EXPECT_EQ(f.list.rows[0].status, AccountStatus::kNormal) << demo;
        // The stale path does not exist, so this holds only if the refresh wrote the path it found
        // back into the row.
        EXPECT_TRUE(QFileInfo::exists(f.list.rows[0].accountFileName)) << demo;
        EXPECT_EQ(f.list.rows[0].accountVer, QStringLiteral("1.121")) << demo;
        for (std::size_t i : {std::size_t(1), std::size_t(2)}) {
            EXPECT_EQ(f.list.rows[i].status, AccountStatus::kFileMissing) << demo << " " << i;
            // An account without its file loses its connection name, although createAccount had
            // given it one.
            EXPECT_TRUE(f.list.rows[i].connName.isEmpty()) << demo << " " << i;
        }
        EXPECT_EQ(AccountList::load(f.settings.accountListPath).rows[1].status, AccountStatus::kFileMissing);  // saved
    }
}

TEST(AccountRegistry, NamesSurviveDeletingDisablingAndHidingOtherAccounts)
{
    Fixture f;
    QString message;
    for (const char *n : {"一公司", "二公司", "三公司"})
        ASSERT_TRUE(f.admin.createAccount(QString::fromUtf8(n), &message));
    f.registry.initConnections(f.list, f.settings);
    // Kept from the first build, to compare with the name after the list has changed.
    const QString third = f.registry.getConnName(QStringLiteral("三公司"));
    ASSERT_FALSE(third.isEmpty());

    f.list.rows[0].isUse = 0;  // disabled
    // The third account moves from index 2 to index 1. A name derived from the position in the
    // list would change here, and clients holding the old one would reach the wrong account or
    // none.
    f.list.rows.erase(f.list.rows.begin() + 1);  // deleted
    f.registry.initConnections(f.list, f.settings);
    EXPECT_EQ(f.registry.getConnName(QStringLiteral("三公司")), third);
    EXPECT_TRUE(f.registry.getConnName(QStringLiteral("一公司")).isEmpty());
    // A connection name is current only together with its own account: the same name paired with
    // another account is rejected.
    EXPECT_TRUE(f.registry.isCurrent(third, QStringLiteral("三公司")));
    EXPECT_FALSE(f.registry.isCurrent(third, QStringLiteral("一公司")));

    // A new account never gets a name another row had.
    ASSERT_TRUE(f.admin.createAccount(QStringLiteral("丁公司"), &message));
    const QString fourth = f.registry.getConnName(QStringLiteral("丁公司"));
    // The disabled row is still in the list and is compared too, so the new name may not match the
    // one stored there either.
    for (const AccountRow &r : f.list.rows) {
        if (r.accountName != QStringLiteral("丁公司")) {
            EXPECT_NE(r.connName, fourth) << r.accountName.toStdString();
        }
    }
}

TEST(AccountRegistry, LookupRules)
{
    Fixture f;
    // The rows are made by hand and their files do not exist. Lookups go by the status stored in
    // the row, so initConnections needs no database here.
    AccountRow upgrade;
    upgrade.accountName = QStringLiteral("旧账套");
    upgrade.accountFileName = QStringLiteral("/nowhere/old.ydb");
    upgrade.status = AccountStatus::kNeedsUpgrade;
    upgrade.accountVer = QStringLiteral("1.100");
    AccountRow normal = upgrade;
    normal.accountName = QStringLiteral("Abc");
    normal.status = AccountStatus::kNormal;
    AccountRow second = normal;
    second.accountName = QStringLiteral("ABC");
    // The order matters: "Abc" stands before "ABC", and a lookup of "abc" matches both without
    // regard to case, so the earlier row must win.
    f.list.rows = {upgrade, normal, second};
    f.registry.initConnections(f.list, f.settings);

    // The marker lets a caller tell an account that needs an upgrade from an unknown one, which
    // gives an empty string.
    EXPECT_EQ(f.registry.getConnName(QStringLiteral("旧账套")), AccountRegistry::upgradeMarker());
    EXPECT_EQ(f.registry.getConnName(QStringLiteral("abc")), f.list.rows[1].connName);  // the first of equal names
    EXPECT_TRUE(f.registry.getConnName(QStringLiteral("Abc ")).isEmpty());  // not trimmed
    EXPECT_TRUE(f.registry.getConnName(QString()).isEmpty());
    EXPECT_EQ(f.registry.clientAccounts().size(), 3u);
    // In the full list this field holds the database file, whereas the client list carries the
    // connection name, as the check on the added account below shows.
    EXPECT_EQ(f.registry.allAccounts().front().connName, QStringLiteral("/nowhere/old.ydb"));
    EXPECT_EQ(f.registry.clientAccounts().front().dbVer, QStringLiteral("Interbase"));

    // An account added on its own carries the version "1.0" in the full list until the next build.
    const QString added = f.registry.addConnection(QStringLiteral("新账套"), QStringLiteral("/nowhere/new.ydb"),
                                                   AccountStatus::kNormal, f.settings);
    EXPECT_EQ(f.registry.getConnName(QStringLiteral("新账套")), added);
    EXPECT_EQ(f.registry.allAccounts().back().dbVer, QStringLiteral("1.0"));
    EXPECT_EQ(f.registry.clientAccounts().back().connName, added);
    // The definition is changed in place under its existing name; only the new status makes the
    // lookup answer with the marker.
    EXPECT_TRUE(f.registry.modifyConnection(added, QStringLiteral("新账套"), AccountStatus::kNeedsUpgrade,
                                            QStringLiteral("/nowhere/new.ydb"), f.settings));
    EXPECT_EQ(f.registry.getConnName(QStringLiteral("新账套")), AccountRegistry::upgradeMarker());
    EXPECT_TRUE(f.registry.deleteConnection(added, QStringLiteral("新账套")));
    // The first call removed the definition, so a repeated delete finds nothing and reports false.
    EXPECT_FALSE(f.registry.deleteConnection(added, QStringLiteral("新账套")));
    EXPECT_TRUE(f.registry.getConnName(QStringLiteral("新账套")).isEmpty());

    f.settings.dbType = QStringLiteral("SQLServer");
    zelkor::server::ServerLog::setQuiet(true);
    f.registry.initConnections(f.list, f.settings);
    zelkor::server::ServerLog::setQuiet(false);
    // The rebuild drops the definitions made earlier, although the list still has its three rows.
    EXPECT_TRUE(f.registry.clientAccounts().empty());  // not supported on this platform
}

} // namespace accounts_test
