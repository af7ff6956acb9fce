// The login dialog against the real server: its start from the settings, the
// operator list, the refusals that keep it open, the successful login with
// what it stores, and the account dialog reached from it.
#include "client/framework/testing/clientfixture.h"
#include "common/applicationtitle.h"
#include "client/framework/testing/uitesting.h"
#include "client/framework/testing/modalboxanswerer.h"

#include "client/framework/controls/dropdowncombo.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/logagain.h"
#include "client/framework/data/tdm.h"
#include "client/framework/dialogs/tfrmlogin.h"
#include "client/framework/dialogs/tfrmselaccount.h"
#include "client/framework/data/tpubvars.h"
#include "common/msgform.h"
#include "common/scrambler.h"
#include "common/version.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTcpServer>
#include <QTemporaryFile>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace login_test {

using zelkor::client::testing::TypeText;
using zelkor::client::testing::ComboItems;
using zelkor::client::testing::NoticeTexts;
using zelkor::client::testing::StoredSettings;
using zelkor::client::testing::UnusedLoopbackPort;

using zelkor::client::DM;
using zelkor::client::PubVars;
using zelkor::client::TFrmLogin;
using zelkor::client::TFrmSelAccount;
using zelkor::client::TPubvars;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalBoxAnswerer;

// Compared as a whole, line breaks included. The login button and the chooser's connection test
// and confirmation show this text; a failed list shows UnreachableServerText instead.
const QString kConnectFailed =
    QStringLiteral("连接服务器失败，请检查应用服务器是否已启动及\r\n\r\n服务器地址和端口配置是否正确！");

// Opens the operator list as a click on the arrow would, and closes it again.
void dropDown(QComboBox *combo)
{
    // Opening the popup is what makes the login dialog fetch its operators. The items stay after
    // the popup is hidden, so callers can search them with findText.
    combo->showPopup();
    combo->hidePopup();
}

// NoticeTexts() is compared as a whole list, so a notice left over from an earlier case would make
// the next comparison fail. The wait is needed because closing need not remove a notice at once.
void closeNotices()
{
    for (zelkor::TMsgForm *notice : zelkor::TMsgForm::LiveNotices())
        notice->close();
    ClientFixture::waitFor([] { return zelkor::TMsgForm::LiveNotices().isEmpty(); });
}

// The dialog's focus is on the control (or inside it, as in an editable combo).
bool hasFocus(const QWidget &dialog, const QWidget *control)
{
    // QWidget::focusWidget() names the child that has, or would get, the focus of this window, so
    // the check also holds while the window is not active. Without such a child the answer is
    // false.
    QWidget *focus = dialog.focusWidget();
    return focus && (focus == control || control->isAncestorOf(focus));
}

// A login dialog shown without a modal loop, with the way it ended.
struct ShownLogin {
    // A QPointer, because the dialog frees itself after a successful login; the destructor then
    // deletes null, which does nothing. A dialog still open is deleted there.
    QPointer<TFrmLogin> dialog;
    // -1 means not ended yet, and differs from both QDialog::Rejected (0) and QDialog::Accepted
    // (1).
    int finished = -1;

    // Without an id the dialog starts as at a program start; with one it is the login run again
    // for that operator.
    explicit ShownLogin(std::optional<int> sameOperator = std::nullopt) : dialog(new TFrmLogin(nullptr, sameOperator))
    {
        // The lambda keeps this, so a ShownLogin must stay where it was built. Its destructor
        // deletes a remaining dialog while the field still exists.
        QObject::connect(dialog, &QDialog::finished, [this](int result) { finished = result; });
        dialog->show();
    }
    ~ShownLogin() { delete dialog.data(); }
};

