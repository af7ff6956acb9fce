// The command line's backup and restore of an account: exit codes, the
// scheduled name without a file, and a backup killed midway that leaves no
// backup under its name, BACKUP_DATE as it was and a sound account.
#include "testhome.h"
#include "testserver.h"

#include "platform/db/attachment.h"
#include "platform/db/resultset.h"
#include "platform/db/servicemanager.h"
#include "server/core/accountadministration.h"
#include "server/core/accountdatabase.h"
#include "server/core/accountlist.h"
#include "server/core/instancelock.h"
#include "server/core/serversettings.h"
#include "testing/eventwait.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <ostream>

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
    p.waitForFinished(zelkor::testing::kEventWaitMs);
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

TEST(CommandLine, BackupExitCodesAndTheScheduledName)
{
    TestHome home;
    ASSERT_TRUE(home.ok());
    ASSERT_EQ(runToEnd(home.path(), {QStringLiteral("--create-account"), kEast}), 0);
    const ServerSettings settings = ServerSettings::load(home.path());

    // Without a file: the scheduled folder and name.
    ASSERT_EQ(runToEnd(home.path(), {QStringLiteral("--backup-account"), kEast}), 0);
    const QString month = QDir(home.path()).filePath(QStringLiteral("DBBackup/")
                                                     + QDate::currentDate().toString(QStringLiteral("yyyy年MM月")));
    EXPECT_EQ(QDir(month).entryList({kEast + QStringLiteral("_*.ybk")}, QDir::Files).size(), 1);
    const QString first = QDir(home.path()).filePath(QStringLiteral("first.ybk"));
    ASSERT_EQ(runToEnd(home.path(), {QStringLiteral("--backup-account"), kEast, first}), 0);
    EXPECT_EQ(runToEnd(home.path(), {QStringLiteral("--backup-account"), kEast, first}), 1);  // never over a file
    EXPECT_EQ(runToEnd(home.path(), {QStringLiteral("--backup-account"), QStringLiteral("无此账套")}), 1);
    ASSERT_TRUE(backupDateOf(settings).isValid());
}

// Restores: the good backup; without a file; while a server holds the home
// (a backup too).
TEST(CommandLine, RestoreExitCodesAndAServerHoldingTheHome)
{
    TestHome home;
    ASSERT_TRUE(home.ok());
    ASSERT_EQ(runToEnd(home.path(), {QStringLiteral("--create-account"), kEast}), 0);
    const QString first = QDir(home.path()).filePath(QStringLiteral("first.ybk"));
    ASSERT_EQ(runToEnd(home.path(), {QStringLiteral("--backup-account"), kEast, first}), 0);

    EXPECT_EQ(runToEnd(home.path(), {QStringLiteral("--restore-account"), kEast, first}), 0);
    EXPECT_EQ(runToEnd(home.path(), {QStringLiteral("--restore-account"), kEast}), 1);
    {
        InstanceLock running(home.path());
        ASSERT_TRUE(running.acquired());
        EXPECT_EQ(runToEnd(home.path(), {QStringLiteral("--restore-account"), kEast, first}), 1);
        EXPECT_EQ(runToEnd(home.path(), {QStringLiteral("--backup-account"), kEast}), 1);
    }
}

TEST(CommandLine, ABackupKilledMidwayLeavesNoBackupTheOldDateAndASoundAccount)
{
    TestHome home;
    ASSERT_TRUE(home.ok());
    ASSERT_EQ(runToEnd(home.path(), {QStringLiteral("--create-account"), kEast}), 0);
    const ServerSettings settings = ServerSettings::load(home.path());
    const QString file = AccountList::load(settings.accountListPath).rows.front().accountFileName;
    ASSERT_EQ(runToEnd(home.path(), {QStringLiteral("--backup-account"), kEast}), 0);
    const QDateTime backedUp = backupDateOf(settings);
    ASSERT_TRUE(backedUp.isValid());

    // Killed while the service writes: the temporary file is seen, then SIGKILL.
    fill(settings, file);
    const QString killed = QDir(home.path()).filePath(QStringLiteral("killed.ybk"));
    QProcess p;
    p.setProgram(QStringLiteral(ZELKOR_CORVANE));
    p.setArguments({QStringLiteral("--headless"), QStringLiteral("--home"), home.path(), QStringLiteral("--backup-account"),
                    kEast, killed});
    p.start();
    ASSERT_TRUE(p.waitForStarted());
    const bool writing = QTest::qWaitFor([&] { return QFileInfo::exists(killed + QStringLiteral(".part")); },
                                           zelkor::testing::kEventWaitMs);
    ASSERT_TRUE(writing);
    ASSERT_EQ(p.state(), QProcess::Running);
    ::kill(pid_t(p.processId()), SIGKILL);
    ASSERT_TRUE(p.waitForFinished(zelkor::testing::kEventWaitMs));
    EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
    EXPECT_FALSE(QFileInfo::exists(killed));
    EXPECT_EQ(backupDateOf(settings), backedUp);
    {
        const db::ConnectionParams params = AccountDatabase::paramsFor(settings, file);
        db::Attachment::open(params).close();
        EXPECT_FALSE(db::ServiceManager::hasValidationErrors(db::ServiceManager(params).validate(params.path())));
    }
}

