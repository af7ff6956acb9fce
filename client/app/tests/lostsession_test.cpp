// A session the server no longer knows (it restarted, or the same operator
// logged in elsewhere) is a lost connection to the user: the action the person
// pressed asks once whether to log in again (a corner notice says how to go on
// only for a loss seen between presses), no right check reads as a missing right, no
// box shows the channel's English, and a half-typed card keeps its typing and
// saves once the operator has logged in again.
#include "pellardfixture.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/mainwindow/tfrmmainform.h"
#include "server/core/tests/testserver.h"

#include <QAction>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>

namespace lostsession_test {

using zelkor::client::DM;
using zelkor::client::OpenTableBySQL;
using namespace zelkor::client::testing;
namespace data = zelkor::data;

// The same operator (管理员, empty password) logs in from a phone: the server
// ends his desktop session, whose connection stays open.
void logInElsewhere(PellardFixture &f)
{
    zelkor::server::testing::TestClient phone(f.client().port());
    QString operInfo;
    phone.login.mbLogin(ClientFixture::accountName(), QStringLiteral("管理员"), QString(), operInfo);
    ASSERT_TRUE(operInfo.contains(QStringLiteral("sessionId"))) << operInfo.toStdString();
}

struct LostSession {
    const char *name;
    std::function<void(PellardFixture &)> lose;
    // The corner notice of a loss the channel saw before the press (the press
    // that meets it first asks alone).
    int noticesBefore;
};

const LostSession kWays[] = {
    {"the server restarted", [](PellardFixture &f) { f.RestartServer(); }, 1},
    {"the operator logged in elsewhere", [](PellardFixture &f) { logInElsewhere(f); }, 0},
};

QString subjectInDatabase(const QString &subject)
{
    if (!OpenTableBySQL(QStringLiteral("SELECT SUBJECT FROM OFFICELOGINFO WHERE SUBJECT = '%1'").arg(subject),
                        DM->dtTemp) ||
        DM->dtTemp->isEmpty())
        return QString();
    return DM->dtTemp->value(QStringLiteral("SUBJECT")).toString();
}

TEST(LostSession, ARightCheckThatCannotBeMadeIsNoMissingRight)
{
    PellardFixture f;
    ASSERT_TRUE(f.ok());
    for (const LostSession &way : kWays) {
        SCOPED_TRACE(way.name);
        QWidget *list = f.OpenTab(QStringLiteral("TFrmClientList"));
        ASSERT_NE(list, nullptr);
        QAction *add = OwnAction(list, QStringLiteral("增加"));
        ASSERT_NE(add, nullptr);
        int cards = 0;
        ToldUser told(false, [&cards](QDialog *card) {
            ++cards;
            card->reject();
        });
        way.lose(f);
        Press(add);
        const QStringList texts = told.texts();
        EXPECT_TRUE(texts.filter(QStringLiteral("您无此权限")).isEmpty()) << texts.join(QStringLiteral(" | ")).toStdString();
        // The one question to log in again (answered 否), and the corner notice of a loss seen before.
        ASSERT_EQ(texts.size(), 1 + way.noticesBefore) << texts.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(told.logInQuestions().size(), 1) << texts.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(texts.filter(QStringLiteral("更换操作员")).size(), way.noticesBefore)
            << texts.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(cards, 0);  // nothing opens on a right not known
        EXPECT_TRUE(DM->Disconnected());
        f.CloseTabs();
        ASSERT_TRUE(f.LogInAgain());
    }
}

TEST(LostSession, TheCustomerQueryTellsTheLostSessionInChinese)
{
    PellardFixture f;
    ASSERT_TRUE(f.ok());
    QWidget *query = f.OpenTab(QStringLiteral("TFrmQueryClientInfo"));
    ASSERT_NE(query, nullptr);
    QAction *run = OwnAction(query, QStringLiteral("查询"));
    ASSERT_NE(run, nullptr);
    ToldUser told;
    logInElsewhere(f);
    Press(run);
    const QStringList texts = told.texts();
    EXPECT_TRUE(told.english().isEmpty()) << told.english().join(QStringLiteral(" | ")).toStdString();
    // The question to log in again (answered 否) alone: the query met the loss first.
    ASSERT_EQ(texts.size(), 1) << texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(told.logInQuestions().size(), 1) << texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(DM->Disconnected());
}

TEST(LostSession, AHalfTypedCardKeepsItsTypingAndSavesAfterLoggingInAgain)
{
    PellardFixture f;
    ASSERT_TRUE(f.ok());
    QWidget *list = f.OpenTab(QStringLiteral("TFrmOfficeLogList"));
    ASSERT_NE(list, nullptr);
    QAction *add = OwnAction(list, QStringLiteral("增加"));
    ASSERT_NE(add, nullptr);
    const QString subject = QStringLiteral("Weekly review");
    QString keptAfterFailure, savedBeforeClose;
    bool loggedInAgain = false;
    ToldUser told(true, [&](QDialog *card) {
        auto *subjectEdit = card->findChild<QLineEdit *>(QStringLiteral("EdtSUBJECT"));
        auto *save = card->findChild<QAction *>(QStringLiteral("tbSave"));
        auto *close = card->findChild<QAction *>(QStringLiteral("tbClose"));
        if (!subjectEdit || !save || !close) {
            card->reject();
            return;
        }
        subjectEdit->setFocus();
        QTest::keyClicks(subjectEdit, subject);
        f.RestartServer();
        // 保存 fails; the box offers to log in again, the answer Yes does, and
        // the save is done again at once.
        Press(save);
        loggedInAgain = DM->LoggedIn() && !DM->Disconnected();
        keptAfterFailure = subjectEdit->text();
        savedBeforeClose = subjectInDatabase(subject);
        Press(close);
    });
    Press(add);
    const QStringList texts = told.texts();
    // The failed 保存 asked to log in again, in one box that says nothing else
    // (no "保存失败" above a question that offers to save).
    const QStringList offers = texts.filter(QStringLiteral("是否以操作员「管理员」重新登录"));
    ASSERT_EQ(offers.size(), 1) << texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(offers.front(), QStringLiteral("与应用服务器的连接已断开，是否以操作员「管理员」重新登录？"
                                             "（已打开的窗口将保留）"));
    EXPECT_EQ(texts.filter(QStringLiteral("失败")).size(), 0) << texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(loggedInAgain) << texts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(keptAfterFailure, subject);
    EXPECT_EQ(savedBeforeClose, subject);
    EXPECT_EQ(subjectInDatabase(subject), subject);
    EXPECT_TRUE(told.english().isEmpty()) << told.english().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("保存成功"))) << texts.join(QStringLiteral(" | ")).toStdString();
}

