// Corvane.ini: defaults, round trip of the scrambled credentials, damaged files.
#include "server/core/accountlist.h"
#include "server/core/serverlog.h"
#include "server/core/serversettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace settings_test {

using zelkor::server::AccountList;
using zelkor::server::AccountRow;
using zelkor::server::ServerSettings;

// Checks the server's settings and account list by saving them to a temporary folder, loading them
// again from the path and comparing the result, often with the raw bytes as well. The two
// damaged-file tests share one path: plant broken bytes with writeAll, load with the log quiet,
// compare the ".bad" copy byte for byte, then load again. readAll answers an empty array for a
// file that cannot be opened, so a missing file shows up as a failed comparison.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed ASSERT_TRUE leaves only this helper, so the calling test runs on. The file is closed
// when f goes out of scope, so the bytes are on disk before the test loads them.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

TEST(ServerSettings, DefaultsWithoutAFileAndTheFileWritten)
{
    QTemporaryDir home;
    // Loading from an empty home also writes: the checks below expect the ini file and DocFolder
    // to exist afterwards.
    const ServerSettings s = ServerSettings::load(home.path());
    EXPECT_EQ(s.port, 9098);
    EXPECT_EQ(s.webPort, 9099);
    EXPECT_EQ(s.dbType, QStringLiteral("FireBird"));
    EXPECT_TRUE(s.dbServer.isEmpty());  // the embedded engine
    EXPECT_EQ(s.dbUser, QStringLiteral("SYSDBA"));
    EXPECT_TRUE(s.dbPwd.isEmpty());
    EXPECT_FALSE(s.enableWebCalls);
    EXPECT_FALSE(s.backupTimerEnabled());
    EXPECT_EQ(s.docSavePath, QDir(home.path()).filePath(QStringLiteral("DocFolder")));
    EXPECT_TRUE(QDir(s.docSavePath).exists());
    EXPECT_TRUE(QFile::exists(s.filePath()));
    EXPECT_EQ(s.accountListPath, QDir(home.path()).filePath(QStringLiteral("AccountSet.xml")));
}

TEST(ServerSettings, CredentialsAreStoredScrambledAndReadBack)
{
    QTemporaryDir home;
    ServerSettings s = ServerSettings::load(home.path());
    s.dbUser = QStringLiteral("SYSDBA");
    // The Chinese half proves that text outside Latin-1 survives the scrambling; the ASCII half
    // can be searched for in the raw bytes below.
    s.dbPwd = QStringLiteral("密码masterkey");
    s.port = 9200;
    s.dayType = QStringLiteral("周");
    ASSERT_TRUE(s.save());
    const QByteArray first = readAll(s.filePath());
    EXPECT_FALSE(first.contains("masterkey"));
    EXPECT_FALSE(first.contains("DBUser=SYSDBA"));
    // Nothing changed between the two saves, yet the bytes must differ. Settings files can
    // therefore be compared only by the values loaded from them.
    ASSERT_TRUE(s.save());
    EXPECT_NE(readAll(s.filePath()), first);  // scrambled anew on every save

    const ServerSettings back = ServerSettings::load(home.path());
    EXPECT_EQ(back.dbUser, QStringLiteral("SYSDBA"));
    EXPECT_EQ(back.dbPwd, QStringLiteral("密码masterkey"));
    EXPECT_EQ(back.port, 9200);
    EXPECT_EQ(back.dayType, QStringLiteral("周"));

    // An empty password stays empty; the backup time moves only with the backup timer.
    ServerSettings again = back;
    again.dbPwd.clear();
    again.lastBackupDate = QStringLiteral("2030-01-01 00:00:00");
    ASSERT_TRUE(again.save());
    // The line break straight after the equals sign shows that an empty password is written as
    // nothing, not as scrambled empty text.
    EXPECT_TRUE(readAll(s.filePath()).contains("DBPwd=\n"));
    EXPECT_TRUE(ServerSettings::load(home.path()).dbPwd.isEmpty());
    // save() ran with 2030 in the object, but the file still answers 2014-02-25 12:00; only
    // saveLastBackupDate() below moves it.
    EXPECT_EQ(ServerSettings::load(home.path()).lastBackupDate, QStringLiteral("2014-02-25 12:00"));
    ASSERT_TRUE(again.saveLastBackupDate());
    EXPECT_EQ(ServerSettings::load(home.path()).lastBackupDate, QStringLiteral("2030-01-01 00:00:00"));
}

// The comparison is case-sensitive: "false", "FALSE" and an empty value all leave the timer on.
TEST(ServerSettings, BackupTimerIsOffOnlyForExactlyFalse)
{
    ServerSettings s;
    for (const char *v : {"True", "false", "", "FALSE"}) {
        s.autoBackupDB = QString::fromLatin1(v);
        EXPECT_TRUE(s.backupTimerEnabled()) << v;
    }
    s.autoBackupDB = QStringLiteral("False");
    EXPECT_FALSE(s.backupTimerEnabled());
}