// Loads the settings with no file there, then reads the login dialog and the account dialog as
// they stand before anybody has pressed a thing.
TEST(Login, FreshSettingsGiveTheDefaults)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    PubVars->LoadSettings();  // no Pellard.ini in the fresh home
    ASSERT_FALSE(QFile::exists(PubVars->IniFile));

    ShownLogin login;
    TFrmLogin &d = *login.dialog;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("登录Zelkor客户关系管理软件 V" ZELKOR_VERSION_TEXT));
    EXPECT_EQ(zelkor::client::ClientVersion, QStringLiteral(ZELKOR_VERSION_TEXT));
    EXPECT_EQ(zelkor::ApplicationTitle(), QStringLiteral("Zelkor客户关系管理软件"));
    // Not Qt's display name: the platform would append it to every window title.
    EXPECT_NE(QGuiApplication::applicationDisplayName(), QStringLiteral("Zelkor客户关系管理软件"));
    EXPECT_EQ(d.CB_UserName->count(), 0);
    EXPECT_TRUE(d.CB_UserName->currentText().isEmpty());
    EXPECT_TRUE(d.E_UserPWD->text().isEmpty());
    EXPECT_EQ(d.E_UserPWD->echoMode(), QLineEdit::Password);
    // The mask character comes from the style, so the style is asked for it; the echo mode alone
    // does not tell which character is drawn.
    EXPECT_EQ(d.E_UserPWD->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, d.E_UserPWD), '*');
    EXPECT_FALSE(d.CB_SavePWD->isChecked());
    EXPECT_EQ(d.CB_SavePWD->text(), QStringLiteral("记住密码    "));
    EXPECT_EQ(d.StatusPanels[0]->text(), QStringLiteral(" 应用服务器：127.0.0.1"));
    EXPECT_EQ(d.StatusPanels[1]->text(), QStringLiteral(" 连接账套：演示帐套"));
    EXPECT_EQ(DM->Host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(DM->Port(), 9098);
    // The channel waits by the login's own limit while the dialog is open; a successful login
    // changes it to kSessionWaitMs, as the test of the admin's login checks.
    EXPECT_EQ(DM->TcpChannel().settings().connectTimeoutMs, zelkor::client::TDM::kLoginWaitMs);
    // Each row ties an action to its shortcut and its button. The button's caption must equal the
    // action's text, so a caption changed on one side only is noticed.
    const struct {
        QAction *action;
        QKeySequence keys;
        QPushButton *button;
    } actions[] = {{d.ActLogin, QKeySequence(QStringLiteral("Ctrl+O")), d.Btn_Login},
                   {d.ActExit, QKeySequence(QStringLiteral("Ctrl+X")), d.Btn_Exit},
                   {d.ActSelAccount, QKeySequence(QStringLiteral("Ctrl+S")), d.Btn_SelAccount}};
    for (const auto &a : actions) {
        EXPECT_EQ(a.action->shortcut(), a.keys) << a.action->text().toStdString();
        EXPECT_EQ(a.button->text(), a.action->text());
    }

    TFrmSelAccount account;
    EXPECT_EQ(account.windowTitle(), QStringLiteral("配置服务器连接及选择帐套"));
    // With the loaded defaults the machine's name comes first and the loopback address second. An
    // empty stored list gives the opposite order, as the next test shows.
    EXPECT_EQ(ComboItems(account.CB_AppServer), (QStringList{QSysInfo::machineHostName(), QStringLiteral("127.0.0.1")}));
    EXPECT_EQ(account.CB_AppServer->currentText(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(account.E_Port->text(), QStringLiteral("9098"));
    EXPECT_FALSE(account.E_Port->isEnabled());
    EXPECT_EQ(ComboItems(account.CB_AccountList), QStringList{QStringLiteral("演示帐套")});
    EXPECT_EQ(account.CB_AccountList->currentText(), QStringLiteral("演示帐套"));
    EXPECT_FALSE(QFile::exists(PubVars->IniFile));  // nothing is written before a confirmation
}

// Sets the server list, the server and the port by hand and builds the account dialog for each
// set. An empty list with port 0 falls back to the two local names and 9098; a stored list is
// taken as it is, with nothing added to it.
TEST(Login, TheServerComboFollowsTheStoredList)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    const struct {
        const char *name;
        QString list;
        QString server;
        int port;
        QStringList items;
        QString text;
        QString portText;
    } cases[] = {
        {"empty list", QString(), QString(), 0,
         {QStringLiteral("127.0.0.1"), QSysInfo::machineHostName()}, QStringLiteral("127.0.0.1"), QStringLiteral("9098")},
        {"two servers", QStringLiteral("10.1.1.1,srv"), QStringLiteral("srv"), 9100,
         {QStringLiteral("10.1.1.1"), QStringLiteral("srv")}, QStringLiteral("srv"), QStringLiteral("9100")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PubVars->AppServerList = c.list;
        PubVars->AppServer = c.server;
        PubVars->Port = c.port;
        // The dialog is built but not shown, so its combo and port must be filled by the
        // constructor, from the values set just above.
        TFrmSelAccount d;
        EXPECT_EQ(ComboItems(d.CB_AppServer), c.items);
        EXPECT_EQ(d.CB_AppServer->currentText(), c.text);
        EXPECT_EQ(d.E_Port->text(), c.portText);
    }
}

// The version is found inside the bytes of a program file: the running test program carries one,
// while the two other files must give none.
TEST(Login, VersionIsReadFromTheProgramFile)
{
    EXPECT_EQ(TFrmLogin::VersionOf(QCoreApplication::applicationFilePath()), QStringLiteral(ZELKOR_VERSION_TEXT));
    QTemporaryFile plain;
    ASSERT_TRUE(plain.open());
    // The marker alone is not enough: it stands here with 1.2 behind it, and that is not taken for
    // a version.
    plain.write("a program without a stamp; ZKRFILEVERSION:1.2;");
    plain.flush();
    // No version comes back as an empty optional, for a file without a stamp as for one that does
    // not exist, so the result must be tested before it is used.
    EXPECT_FALSE(TFrmLogin::VersionOf(plain.fileName()).has_value());
    EXPECT_FALSE(TFrmLogin::VersionOf(QStringLiteral("/nonexistent/program")).has_value());
}

// Follows the combo from the one remembered operator to the server's list. OperIDs runs beside the
// items, so the id at an index belongs to the name at the same index.
TEST(Login, OperatorComboFillsFromTheServerOnEveryDropDown)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    // Set before the dialog is built, since the constructor puts the remembered operator into the
    // combo without a drop-down.
    PubVars->DefaultUserID = 2;
    PubVars->DefaultUserName = QStringLiteral("张三");
    ShownLogin login;
    TFrmLogin &d = *login.dialog;
    EXPECT_EQ(ComboItems(d.CB_UserName), QStringList{QStringLiteral("张三")});
    EXPECT_EQ(d.OperIDs, QStringList{QStringLiteral("2")});

    // The first round replaces the single remembered entry, the second a full list; appending
    // would show as three or four items. 张三 moves from index 0 to 1 in the first round and must
    // stay chosen in both.
    for (int round = 0; round < 2; ++round) {
        dropDown(d.CB_UserName);
        // The enabled operators only; the list is rebuilt, never appended to.
        EXPECT_EQ(ComboItems(d.CB_UserName), (QStringList{QStringLiteral("管理员"), QStringLiteral("张三")}));
        EXPECT_EQ(d.OperIDs, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
        EXPECT_EQ(d.CB_UserName->currentText(), QStringLiteral("张三"));
        EXPECT_EQ(d.CB_UserName->currentIndex(), 1);
    }

    // A new server row shows at the next drop-down.
    f.execOnAccount(QStringLiteral("INSERT INTO OPERINFO (OPERID, OPERNO, OPERNAME, OPERPYM, OPERPWD, ISUSE) "
                                   "VALUES (4, 'E004', '王五', 'WW', '', 1)"));
    dropDown(d.CB_UserName);
    EXPECT_EQ(d.CB_UserName->count(), 3);
    // findText gives -1 for a missing name, and value(-1) is then an empty string, so a missing
    // row fails the comparison instead of ending the program.
    EXPECT_EQ(d.OperIDs.value(d.CB_UserName->findText(QStringLiteral("王五"))), QStringLiteral("4"));
}

// A list that cannot be fetched is told by one corner notice and no message box, as opening a
// drop-down should not stop the person with a modal box.
TEST(Login, OperatorListFailuresShowCornerNotices)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    const struct {
        const char *name;
        QString account;
        bool serverDown;
        QString notice;
    } cases[] = {
        {"unknown account", QStringLiteral("没有的账套"), false, QStringLiteral("连接账套无效或不存在，请重新选择账套！")},
        {"server down", ClientFixture::accountName(), true, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        closeNotices();
        // Account and port are changed before the dialog is built, so it opens with them. No
        // operator is remembered here, which is why the combo must end with no items at all.
        PubVars->AccountName = c.account;
        PubVars->Port = c.serverDown ? UnusedLoopbackPort() : f.port();
        ShownLogin login;
        // Without a callback the answerer just collects the message boxes that come up; its list
        // must stay empty.
        ModalBoxAnswerer answerer;
        // Opened here without dropDown(), because the view has to be looked at between opening and
        // hiding.
        login.dialog->CB_UserName->showPopup();
        // Nothing to list: the drop-down stays closed instead of showing an empty row.
        EXPECT_FALSE(login.dialog->CB_UserName->view()->isVisible());
        login.dialog->CB_UserName->hidePopup();
        // A server that is down is named by its address and port.
        const QString notice = c.serverDown ? TFrmLogin::UnreachableServerText(QStringLiteral("127.0.0.1"), PubVars->Port)
                                            : c.notice;
        EXPECT_EQ(NoticeTexts(), QStringList{notice});
        if (c.serverDown)
            EXPECT_TRUE(notice.contains(QStringLiteral("127.0.0.1:%1").arg(PubVars->Port)));
        EXPECT_TRUE(answerer.boxes.isEmpty());
        EXPECT_EQ(login.dialog->CB_UserName->count(), 0);
    }
    closeNotices();
}

// Tries six logins that must fail. A missing name is told by a corner notice, the others by one
// warning box; after each the same dialog is still there, visible and not ended.
TEST(Login, RefusalsKeepTheDialogOpen)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    enum class Pick { Nothing, FromList, Typed };
    // The wrong password differs from the right one, "secret", in one capital letter only, so the
    // comparison must heed case. 李四 has a row but is disabled and gets the same answer as a name
    // nobody has.
    const struct {
        const char *name;
        Pick pick;
        QString operatorName;
        QString password;
        bool serverDown;
        QString warning;  // empty: a corner notice instead
        QString notice;
    } cases[] = {
        {"no operator", Pick::Nothing, QString(), QString(), false, QString(), QStringLiteral("请选择或输入的操作员！")},
        {"blank operator", Pick::Typed, QStringLiteral("   "), QString(), false, QString(),
         QStringLiteral("请选择或输入的操作员！")},
        {"wrong password", Pick::FromList, QStringLiteral("张三"), QStringLiteral("Secret"), false,
         QStringLiteral("操作员密码不正确，请重新输入！"), QString()},
        {"name not in the list", Pick::Typed, QStringLiteral("赵六"), QStringLiteral("secret"), false,
         QStringLiteral("操作员不存在！"), QString()},
        {"disabled operator is not listed", Pick::Typed, QStringLiteral("李四"), QStringLiteral("secret"), false,
         QStringLiteral("操作员不存在！"), QString()},
        {"server down", Pick::FromList, QStringLiteral("管理员"), QString(), true, kConnectFailed, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        closeNotices();
        // Each case starts with the real server; only the server-down case moves the port, and not
        // before its list has been fetched.
        PubVars->Port = f.port();
        ShownLogin login;
        TFrmLogin &d = *login.dialog;
        if (c.pick == Pick::FromList) {
            // With fresh settings the combo is empty, so the list is fetched first; otherwise
            // findText would give -1 and nothing would be chosen.
            dropDown(d.CB_UserName);
            d.CB_UserName->setCurrentIndex(d.CB_UserName->findText(c.operatorName));
            ASSERT_EQ(d.CB_UserName->currentText(), c.operatorName);
        } else if (c.pick == Pick::Typed) {
            // The list is fetched for a typed name too, so the refusal of 赵六 is given with the
            // server's operators at hand.
            dropDown(d.CB_UserName);
            TypeText(d.CB_UserName->lineEdit(), c.operatorName);
        }
        d.E_UserPWD->setText(c.password);
        if (c.serverDown)
            PubVars->Port = UnusedLoopbackPort();
        // Created just before the login, so the boxes it holds come from the login alone. A
        // warning is modal, and trigger() returns only once it has been answered.
        ModalBoxAnswerer answerer;
        d.ActLogin->trigger();
        if (c.warning.isEmpty()) {
            EXPECT_TRUE(answerer.boxes.isEmpty());
            EXPECT_EQ(NoticeTexts(), QStringList{c.notice});
            // When the operator is missing the focus goes to the combo, where the person has to
            // act next.
            EXPECT_TRUE(hasFocus(d, d.CB_UserName));
        } else {
            EXPECT_EQ(answerer.texts(QMessageBox::Warning), QStringList{c.warning});
            EXPECT_EQ(answerer.boxes.size(), 1);
        }
        // After a refusal by the server the focus is on the password, even where the name was at
        // fault. Where the focus goes when the server is down is not laid down here.
        if (!c.serverDown && !c.warning.isEmpty()) {
            EXPECT_TRUE(hasFocus(d, d.E_UserPWD));
        }
        // A stop rather than a plain failure: d refers to the dialog, and the next lines would use
        // a deleted object if it had freed itself.
        ASSERT_FALSE(login.dialog.isNull());
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(login.finished, -1);
        EXPECT_FALSE(DM->LoggedIn());
    }
    closeNotices();
}

// The plain way through: choose from the list, press the button, then look at the result of the
// dialog, at what DM knows of the session, and at what was stored.
TEST(Login, AdminLogsInAndTheChoicesAreStored)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ShownLogin login;
    TFrmLogin &d = *login.dialog;
    dropDown(d.CB_UserName);
    d.CB_UserName->setCurrentIndex(d.CB_UserName->findText(QStringLiteral("管理员")));
    ModalBoxAnswerer answerer;
    d.Btn_Login->click();
    EXPECT_TRUE(answerer.boxes.isEmpty()) << answerer.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(login.finished, int(QDialog::Accepted));
    EXPECT_TRUE(DM->LoggedIn());
    EXPECT_EQ(DM->LoginOperInfo().OperID, 1);
    EXPECT_EQ(DM->LoginOperInfo().OperName, QStringLiteral("管理员"));
    EXPECT_EQ(DM->LoginOperInfo().LogMsg, QStringLiteral("登录成功！"));
    EXPECT_FALSE(DM->LoginOperInfo().SessionID.isEmpty());
    // The session id exists twice, in the login's answer and in the channel; both must be the
    // same.
    EXPECT_EQ(DM->LoginOperInfo().SessionID, DM->TcpChannel().sessionId());
    // With the login done the channel goes over from the login's waiting time to the one of a
    // session.
    EXPECT_EQ(DM->TcpChannel().settings().connectTimeoutMs, zelkor::client::TDM::kSessionWaitMs);
    ASSERT_TRUE(ClientFixture::waitFor([&] { return login.dialog.isNull(); }));  // it frees itself

    // Asks StoredSettings() instead of PubVars, so that values changed in memory alone do not
    // pass. Without the tick for remembering, the password must stay empty while id and name are
    // kept.
    const TPubvars stored = StoredSettings();
    EXPECT_EQ(stored.DefaultUserID, 1);
    EXPECT_EQ(stored.DefaultUserName, QStringLiteral("管理员"));
    EXPECT_FALSE(stored.SavePWD);
    EXPECT_TRUE(stored.DefaultUserPwd.isEmpty());
    EXPECT_EQ(stored.AccountName, ClientFixture::accountName());
}

// Goes the whole way by keyboard. What is typed may be an operator's name, his number or his 助记码,
// in any case: e002 finds operator 2, gly finds operator 1.
TEST(Login, ATypedOperatorLogsInWithEnterInThePasswordBox)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    // A second 助记码 "ZS" makes that code fit two operators.
    f.execOnAccount(QStringLiteral("INSERT INTO OPERINFO (OPERID, OPERNO, OPERNAME, OPERPYM, OPERPWD, ISUSE) "
                                   "VALUES (4, 'E004', '张珊', 'ZS', '', 1)"));
    const struct {
        const char *name;
        int rememberedId;  // 0: a first start, the combo empty
        QString typed;
        QString password;
        int loggedInAs;  // 0: not logged in
        QString notice;
    } cases[] = {
        {"name on a first start", 0, QStringLiteral("管理员"), QString(), 1, QString()},
        {"name while another is remembered", 2, QStringLiteral("管理员"), QString(), 1, QString()},
        {"number, any case", 0, QStringLiteral("e002"), QStringLiteral("secret"), 2, QString()},
        {"助记码", 1, QStringLiteral("gly"), QString(), 1, QString()},
        {"助记码 of two operators", 0, QStringLiteral("zs"), QStringLiteral("secret"), 0,
         QStringLiteral("有多个操作员与「zs」相符，请从下拉列表中选择操作员！")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        closeNotices();
        // The cases share DM, so the session of the last one is ended first; otherwise LoggedIn()
        // could be true without the login under test.
        DM->DeactivateChannel();
        DM->SetLoggedIn(false);
        PubVars->DefaultUserID = c.rememberedId;
        PubVars->DefaultUserName = c.rememberedId == 2 ? QStringLiteral("张三") : QStringLiteral("管理员");
        ShownLogin login;
        TFrmLogin &d = *login.dialog;
        d.activateWindow();
        // Key presses and focus changes need an active window, and activation comes from the
        // window system some time after it was asked for.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        d.CB_UserName->setFocus();
        // Typing then replaces the remembered name. Without the selection 张三 would stay in the box
        // beside the typed 管理员.
        d.CB_UserName->lineEdit()->selectAll();
        TypeText(d.CB_UserName->lineEdit(), c.typed);
        QTest::keyClick(d.CB_UserName->lineEdit(), Qt::Key_Return);  // Enter moves on to the password
        ASSERT_TRUE(hasFocus(d, d.E_UserPWD));
        QTest::keyClicks(d.E_UserPWD, c.password);
        ModalBoxAnswerer answerer;
        // Enter in the password box must run the login by itself; no button is pressed in this
        // test.
        QTest::keyClick(d.E_UserPWD, Qt::Key_Return);
        EXPECT_TRUE(answerer.boxes.isEmpty()) << answerer.texts().join(QLatin1Char('|')).toStdString();
        // zs fits both 张三 and 张珊. Only the first has the password "secret", but the password is
        // not used to choose between them: the person is sent back to the list.
        if (c.loggedInAs == 0) {
            EXPECT_EQ(NoticeTexts(), QStringList{c.notice});
            EXPECT_EQ(login.finished, -1);
            EXPECT_FALSE(DM->LoggedIn());
            EXPECT_TRUE(hasFocus(d, d.CB_UserName));
            // Nobody is logged in here, so the checks of a success below do not apply.
            continue;
        }
        EXPECT_EQ(login.finished, int(QDialog::Accepted));
        EXPECT_TRUE(DM->LoggedIn());
        EXPECT_EQ(DM->LoginOperInfo().OperID, c.loggedInAs);
        // The operator remembered for the next start is the one who logged in: with 2 remembered
        // and 管理员 typed, 1 is stored.
        EXPECT_EQ(StoredSettings().DefaultUserID, c.loggedInAs);
    }
    closeNotices();
}

// The remembered operator is selected whenever the box is entered (as the
// dialog opens, by Tab, or by a click), so that typing another replaces him.
TEST(Login, EnteringTheOperatorBoxSelectsItsTextSoTypingReplacesIt)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    const struct {
        const char *name;
        bool tabBack;  // the person goes to the password first, then Shift+Tab back
        bool clickBack;  // the person goes to the password first, then clicks into the box
    } cases[] = {{"as the dialog opens", false, false}, {"by Shift+Tab", true, false}, {"by a click", false, true}};
    // The three ways into the box differ only in what happens before typing; after that all must
    // end in a login as operator 1.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        closeNotices();
        DM->DeactivateChannel();
        DM->SetLoggedIn(false);
        PubVars->DefaultUserID = 1;
        PubVars->DefaultUserName = QStringLiteral("管理员");
        ShownLogin login;
        TFrmLogin &d = *login.dialog;
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        ASSERT_EQ(d.CB_UserName->currentText(), QStringLiteral("管理员"));
        // Both conditions of the case: the remembered name is in the box, and the box has the
        // focus from the start, with no key pressed yet.
        ASSERT_TRUE(hasFocus(d, d.CB_UserName));
        if (c.tabBack) {
            // Sent to the widget that has the focus, since in an editable combo that can be the
            // line edit within it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_TRUE(hasFocus(d, d.E_UserPWD));
            // Qt reports Shift+Tab as a key of its own, Backtab, with the shift modifier still
            // set.
            QTest::keyClick(d.E_UserPWD, Qt::Key_Backtab, Qt::ShiftModifier);
            ASSERT_TRUE(hasFocus(d, d.CB_UserName));
        }
        if (c.clickBack) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_TRUE(hasFocus(d, d.E_UserPWD));
            QLineEdit *box = d.CB_UserName->lineEdit();
            // A third of the width and half the height is a point well inside the box. A click
            // normally sets the cursor and drops the selection, so this is the way in where
            // selecting on focus alone would not last.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 3, box->height() / 2));
            ASSERT_TRUE(hasFocus(d, d.CB_UserName));
            // Lets events run for 20 ms, so that work put off by the click is done before the
            // first key arrives.
            QTest::qWait(20);
        }
        // No selectAll() here: if entering the box had not selected its text, 管理员 would still
        // stand beside ADMIN.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ADMIN"));
        EXPECT_EQ(d.CB_UserName->currentText(), QStringLiteral("ADMIN"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // on to the password
        ASSERT_TRUE(hasFocus(d, d.E_UserPWD));
        ModalBoxAnswerer answerer;
        QTest::keyClick(d.E_UserPWD, Qt::Key_Return);
        EXPECT_TRUE(answerer.boxes.isEmpty()) << answerer.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(login.finished, int(QDialog::Accepted));
        EXPECT_EQ(DM->LoginOperInfo().OperID, 1);
    }
    closeNotices();
}