// A run whose standard input is a pipe this process keeps open to the end,
// as a server started from a terminal or a service manager has one: nothing
// may wait on it. Output is the program's log (standard error) and answers.
struct Ran {
    bool ended = false;
    int code = -1;
    QString output;
};

Ran runWithOpenInput(const QString &home, const QStringList &args)
{
    QProcess p;
    p.setProgram(QStringLiteral(ZELKOR_CORVANE));
    p.setArguments(QStringList{QStringLiteral("--headless"), QStringLiteral("--home"), home} + args);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start();
    Ran ran;
    if (!p.waitForStarted())
        return ran;
    ran.ended = p.waitForFinished(zelkor::testing::kEventWaitMs);
    if (!ran.ended) {
        p.kill();
        p.waitForFinished();
    }
    ran.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    ran.output = QString::fromUtf8(p.readAll());
    return ran;
}

QString markOf(const ServerSettings &settings, const QString &file)
{
    db::Attachment a = db::Attachment::open(AccountDatabase::paramsFor(settings, file));
    db::Transaction t = a.begin();
    db::Statement s = a.prepare(t, QStringLiteral("SELECT SYSPARAMVALUE FROM SYSPARAMINFO WHERE SYSPARAMNAME = 'MARK'"),
                                QStringLiteral("read the mark"));
    db::ResultSet rs = s.openCursor(t);
    const QString mark = rs.fetch() ? rs.row().text(0).trimmed() : QString();
    rs.close();
    t.commit();
    return mark;
}

void execOn(const ServerSettings &settings, const QString &file, const QString &sql)
{
    db::Attachment a = db::Attachment::open(AccountDatabase::paramsFor(settings, file));
    db::Transaction t = a.begin();
    a.execute(t, sql, QStringLiteral("change the account in a test"));
    t.commit();
}

QString writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
    return path;
}

// A backup cut short, an empty file and a file of another kind: each restore
// fails at once (its input an open pipe), says in Chinese what failed and that
// the account is unchanged, logs the engine's text once, and leaves the data.
// The good backup still restores with the input open.
enum class BackupBytes { CutShort, Empty, OfAnotherKind, Good };

class CommandLineRestore : public ::testing::TestWithParam<BackupBytes>
{
};

const char *nameOf(BackupBytes bytes)
{
    switch (bytes) {
    case BackupBytes::CutShort: return "CutShort";
    case BackupBytes::Empty: return "Empty";
    case BackupBytes::OfAnotherKind: return "OfAnotherKind";
    case BackupBytes::Good: return "Good";
    }
    return "Unknown";
}

void PrintTo(BackupBytes bytes, std::ostream *os)
{
    *os << nameOf(bytes);
}

std::string bytesName(const ::testing::TestParamInfo<BackupBytes> &info)
{
    return nameOf(info.param);
}

