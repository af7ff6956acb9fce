// The server's windows against the Firebird server that scripts/test starts on
// loopback (ZELKOR_FB_SERVER, ZELKOR_FB_PASSWORD), as an administrator moving
// to the server mode meets them: the connection test with a wrong and the
// right password and a template the engine's user cannot open, a restore in
// the folders the server made, an account made before the password was set,
// and a backup into a folder the engine's user cannot write. Each failure is
// told in a box with who must be able to do what, and the commands told mend it.
#include "server/core/tests/testserver.h"
#include "server/tests/windowdriving.h"

#include "platform/db/attachment.h"
#include "platform/db/resultset.h"
#include "server/core/accountdatabase.h"
#include "server/dialogs/tfrmdbbackup.h"
#include "server/dialogs/tfrmdbcreate.h"
#include "server/dialogs/tfrmdbrestore.h"
#include "server/dialogs/tfrmsysparm.h"
#include "server/window/accountsmodel.h"
#include "server/window/tfrmservermgr.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <memory>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace firebirdserver_test {

using namespace zelkor;
using namespace zelkor::server;
using server::testing::chooseFile;
using server::testing::clickButton;
using server::testing::clickTool;
using server::testing::Modals;
using server::testing::TestClient;
using server::testing::TestHome;
using server::testing::TestServer;
using server::testing::typeText;

const QString kEast = QStringLiteral("华东公司");
const QString kServerUser = QStringLiteral("firebird");

class FirebirdServerMode : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (TestHome::firebirdServer().isEmpty())
            GTEST_SKIP() << "ZELKOR_FB_SERVER is unset: no Firebird server to test the server mode against "
                            "(scripts/test starts one with scripts/firebird-server)";
        if (!::getpwnam("firebird") || ::geteuid() != 0)
            GTEST_SKIP() << "the server mode's ownership is tested as root with a user firebird";
    }
};

QString ownerOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    const passwd *pw = ::getpwuid(st.st_uid);
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(st.st_uid);
}

// Runs `chown USER:USER path` as the box told.
void giveTo(const QString &path, const char *user)
{
    const passwd *pw = ::getpwnam(user);
    ASSERT_NE(pw, nullptr);
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), pw->pw_uid, pw->pw_gid), 0) << path.toStdString();
}

QString fileOf(ServerCore &core, const QString &account)
{
    const AccountList &list = core.accounts();
    return list.rows[std::size_t(list.indexOfName(account))].accountFileName;
}

void setMark(ServerCore &core, const QString &account, const QString &mark)
{
    db::Attachment a = db::Attachment::open(AccountDatabase::paramsFor(core.settings(), fileOf(core, account)));
    db::Transaction t = a.begin();
    a.execute(t, QStringLiteral("UPDATE OR INSERT INTO SYSPARAMINFO (SYSPARAMNAME, SYSPARAMVALUE) VALUES ('MARK', '%1') "
                                "MATCHING (SYSPARAMNAME)").arg(mark),
              QStringLiteral("mark the account"));
    t.commit();
}

QString markOf(ServerCore &core, const QString &account)
{
    db::Attachment a = db::Attachment::open(AccountDatabase::paramsFor(core.settings(), fileOf(core, account)));
    db::Transaction t = a.begin();
    db::Statement s = a.prepare(t, QStringLiteral("SELECT SYSPARAMVALUE FROM SYSPARAMINFO WHERE SYSPARAMNAME = 'MARK'"),
                                QStringLiteral("read the mark"));
    db::ResultSet rs = s.openCursor(t);
    return rs.fetch() ? rs.row().text(0).trimmed() : QString();
}

QString statusShown(TFrmServerMgr &window, const QString &account)
{
    const AccountsModel &m = window.accountsModel();
    return m.data(m.index(m.rowOf(account), AccountsModel::Status), Qt::DisplayRole).toString();
}

void showDatabasePage(TFrmSysParm &dialog)
{
    QTabBar *tabs = dialog.pages->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    ASSERT_EQ(dialog.pages->currentIndex(), 1);
}