// Logs in three steps: with remembering on, then a new dialog that must show what was kept, then
// with remembering off. In between, the settings and the raw file are searched for the password.
TEST(Login, RememberedPasswordIsStoredScrambledOnly)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    // Logs 张三 in and tells whether the dialog was accepted. A null typedPassword leaves the box as
    // the dialog filled it, which is how the remembered password gets used; an empty but not null
    // one would clear it.
    const auto logInZhang = [&](bool remember, const QString &typedPassword) {
        DM->DeactivateChannel();  // as at a new start of the program
        ShownLogin login;
        TFrmLogin &d = *login.dialog;
        if (!typedPassword.isNull())
            d.E_UserPWD->setText(typedPassword);
        // The first login has to fetch the list; in the second the remembered operator is already
        // shown, so no drop-down is needed.
        if (d.CB_UserName->currentText() != QStringLiteral("张三")) {
            dropDown(d.CB_UserName);
            d.CB_UserName->setCurrentIndex(d.CB_UserName->findText(QStringLiteral("张三")));
        }
        d.CB_SavePWD->setChecked(remember);
        ModalBoxAnswerer answerer;
        d.ActLogin->trigger();
        EXPECT_TRUE(answerer.boxes.isEmpty()) << answerer.texts().join(QLatin1Char('|')).toStdString();
        return login.finished == QDialog::Accepted;
    };

    ASSERT_TRUE(logInZhang(true, QStringLiteral("secret")));
    // Replaces the values in memory by those of the file, so the checks below are about what was
    // written.
    PubVars->LoadSettings();
    // Keeps the later login on this fixture's server, whatever port the loaded settings hold.
    PubVars->Port = f.port();
    EXPECT_TRUE(PubVars->SavePWD);
    EXPECT_EQ(PubVars->DefaultUserID, 2);
    EXPECT_NE(PubVars->DefaultUserPwd.trimmed(), QStringLiteral("secret"));
    // Unscrambling must give back exactly what was typed, or the next start could not fill the
    // password box.
    EXPECT_EQ(zelkor::UnscrambleText(PubVars->DefaultUserPwd.trimmed()), QStringLiteral("secret"));
    QFile ini(PubVars->IniFile);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // Searches the whole file, so the plain password would be found under any other key too.
    EXPECT_FALSE(ini.readAll().contains("secret"));
    ini.close();

    {
        // The next start shows the operator and the plain password at once.
        ShownLogin again;
        EXPECT_EQ(again.dialog->CB_UserName->currentText(), QStringLiteral("张三"));
        EXPECT_EQ(again.dialog->E_UserPWD->text(), QStringLiteral("secret"));
        EXPECT_TRUE(again.dialog->CB_SavePWD->isChecked());
    }

    // Unchecking and logging in with the remembered password forgets it.
    ASSERT_TRUE(logInZhang(false, QString()));
    // Logging in without the tick must clear the password stored before, not just switch the flag
    // off.
    const TPubvars stored = StoredSettings();
    EXPECT_FALSE(stored.SavePWD);
    EXPECT_TRUE(stored.DefaultUserPwd.isEmpty());
}