TEST_P(CommandLineRestore, WithAnOpenInputEndsAtOnceAndABadBackupLeavesTheAccount)
{
    TestHome home;
    ASSERT_TRUE(home.ok());
    ASSERT_EQ(runToEnd(home.path(), {QStringLiteral("--create-account"), kEast}), 0);
    const ServerSettings settings = ServerSettings::load(home.path());
    const QString file = AccountList::load(settings.accountListPath).rows.front().accountFileName;
    execOn(settings, file, QStringLiteral("INSERT INTO SYSPARAMINFO (SYSPARAMNAME, SYSPARAMVALUE) VALUES ('MARK', 'kept')"));
    const QString good = QDir(home.path()).filePath(QStringLiteral("good.ybk"));
    ASSERT_EQ(runToEnd(home.path(), {QStringLiteral("--backup-account"), kEast, good}), 0);
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray bytes = goodFile.readAll();

    if (GetParam() == BackupBytes::Good) {
        execOn(settings, file, QStringLiteral("UPDATE SYSPARAMINFO SET SYSPARAMVALUE = 'changed' WHERE SYSPARAMNAME = 'MARK'"));
        const Ran ran = runWithOpenInput(home.path(), {QStringLiteral("--restore-account"), kEast, good});
        ASSERT_TRUE(ran.ended) << "the restore waited on its input";
        EXPECT_EQ(ran.code, 0) << ran.output.toStdString();
        EXPECT_EQ(markOf(settings, file), QStringLiteral("kept"));
        return;
    }
    const QByteArray badBytes = GetParam() == BackupBytes::CutShort ? bytes.left(bytes.size() / 2)
        : GetParam() == BackupBytes::Empty                          ? QByteArray()
                                                                    : QByteArray(70000, 'x');
    const QString told = QStringLiteral("恢复账套数据库失败！错误信息如下：\r\n"
                                        "所选文件不是有效的账套备份文件，或备份文件不完整、已损坏。\r\n账套未改动。");
    const QString bad = writeBytes(QDir(home.path()).filePath(QStringLiteral("bad.ybk")), badBytes);
    const Ran ran = runWithOpenInput(home.path(), {QStringLiteral("--restore-account"), kEast, bad});
    ASSERT_TRUE(ran.ended) << "the restore waited on its input";
    EXPECT_EQ(ran.code, 1);
    EXPECT_TRUE(ran.output.contains(told)) << ran.output.toStdString();
    EXPECT_EQ(ran.output.count(QStringLiteral("Exiting before completion")), 1) << ran.output.toStdString();
    EXPECT_EQ(markOf(settings, file), QStringLiteral("kept"));
    EXPECT_TRUE(QDir(QFileInfo(file).path()).entryList({QStringLiteral("*restore*")}, QDir::Files | QDir::Hidden).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Backups, CommandLineRestore,
                         ::testing::Values(BackupBytes::CutShort, BackupBytes::Empty, BackupBytes::OfAnotherKind,
                                           BackupBytes::Good),
                         bytesName);

// Every maintenance verb on a home that a running server holds says what it
// did not do and that the server must be stopped first, on a line of its own,
// and exits non-zero with nothing done.
TEST(CommandLine, VerbsOnAHomeARunningServerHoldsSayTheServerMustStopFirst)
{
    TestHome home;
    ASSERT_TRUE(home.ok());
    ASSERT_EQ(runToEnd(home.path(), {QStringLiteral("--create-account"), kEast}), 0);
    const QString backup = QDir(home.path()).filePath(QStringLiteral("held.ybk"));
    const QString good = QDir(home.path()).filePath(QStringLiteral("good.ybk"));
    ASSERT_EQ(runToEnd(home.path(), {QStringLiteral("--backup-account"), kEast, good}), 0);
    const QString dir = QDir(home.path()).absolutePath();
    struct Case {
        QStringList args;
        QString said;
    };
    const Case cases[] = {
        {{QStringLiteral("--backup-account"), kEast, backup},
         QStringLiteral("账套未备份：目录%1正由运行中的应用服务器使用，请先停止该服务器再备份账套！\n").arg(dir)},
        {{QStringLiteral("--backup-account"), kEast},
         QStringLiteral("账套未备份：目录%1正由运行中的应用服务器使用，请先停止该服务器再备份账套！\n").arg(dir)},
        {{QStringLiteral("--restore-account"), kEast, good},
         QStringLiteral("账套未恢复：目录%1正由运行中的应用服务器使用，请先停止该服务器再恢复账套！\n").arg(dir)},
        {{QStringLiteral("--create-account"), QStringLiteral("华南公司")},
         QStringLiteral("账套未创建：目录%1正由运行中的应用服务器使用，请先停止该服务器再创建账套！\n").arg(dir)},
    };
    InstanceLock running(home.path());
    ASSERT_TRUE(running.acquired());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const Ran ran = runWithOpenInput(home.path(), c.args);
        ASSERT_TRUE(ran.ended);
        EXPECT_EQ(ran.code, 1);
        EXPECT_EQ(ran.output.toStdString(), c.said.toStdString());
    }
    EXPECT_FALSE(QFileInfo::exists(backup));
    EXPECT_EQ(AccountList::load(ServerSettings::load(home.path()).accountListPath).rows.size(), 1u);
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
        ASSERT_TRUE(client.logInOnceServing(corvane, kEast));  // the server's pool now holds the file

        TestHome here;
        ServerSettings mine = ServerSettings::load(here.path());
        AccountList list = AccountList::load(mine.accountListPath);
        AccountRegistry registry;
        AccountAdministration admin(mine, list, registry);
        const AdminOutcome out = admin.attachAccount(QStringLiteral("别人的账套"), file);
        EXPECT_FALSE(out.ok);
        EXPECT_TRUE(out.message.startsWith(QStringLiteral("获取账套版本失败！"))) << out.message.toStdString();
        EXPECT_TRUE(out.message.contains(QStringLiteral("正被另一个程序"))) << out.message.toStdString();
        EXPECT_TRUE(list.rows.empty());
    }
    corvane.terminate();
    ASSERT_TRUE(corvane.waitForFinished(zelkor::testing::kEventWaitMs));
}

