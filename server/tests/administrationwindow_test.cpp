// The server window's administration on the offscreen platform over a real
// server: creating 华东公司 through the dialog, the grid's drawing rules,
// cut-off and notices reaching exactly their clients, the tray hint, and a
// client who logs into a new account, gets the operator's notice and, after a
// backup and a restore made in the window, logs in to the same data.
#include "server/core/tests/schemametadata.h"
#include "server/core/tests/testserver.h"
#include "server/tests/windowdriving.h"

#include "platform/db/attachment.h"
#include "platform/db/resultset.h"
#include "server/core/accountdatabase.h"
#include "server/core/serverlog.h"
#include "server/dialogs/tfrmdbattach.h"
#include "server/dialogs/tfrmdbbackup.h"
#include "server/dialogs/tfrmdbcreate.h"
#include "server/dialogs/tfrmdbedit.h"
#include "server/dialogs/tfrmdbrestore.h"
#include "server/schema/accounttemplate.h"
#include "server/dialogs/tfrmsendmsg.h"
#include "server/window/tfrmservermgr.h"
#include "server/window/accountsmodel.h"
#include "server/window/clientsmodel.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <mutex>

#include <unistd.h>

namespace administrationwindow_test {

using namespace zelkor;
using namespace zelkor::server;
using server::testing::chooseFile;
using server::testing::clickButton;
using server::testing::clickTool;
using server::testing::Modals;
using server::testing::TestClient;
using server::testing::TestServer;

// The tests work the server window as an operator would and check the result from several sides:
// the message boxes shown, the grid's model, the server's account list and what connected clients
// receive. A TestServer runs the accounts, the window sits on its core, and TestClient objects log
// in over the server's TCP port. Dialogs are modal, so a Modals object with a handler must exist
// before the button is clicked; it fills in the dialog and collects the texts of the boxes.
// OpenInput and LogLines replace process-wide things, standard input and the log sink, and put
// them back when they end.
const QString kEast = QStringLiteral("华东公司");

// Reads the MARK parameter straight from the account's database file, past the server's sessions,
// to show whether the data survived. The account must be in the list, since its index is used
// unchecked. Without such a row the result is an empty text.
QString markOf(ServerCore &core, const QString &account)
{
    const AccountList &list = core.accounts();
    const QString file = list.rows[std::size_t(list.indexOfName(account))].accountFileName;
    db::Attachment a = db::Attachment::open(AccountDatabase::paramsFor(core.settings(), file));
    db::Transaction t = a.begin();
    db::Statement s = a.prepare(t, QStringLiteral("SELECT SYSPARAMVALUE FROM SYSPARAMINFO WHERE SYSPARAMNAME = 'MARK'"),
                                QStringLiteral("read the mark"));
    db::ResultSet rs = s.openCursor(t);
    return rs.fetch() ? rs.row().text(0) : QString();
}

// The click returns only when the dialog has closed, so the dialog must be filled in by the
// handler, which is in place beforehand. The handler may be given other windows as well and acts
// only on the create dialog.
void createInWindow(TFrmServerMgr &window, const QString &name)
{
    Modals modals([&](QWidget *w) {
        if (auto *d = qobject_cast<TFrmDBCreate *>(w)) {
            d->edtAccount_Name->setText(name);
            d->accept();
        }
    });
    window.tbCreateDBClick();
}

TEST(AdministrationWindow, CreatesAnAccountThroughTheDialogAndDrawsTheGrid)
{
    // The last argument names the accounts that start out of date, which gives the grid a row
    // needing an upgrade beside the new one.
    TestServer server({QStringLiteral("旧账套")}, false, {}, {QStringLiteral("旧账套")});
    ASSERT_TRUE(server.ok());
    TFrmServerMgr window(server.core());
    createInWindow(window, kEast);
    const AccountList &list = server.core().accounts();
    ASSERT_EQ(list.rows.size(), 2u);
    // The file name is made from the account's name: hdgs are the first pinyin letters of 华东公司.
    EXPECT_EQ(list.rows.back().accountFileName, QDir(server.home()).filePath(QStringLiteral("Data/hdgs.ydb")));
    EXPECT_EQ(window.accountsModel().rowCount(), 2);

    // A duplicate in another case: the dialog warns and stays open until cancelled.
    QStringList seen;
    {
        Modals modals([&](QWidget *w) {
            if (auto *d = qobject_cast<TFrmDBCreate *>(w)) {
                d->edtAccount_Name->setText(QStringLiteral("华东公司"));
                d->accept();
                // accept() on a refused name must leave the dialog visible. The reject() after it
                // is what lets the click return.
                seen << (d->isVisible() ? QStringLiteral("open") : QStringLiteral("closed"));
                d->reject();
            }
        });
        window.tbCreateDBClick();
        // Added after the click, so seen holds the dialog's state first and the warning second.
        seen << modals.boxes;
    }
    EXPECT_EQ(seen.value(0), QStringLiteral("open"));
    EXPECT_TRUE(seen.value(1).contains(QStringLiteral("账套列表中已有账套名称【华东公司】"))) << seen.join(u'|').toStdString();
    EXPECT_EQ(list.rows.size(), 2u);

    // The drawing rules as roles.
    const AccountsModel &m = window.accountsModel();
    // Rows are looked up by name, so the checks do not depend on the grid's order.
    const int old = m.rowOf(QStringLiteral("旧账套"));
    const int east = m.rowOf(kEast);
    const auto cell = [&](int row, int column, int role) { return m.data(m.index(row, column), role); };
    EXPECT_EQ(cell(old, AccountsModel::Status, Qt::DisplayRole).toString(), AccountStatus::kNeedsUpgrade);
    EXPECT_EQ(cell(old, AccountsModel::Status, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(cell(east, AccountsModel::Status, Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
    EXPECT_EQ(cell(east, AccountsModel::AutoBackup, Qt::DisplayRole).toString(), QStringLiteral("√"));
    // Changes the server's list behind the model. The next read shows it without any refresh, so
    // the model takes its values from that list.
    server.core().accounts().rows.front().autoBackup = 0;
    EXPECT_EQ(cell(old, AccountsModel::AutoBackup, Qt::DisplayRole).toString(), QString());
    // This column is drawn as an icon: its text stays empty and the decoration carries the value.
    EXPECT_EQ(cell(east, AccountsModel::IsUse, Qt::DisplayRole).toString(), QString());
    EXPECT_FALSE(cell(east, AccountsModel::IsUse, Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_TRUE(cell(east, AccountsModel::Name, Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignLeft);
    EXPECT_TRUE(cell(east, AccountsModel::Version, Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHCenter);
    // Ten characters for the date, a space and five for the time make 16, so seconds must not
    // appear.
    EXPECT_EQ(cell(east, AccountsModel::CreateDate, Qt::DisplayRole).toString().size(), 16);  // yyyy-MM-dd HH:mm

    // The tray hint keeps 63 characters.
    window.setTrayHint(QString(80, QLatin1Char('x')));
    // 80 characters go in and the rest is cut off.
    EXPECT_EQ(window.trayHint().size(), 63);
}

// Two clients on one account. Each message is checked both for arriving where it should and for
// staying away from the other client.
TEST(AdministrationWindow, CutOffAndNoticesReachExactlyTheirClients)
{
    TestServer server({kEast});
    ASSERT_TRUE(server.ok());
    TFrmServerMgr window(server.core());
    TestClient first(server.core().tcpPort());
    TestClient second(server.core().tcpPort());
    ASSERT_TRUE(first.logIn(kEast));
    ASSERT_TRUE(second.logIn(kEast, TestServer::kZhangId, QStringLiteral("secret")));
    // Logging in and the window's count are not simultaneous, so the test waits for the count
    // before it reads the rows.
    ASSERT_TRUE(first.waitFor([&] { return window.clientCountText() == QStringLiteral("已连接用户数：2"); }));
    const std::vector<ClientRow> rows = window.clientsModel().rows();
    ASSERT_EQ(rows.size(), 2u);
    // The grid may list the clients in either order, so the test objects are matched to the rows
    // by session id. From here on firstRow and secondRow follow the grid, not the order of login.
    TestClient &secondRow = rows[1].sessionId == first.sessionId() ? first : second;
    TestClient &firstRow = &secondRow == &first ? second : first;

    // The third entry of the recipients is the second row's session.
    {
        Modals modals([](QWidget *w) {
            if (auto *d = qobject_cast<TFrmSendMsg *>(w)) {
                d->Memo1->setPlainText(QStringLiteral("只给一位"));
                // The entry before the clients stands for everyone, which shifts each client by
                // one: row 1 is at index 2. The next notice leaves the choice alone and reaches
                // both.
                d->cbReceive->setCurrentIndex(2);
                d->accept();
            }
        });
        window.tbSendMsgClick();
    }
    ASSERT_TRUE(secondRow.waitFor([&] { return !secondRow.events.filter(QStringLiteral("只给一位")).isEmpty(); }));
    // Every client: one event with an empty session id.
    {
        Modals modals([](QWidget *w) {
            if (auto *d = qobject_cast<TFrmSendMsg *>(w)) {
                // Ticking the box supplies the closing text, so no message is typed.
                d->CheckBox2->setChecked(true);  // the closing notice, popped up
                d->accept();
            }
        });
        window.tbSendMsgClick();
    }
    // The parts are the event, 1 for a pop-up, the session id and the text. The session id is
    // empty because the notice is for everyone.
    const QString closing = QStringLiteral("onSendMsg|1||软件服务器稍后将关闭，请尽快保存数据并退出客户端！");
    ASSERT_TRUE(firstRow.waitForEvent(closing));
    ASSERT_TRUE(secondRow.waitForEvent(closing));
    // Checked only now that the later notice has reached this client. Straight after the first
    // sending, an empty list could just mean that nothing had arrived yet.
    EXPECT_TRUE(firstRow.events.filter(QStringLiteral("只给一位")).isEmpty());
    // A blank notice is refused by the dialog.
    {
        Modals modals([&](QWidget *w) {
            if (auto *d = qobject_cast<TFrmSendMsg *>(w)) {
                d->Memo1->setPlainText(QStringLiteral("   "));
                d->accept();
                // The refused dialog stays open, and without this the click would never return.
                d->reject();
            }
        });
        window.tbSendMsgClick();
        QTest::qWait(50);
        EXPECT_TRUE(modals.boxes.contains(QStringLiteral("请输入消息内容，然后再执行发送操作！")));
    }

    // Cutting the second row off: onShowdown with its id to it alone.
    window.selectClient(1);
    {
        // No handler is needed for a plain question: the default answer lets the cut-off go ahead,
        // and the text is kept in boxes.
        Modals modals;
        window.tbStopClick();
        EXPECT_TRUE(modals.boxes.value(0).startsWith(QStringLiteral("是否要断开当前用户连接？")));
    }
    ASSERT_TRUE(secondRow.waitForEvent(QStringLiteral("onShowdown|") + secondRow.sessionId()));
    // The session is gone on the server too, not only told to leave, while the other one is still
    // there.
    EXPECT_FALSE(server.core().sessions().find(secondRow.sessionId()));
    EXPECT_TRUE(server.core().sessions().find(firstRow.sessionId()));
    EXPECT_TRUE(firstRow.events.filter(QStringLiteral("onShowdown")).isEmpty());
}

// Follows one account through its life: created in the running server, filled by a client, backed
// up, restored and used again.
TEST(AdministrationWindow, ALoginToANewAccountGetsTheNoticeAndTheSameDataAfterBackupAndRestore)
{
    TestServer server({QStringLiteral("其他公司")});
    ASSERT_TRUE(server.ok());
    TFrmServerMgr window(server.core());
    createInWindow(window, kEast);
    ASSERT_TRUE(window.selectAccount(kEast));

    {
        // The client lives only in this block, so its connection is over before the backup and
        // restore begin.
        TestClient admin(server.core().tcpPort());
        ASSERT_TRUE(admin.logIn(kEast));  // ADMIN, operator 1
        admin.data.SQLExecuteCommand(QStringLiteral("INSERT INTO SYSPARAMINFO (SYSPARAMNAME, SYSPARAMVALUE) VALUES ('MARK', '华东的数据')"));
        // The notice goes to whoever is connected, so the window must know of the client before it
        // is sent.
        ASSERT_TRUE(admin.waitFor([&] { return window.clientsModel().rows().size() == 1; }));
        Modals modals([](QWidget *w) {
            if (auto *d = qobject_cast<TFrmSendMsg *>(w)) {
                d->Memo1->setPlainText(QStringLiteral("今晚备份账套"));
                d->accept();
            }
        });
        window.tbSendMsgClick();
        EXPECT_TRUE(admin.waitForEvent(QStringLiteral("onSendMsg|0||今晚备份账套")));
        admin.login.Logout();
        // Logging out takes effect on the server a little later. The wait makes sure nobody is on
        // the account when it is replaced by the restore.
        ASSERT_TRUE(admin.waitFor([&] { return !server.core().clientsOn(kEast); }));
    }

    const QString backup = QDir(server.home()).filePath(QStringLiteral("华东.ybk"));
    {
        Modals modals([&](QWidget *w) {
            if (auto *d = qobject_cast<TFrmDBBackup *>(w)) {
                d->EdtFile->setText(backup);
                d->accept();
            }
        });
        window.tbBackupDBClick();
        EXPECT_TRUE(modals.boxes.contains(QStringLiteral("账套备份成功！"))) << modals.boxes.join(u'|').toStdString();
    }
    ASSERT_TRUE(QFileInfo::exists(backup));
    {
        Modals modals([&](QWidget *w) {
            if (auto *d = qobject_cast<TFrmDBRestore *>(w)) {
                // The account selected at the start is still the current one, so the backup is
                // restored over the account it came from.
                d->EdtFile->setText(backup);
                d->accept();
            }
        });
        window.tbRestoreDBClick();
        EXPECT_TRUE(modals.boxes.contains(QStringLiteral("账套数据库恢复成功！"))) << modals.boxes.join(u'|').toStdString();
    }
    TestClient again(server.core().tcpPort());
    ASSERT_TRUE(again.logIn(kEast));
    const data::DataTable t = again.select(QStringLiteral("SELECT SYSPARAMVALUE FROM SYSPARAMINFO WHERE SYSPARAMNAME = 'MARK'"));
    ASSERT_EQ(t.rows.size(), 1);
    // Trimmed so that padding from the column does not decide the comparison.
    EXPECT_EQ(t.rows.front().value(0).toString().trimmed(), QStringLiteral("华东的数据"));
}

// Runs one database file through three list operations: its row is edited and disabled, the row is
// deleted, and the file is attached again under another name.
TEST(AdministrationWindow, EditDeleteAndAttachThroughTheirDialogs)
{
    TestServer server({kEast, QStringLiteral("华北公司")});
    ASSERT_TRUE(server.ok());
    TFrmServerMgr window(server.core());
    const QString file = QDir(server.home()).filePath(QStringLiteral("Data/hdgs.ydb"));

    // Edit: a name another row has (in another case) is refused and the dialog stays; disabling works.
    ASSERT_TRUE(window.selectAccount(kEast));
    QStringList states;
    {
        // Both attempts are made in the same open dialog. The name of the other account is
        // refused; then the account's own name is accepted, so a row does not count as a duplicate
        // of itself.
        Modals modals([&](QWidget *w) {
            if (auto *d = qobject_cast<TFrmDBEdit *>(w)) {
                d->edtAccount_Name->setText(QStringLiteral("华北公司"));
                d->accept();
                states << (d->isVisible() ? QStringLiteral("open") : QStringLiteral("closed"));
                d->edtAccount_Name->setText(kEast);
                // Ticks the account as disabled, which the list shows as isUse 0.
                d->CheckBox2->setChecked(true);
                d->accept();
            }
        });
        window.tbEditDBClick();
        states << modals.boxes;
    }
    EXPECT_EQ(states.value(0), QStringLiteral("open"));
    EXPECT_TRUE(states.value(1).contains(QStringLiteral("账套列表中已有账套名称【华北公司】"))) << states.join(u'|').toStdString();
    EXPECT_EQ(server.core().accounts().rows.front().isUse, 0);
    // A disabled account has no connection name in the registry, so the change reaches the running
    // server and not only the list.
    EXPECT_TRUE(server.core().registry().getConnName(kEast).isEmpty());

    // Delete: asked, done, the file kept.
    ASSERT_TRUE(window.selectAccount(kEast));
    {
        // Two boxes are expected in this order: the question with the account's name, then the
        // report that the file was kept.
        Modals modals;
        window.tbDeleteDBClick();
        EXPECT_EQ(modals.boxes.value(0), QStringLiteral("是否要删除账套【华东公司】？"));
        EXPECT_EQ(modals.boxes.value(1), QStringLiteral("删除账套成功！账套数据文件未删除，如需彻底删除，请到文件夹中进行删除！"));
    }
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(window.accountsModel().rowCount(), 1);

    // Attach the kept file under a new name; it shows in the grid and takes logins.
    {
        Modals modals([&](QWidget *w) {
            if (auto *d = qobject_cast<TFrmDBAttach *>(w)) {
                d->edtAccount_Name->setText(QStringLiteral("华东新账套"));
                d->edtDBFile->setText(file);
                d->accept();
            }
        });
        window.tbAttachDBClick();
        EXPECT_TRUE(modals.boxes.isEmpty()) << modals.boxes.join(u'|').toStdString();
    }
    EXPECT_EQ(window.accountsModel().rowCount(), 2);
    TestClient client(server.core().tcpPort());
    // The login works although the file's former row was disabled: that flag belonged to the
    // deleted row and not to the database file.
    EXPECT_TRUE(client.logIn(QStringLiteral("华东新账套")));
}

TEST(AdministrationWindow, UpgradeFromTheToolbar)
{
    TestServer server({kEast}, false, {}, {kEast});
    ASSERT_TRUE(server.ok());
    {
        // Upgrade scripts are rows of UPDATEINFO in the template database, so a step is added by
        // writing to the template and not to the account.
        const QString templ = QDir(server.home()).filePath(QStringLiteral("EModel.fmd"));
        db::Attachment a = db::Attachment::open(AccountDatabase::paramsFor(server.core().settings(), templ));
        db::Transaction t = a.begin();
        a.execute(t, QStringLiteral("INSERT INTO UPDATEINFO (ID, VerNum, Note, Content, Type, Tag, State) "
                                    "VALUES (1, 1.117, 'test', 'CREATE TABLE T_NEW (A INTEGER);', 1, 0, 0)"),
                  QStringLiteral("add a template script"));
        // Committed before the window starts the upgrade, as other connections cannot see the new
        // script until then.
        t.commit();
    }
    TFrmServerMgr window(server.core());
    ASSERT_TRUE(window.selectAccount(kEast));
    const AccountsModel &m = window.accountsModel();
    EXPECT_EQ(m.data(m.index(0, AccountsModel::Status), Qt::DisplayRole).toString(), AccountStatus::kNeedsUpgrade);
    Modals modals;
    window.tbUpdateDBClick();
    EXPECT_EQ(modals.boxes, QStringList{QStringLiteral("账套升级完成！")});
    EXPECT_EQ(m.data(m.index(0, AccountsModel::Status), Qt::DisplayRole).toString(), AccountStatus::kNormal);
    // The account ends at 1.121, not at the 1.117 of the script added here.
    EXPECT_EQ(m.data(m.index(0, AccountsModel::Version), Qt::DisplayRole).toString(), QStringLiteral("1.121"));
    TestClient client(server.core().tcpPort());
    EXPECT_TRUE(client.logIn(kEast));
}

} // namespace administrationwindow_test

namespace administrationwindow_test {

// The process's standard input is an open pipe while this lives, as a server
// started from a terminal has one; nothing may wait on it.
class OpenInput
{
public:
    // Puts the read end of a pipe in place of descriptor 0 and keeps a copy of the old one. The
    // write end stays open and nothing is ever written, so a read from standard input would block
    // instead of meeting the end of the input. If a step fails, standard input is left as it was
    // and ok() is false.
    OpenInput()
    {
        if (::pipe(m_pipe) != 0)
            return;
        m_saved = ::dup(0);
        if (m_saved >= 0 && ::dup2(m_pipe[0], 0) < 0) {
            ::close(m_saved);
            // Marks the replacement as failed, so the destructor does not restore from a
            // descriptor that is already closed.
            m_saved = -1;
        }
    }
    // Standard input is put back first, then both pipe ends are closed, also when only the pipe
    // was made and the replacement failed.
    ~OpenInput()
    {
        if (m_saved >= 0) {
            ::dup2(m_saved, 0);
            ::close(m_saved);
        }
        for (const int fd : m_pipe)
            if (fd >= 0)
                ::close(fd);
    }
    bool ok() const { return m_saved >= 0; }

private:
    // -1 means not open; the destructor relies on it when pipe() failed.
    int m_pipe[2] = {-1, -1};
    int m_saved = -1;
};

// The server's log lines while it lives.
class LogLines
{
public:
    // Takes over the log sink for the object's lifetime and remembers the one before. The sink
    // points to this object, so it must not be copied or outlived by the sink.
    LogLines()
    {
        m_previous = ServerLog::setSink([this](const QString &line) {
            const std::lock_guard lock(m_mutex);
            m_lines << line;
        });
    }
    // The old sink is back before the members are destroyed, so no later line is sent to a list
    // that no longer exists.
    ~LogLines() { ServerLog::setSink(m_previous); }
    // Counts occurrences, not lines: a line that has the text twice adds 2. A caller expecting 1
    // therefore also notices a repetition within one line.
    int count(const QString &text)
    {
        const std::lock_guard lock(m_mutex);
        int n = 0;
        for (const QString &line : m_lines)
            n += line.count(text);
        return n;
    }
    QString all()
    {
        const std::lock_guard lock(m_mutex);
        return m_lines.join(u'\n');
    }

private:
    // Guards m_lines, so lines logged from another thread can arrive while the test is reading.
    std::mutex m_mutex;
    QStringList m_lines;
    ServerLog::Sink m_previous;
};

// Opening for writing empties an existing file, so the cases can reuse one name. The file is
// closed on return, so the bytes are on disk before the path is used.
QString writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
    return path;
}

// Chinese characters count as letters in Qt too, so the limit of 128 is what singles out the Latin
// ones: "a" gives true, "账" false. Digits and punctuation are allowed.
bool hasLatinLetters(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128 && c.isLetter(); });
}

// With the server's input an open pipe, a restore from the window of a backup
// cut short, an empty one or a file of another kind fails at once, tells in
// Chinese what failed and that the account is unchanged, and logs the
// engine's text once; attaching files that are no database says so too.
TEST(AdministrationWindow, BadBackupsAndFilesAreToldInChineseAndChangeNothing)
{
    TestServer server({kEast});
    ASSERT_TRUE(server.ok());
    ServerCore &core = server.core();
    const QString home = server.home();
    const QString accountFile = core.accounts().rows.front().accountFileName;
    {
        db::Attachment a = db::Attachment::open(AccountDatabase::paramsFor(core.settings(), accountFile));
        db::Transaction t = a.begin();
        a.execute(t, QStringLiteral("INSERT INTO SYSPARAMINFO (SYSPARAMNAME, SYSPARAMVALUE) VALUES ('MARK', 'kept')"),
                  QStringLiteral("mark the account"));
        // Committed before the backup is made, so the mark is in the account that the bad restores
        // must leave alone.
        t.commit();
    }
    const QString good = QDir(home).filePath(QStringLiteral("good.ybk"));
    // A good backup made directly by the server's maintenance, only to have real bytes to cut.
    ASSERT_TRUE(core.maintenance().backupAccount(kEast, BackupKind::Manual, good).ok);
    QFile goodFile(good);
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray backupBytes = goodFile.readAll();
    QFile account(accountFile);
    ASSERT_TRUE(account.open(QIODevice::ReadOnly));
    // At most the first 1048576 bytes are needed. The third used below is then no more than 349525
    // bytes: it begins like a real database and lacks the rest.
    const QByteArray databaseBytes = account.read(1 << 20);
    account.close();

    TFrmServerMgr window(core);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // In place before the first attempt, so a restore that asks for input would hang here as it
    // would on a server started from a terminal.
    OpenInput input;
    ASSERT_TRUE(input.ok());
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    // Half of a real backup starts correctly and ends too soon; the other two are wrong from the
    // first byte.
    const Case backups[] = {
        {"a backup cut short", backupBytes.left(backupBytes.size() / 2)},
        {"an empty backup", QByteArray()},
        {"a file of another kind", QByteArray(70000, 'x')},
    };
    for (const Case &c : backups) {
        SCOPED_TRACE(c.name);
        const QString file = writeBytes(QDir(home).filePath(QStringLiteral("bad.ybk")), c.bytes);
        ASSERT_TRUE(window.selectAccount(kEast));
        // A new one for each case, so the count below covers this attempt alone.
        LogLines log;
        Modals modals([&](QWidget *w) {
            if (auto *d = qobject_cast<TFrmDBRestore *>(w)) {
                // This click opens the file dialog inside the handler, and the handler is called
                // again for it while this call is still waiting. When the click returns the file
                // has been chosen, and the start button can be pressed.
                QTest::mouseClick(d->SbSelectFile, Qt::LeftButton);
                clickButton(d, QStringLiteral("开始恢复"));
            } else if (auto *d = qobject_cast<QFileDialog *>(w)) {
                chooseFile(d, file);
            }
        });
        clickTool(window, QStringLiteral("tbRestoreDB"));
        // The second box is the failure; the first one came before the restore began.
        ASSERT_EQ(modals.boxes.size(), 2) << modals.boxes.join(u'|').toStdString();
        // Compared whole: any engine text in the box would fail the test. That text belongs in the
        // log, where the next check looks for it once.
        EXPECT_EQ(modals.boxes[1].toStdString(),
                  "恢复账套数据库失败！错误信息如下：\r\n所选文件不是有效的账套备份文件，或备份文件不完整、已损坏。\r\n账套未改动。");
        EXPECT_EQ(log.count(QStringLiteral("Exiting before completion")), 1) << log.all().toStdString();
        // The live database still answers with the mark, so the failed restore did not replace it.
        EXPECT_EQ(markOf(core, kEast), QStringLiteral("kept"));
    }

    const Case databases[] = {
        {"a file of another kind", QByteArray(70000, 'x')},
        {"an empty file", QByteArray()},
        {"an account file cut short", databaseBytes.left(databaseBytes.size() / 3)},
    };
    for (const Case &c : databases) {
        SCOPED_TRACE(c.name);
        const QString file = writeBytes(QDir(home).filePath(QStringLiteral("Data/junk.ydb")), c.bytes);
        LogLines log;
        Modals modals([&](QWidget *w) {
            if (auto *d = qobject_cast<TFrmDBAttach *>(w)) {
                QTest::keyClicks(d->edtAccount_Name, QStringLiteral("junk"));
                QTest::mouseClick(d->sbSelectPath, Qt::LeftButton);
                // Saving is refused and the dialog stays, so it has to be cancelled for the
                // toolbar click to return.
                clickButton(d, QStringLiteral("保存(&S)"));  // refused: the dialog stays
                clickButton(d, QStringLiteral("取消(&C)"));
            } else if (auto *d = qobject_cast<QFileDialog *>(w)) {
                chooseFile(d, file);
            }
        });
        clickTool(window, QStringLiteral("tbAttachDB"));
        ASSERT_EQ(modals.boxes.size(), 1) << modals.boxes.join(u'|').toStdString();
        const QString told = modals.boxes[0];
        EXPECT_TRUE(told.startsWith(QStringLiteral("获取账套版本失败！错误信息如下：\r\n所选文件不是有效的账套数据库文件")))
            << told.toStdString();
        EXPECT_TRUE(told.endsWith(QStringLiteral("账套未附加。"))) << told.toStdString();
        // The engine's messages are English, so one letter of them in the box is enough to fail.
        // The account name typed here is Latin as well and must not be repeated either.
        EXPECT_FALSE(hasLatinLetters(told)) << told.toStdString();
        EXPECT_EQ(log.count(QStringLiteral("获取账套版本失败")), 1) << log.all().toStdString();
        EXPECT_EQ(window.accountsModel().rowCount(), 1);
        // Loaded again from disk, as the grid above shows only the list in memory.
        EXPECT_EQ(AccountList::load(core.settings().accountListPath).rows.size(), 1u);
    }
}

// A company still on the first release, with customers, plans and logs,
// upgrades from the toolbar: its schema is then a new account's and its data
// is all there.
TEST(AdministrationWindow, AFirstReleaseAccountWithItsDataUpgradesFromTheToolbar)
{
    namespace fixture = server::testing;
    TestServer server({kEast}, false, {}, {kEast});
    ASSERT_TRUE(server.ok());
    // A reference into the server's live list: the version set below is what the window will see.
    AccountRow &row = server.core().accounts().rows.front();
    const db::ConnectionParams account = AccountDatabase::paramsFor(server.core().settings(), row.accountFileName);
    // The file made by the test server is swapped for one with the first release's schema. The
    // list knows nothing of the swap, so the row's version has to be set by hand.
    ASSERT_TRUE(QFile::remove(row.accountFileName));
    fixture::createFirstReleaseAccount(account);
    row.accountVer = QStringLiteral("1.117");
    fixture::fillWithWork(account, 300);
    const QStringList countsBefore = fixture::rowCounts(account);
    // Joins each client with the plan, office log and operation log of the same number, so a row
    // compares values from four tables. The left joins keep a client even if one of the others is
    // lost, which then shows as a changed row.
    const QString sample = QStringLiteral(
        "SELECT C.CLIENTID, C.CLIENTNO, C.CLIENTNAME, C.CREATEUSER, C.TELEPHONE, C.HANDOVERDATE, P.PLANSUBJECT, L.SUBJECT, "
        "O.OPERNOTE FROM CLIENTINFO C LEFT JOIN WORKPLANINFO P ON P.ID = C.CLIENTID LEFT JOIN OFFICELOGINFO L ON L.CLIENTID = "
        "C.CLIENTID LEFT JOIN OPERLOGINFO O ON O.LOGID = C.CLIENTID WHERE MOD(C.CLIENTID, 37) = 1 ORDER BY C.CLIENTID");
    const QStringList sampleBefore = fixture::rowsOf(account, sample);
    // Numbers from 1 to 300 that leave 1 when divided by 37 are 1, 38, 75 and so on to 297, nine
    // in all. The check keeps an empty sample from matching an empty result later.
    ASSERT_EQ(sampleBefore.size(), 9);

    TFrmServerMgr window(server.core());
    window.resize(1400, 900);
    window.show();
    auto *grid = window.findChild<QTableView *>(QStringLiteral("DBGridEh1"));
    ASSERT_NE(grid, nullptr);
    const AccountsModel &m = window.accountsModel();
    // The account is chosen by a real click. The cell's rectangle is in viewport coordinates, so
    // the click goes to the viewport and not to the grid itself; the window has to be shown and
    // sized before.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(m.index(0, AccountsModel::Name)).center());
    EXPECT_EQ(m.data(m.index(0, AccountsModel::Status), Qt::DisplayRole).toString(), AccountStatus::kNeedsUpgrade);
    Modals modals;
    clickTool(window, QStringLiteral("tbUpdateDB"));
    EXPECT_EQ(modals.boxes, QStringList{QStringLiteral("账套升级完成！")});
    EXPECT_EQ(m.data(m.index(0, AccountsModel::Status), Qt::DisplayRole).toString(), AccountStatus::kNormal);
    EXPECT_EQ(m.data(m.index(0, AccountsModel::Version), Qt::DisplayRole).toString(), AccountDatabase::requiredVersion());

    // The schema is a new account's.
    const QString fresh = QDir(server.home()).filePath(QStringLiteral("Data/fresh.ydb"));
    // A new account made from the same template is the measure for the upgraded one, first for the
    // schema and then for the seed rows.
    ASSERT_TRUE(schema::AccountTemplate(QDir(server.home()).filePath(QStringLiteral("EModel.fmd"))).createAccount(fresh));
    const QStringList diff = fixture::difference(
        fixture::schemaLines(AccountDatabase::paramsFor(server.core().settings(), fresh)), fixture::schemaLines(account));
    EXPECT_TRUE(diff.isEmpty()) << diff.join(u'\n').toStdString();
    const QStringList seedDiff = fixture::difference(
        fixture::seedRows(AccountDatabase::paramsFor(server.core().settings(), fresh)), fixture::seedRows(account));
    EXPECT_TRUE(seedDiff.isEmpty()) << seedDiff.join(u'\n').toStdString();
    // The data is all there; a table the upgrade added starts empty.
    QStringList tablesBefore;
    // Each line is a table name, a space and a count; only the name is kept.
    for (const QString &line : countsBefore)
        tablesBefore << line.section(u' ', 0, 0);
    QStringList countsAfter = fixture::rowCounts(account);
    // Drops a line only if the table is new and empty. A new table that has rows, or an old one
    // that lost its rows, stays in the list and fails the comparison.
    countsAfter.removeIf([&](const QString &line) {
        return !tablesBefore.contains(line.section(u' ', 0, 0)) && line.endsWith(QStringLiteral(" 0"));
    });
    EXPECT_EQ(countsAfter, countsBefore);
    EXPECT_EQ(fixture::rowsOf(account, sample), sampleBefore);
    // And a client works with it.
    TestClient client(server.core().tcpPort());
    ASSERT_TRUE(client.logIn(kEast));
    // Looks up one client by the telephone number the fixture gave it. The number ends in 42,
    // matching KH00042.
    const auto found = client.select(QStringLiteral("SELECT CLIENTNO FROM CLIENTINFO WHERE TRIM(TELEPHONE) = '0571-88000042'"));
    ASSERT_EQ(found.rows.size(), 1u);
    EXPECT_EQ(found.rows.front().front().toString(), QStringLiteral("KH00042"));
}

} // namespace administrationwindow_test

namespace administrationwindow_test {

// A step of the upgrade fails: the box names the step's version as the grid
// and the template write versions ("1.120", not "1.12"), with the warning's
// icon; a refusal to upgrade stays an information.
TEST(AdministrationWindow, AFailedUpgradeStepIsAWarningNamingItsVersionAsTheGridDoes)
{
    TestServer server({kEast}, false, {}, {kEast});
    ASSERT_TRUE(server.ok());
    {
        const QString templ = QDir(server.home()).filePath(QStringLiteral("EModel.fmd"));
        db::Attachment a = db::Attachment::open(AccountDatabase::paramsFor(server.core().settings(), templ));
        db::Transaction t = a.begin();
        // The step carries the required version itself and writes to a table that does not exist,
        // so it has to fail. The version is stored as a number, which would drop a closing zero if
        // it were printed plainly.
        a.execute(t, QStringLiteral("INSERT INTO UPDATEINFO (ID, VerNum, Note, Content, Type, Tag, State) VALUES "
                                    "(99001, %1, '测试步骤', 'INSERT INTO NO_SUCH_TABLE VALUES (1);', 1, 0, 0)")
                             .arg(AccountDatabase::requiredVersion()),
                  QStringLiteral("add a failing template script"));
        t.commit();
    }
    TFrmServerMgr window(server.core());
    window.resize(1400, 900);
    window.show();
    auto *grid = window.findChild<QTableView *>(QStringLiteral("DBGridEh1"));
    ASSERT_NE(grid, nullptr);
    const AccountsModel &m = window.accountsModel();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(m.index(0, AccountsModel::Name)).center());
    {
        // Each click gets its own Modals in a block, so boxes and icons hold only what that click
        // showed.
        Modals modals;
        clickTool(window, QStringLiteral("tbUpdateDB"));
        ASSERT_EQ(modals.boxes.size(), 1) << modals.boxes.join(u'\n').toStdString();
        EXPECT_TRUE(modals.boxes.front().startsWith(QStringLiteral("账套升级失败，请稍候重试！升级步骤99001（版本%1：测试步骤）未能完成")
                                                       .arg(AccountDatabase::requiredVersion())))
            << modals.boxes.front().toStdString();
        EXPECT_EQ(modals.icons, QList<QMessageBox::Icon>{QMessageBox::Warning});
    }
    // After the failed step the account still counts as out of date, which is what allows the
    // second try.
    EXPECT_EQ(m.data(m.index(0, AccountsModel::Status), Qt::DisplayRole).toString(), AccountStatus::kNeedsUpgrade);

    // Mended, the upgrade completes and the grid shows the version the failure named.
    {
        const QString templ = QDir(server.home()).filePath(QStringLiteral("EModel.fmd"));
        db::Attachment a = db::Attachment::open(AccountDatabase::paramsFor(server.core().settings(), templ));
        db::Transaction t = a.begin();
        // Changes the same script row and keeps its ID and version, so the second run meets the
        // step that failed before.
        a.execute(t, QStringLiteral("UPDATE UPDATEINFO SET Content = 'CREATE TABLE T_MENDED (A INTEGER);' WHERE ID = 99001"),
                  QStringLiteral("mend the template script"));
        t.commit();
    }
    {
        Modals modals;
        clickTool(window, QStringLiteral("tbUpdateDB"));
        EXPECT_EQ(modals.boxes, QStringList{QStringLiteral("账套升级完成！")});
        EXPECT_EQ(modals.icons, QList<QMessageBox::Icon>{QMessageBox::Information});
    }
    EXPECT_EQ(m.data(m.index(0, AccountsModel::Version), Qt::DisplayRole).toString(), AccountDatabase::requiredVersion());
    {
        Modals modals;
        clickTool(window, QStringLiteral("tbUpdateDB"));
        // With nothing left to do the window refuses, and as nothing went wrong the icon is the
        // one for information, not the warning.
        EXPECT_EQ(modals.boxes, QStringList{QStringLiteral("当前账套数据库版本已经为最新版，不需要升级！")});
        EXPECT_EQ(modals.icons, QList<QMessageBox::Icon>{QMessageBox::Information});
    }
}

} // namespace administrationwindow_test