// Opens the account dialog twice from one login dialog, confirmed and then cancelled, and logs in
// at the end to show that the cancelled try did no harm to the connection.
TEST(Login, AccountDialogConfirmedRewritesThePanelsCancelledLeavesNoTrace)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    PubVars->AppServer = QStringLiteral("localhost");
    ShownLogin login;
    TFrmLogin &d = *login.dialog;
    EXPECT_EQ(d.StatusPanels[0]->text(), QStringLiteral(" 应用服务器：localhost"));

    {
        // Runs while trigger() is inside the chooser's modal loop. A confirmed change must raise
        // no box, since the server is there.
        ModalBoxAnswerer answerer([](QWidget *modal) {
            auto *account = qobject_cast<TFrmSelAccount *>(modal);
            account->CB_AppServer->setEditText(QStringLiteral("127.0.0.1"));
            account->btn_OK->click();
        });
        d.ActSelAccount->trigger();
        EXPECT_EQ(answerer.handled(), 1);
        EXPECT_TRUE(answerer.boxes.isEmpty()) << answerer.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(d.StatusPanels[0]->text(), QStringLiteral(" 应用服务器：127.0.0.1"));
        EXPECT_EQ(d.StatusPanels[1]->text(), QStringLiteral(" 连接账套：演示帐套"));
        EXPECT_TRUE(hasFocus(d, d.CB_UserName));
    }

    {
        // Cancelled after a failed test against a server that is not there.
        const quint16 nowhere = UnusedLoopbackPort();
        // The port is taken by value. The failed test raises a warning within the click, which the
        // same answerer collects; only then is the dialog closed without confirming.
        ModalBoxAnswerer answerer([nowhere](QWidget *modal) {
            auto *account = qobject_cast<TFrmSelAccount *>(modal);
            account->E_Port->setText(QString::number(nowhere));
            account->Btn_TestDB->click();
            account->Btn_Close->click();
        });
        d.ActSelAccount->trigger();
        // The chooser alone is counted as handled; the warning it raised is found in texts().
        EXPECT_EQ(answerer.handled(), 1);
        EXPECT_EQ(answerer.texts(QMessageBox::Warning), QStringList{kConnectFailed});
        EXPECT_EQ(d.StatusPanels[0]->text(), QStringLiteral(" 应用服务器：127.0.0.1"));
        // Cancelling leaves the stored port as it was, while DM still points at the dead one. Host
        // and port of DM are therefore no proof of what is configured.
        EXPECT_EQ(PubVars->Port, f.port());
        EXPECT_EQ(DM->Port(), nowhere);  // the dialog's own calls moved the channel
    }

    // The login points the channel at the stored server again and succeeds.
    dropDown(d.CB_UserName);
    d.CB_UserName->setCurrentIndex(d.CB_UserName->findText(QStringLiteral("管理员")));
    ModalBoxAnswerer answerer;
    d.ActLogin->trigger();
    EXPECT_TRUE(answerer.boxes.isEmpty()) << answerer.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(login.finished, int(QDialog::Accepted));
}