// 更换操作员 as the disconnected state's notice says, with the windows still
// open: the same operator logs in again and keeps them; another operator may
// not take them over.
TEST(LostSession, TheSameOperatorLogsInAgainKeepingHisOpenWindows)
{
    struct Case {
        const char *name;
        int operId;
        QString password;
        bool loggedIn;
        QString warning;
    };
    const Case cases[] = {
        {"another operator", 2, QStringLiteral("secret"), false,
         QStringLiteral("已打开的窗口属于操作员「管理员」，请以该操作员重新登录！")},
        {"the same operator", 1, QString(), true, QString()},
    };
    PellardFixture f;
    ASSERT_TRUE(f.ok());
    QWidget *list = f.OpenTab(QStringLiteral("TFrmOfficeLogList"));
    ASSERT_NE(list, nullptr);
    const QPointer<QWidget> kept(list);
    const int tabs = f.mainForm().cxPageControl()->count();
    f.RestartServer();
    QAction *changeOperator = nullptr;
    for (QAction *action : f.mainForm().ToolBar()->actions()) {
        if (action->objectName().startsWith(QStringLiteral("ActLogin")))
            changeOperator = action;
    }
    ASSERT_NE(changeOperator, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        f.LoginDialogLogsIn(c.operId, c.password);
        ToldUser told(true);
        Press(changeOperator);
        const QStringList texts = told.texts();
        EXPECT_EQ(texts.filter(QStringLiteral("重新登录？")).size(), 1) << texts.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(DM->LoggedIn() && !DM->Disconnected(), c.loggedIn);
        EXPECT_EQ(zelkor::client::OperData->OperID, 1);
        EXPECT_EQ(texts.contains(c.warning), !c.warning.isEmpty()) << texts.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(kept);
        EXPECT_EQ(f.mainForm().cxPageControl()->count(), tabs);
    }
    // Back on the server: the kept list queries again without a word.
    ToldUser told;
    Press(OwnAction(list, QStringLiteral("查询")));
    EXPECT_TRUE(told.texts().isEmpty()) << told.texts().join(QStringLiteral(" | ")).toStdString();
}

} // namespace lostsession_test