// 新建账套 with the name typed and 确定 pressed; the boxes it showed.
QStringList createInWindow(TFrmServerMgr &window, const QString &name)
{
    Modals modals([&](QWidget *w) {
        if (auto *d = qobject_cast<TFrmDBCreate *>(w)) {
            typeText(d->edtAccount_Name, name);
            clickButton(d, QStringLiteral("确定(&S)"));
        }
    });
    clickTool(window, QStringLiteral("tbCreateDB"));
    return modals.boxes;
}

// 备份账套 into `file`, chosen in the dialog's file dialog; the boxes it showed.
QStringList backupInWindow(TFrmServerMgr &window, const QString &file)
{
    Modals modals([&](QWidget *w) {
        if (auto *d = qobject_cast<TFrmDBBackup *>(w)) {
            QTest::mouseClick(d->SbSelectFile, Qt::LeftButton);
            clickButton(d, QStringLiteral("备份(&S)"));
        } else if (auto *d = qobject_cast<QFileDialog *>(w)) {
            chooseFile(d, file);
        }
    });
    clickTool(window, QStringLiteral("tbBackupDB"));
    return modals.boxes;
}

// 恢复账套 from `file`, answering its question; the boxes it showed after the question.
QStringList restoreInWindow(TFrmServerMgr &window, const QString &file)
{
    Modals modals([&](QWidget *w) {
        if (auto *d = qobject_cast<TFrmDBRestore *>(w)) {
            QTest::mouseClick(d->SbSelectFile, Qt::LeftButton);
            clickButton(d, QStringLiteral("开始恢复"));
        } else if (auto *d = qobject_cast<QFileDialog *>(w)) {
            chooseFile(d, file);
        }
    });
    clickTool(window, QStringLiteral("tbRestoreDB"));
    QStringList told = modals.boxes;
    if (!told.isEmpty() && told.front().startsWith(QStringLiteral("恢复数据库将删除正在使用的数据库")))
        told.removeFirst();
    return told;
}

// 刷新账套; the boxes it showed.
QStringList refreshInWindow(TFrmServerMgr &window)
{
    Modals modals;
    clickTool(window, QStringLiteral("tbRefalshDB"));
    return modals.boxes;
}

// 系统参数设置 from the window's menu: the password typed on 数据库参数 and saved.
void savePasswordInWindow(TFrmServerMgr &window, const QString &password)
{
    QAction *settings = nullptr;
    for (QAction *action : window.findChildren<QAction *>()) {
        if (action->text() == QStringLiteral("系统参数设置"))
            settings = action;
    }
    ASSERT_NE(settings, nullptr);
    Modals modals([&](QWidget *w) {
        if (auto *d = qobject_cast<TFrmSysParm *>(w)) {
            showDatabasePage(*d);
            typeText(d->E_DBPwd, password);
            clickButton(d, QStringLiteral("保存(&S)"));
        }
    });
    settings->trigger();
    EXPECT_TRUE(modals.boxes.isEmpty()) << modals.boxes.join(u'|').toStdString();
}

