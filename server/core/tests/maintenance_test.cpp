// Backup, restore and validation of accounts on a running server, on the
// embedded engine and (when the test run started one) a Firebird server on
// loopback; the scheduled pass, its due test, folders and names.
#include "testserver.h"

#include "platform/db/attachment.h"
#include "platform/db/resultset.h"
#include "server/core/accountdatabase.h"
#include "server/core/accountmaintenance.h"
#include "server/core/backupschedule.h"
#include "server/core/inifile.h"
#include "server/core/serverlog.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

namespace maintenance_test {

using namespace zelkor;
using namespace zelkor::server;
using server::testing::TestClient;
using server::testing::TestServer;

// Tests that open both accounts list kEast first, and their checks lean on that order:
// rows.front() is read as the row of kEast and rows[1] as the row of kSouth.
const QString kEast = QStringLiteral("华东公司");
const QString kSouth = QStringLiteral("华南公司");

// The parameter picks the engine: false runs a test on the embedded engine, true on the Firebird
// server started for the run. Each TEST_P hands it to TestServer, so the same steps and the same
// expected messages have to hold on both.
class Maintenance : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        // A skip raised in SetUp keeps the test body from running, so without a server the true
        // variants are reported as skipped instead of failing when they connect.
        if (GetParam() && server::testing::TestHome::firebirdServer().isEmpty())
            GTEST_SKIP() << "no Firebird server was started for this run (scripts/test starts one)";
    }
};

// Gives the parameter a readable suffix in place of an index, as in
// Engines/Maintenance.<test>/Embedded. GoogleTest wants these names unique and free of
// punctuation.
std::string engineName(const ::testing::TestParamInfo<bool> &info)
{
    return info.param ? "FirebirdServer" : "Embedded";
}

// Looks the row up by name on every call, so the path is right even after the list was reloaded.
// The account has to be in the list, because the index found is used unchecked.
QString fileOf(TestServer &server, const QString &account)
{
    AccountList &list = server.core().accounts();
    return list.rows[std::size_t(list.indexOfName(account))].accountFileName;
}

// Works on an attachment of its own, past the server's pools, so the server is not told of the
// change. The attachment ends with the function; one left open would make a following
// restoreAccount refuse, as the test with the other attachment shows.
void exec(TestServer &server, const QString &account, const QString &sql)
{
    db::Attachment a = db::Attachment::open(AccountDatabase::paramsFor(server.core().settings(), fileOf(server, account)));
    db::Transaction t = a.begin();
    a.execute(t, sql, QStringLiteral("change the account in a test"));
    t.commit();
}

// Reads the MARK row straight from the account's file, so the answer shows what the file holds and
// not what the server remembers. A missing row gives a null string, which equals none of the marks
// the tests write.
QString mark(TestServer &server, const QString &account)
{
    db::Attachment a = db::Attachment::open(AccountDatabase::paramsFor(server.core().settings(), fileOf(server, account)));
    db::Transaction t = a.begin();
    db::Statement s = a.prepare(t, QStringLiteral("SELECT SYSPARAMVALUE FROM SYSPARAMINFO WHERE SYSPARAMNAME = 'MARK'"),
                                QStringLiteral("read the mark"));
    db::ResultSet rs = s.openCursor(t);
    // The cursor stands before the first row until fetch() succeeds, so the text is taken only
    // after a true result.
    const QString v = rs.fetch() ? rs.row().text(0) : QString();
    rs.close();
    return v;
}

// An UPDATE without a MARK row changes nothing and reports nothing, so a test has to insert the
// row first. The value is pasted into the SQL as it is and must not contain a single quote.
void setMark(TestServer &server, const QString &account, const QString &value)
{
    exec(server, account, QStringLiteral("UPDATE SYSPARAMINFO SET SYSPARAMVALUE = '%1' WHERE SYSPARAMNAME = 'MARK'").arg(value));
}

// A file that cannot be opened gives the same empty array as an empty file, so a comparison of two
// results means something only when the file is known to be readable.
QByteArray bytesOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces whatever the file held and hands the path back, so that a table of cases can create its
// files while it is being initialised.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    // Closing flushes the buffered bytes; the restore that follows opens the file by its path and
    // would otherwise find it short.
    f.close();
    ::chmod(QFile::encodeName(path).constData(), 0644);  // a Firebird server reads it as its own user
    return path;
}