// The chosen operator is the one of his id: another client may have renamed
// him since, and someone else may have logged in last on this desk when the
// login runs again for the operator whose windows stay open.
TEST(Login, TheChosenOperatorLogsInByHisIdUnderHisNameOfNow)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    // Renamed behind the client's back: PubVars still says 管理员, while the server answers 管理员五 for
    // the same id 1.
    f.execOnAccount(QStringLiteral("UPDATE OPERINFO SET OPERNAME = '管理员五' WHERE OPERID = 1"));
    const struct {
        const char *name;
        std::optional<int> sameOperator;
        int rememberedId;
        QString rememberedName;
        QString rememberedPassword;
        bool dropDown;
        QString shownAtStart;
    } cases[] = {
        {"the last login's operator, his list looked at", std::nullopt, 1, QStringLiteral("管理员"), QString(), true,
         QStringLiteral("管理员")},
        {"a login again after another logged in last", 1, 2, QStringLiteral("张三"), QStringLiteral("secret"), false,
         QStringLiteral("管理员五")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        closeNotices();
        DM->DeactivateChannel();
        // The second case remembers operator 2 with his password but runs the login again for
        // operator 1, so the id given to the dialog must win over the remembered one.
        PubVars->DefaultUserID = c.rememberedId;
        PubVars->DefaultUserName = c.rememberedName;
        PubVars->SavePWD = !c.rememberedPassword.isEmpty();
        // Scrambled, because that is the form in which the settings hold a password; the dialog
        // unscrambles it for its box.
        PubVars->DefaultUserPwd = c.rememberedPassword.isEmpty() ? QString() : zelkor::ScrambleText(c.rememberedPassword);
        ShownLogin login(c.sameOperator);
        TFrmLogin &d = *login.dialog;
        // In the first case the old name still stands until the list is fetched. In the second the
        // name of now must be there at once, with no drop-down.
        EXPECT_EQ(d.CB_UserName->currentText(), c.shownAtStart);
        // Another operator's remembered password is not offered.
        EXPECT_TRUE(d.E_UserPWD->text().isEmpty());
        if (c.dropDown)
            dropDown(d.CB_UserName);
        // The old name is no longer in the fetched list, so a search by name would lose the
        // choice; it is kept through id 1.
        EXPECT_EQ(d.CB_UserName->currentText(), QStringLiteral("管理员五"));
        ModalBoxAnswerer answerer;
        d.Btn_Login->click();
        EXPECT_TRUE(answerer.boxes.isEmpty()) << answerer.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(login.finished, int(QDialog::Accepted));
        EXPECT_EQ(DM->LoginOperInfo().OperID, 1);
        EXPECT_EQ(DM->LoginOperInfo().OperName, QStringLiteral("管理员五"));
    }
}

