// The road back through the program's own login dialog: after a lost
// connection the question to log in again stands alone on the screen, 是
// opens one login dialog for the same operator, found by his id when another
// client renamed him, and whatever its 帐套 chooser meets while the server is
// away, the chooser keeps its account and never opens a second login.
#include "pellardfixture.h"

#include "client/framework/controls/dropdowncombo.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/data/tpubvars.h"
#include "client/framework/dialogs/tfrmlogin.h"
#include "client/framework/dialogs/tfrmselaccount.h"
#include "client/framework/mainwindow/tfrmmainform.h"
#include "client/framework/testing/secondsession.h"
#include "server/core/tests/testserver.h"

#include <QAction>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>

namespace relogin_test {

using zelkor::client::DM;
using zelkor::client::OperData;
using zelkor::client::TFrmLogin;
using zelkor::client::TFrmSelAccount;
using zelkor::server::testing::TestClient;
using zelkor::server::testing::TestServer;
using namespace zelkor::client::testing;

const QString kConnectFailed =
    QStringLiteral("连接服务器失败，请检查应用服务器是否已启动及\r\n\r\n服务器地址和端口配置是否正确！");

std::string joined(const QStringList &texts)
{
    return texts.join(QStringLiteral(" | ")).toStdString();
}

QString questionFor(const QString &operatorName)
{
    return QStringLiteral("与应用服务器的连接已断开，是否以操作员「%1」重新登录？（已打开的窗口将保留）").arg(operatorName);
}

// The boxes other than questions told so far.
QStringList warningsOf(ToldUser &told)
{
    QStringList warnings = told.boxes();
    for (const QString &question : told.questions())
        warnings.removeOne(question);
    return warnings;
}

// The office log list, open, and its 查询: the press that meets the lost connection.
struct OpenList {
    explicit OpenList(PellardFixture &f) : window(f.OpenTab(QStringLiteral("TFrmOfficeLogList")))
    {
        query = window ? OwnAction(window, QStringLiteral("查询")) : nullptr;
    }
    bool ok() const { return window && query; }
    QPointer<QWidget> window;
    QAction *query = nullptr;
};

// The operator as the program shows him again: logged in, connected, his windows open.
void expectBackAs(PellardFixture &f, const OpenList &list, int tabs, const QString &name)
{
    EXPECT_TRUE(DM->LoggedIn() && !DM->Disconnected());
    EXPECT_EQ(DM->LoginOperInfo().OperID, 1);
    EXPECT_EQ(OperData->OperID, 1);
    EXPECT_EQ(OperData->OperName, name);
    EXPECT_TRUE(list.window);
    EXPECT_EQ(f.mainForm().cxPageControl()->count(), tabs);
}

TEST(LogInAgain, TheAccountChooserWithoutTheServerKeepsItsAccountAndOpensNoSecondLogin)
{
    PellardFixture f;
    ASSERT_TRUE(f.ok());
    f.UseTheLoginDialog();
    const OpenList list(f);
    ASSERT_TRUE(list.ok());
    const int tabs = f.mainForm().cxPageControl()->count();
    const quint16 port = f.client().port();
    f.StopServer();

    int logins = 0;
    QString accountAfterFailedRead;
    QStringList chooserWarnings, loginWarnings;
    std::unique_ptr<ToldUser> told;
    told = std::make_unique<ToldUser>(true, [&](QDialog *dialog) {
        if (auto *chooser = qobject_cast<TFrmSelAccount *>(dialog)) {
            // The account list, then 确认, while the server is away.
            chooser->CB_AccountList->showPopup();
            chooser->CB_AccountList->hidePopup();
            accountAfterFailedRead = chooser->CB_AccountList->currentText();
            Press(chooser->btn_OK);
            chooserWarnings = warningsOf(*told);
            // The server is back: 确认 stores the account and closes the chooser.
            f.StartServer();
            Press(chooser->btn_OK);
            if (chooser->isVisible())
                Press(chooser->Btn_Close);
            return;
        }
        auto *login = qobject_cast<TFrmLogin *>(dialog);
        if (!login) {
            dialog->reject();
            return;
        }
        // A second login dialog is the fault looked for: it ends at once.
        if (++logins > 1) {
            login->ActExit->trigger();
            return;
        }
        const QPointer<TFrmLogin> kept(login);
        Press(login->Btn_SelAccount);
        const int before = int(warningsOf(*told).size());
        Press(login->Btn_Login);
        loginWarnings = warningsOf(*told).mid(before);
        if (kept && kept->isVisible())
            kept->ActExit->trigger();
    });
    told->AnswerLogInAgain(true);
    Press(list.query);

    EXPECT_EQ(logins, 1);
    EXPECT_EQ(told->logInQuestions(), QStringList{questionFor(QStringLiteral("管理员"))}) << joined(told->texts());
    EXPECT_EQ(accountAfterFailedRead, ClientFixture::accountName());
    EXPECT_EQ(chooserWarnings, (QStringList{TFrmSelAccount::UnreachableServerText(QStringLiteral("127.0.0.1"), port),
                                            kConnectFailed}));
    EXPECT_TRUE(loginWarnings.isEmpty()) << joined(loginWarnings);
    EXPECT_TRUE(told->english().isEmpty()) << joined(told->english());
    expectBackAs(f, list, tabs, QStringLiteral("管理员"));
}

TEST(LogInAgain, TheSameOperatorLogsInAgainByHisIdAfterAnotherClientRenamedHim)
{
    PellardFixture f;
    ASSERT_TRUE(f.ok());
    f.UseTheLoginDialog();
    // As his first login through the dialog left them on this desk.
    zelkor::client::PubVars->DefaultUserID = 1;
    zelkor::client::PubVars->DefaultUserName = QStringLiteral("管理员");
    const OpenList list(f);
    ASSERT_TRUE(list.ok());
    const int tabs = f.mainForm().cxPageControl()->count();
    {
        SecondSession other(f.client().port(), ClientFixture::accountName(), TestServer::kZhangId,
                            QStringLiteral("secret"));
        ASSERT_TRUE(other.ok());
        ASSERT_TRUE(other.Read(QStringLiteral("OPERINFO"), {{QStringLiteral("OPERID"), 1}},
                               SecondSession::Reading::Whole));
        other.Set(QStringLiteral("OPERNAME"), QStringLiteral("管理员五"));
        other.Save();
    }
    f.RestartServer();

    int logins = 0;
    QString shownAtOpen, shownAfterLooking;
    ToldUser told(true, [&](QDialog *dialog) {
        auto *login = qobject_cast<TFrmLogin *>(dialog);
        if (!login) {
            dialog->reject();
            return;
        }
        ++logins;
        const QPointer<TFrmLogin> kept(login);
        shownAtOpen = login->CB_UserName->currentText();
        // He opens the list of operators before he logs in.
        login->CB_UserName->showPopup();
        login->CB_UserName->hidePopup();
        shownAfterLooking = login->CB_UserName->currentText();
        Press(login->Btn_Login);
        if (kept && kept->isVisible())
            kept->ActExit->trigger();
    });
    told.AnswerLogInAgain(true);
    Press(list.query);

    EXPECT_EQ(told.logInQuestions(), QStringList{questionFor(QStringLiteral("管理员五"))}) << joined(told.texts());
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(shownAtOpen, QStringLiteral("管理员五"));
    EXPECT_EQ(shownAfterLooking, QStringLiteral("管理员五"));
    QStringList others = told.boxes();
    others.removeAll(questionFor(QStringLiteral("管理员五")));
    EXPECT_TRUE(others.isEmpty()) << joined(others);
    expectBackAs(f, list, tabs, QStringLiteral("管理员五"));
}

// The same operator (管理员, empty password) logs in from a phone: the server
// ends his desktop session, whose connection stays open.
void logInElsewhere(PellardFixture &f)
{
    TestClient phone(f.client().port());
    QString operInfo;
    phone.login.mbLogin(ClientFixture::accountName(), QStringLiteral("管理员"), QString(), operInfo);
    ASSERT_TRUE(operInfo.contains(QStringLiteral("sessionId"))) << operInfo.toStdString();
}

// The question to log in again says how to go on; no corner notice with other
// advice is on the screen beside it. Met first by the press (a session ended
// elsewhere), the loss shows no notice at all; seen at once by the channel
// (the server restarted between presses), its notice has gone when the press
// asks.
TEST(LogInAgain, TheQuestionStandsAlone)
{
    const struct {
        const char *name;
        std::function<void(PellardFixture &)> lose;
        int noticesBefore;
    } cases[] = {
        {"a session ended elsewhere", &logInElsewhere, 0},
        {"the server restarted", [](PellardFixture &f) { f.RestartServer(); }, 1},
    };
    PellardFixture f;
    ASSERT_TRUE(f.ok());
    const OpenList list(f);
    ASSERT_TRUE(list.ok());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ToldUser told;
        told.AnswerLogInAgain(false);
        c.lose(f);
        Press(list.query);
        const QStringList texts = told.texts();
        EXPECT_EQ(told.logInQuestions().size(), 1) << joined(texts);
        EXPECT_TRUE(told.noticesBesideLogInQuestions().isEmpty()) << joined(told.noticesBesideLogInQuestions());
        // Nothing else was said but the notice of a loss seen before the press.
        EXPECT_EQ(texts.size(), 1 + c.noticesBefore) << joined(texts);
        EXPECT_EQ(texts.filter(QStringLiteral("更换操作员")).size(), c.noticesBefore) << joined(texts);
        ASSERT_TRUE(f.LogInAgain());
    }
}

// The question to log in again reads the same wherever it is asked: the
// query of a list that met the lost connection, and the main window's
// 更换操作员 while windows are open and the connection is lost.
TEST(LogInAgain, OneWordingForTheQuestionWhereverItIsAsked)
{
    PellardFixture f;
    ASSERT_TRUE(f.ok());
    const OpenList list(f);
    ASSERT_TRUE(list.ok());
    f.StopServer();
    QStringList asked;
    {
        ToldUser told;
        told.AnswerLogInAgain(false);
        Press(list.query);
        asked << told.logInQuestions();
    }
    {
        ToldUser told;
        told.AnswerLogInAgain(false);
        Press(OwnAction(&f.mainForm(), QStringLiteral("更换操作员")));
        asked << told.logInQuestions();
    }
    ASSERT_EQ(asked.size(), 2) << joined(asked);
    EXPECT_EQ(asked.at(0), questionFor(QStringLiteral("管理员")));
    EXPECT_EQ(asked.at(1), questionFor(QStringLiteral("管理员")));
    f.StartServer();
}

} // namespace relogin_test