// Another account's clients keep being served while the work runs: a query
// of account B at every turn of the event loop that the work leaves running.
struct Served {
    explicit Served(TestClient &client)
    {
        // An interval of 0 fires whenever the event loop is turned. If backup or restore blocked
        // the loop from start to end, no query would run during them and ok would stay 0 for that
        // time. The lambda keeps references to the client and to this object, so the client has to
        // outlive it.
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [&client, this] {
            try {
                // COUNT(*) gives exactly one row whatever the table holds, so a different number
                // of rows is counted as a failure to serve.
                const data::DataTable t = client.select(QStringLiteral("SELECT COUNT(*) AS N FROM OPERINFO"));
                (t.rows.size() == 1 ? ok : failed)++;
            } catch (const std::exception &) {
                // An exception must not leave a slot, since Qt does not carry it through the event
                // loop. It is counted here and checked at the end of the test.
                ++failed;
            }
        });
        timer.start();
    }
    QTimer timer;
    // Both counters are needed: failed == 0 alone would also hold if the timer had not fired once.
    int ok = 0;
    int failed = 0;
};

// The mark goes from "before" (in the backup) to "after" (in the account) and has to be "before"
// again once the backup is restored. Between these steps the test checks what a backup and a
// restore leave behind: the file, the dates, the version, the status and the safety copy.
TEST_P(Maintenance, BackupChangeRestoreBringsTheDataBackWhileAnotherAccountIsServed)
{
    TestServer server({kEast, kSouth}, GetParam());
    ASSERT_TRUE(server.ok());
    AccountMaintenance &m = server.core().maintenance();
    exec(server, kEast, QStringLiteral("INSERT INTO SYSPARAMINFO (SYSPARAMNAME, SYSPARAMVALUE) VALUES ('MARK', 'before')"));
    TestClient south(server.core().tcpPort());
    ASSERT_TRUE(south.logIn(kSouth));
    // Declared after the client it queries, so it is destroyed first and its timer cannot fire on
    // a client that is gone.
    Served served(south);

    const QString backup = QDir(server.home()).filePath(QStringLiteral("east.ybk"));
    AdminOutcome out = m.backupAccount(kEast, BackupKind::Manual, backup);
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_EQ(out.message, QStringLiteral("账套备份成功！"));
    EXPECT_TRUE(QFileInfo(backup).size() > 0);
    // The backup is written under a .part name, which the failure test further down finds in the
    // log. After a success that name must be gone and just the chosen one left.
    EXPECT_FALSE(QFileInfo::exists(backup + QStringLiteral(".part")));
    const QDateTime backedUp = server.core().accounts().rows.front().backupDate;
    EXPECT_TRUE(backedUp.isValid());
    // The list is loaded again from disk, which shows that the backup date was saved and not
    // merely set in the running server's copy.
    EXPECT_EQ(AccountList::load(server.core().settings().accountListPath).rows.front().backupDate.isValid(), true);
    // The dialog's refusals: an empty name, a file that exists.
    EXPECT_EQ(m.backupAccount(kEast, BackupKind::Manual, QString()).message, QStringLiteral("请选择备份目录并输入备份文件名！"));
    // The file made a moment ago is the duplicate here. The refusal matters for the steps below:
    // they restore from this very file, so it must not be overwritten.
    EXPECT_TRUE(m.backupAccount(kEast, BackupKind::Manual, backup).message.contains(QStringLiteral("已有同名账套文件")));

    setMark(server, kEast, QStringLiteral("after"));
    out = m.restoreAccount(kEast, backup);
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_EQ(out.message, QStringLiteral("账套数据库恢复成功！"));
    // Read through a new attachment, which also shows that the restored file opens and that the
    // restore no longer holds it.
    EXPECT_EQ(mark(server, kEast), QStringLiteral("before"));
    out = m.validateAccount(kEast);
    EXPECT_TRUE(out.ok) << out.message.toStdString();
    const AccountRow &row = server.core().accounts().rows.front();
    EXPECT_EQ(row.accountVer, QStringLiteral("1.121"));
    EXPECT_EQ(row.status, AccountStatus::kNormal);
    // The safety backup before the restore holds the changed data's moment.
    const QDir safety(QDir(server.home()).filePath(QStringLiteral("DBBackup/恢复账套时自动备份")));
    // The restore itself makes this copy, under the account's name in a folder of its own. The two
    // refused backups above were of the Manual kind and add nothing here, so exactly one file is
    // expected.
    EXPECT_EQ(safety.entryList({kEast + QStringLiteral("_*.ybk")}, QDir::Files).size(), 1);

    server.core().clients();  // account B was served throughout
    // Stopped before the counters are read, so that no further query can run between the two
    // checks.
    served.timer.stop();
    EXPECT_EQ(served.failed, 0);
    EXPECT_GT(served.ok, 0);
}