// After a lost connection the login dialog is the road back to the server:
// nothing pressed in it or in its 帐套 chooser asks to log in again (that
// would open a second login under it). A server still away is the dialogs'
// own failure, told in their words, and the chooser keeps its account.
TEST(Login, InsideTheLoginAServerAwayIsItsOwnFailure)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    // A real session first, so that stopping the server is a lost connection and not just a server
    // never reached.
    ASSERT_TRUE(f.LogIn());
    int loginsAgain = 0;
    // Stands in for the login run again: it counts how often it is asked for and returns false, so
    // no second dialog opens.
    zelkor::client::SetLogInAgain([&loginsAgain] {
        ++loginsAgain;
        return false;
    });
    // The callback refers to a local counter, so it must be taken out before the counter goes,
    // also when an ASSERT leaves the test early. Declared later, the guard runs first.
    const auto noLoginAgain = qScopeGuard([] { zelkor::client::SetLogInAgain({}); });
    // As the login before the loss left them.
    PubVars->DefaultUserID = 1;
    PubVars->DefaultUserName = QStringLiteral("管理员");
    // Kept now, because the warning of the account list names the port that was in use.
    const quint16 port = f.port();
    f.server().core().stopPorts();
    // The client learns of the loss through events. The cases may start only when DM itself
    // reports it.
    ASSERT_TRUE(ClientFixture::waitFor([] { return DM->Disconnected(); }));
    // Pressed in the login, or in the chooser its 帐套 opens.
    const struct {
        const char *name;
        std::function<void(TFrmSelAccount &)> inChooser;
        QString warning;
    } cases[] = {
        {"登录", {}, kConnectFailed},
        {"the chooser's account list", [](TFrmSelAccount &a) { a.CB_AccountList->showPopup(); },
         TFrmSelAccount::UnreachableServerText(QStringLiteral("127.0.0.1"), port)},
        {"the chooser's 连接测试", [](TFrmSelAccount &a) { a.Btn_TestDB->click(); }, kConnectFailed},
        {"the chooser's 确认", [](TFrmSelAccount &a) { a.btn_OK->click(); }, kConnectFailed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Opened for operator 1, as the login after a lost connection would be.
        ShownLogin login(1);
        TFrmLogin &d = *login.dialog;
        // Runs for the chooser only. It closes the chooser itself after the failure, as the modal
        // loop started by the button would otherwise not end.
        ModalBoxAnswerer answerer([&c](QWidget *modal) {
            auto *chooser = qobject_cast<TFrmSelAccount *>(modal);
            ASSERT_NE(chooser, nullptr);
            c.inChooser(*chooser);
            // What it showed before the failure stays for the next try.
            EXPECT_EQ(chooser->CB_AccountList->currentText(), ClientFixture::accountName());
            chooser->Btn_Close->click();
        });
        if (c.inChooser)
            d.Btn_SelAccount->click();
        else
            d.Btn_Login->click();
        EXPECT_EQ(answerer.handled(), c.inChooser ? 1 : 0);
        // One text exactly: the failure is told once, and not a second time by the login below the
        // chooser.
        EXPECT_EQ(answerer.texts(), QStringList{c.warning});
        EXPECT_EQ(loginsAgain, 0);
        ASSERT_FALSE(login.dialog.isNull());
        // The failure must not end the login either: it is still open for another try, with the
        // account in its panel unchanged.
        EXPECT_EQ(login.finished, -1);
        EXPECT_EQ(d.StatusPanels[1]->text(), QStringLiteral(" 连接账套：演示帐套"));
    }
}