// 点击测试数据库连接 tells a wrong password, then the right one with the
// template out of the engine's reach and how to mend that, then success; the
// password typed is what 保存 stores. The settings wording is this system's.
TEST_F(FirebirdServerMode, TheConnectionTestTellsAWrongAndTheRightPassword)
{
    TestServer server({}, true, [](ServerSettings &s) { s.dbPwd.clear(); });
    ASSERT_TRUE(server.ok());
    // The template as installed: root's, 0640.
    const QString templ = QDir(server.home()).filePath(QStringLiteral("EModel.fmd"));
    ASSERT_EQ(::chmod(QFile::encodeName(templ).constData(), 0640), 0);
    TFrmSysParm dialog(server.core(), QString());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_FALSE(dialog.CB_AutoRun->text().contains(QStringLiteral("360")));
    EXPECT_TRUE(dialog.CB_AutoRun->text().contains(QStringLiteral("系统服务"))) << dialog.CB_AutoRun->text().toStdString();
    showDatabasePage(dialog);
    EXPECT_EQ(dialog.CB_DBServer->currentText(), TestHome::firebirdServer());
    const auto testWith = [&](const QString &password) {
        typeText(dialog.E_DBPwd, password);
        Modals modals;
        QTest::mouseClick(dialog.sbTestDB, Qt::LeftButton);
        return modals.boxes;
    };

    EXPECT_EQ(testWith(QStringLiteral("wrong")),
              QStringList{QStringLiteral("数据库连接失败！请检查数据库连接参数是否正确！\r\n\r\n数据库服务器拒绝了登录用户或密码。")});
    const QString password = TestHome::firebirdPassword();
    EXPECT_EQ(testWith(password),
              QStringList{QStringLiteral("数据库连接成功，登录用户和密码正确。\r\n\r\n但数据库引擎无法打开账套模板文件（升级账套时要用到它）：\r\n")
                          + templ
                          + QStringLiteral("\r\n\r\n数据库引擎以用户firebird的身份运行，该用户必须能读写此文件。请以root身份执行：\r\n"
                                           "chown firebird:firebird ")
                          + templ});
    giveTo(templ, "firebird");
    EXPECT_EQ(testWith(password), QStringList{QStringLiteral("数据库连接成功！")});

    Modals modals;
    clickButton(&dialog, QStringLiteral("保存(&S)"));
    EXPECT_TRUE(modals.boxes.isEmpty()) << modals.boxes.join(u'|').toStdString();
    EXPECT_EQ(ServerSettings::load(server.home()).dbPwd, password);
}

// A server in the server mode with its window shown; 华东公司 made through
// the window in the default Data folder (data), chosen, marked "备份时" and
// backed up through the window into east.ybk (backup).
struct MadeInWindow {
    std::unique_ptr<TestServer> server;
    std::unique_ptr<TFrmServerMgr> window;
    QString backup;
    QString data;

    void makeAndBackUp()
    {
        server = std::make_unique<TestServer>(QStringList{}, true);
        ASSERT_TRUE(server->ok());
        window = std::make_unique<TFrmServerMgr>(server->core());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        EXPECT_TRUE(createInWindow(*window, kEast).isEmpty());
        ASSERT_TRUE(window->selectAccount(kEast));
        setMark(core(), kEast, QStringLiteral("备份时"));
        backup = QDir(server->home()).filePath(QStringLiteral("east.ybk"));
        EXPECT_EQ(backupInWindow(*window, backup), QStringList{QStringLiteral("账套备份成功！")});
        data = QDir(server->home()).filePath(QStringLiteral("Data"));
    }
    ServerCore &core() { return server->core(); }
};

// The folder as an embedded server left it (made before the move to the
// server mode): root's, 0755.
void leaveRoots(const QString &folder)
{
    giveTo(folder, "root");
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
}

// An account made through the window in the default Data folder is backed up
// and restored there: Data is the engine's user's.
TEST_F(FirebirdServerMode, ARestoreWorksInTheFoldersTheServerMade)
{
    MadeInWindow made;
    ASSERT_NO_FATAL_FAILURE(made.makeAndBackUp());
    EXPECT_EQ(ownerOf(made.data), kServerUser);
    EXPECT_EQ(statusShown(*made.window, kEast), AccountStatus::kNormal);

    setMark(made.core(), kEast, QStringLiteral("备份后"));
    EXPECT_EQ(restoreInWindow(*made.window, made.backup), QStringList{QStringLiteral("账套数据库恢复成功！")});
    EXPECT_EQ(markOf(made.core(), kEast), QStringLiteral("备份时"));
    // The safety backup went where the server made its folders.
    EXPECT_EQ(ownerOf(QDir(made.server->home()).filePath(QStringLiteral("DBBackup/恢复账套时自动备份"))), kServerUser);
}