// The version and status are read again from the restored file: a backup of
// an older version makes the account one that needs an upgrade, its
// connection the upgrade's marker.
TEST_P(Maintenance, ARestoreOfAnOlderVersionNeedsAnUpgrade)
{
    TestServer server({kEast}, GetParam());
    ASSERT_TRUE(server.ok());
    AccountMaintenance &m = server.core().maintenance();
    // The backup is taken while DBVER is 1.100, then the live account is set back to 1.121. The
    // 1.100 expected at the end can therefore come only from the restored file, not from a value
    // left in the account.
    exec(server, kEast, QStringLiteral("UPDATE SYSPARAMINFO SET SYSPARAMVALUE = '1.100' WHERE SYSPARAMNAME = 'DBVER'"));
    const QString old = QDir(server.home()).filePath(QStringLiteral("old.ybk"));
    ASSERT_TRUE(m.backupAccount(kEast, BackupKind::Manual, old).ok);
    exec(server, kEast, QStringLiteral("UPDATE SYSPARAMINFO SET SYSPARAMVALUE = '1.121' WHERE SYSPARAMNAME = 'DBVER'"));
    const AdminOutcome out = m.restoreAccount(kEast, old);
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_EQ(server.core().accounts().rows.front().status, AccountStatus::kNeedsUpgrade);
    EXPECT_EQ(server.core().accounts().rows.front().accountVer, QStringLiteral("1.100"));
    // The registry has to follow the list: for such an account it hands out the marker where a
    // connection name would stand. Checking the row alone would miss a registry that still names
    // the old connection.
    EXPECT_EQ(server.core().registry().getConnName(kEast), AccountRegistry::upgradeMarker());
}

// And the other way: an account that needs an upgrade, restored from a backup
// of the current version, is normal again and takes logins.
TEST_P(Maintenance, ARestoreOfTheCurrentVersionMakesTheAccountNormalAgain)
{
    TestServer server({kEast}, GetParam());
    ASSERT_TRUE(server.ok());
    AccountMaintenance &m = server.core().maintenance();
    const QString backup = QDir(server.home()).filePath(QStringLiteral("east.ybk"));
    ASSERT_TRUE(m.backupAccount(kEast, BackupKind::Manual, backup).ok);
    exec(server, kEast, QStringLiteral("UPDATE SYSPARAMINFO SET SYSPARAMVALUE = '1.100' WHERE SYSPARAMNAME = 'DBVER'"));
    // exec changed the file behind the server's back, so the list still says normal until
    // refresh() reads the version again. The two asserts make sure the test really starts from an
    // account that needs an upgrade.
    server.core().administration().refresh();
    ASSERT_EQ(server.core().accounts().rows.front().status, AccountStatus::kNeedsUpgrade);
    ASSERT_EQ(server.core().registry().getConnName(kEast), AccountRegistry::upgradeMarker());
    const AdminOutcome out = m.restoreAccount(kEast, backup);
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_EQ(server.core().accounts().rows.front().status, AccountStatus::kNormal);
    EXPECT_EQ(server.core().accounts().rows.front().accountVer, QStringLiteral("1.121"));
    // A login goes through the registry's connection name, so it shows that the marker was
    // replaced as well as the status.
    TestClient east(server.core().tcpPort());
    EXPECT_TRUE(east.logIn(kEast));
}

// The account marked "kept" and backed up into good.ybk (*good), then marked
// "current": a restore refused leaves "current".
void backUpThenChange(TestServer &server, QString *good)
{
    // Inserts the row that setMark later updates. The helper returns void because ASSERT_TRUE
    // needs that; a failed assert leaves just this helper, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop too.
    exec(server, kEast, QStringLiteral("INSERT INTO SYSPARAMINFO (SYSPARAMNAME, SYSPARAMVALUE) VALUES ('MARK', 'kept')"));
    *good = QDir(server.home()).filePath(QStringLiteral("good.ybk"));
    ASSERT_TRUE(server.core().maintenance().backupAccount(kEast, BackupKind::Manual, *good).ok);
    setMark(server, kEast, QStringLiteral("current"));
}