TEST(ServerSettings, UnreadablePasswordKeepsTheFileAsideAndStarts)
{
    QTemporaryDir home;
    zelkor::server::ServerLog::setQuiet(true);
    const QString path = QDir(home.path()).filePath(QStringLiteral("Corvane.ini"));
    const QByteArray damaged = "[SysParm]\nPort=9300\n[DBParm]\nDBServer=127.0.0.1/3051\nDBPwd=XYZ!\n";
    writeAll(path, damaged);
    QStringList problems;
    const ServerSettings s = ServerSettings::load(home.path(), &problems);
    // The log is switched back on before the first ASSERT, because a failing ASSERT leaves the
    // test at once and would keep the log quiet for the tests after it.
    zelkor::server::ServerLog::setQuiet(false);
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems.first().contains(QStringLiteral("DBPwd")));
    // Only the unreadable field is lost: port and server from the same file are kept, and the
    // password comes back empty.
    EXPECT_EQ(s.port, 9300);
    EXPECT_EQ(s.dbServer, QStringLiteral("127.0.0.1/3051"));
    EXPECT_TRUE(s.dbPwd.isEmpty());
    EXPECT_EQ(readAll(path + QStringLiteral(".bad")), damaged);
    EXPECT_EQ(ServerSettings::load(home.path()).port, 9300);  // a fresh, readable file
}

TEST(AccountList, RoundTripOfEveryColumn)
{
    QTemporaryDir home;
    const QString path = QDir(home.path()).filePath(QStringLiteral("AccountSet.xml"));
    AccountList list;
    AccountRow r;
    r.accountName = QStringLiteral("华东公司");
    r.accountDesc = QStringLiteral("华东公司");
    r.accountFileName = QStringLiteral("/srv/Data/hdgs.ydb");
    r.accountVer = QStringLiteral("1.117");
    // The 345 milliseconds matter: the file writes them straight after the seconds without a
    // separator, so 14:30:12.345 becomes "14:30:12345" and must be read back to the same moment.
    r.createDate = QDateTime(QDate(2024, 3, 5), QTime(14, 30, 12, 345));
    r.autoBackup = 1;
    r.isUse = 0;
    r.status = QStringLiteral("正常");
    r.connName = QStringLiteral("IBDB7");
    list.rows.push_back(r);
    ASSERT_TRUE(list.save(path));
    const QByteArray xml = readAll(path);
    EXPECT_TRUE(xml.contains("CREATE_DATE=\"20240305T14:30:12345\"")) << xml.constData();
    EXPECT_TRUE(xml.contains("<DATAPACKET Version=\"2.0\">"));

    const AccountList back = AccountList::load(path);
    // An ASSERT, since front() on an empty list is undefined.
    ASSERT_EQ(back.rows.size(), 1u);
    const AccountRow &b = back.rows.front();
    EXPECT_EQ(b.accountName, r.accountName);
    EXPECT_EQ(b.accountFileName, r.accountFileName);
    EXPECT_EQ(b.createDate, r.createDate);
    // The backup date was never set, and must come back as an invalid date rather than some
    // default moment.
    EXPECT_FALSE(b.backupDate.isValid());
    EXPECT_EQ(b.isUse, 0);
    EXPECT_EQ(b.connName, QStringLiteral("IBDB7"));
    EXPECT_EQ(back.indexOfName(QStringLiteral("华东公司")), 0);
    // The row has isUse 0, so it is found by name but left out of the visible rows.
    EXPECT_EQ(back.visibleRows(true).size(), 0u);
}

TEST(AccountList, DamagedFileIsKeptAndTheReadableRowsServe)
{
    QTemporaryDir home;
    zelkor::server::ServerLog::setQuiet(true);
    const QString path = QDir(home.path()).filePath(QStringLiteral("AccountSet.xml"));
    // The text breaks off inside the second ROW's first attribute, so only account "A" is complete
    // and can be recovered.
    const QByteArray damaged = "<?xml version=\"1.0\"?><DATAPACKET Version=\"2.0\"><ROWDATA>"
                               "<ROW ACCOUNT_NAME=\"A\" ACCOUNT_FILENAME=\"/a.ydb\" ISUSE=\"1\"/><ROW ACCOUNT_NAME=";
    writeAll(path, damaged);
    QString problem;
    const AccountList list = AccountList::load(path, &problem);
    zelkor::server::ServerLog::setQuiet(false);
    EXPECT_TRUE(problem.contains(path));
    ASSERT_EQ(list.rows.size(), 1u);
    EXPECT_EQ(list.rows.front().accountName, QStringLiteral("A"));
    EXPECT_EQ(readAll(path + QStringLiteral(".bad")), damaged);
    EXPECT_EQ(AccountList::load(path).rows.size(), 1u);
}

} // namespace settings_test