// Asked for help the program prints how it is called and exits 0; an option it
// does not know, or one without its value, prints that and the usage to
// standard error and exits 2 before anything starts: the home folder it was
// given is not even made, and no port is taken.
TEST(CommandLine, HelpAndOptionsItDoesNotUnderstandStartNothing)
{
    QTemporaryDir dir;
    const QString home = QDir(dir.path()).filePath(QStringLiteral("home"));
    struct Case {
        const char *name;
        QStringList args;
        int code;
        const char *out;  // standard output
        const char *err;  // standard error
    };
    const Case cases[] = {
        {"--help", {QStringLiteral("--help")}, 0, "用法：Corvane", ""},
        {"a misspelt option", {QStringLiteral("--headles")}, 2, "", "未知的选项：--headles"},
        {"a stray word", {QStringLiteral("华东公司")}, 2, "", "未知的选项：华东公司"},
        {"create without a name", {QStringLiteral("--create-account")}, 2, "", "选项--create-account缺少参数"},
        {"create followed by an option", {QStringLiteral("--create-account"), QStringLiteral("--headless")}, 2, "",
         "选项--create-account缺少参数"},
        {"backup without a name", {QStringLiteral("--backup-account")}, 2, "", "选项--backup-account缺少参数"},
        {"two verbs", {QStringLiteral("--create-account"), QStringLiteral("甲"), QStringLiteral("--backup-account"), QStringLiteral("乙")},
         2, "", "一次只能执行一个命令"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QProcess p;
        p.setProgram(QStringLiteral(ZELKOR_CORVANE));
        // --home last when it is complete; the missing value case has it first.
        p.setArguments(QStringList{QStringLiteral("--headless"), QStringLiteral("--home"), home} + c.args);
        p.start();
        ASSERT_TRUE(p.waitForFinished(zelkor::testing::kEventWaitMs)) << "the program started instead of refusing";
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), c.code);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(out.contains(QString::fromUtf8(c.out))) << out.toStdString();
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.err))) << err.toStdString();
        if (c.code == 2)
            EXPECT_TRUE(err.contains(QStringLiteral("用法：Corvane"))) << err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(home)) << "the program went on to use its home";
    }
    // --home without its folder.
    QProcess p;
    p.setProgram(QStringLiteral(ZELKOR_CORVANE));
    p.setArguments({QStringLiteral("--headless"), QStringLiteral("--home")});
    p.start();
    ASSERT_TRUE(p.waitForFinished(zelkor::testing::kEventWaitMs));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("选项--home缺少参数")));
}

// A backup into a place it cannot write says so in Chinese, names the file
// the operator gave and never the temporary file it is written through; the
// engine's own text is in the log (standard error here) once.
TEST(CommandLine, AFailedBackupIsToldInChineseWithTheEnginesTextInTheLog)
{
    TestHome home;
    ASSERT_TRUE(home.ok());
    ASSERT_EQ(runToEnd(home.path(), {QStringLiteral("--create-account"), kEast}), 0);
    const QString target = QStringLiteral("/proc/x.ybk");
    const Ran ran = runWithOpenInput(home.path(), {QStringLiteral("--backup-account"), kEast, target});
    ASSERT_TRUE(ran.ended);
    EXPECT_EQ(ran.code, 1);
    EXPECT_TRUE(ran.output.contains(QStringLiteral("备份账套失败，错误信息如下：\r\n无法创建备份文件/proc/x.ybk，"
                                                   "请检查备份目录是否存在以及是否有写入权限。")))
        << ran.output.toStdString();
    // The engine's text is logged once, and only there is the temporary file named.
    EXPECT_EQ(ran.output.count(QStringLiteral("账套“华东公司”备份失败：")), 1) << ran.output.toStdString();
    const int told = ran.output.indexOf(QStringLiteral("备份账套失败，错误信息如下："));
    const int logged = ran.output.indexOf(QStringLiteral("账套“华东公司”备份失败："));
    ASSERT_GE(told, 0);
    ASSERT_GE(logged, 0);
    EXPECT_FALSE(ran.output.mid(told).section(u'\n', 0, 1).contains(QStringLiteral(".part"))) << ran.output.toStdString();
    EXPECT_TRUE(ran.output.mid(logged, told > logged ? told - logged : -1).contains(QStringLiteral("x.ybk.part")))
        << ran.output.toStdString();
}

} // namespace commandline_test