// Runs three unusable files against one account in turn. The mark is read after each, so the case
// that changed the account is the one named in the failure.
TEST_P(Maintenance, BadBackupsLeaveTheAccountAsItWas)
{
    TestServer server({kEast}, GetParam());
    ASSERT_TRUE(server.ok());
    AccountMaintenance &m = server.core().maintenance();
    QString good;
    ASSERT_NO_FATAL_FAILURE(backUpThenChange(server, &good));
    // The truncated case is cut from a real backup: it begins as a valid file and breaks off
    // halfway, which a look at the beginning alone would not reveal.
    const QByteArray backupBytes = bytesOf(good);

    const QString home = server.home();
    struct Case {
        const char *name;
        QString file;
    };
    // writeFile makes the files readable to others, so on the Firebird server too the refusal
    // comes from their contents and not from missing rights. "foreign" is 70000 bytes of 'x': long
    // enough not to pass for an empty file, yet no backup.
    const Case cases[] = {
        {"truncated", writeFile(QDir(home).filePath(QStringLiteral("half.ybk")), backupBytes.left(backupBytes.size() / 2))},
        {"empty", writeFile(QDir(home).filePath(QStringLiteral("empty.ybk")), QByteArray())},
        {"foreign", writeFile(QDir(home).filePath(QStringLiteral("foreign.ybk")), QByteArray(70000, 'x'))},
    };
    for (const Case &c : cases) {
        const AdminOutcome out = m.restoreAccount(kEast, c.file);
        EXPECT_FALSE(out.ok) << c.name;
        EXPECT_TRUE(out.message.startsWith(QStringLiteral("恢复账套数据库失败！错误信息如下："))) << c.name << " "
                                                                                        << out.message.toStdString();
        // The ending promises the operator that the account was not changed; the mark read next
        // holds the restore to that promise.
        EXPECT_TRUE(out.message.endsWith(QStringLiteral("所选文件不是有效的账套备份文件，或备份文件不完整、已损坏。\r\n账套未改动。")))
            << c.name << " " << out.message.toStdString();
        EXPECT_EQ(mark(server, kEast), QStringLiteral("current")) << c.name;
    }
    // No temporary restore file stays beside the account.
    EXPECT_EQ(QDir(QFileInfo(fileOf(server, kEast)).path()).entryList({QStringLiteral("*restore*")}, QDir::Files | QDir::Hidden).size(), 0);
    // Validation and a login after three failed restores show that the account was not left out of
    // service by one of them.
    EXPECT_TRUE(m.validateAccount(kEast).ok);
    TestClient client(server.core().tcpPort());
    EXPECT_TRUE(client.logIn(kEast));
}