// A Data folder left root's (made before the move to the server mode): the
// restore fails with a box that names the folder, the engine's user and the
// command, and the account stays as it was.
TEST_F(FirebirdServerMode, ARestoreIntoAFolderAnEmbeddedServerLeftSaysTheCommand)
{
    MadeInWindow made;
    ASSERT_NO_FATAL_FAILURE(made.makeAndBackUp());
    ASSERT_NO_FATAL_FAILURE(leaveRoots(made.data));
    setMark(made.core(), kEast, QStringLiteral("备份后"));
    EXPECT_EQ(restoreInWindow(*made.window, made.backup),
              QStringList{QStringLiteral("恢复账套数据库失败！错误信息如下：\r\n数据库引擎无法在账套目录") + made.data
                          + QStringLiteral("中创建恢复出的数据库文件。\r\n数据库引擎以用户firebird的身份运行，"
                                           "该用户必须能在此目录中创建文件。请以root身份执行：\r\nchown firebird:firebird ")
                          + made.data + QStringLiteral("\r\n账套未改动。")});
    EXPECT_EQ(markOf(made.core(), kEast), QStringLiteral("备份后"));
    EXPECT_EQ(statusShown(*made.window, kEast), AccountStatus::kNormal);
}

// 刷新账套 gives such a Data folder back to the engine's user, and the
// restore works there.
TEST_F(FirebirdServerMode, ARefreshGivesTheFolderAnEmbeddedServerLeftBackAndTheRestoreWorks)
{
    MadeInWindow made;
    ASSERT_NO_FATAL_FAILURE(made.makeAndBackUp());
    ASSERT_NO_FATAL_FAILURE(leaveRoots(made.data));
    EXPECT_TRUE(refreshInWindow(*made.window).isEmpty());
    EXPECT_EQ(ownerOf(made.data), kServerUser);
    setMark(made.core(), kEast, QStringLiteral("备份后"));
    ASSERT_TRUE(made.window->selectAccount(kEast));
    EXPECT_EQ(restoreInWindow(*made.window, made.backup), QStringList{QStringLiteral("账套数据库恢复成功！")});
    EXPECT_EQ(markOf(made.core(), kEast), QStringLiteral("备份时"));
}

// 新建账套 before the database password is set: the account is made, told in a
// box with the engine's reason, and shown 无法连接 (never 需升级账套); 刷新账套
// tells the same; once the password is saved in the settings, 刷新账套 makes it
// 正常 and a client logs in.
TEST_F(FirebirdServerMode, ANewAccountWithoutAPasswordCannotConnectAndSaysWhy)
{
    TestServer server({}, true, [](ServerSettings &s) { s.dbPwd.clear(); });
    ASSERT_TRUE(server.ok());
    TFrmServerMgr window(server.core());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QString refused =
        QStringLiteral("数据库服务器拒绝了登录用户或密码，请在“系统参数设置”的“数据库参数”页中填写正确的登录用户和密码。");
    EXPECT_EQ(createInWindow(window, kEast),
              QStringList{QStringLiteral("账套【华东公司】已创建，但数据库引擎无法打开它，账套状态为“无法连接”：\r\n") + refused
                          + QStringLiteral("\r\n修正后请点击“刷新账套”。")});
    EXPECT_EQ(statusShown(window, kEast), AccountStatus::kCannotConnect);
    {
        TestClient client(server.core().tcpPort());
        EXPECT_FALSE(client.logIn(kEast));
    }
    EXPECT_EQ(refreshInWindow(window),
              QStringList{QStringLiteral("以下账套无法连接（账套状态为“无法连接”，客户端不能登录）：\r\n【华东公司】") + refused});
    EXPECT_EQ(statusShown(window, kEast), AccountStatus::kCannotConnect);

    savePasswordInWindow(window, TestHome::firebirdPassword());
    EXPECT_TRUE(refreshInWindow(window).isEmpty());
    EXPECT_EQ(statusShown(window, kEast), AccountStatus::kNormal);
    TestClient client(server.core().tcpPort());
    EXPECT_TRUE(client.logIn(kEast));
}