// Ctrl+X and the like mean something to a text box as well, so each key is pressed with the focus
// in the password and in the operator box, eight dialogs in all. The action must get its key;
// Ctrl+C has no action here and must reach none.
TEST(Login, ShortCutsWinOverTheEditsKeys)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    const struct {
        Qt::Key key;
        int expected;  // index of the action: login, exit, account
    } cases[] = {{Qt::Key_O, 0}, {Qt::Key_X, 1}, {Qt::Key_S, 2}, {Qt::Key_C, -1}};
    for (const auto &c : cases) {
        for (int editor = 0; editor < 2; ++editor) {
            SCOPED_TRACE(QStringLiteral("Ctrl+%1 in editor %2").arg(QChar(c.key)).arg(editor).toStdString());
            ShownLogin login;
            TFrmLogin &d = *login.dialog;
            d.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
            QAction *actions[] = {d.ActLogin, d.ActExit, d.ActSelAccount};
            std::vector<std::unique_ptr<QSignalSpy>> spies;
            for (QAction *action : actions) {
                // Must come before the spies are made, since it would cut their connections too.
                // Without it Ctrl+O would start a login and Ctrl+S open a modal dialog.
                action->disconnect();  // only whether the key reaches the action counts here
                spies.push_back(std::make_unique<QSignalSpy>(action, &QAction::triggered));
            }
            QWidget *target = editor == 0 ? static_cast<QWidget *>(d.E_UserPWD) : d.CB_UserName;
            target->setFocus();
            QTest::keyClick(target, c.key, Qt::ControlModifier);
            // Looks at all three actions, so a key that sets off a wrong one fails as well. With
            // -1 expected no index matches and each count must be 0.
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(spies[i]->count(), i == c.expected ? 1 : 0) << i;
        }
    }
}

// Opening the dialog drops the login made before it, and leaving by exit does not bring it back:
// LoggedIn() is false at both points.
TEST(Login, ExitEndsTheDialogWithCancel)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());  // a change of operator shows the dialog again
    ShownLogin login;
    // Until it succeeds, the dialog reports the channel's failures itself.
    EXPECT_FALSE(DM->LoggedIn());
    login.dialog->ActExit->trigger();
    // Rejected is 0, so this also tells a cancelled dialog from one that never ended, which would
    // still hold -1.
    EXPECT_EQ(login.finished, int(QDialog::Rejected));
    EXPECT_FALSE(DM->LoggedIn());
}

} // namespace login_test