// Two kinds of users stand in the way of a restore: a client logged in to the server, and an
// attachment the server knows nothing of. They are refused with different messages, so the test
// brings them in one after the other.
TEST_P(Maintenance, OtherUsersOfTheAccountRefuseTheRestoreAndLeaveItAsItWas)
{
    TestServer server({kEast}, GetParam());
    ASSERT_TRUE(server.ok());
    AccountMaintenance &m = server.core().maintenance();
    QString good;
    ASSERT_NO_FATAL_FAILURE(backUpThenChange(server, &good));

    // A client of the account: refused before anything is done.
    {
        TestClient client(server.core().tcpPort());
        ASSERT_TRUE(client.logIn(kEast));
        // The server's count of clients is waited for instead of assumed; a restore tried before
        // the client is counted would not test this refusal.
        ASSERT_TRUE(client.waitFor([&] { return server.core().clientsOn(kEast); }));
        const AdminOutcome out = m.restoreAccount(kEast, good);
        EXPECT_EQ(out.message, QStringLiteral("已有用户连接此账套，请通知客户端用户退出系统后再进行恢复账套操作！"));
        client.login.Logout();
        // Without this wait the next block could be refused because of the departing client, and
        // the outside attachment would go untested.
        ASSERT_TRUE(client.waitFor([&] { return !server.core().clientsOn(kEast); }));
    }
    EXPECT_EQ(mark(server, kEast), QStringLiteral("current"));

    // Another attachment to the file: refused, the file stays the same file with the same data.
    {
        // Opened directly on the file, so clientsOn() does not count it; the refusal has to come
        // from the work on the database itself. It stays open until the end of the block.
        db::Attachment other = db::Attachment::open(AccountDatabase::paramsFor(server.core().settings(), fileOf(server, kEast)));
        struct stat before {};
        ::stat(QFile::encodeName(fileOf(server, kEast)).constData(), &before);
        const QByteArray bytes = bytesOf(fileOf(server, kEast));
        const AdminOutcome out = m.restoreAccount(kEast, good);
        EXPECT_FALSE(out.ok);
        EXPECT_TRUE(out.message.contains(QStringLiteral("其他连接"))) << out.message.toStdString();
        struct stat after {};
        ::stat(QFile::encodeName(fileOf(server, kEast)).constData(), &after);
        // The same inode means that no new file was moved into the account's place, and the same
        // bytes below mean that nothing was written into the old one. Either check alone would
        // miss the other kind of change.
        EXPECT_EQ(before.st_ino, after.st_ino);
        EXPECT_TRUE(bytesOf(fileOf(server, kEast)) == bytes);
    }
    EXPECT_EQ(mark(server, kEast), QStringLiteral("current"));

    // And the account is still usable.
    TestClient client(server.core().tcpPort());
    EXPECT_TRUE(client.logIn(kEast));
    // One row shows that the login also leads to working queries, and that the MARK row was
    // neither lost nor doubled.
    EXPECT_EQ(client.select(QStringLiteral("SELECT SYSPARAMVALUE FROM SYSPARAMINFO WHERE SYSPARAMNAME = 'MARK'")).rows.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, Maintenance, ::testing::Values(false, true), engineName);

TEST(BackupSchedule, DueTest)
{
    const QDate wed(2024, 3, 6);  // a Wednesday
    const auto at = [](const QDate &d, int h, int m) { return QDateTime(d, QTime(h, m)); };
    struct Case {
        const char *name;
        // 天 is daily, 周 weekly and 月 monthly. Another type, such as 年 in the last case, is not due
        // even when the last backup was the day before.
        const char *dayType;
        // Read according to the day type: a weekday name for 周, a day number such as 6号 for 月. An
        // unknown weekday counts as Friday and a missing number as the 1st; the daily cases leave
        // it empty.
        const char *dayName;
        // Hours and minutes. Text that is no time counts as 12:00, which the "abc" cases pin from
        // both sides: due at 12:00, not due at 11:59.
        const char *dayTime;
        // Compared with the scheduled moment, not just with the day: a backup at 01:00 today does
        // not settle a schedule of 23:00 today.
        QDateTime last;
        QDateTime now;
        bool due;
    };
    // The scheduled minute itself counts: daily at 02:00 is due at 02:00 and not at 01:59. With
    // wed as 6 March, addDays(2) is Friday 8 March, the day the unknown weekday falls on. Day 31
    // is not moved to the end of a short month, so 30 April at 23:59 is not due. In the case
    // without a number the last backup is 29 February 2024, and 1 April at 08:00 is due.
    const Case cases[] = {
        {"daily, last yesterday, now past the time", "天", "", "02:00", at(wed.addDays(-1), 2, 5), at(wed, 2, 0), true},
        {"daily, before the time", "天", "", "02:00", at(wed.addDays(-1), 2, 5), at(wed, 1, 59), false},
        {"daily, done today after the time", "天", "", "02:00", at(wed, 2, 10), at(wed, 3, 0), false},
        {"daily, last today before the time", "天", "", "23:00", at(wed, 1, 0), at(wed, 23, 0), true},
        {"weekly on Wednesday", "周", "星期三", "12:00", at(wed.addDays(-7), 12, 0), at(wed, 12, 1), true},
        {"weekly on Wednesday, a Thursday", "周", "星期三", "12:00", at(wed.addDays(-7), 12, 0), at(wed.addDays(1), 12, 1), false},
        {"weekly, unknown name means Friday", "周", "礼拜", "12:00", at(wed, 0, 0), at(wed.addDays(2), 12, 1), true},
        {"weekly, unknown name on a Wednesday", "周", "礼拜", "12:00", at(wed, 0, 0), at(wed, 12, 1), false},
        {"monthly on the 6th", "月", "6号", "12:00", at(wed.addDays(-30), 0, 0), at(wed, 12, 0), true},
        {"monthly 31 in a 30-day month", "月", "31号", "00:00", at(QDate(2024, 4, 1), 0, 0), at(QDate(2024, 4, 30), 23, 59), false},
        {"monthly, no number means the 1st", "月", "号", "00:00", at(QDate(2024, 3, 1), 0, 0).addDays(-1), at(QDate(2024, 4, 1), 8, 0), true},
        {"a day time that is no time means 12:00", "天", "", "abc", at(wed.addDays(-1), 0, 0), at(wed, 12, 0), true},
        {"... and not before", "天", "", "abc", at(wed.addDays(-1), 0, 0), at(wed, 11, 59), false},
        {"another day type", "年", "", "00:00", at(wed.addDays(-1), 0, 0), at(wed, 12, 0), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BackupSchedule::IsBackupDue(QString::fromUtf8(c.dayType), QString::fromUtf8(c.dayName),
                                              QString::fromUtf8(c.dayTime), c.last, c.now),
                  c.due)
            << c.name;
    // An unreadable date falls back to one long past, so a damaged setting leads to a backup and
    // not to a schedule that waits for good.
    EXPECT_EQ(BackupSchedule::lastBackupOf(QStringLiteral("not a date")), QDateTime(QDate(2014, 2, 25), QTime(12, 30)));
    EXPECT_EQ(BackupSchedule::lastBackupOf(QStringLiteral("2024-03-05 14:30:10")), QDateTime(QDate(2024, 3, 5), QTime(14, 30, 10)));
}

// Needs no running server, just a home folder and settings. A fixed moment, 5 March 2024 at 14:30,
// makes the expected folder and file names exact.
TEST(BackupSchedule, FoldersAndNames)
{
    server::testing::TestHome home;
    ServerSettings settings = ServerSettings::load(home.path());
    const QDateTime t(QDate(2024, 3, 5), QTime(14, 30));
    settings.backupPath = QDir(home.path()).filePath(QStringLiteral("Backup"));
    QDir().mkpath(settings.backupPath);
    // Scheduled backups are sorted by month, so 5 March goes into 2024年03月. Safety backups,
    // further down, share one folder whatever the month.
    const QString folder = BackupSchedule::folderFor(settings, BackupKind::Scheduled, t);
    EXPECT_EQ(folder, QDir(settings.backupPath).filePath(QStringLiteral("2024年03月")));
    const QString first = BackupSchedule::freeBackupFile(folder, kEast, t);
    EXPECT_EQ(first, QDir(folder).filePath(QStringLiteral("华东公司_2024-03-05_14-30.ybk")));
    // One byte is enough: a name counts as taken when the file exists, and the next free one gets
    // _2 before the extension.
    writeFile(first, "x");
    EXPECT_EQ(BackupSchedule::freeBackupFile(folder, kEast, t), QDir(folder).filePath(QStringLiteral("华东公司_2024-03-05_14-30_2.ybk")));
    EXPECT_EQ(BackupSchedule::folderFor(settings, BackupKind::Safety, t),
              QDir(settings.backupPath).filePath(QStringLiteral("恢复账套时自动备份")));
    // An empty BackupPath: DBBackup in the home folder, never the root.
    settings.backupPath.clear();
    EXPECT_EQ(BackupSchedule::folderFor(settings, BackupKind::Scheduled, t), QDir(home.path()).filePath(QStringLiteral("DBBackup/2024年03月")));
    // A folder that cannot be made: DBBackup in the home folder.
    settings.backupPath = QStringLiteral("/proc/no-such-place");
    // Directories cannot be created under /proc, not even by root. The fallback is DBBackup itself
    // without a month folder, unlike the empty path above, which still gets one.
    EXPECT_EQ(BackupSchedule::folderFor(settings, BackupKind::Scheduled, t), QDir(home.path()).filePath(QStringLiteral("DBBackup")));
    // The names hold what would break a path or a quoted string: separators of both kinds, the
    // parent folder, quotes. The checks say what must be gone, not which character takes its
    // place.
    for (const char *name : {"a/b", "..", "x\\y:z*?", "q\"'"}) {
        const QString part = BackupSchedule::safeFilePart(QString::fromUtf8(name));
        EXPECT_FALSE(part.contains(QLatin1Char('/')) || part.contains(QLatin1Char('\\')) || part == QStringLiteral("..")
                     || part.contains(QLatin1Char('"')))
            << name << " " << part.toStdString();
    }
}

TEST(BackupSchedule, ScheduledPassNamesTheFailedAccounts)
{
    TestServer server({kEast, kSouth});
    ASSERT_TRUE(server.ok());
    ServerSettings &settings = server.core().settings();
    // A daily schedule at 00:00 has its time behind it at every hour, and the last backup lies
    // years back, so the pass is due whenever the test runs.
    settings.dayType = QStringLiteral("天");
    settings.dayTime = QStringLiteral("00:00");
    settings.lastBackupDate = QStringLiteral("2014-02-25 12:30");
    // Account B's file is gone: its backup fails, A's is written.
    ASSERT_TRUE(QFile::rename(fileOf(server, kSouth), fileOf(server, kSouth) + QStringLiteral(".away")));
    // Taken once and passed in, so that the month folder, the saved date and the notice can be
    // compared exactly even if the clock moves on during the pass.
    const QDateTime now = QDateTime::currentDateTime();
    AccountMaintenance::ScheduledPass pass = server.core().maintenance().runScheduledPass(now);
    ASSERT_TRUE(pass.due);
    ASSERT_EQ(pass.failures.size(), 1);
    EXPECT_TRUE(pass.failures.front().startsWith(kSouth)) << pass.failures.front().toStdString();
    EXPECT_TRUE(pass.notice.contains(QStringLiteral("以下账套备份失败"))) << pass.notice.toStdString();
    EXPECT_TRUE(pass.notice.contains(kSouth));
    // One failed account is enough to withhold the success notice, although the backup of kEast
    // was written.
    EXPECT_FALSE(pass.notice.contains(QStringLiteral("执行自动备份成功")));
    const QDir month(QDir(server.home()).filePath(QStringLiteral("DBBackup/") + now.toString(QStringLiteral("yyyy年MM月"))));
    EXPECT_EQ(month.entryList({kEast + QStringLiteral("_*.ybk")}, QDir::Files).size(), 1);
    EXPECT_EQ(month.entryList({kSouth + QStringLiteral("_*")}, QDir::Files).size(), 0);
    EXPECT_TRUE(server.core().accounts().rows[1].backupDate.isNull());
    // LastBackupDate moved on in the file: not due again today.
    const ServerSettings reread = ServerSettings::load(server.home());
    // The date moves on despite the failure, so the failed account is not tried again by the next
    // check on the same day; the notice is what tells the operator.
    EXPECT_EQ(reread.lastBackupDate, now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    EXPECT_FALSE(server.core().maintenance().runScheduledPass(now).due);

    // All well: the plain notice.
    ASSERT_TRUE(QFile::rename(fileOf(server, kSouth) + QStringLiteral(".away"), fileOf(server, kSouth)));
    // The first pass moved this date to now, so it is set back to make the pass due again. The
    // later moment passed below gives the notice a minute of its own to be checked against.
    settings.lastBackupDate = QStringLiteral("2014-02-25 12:30");
    pass = server.core().maintenance().runScheduledPass(now.addSecs(60));
    EXPECT_TRUE(pass.failures.isEmpty()) << pass.notice.toStdString();
    EXPECT_EQ(pass.notice, QStringLiteral("系统于") + now.addSecs(60).toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                               + QStringLiteral("执行自动备份成功！"));
}

} // namespace maintenance_test

namespace maintenance_test {

// While an account is out of service its logins are refused with the reason;
// other accounts log in as ever, and the account is back after resume().
TEST(Maintenance, ASuspendedAccountRefusesLoginsWithItsReason)
{
    // Two accounts are opened so that the refusal can be shown to hit kEast alone while kSouth
    // still lets its clients in.
    TestServer server({kEast, kSouth});
    ASSERT_TRUE(server.ok());
    AccountRegistry &registry = server.core().registry();
    // suspend() and resume() take the connection name, not the account name. It is fetched while
    // the account is in service and kept, so both calls get the same one.
    const QString conn = registry.getConnName(kEast);
    registry.suspend(conn);
    TestClient refused(server.core().tcpPort());
    // The refusal arrives as an exception carrying the reason. A login that returns normally is
    // recorded as a failure, and the test still goes on to resume the account.
    try {
        refused.logIn(kEast);
        ADD_FAILURE() << "the login went through";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(AccountRegistry::maintenanceMessage())) << e.what();
    }
    TestClient other(server.core().tcpPort());
    EXPECT_TRUE(other.logIn(kSouth));
    registry.resume(conn);
    TestClient back(server.core().tcpPort());
    EXPECT_TRUE(back.logIn(kEast));
}

// The backup timer runs the scheduled pass on its own, with or without a
// window, and tells its notice.
TEST(Maintenance, TheBackupTimerRunsTheScheduledPass)
{
    TestServer server({kEast});
    ASSERT_TRUE(server.ok());
    ServerCore &core = server.core();
    // runScheduledPass is called directly in the test above; here the timer decides, so the
    // automatic backup has to be switched on as well as being due.
    core.settings().autoBackupDB = QStringLiteral("True");
    core.settings().dayType = QStringLiteral("天");
    core.settings().dayTime = QStringLiteral("00:00");
    core.settings().lastBackupDate = QStringLiteral("2014-02-25 12:30");
    QStringList notices;
    QObject::connect(&core, &ServerCore::scheduledBackupDone, [&](const QString &notice) { notices << notice; });
    // Replaces the usual wait between checks, so the first pass starts as soon as the event loop
    // runs.
    core.backupTimer().setInterval(0);
    core.backupTimer().start();
    // The timer fires only while events are processed, which this wait does for up to 30 seconds;
    // a plain sleep would see no notice.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notices.isEmpty(); }, 30000));
    EXPECT_TRUE(notices.front().endsWith(QStringLiteral("执行自动备份成功！"))) << notices.front().toStdString();
    EXPECT_TRUE(core.accounts().rows.front().backupDate.isValid());
    EXPECT_TRUE(core.backupTimer().isActive());  // armed again for the next check
    // Stopped before the test ends, because notices, which the connected lambda refers to, is
    // destroyed before the server.
    core.backupTimer().stop();
}

// Backup and validation failures are told in Chinese, naming the file the
// operator chose and never the temporary file; the engine's text goes to the log.
TEST(Maintenance, BackupAndValidationFailuresAreToldInChinese)
{
    TestServer server({kEast});
    ASSERT_TRUE(server.ok());
    AccountMaintenance &m = server.core().maintenance();
    QStringList logged;
    // setSink returns the sink it replaces. The lambda refers to logged, so the old sink has to be
    // back in place before that list goes out of scope.
    const ServerLog::Sink before = ServerLog::setSink([&](const QString &line) { logged << line; });
    // Tells Chinese text from the engine's own. The message of the failed backup is compared in
    // full instead, since the path it names contains Latin letters.
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));

    // No file can be created in /proc, so the backup fails at its first write. The operator is
    // told of x.ybk, the name asked for, while the log has x.ybk.part, the name really tried.
    AdminOutcome out = m.backupAccount(kEast, BackupKind::Manual, QStringLiteral("/proc/x.ybk"));
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.message, QStringLiteral("备份账套失败，错误信息如下：\r\n无法创建备份文件/proc/x.ybk，请检查备份目录是否存在以及是否有写入权限。"));
    EXPECT_TRUE(logged.join(u'\n').contains(QStringLiteral("/proc/x.ybk.part"))) << logged.join(u'\n').toStdString();

    // Emptied so that the later check for Latin letters cannot be met by lines of the failed
    // backup.
    logged.clear();
    ASSERT_TRUE(QFile::rename(fileOf(server, kEast), fileOf(server, kEast) + QStringLiteral(".away")));
    out = m.validateAccount(kEast);
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.message.startsWith(QStringLiteral("账套校验发现错误！错误信息如下：\r\n"))) << out.message.toStdString();
    EXPECT_FALSE(out.message.contains(latin)) << out.message.toStdString();
    EXPECT_TRUE(logged.join(u'\n').contains(latin)) << "the engine's text is logged";
    ServerLog::setSink(before);
    ASSERT_TRUE(QFile::rename(fileOf(server, kEast) + QStringLiteral(".away"), fileOf(server, kEast)));
    // With the file back the same call succeeds, so the failed validation left nothing behind that
    // blocks the account.
    EXPECT_TRUE(m.validateAccount(kEast).ok);
}

} // namespace maintenance_test