// A backup into a folder the engine's user cannot write is told in a box (not
// a corner notice) naming the file, the folder, the user and the command;
// after that command the same backup succeeds.
TEST_F(FirebirdServerMode, ABackupIntoAFolderTheEngineCannotWriteSaysWhoMustWriteThere)
{
    TestServer server({kEast}, true);
    ASSERT_TRUE(server.ok());
    const QString closed = QDir(server.home()).filePath(QStringLiteral("closed"));
    ASSERT_TRUE(QDir().mkdir(closed));
    ASSERT_EQ(::chmod(QFile::encodeName(closed).constData(), 0755), 0);
    const QString target = QDir(closed).filePath(QStringLiteral("east.ybk"));
    TFrmServerMgr window(server.core());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(window.selectAccount(kEast));

    EXPECT_EQ(backupInWindow(window, target),
              QStringList{QStringLiteral("备份账套失败，错误信息如下：\r\n数据库引擎无法创建备份文件") + target
                          + QStringLiteral("。\r\n数据库引擎以用户firebird的身份运行，该用户必须能在此目录中创建文件。"
                                           "请以root身份执行：\r\nchown firebird:firebird ")
                          + closed});
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(server.core().accounts().rows.front().backupDate.isValid());

    giveTo(closed, "firebird");
    EXPECT_EQ(backupInWindow(window, target), QStringList{QStringLiteral("账套备份成功！")});
    EXPECT_TRUE(QFileInfo::exists(target));

    // A folder of the system (here one right under /, as /root is) is never
    // named in a command that hands it over: the box points to the server's
    // own backup folder instead.
    const QString guarded = QStringLiteral("/zelkor-guarded-%1").arg(::getpid());
    ASSERT_TRUE(QDir().mkdir(guarded));
    ASSERT_EQ(::chmod(QFile::encodeName(guarded).constData(), 0700), 0);
    const QString inGuarded = QDir(guarded).filePath(QStringLiteral("east.ybk"));
    const QStringList told = backupInWindow(window, inGuarded);
    QDir(guarded).removeRecursively();
    EXPECT_EQ(told, QStringList{QStringLiteral("备份账套失败，错误信息如下：\r\n数据库引擎无法创建备份文件") + inGuarded
                                + QStringLiteral("。\r\n数据库引擎以用户firebird的身份运行，该用户必须能在此目录中创建文件。目录")
                                + guarded
                                + QStringLiteral("属于系统或某个用户，不宜交给数据库引擎的用户。请把文件放在应用服务器为数据库引擎建立的目录中"
                                                 "（如备份目录")
                                + QDir(server.home()).filePath(QStringLiteral("DBBackup"))
                                + QStringLiteral("），或另建一个目录交给该用户。")});
}

// A first backup as a new administrator makes it: the dialog proposes a file in
// the server's backup folder (made for the engine's user), and 备份 alone,
// without choosing a file, writes it there.
TEST_F(FirebirdServerMode, TheBackupDialogProposesAFileTheEngineCanWrite)
{
    TestServer server({kEast}, true);
    ASSERT_TRUE(server.ok());
    TFrmServerMgr window(server.core());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(window.selectAccount(kEast));
    QString proposed;
    Modals modals([&](QWidget *w) {
        if (auto *d = qobject_cast<TFrmDBBackup *>(w)) {
            proposed = d->EdtFile->text();
            clickButton(d, QStringLiteral("备份(&S)"));
        }
    });
    clickTool(window, QStringLiteral("tbBackupDB"));
    EXPECT_EQ(modals.boxes, QStringList{QStringLiteral("账套备份成功！")});
    const QString folder = QDir(server.home()).filePath(QStringLiteral("DBBackup"));
    EXPECT_EQ(QFileInfo(proposed).absolutePath(), folder);
    EXPECT_TRUE(proposed.endsWith(QStringLiteral(".ybk"))) << proposed.toStdString();
    EXPECT_TRUE(QFileInfo(proposed).isFile()) << proposed.toStdString();
    EXPECT_EQ(ownerOf(folder), kServerUser);
}

} // namespace firebirdserver_test
