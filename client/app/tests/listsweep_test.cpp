// Every list window of the client, opened in the main window as the program
// opens it and queried as a person queries it (its 查询 button) while the
// server is gone and after it restarted: the client lives, and the user is
// told once, in Chinese, how to log in again, and asked once whether to.
#include "pellardfixture.h"

#include "client/framework/testing/uitesting.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/mainwindow/tfrmmainform.h"
#include "common/guardedapplication.h"
#include "common/tzkrform.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QDateTime>
#include <QPointer>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>

namespace listsweep_test {

using zelkor::PlainCaption;
using zelkor::TZKRForm;
using zelkor::client::DM;
using namespace zelkor::client::testing;

// The window's own 查询: a tool-bar action, else a button of its own (not of
// a window it embeds); nothing when the window is no list.
std::function<void()> queryOf(QWidget *window)
{
    if (QAction *action = OwnAction(window, QStringLiteral("查询")))
        return [action] { Press(action); };
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        auto *owner = qobject_cast<QWidget *>(TZKRForm::FormOf(button));
        if (owner == window && PlainCaption(button->text()) == QStringLiteral("查询"))
            return [button] { Press(button); };
    }
    return {};
}

struct LostServer {
    const char *name;
    std::function<void(PellardFixture &)> lose;
    std::function<void(PellardFixture &)> back;
};

const LostServer kWays[] = {
    {"ServerStopped", [](PellardFixture &p) { p.StopServer(); }, [](PellardFixture &p) { p.StartServer(); }},
    {"ServerRestartedSessionGone", [](PellardFixture &p) { p.RestartServer(); }, [](PellardFixture &) {}},
};

// One sweep of every list per way of losing the server: each way stops or
// restarts the server once for every list, so the two run as tests of their own.
class ListSweepLostServer : public ::testing::TestWithParam<int>
{
};

TEST_P(ListSweepLostServer, AQueryWithoutTheServerOrItsSessionIsToldOnceInChinese)
{
    PellardFixture f;
    ASSERT_TRUE(f.ok());
    const LostServer &way = kWays[GetParam()];
    SCOPED_TRACE(way.name);
    QStringList swept, passedOver;
    for (const QString &className : PellardFixture::TabClasses()) {
        SCOPED_TRACE(className.toStdString());
        QPointer<QWidget> window = f.OpenTab(className);
        const std::function<void()> query = window ? queryOf(window) : std::function<void()>();
        if (!query) {
            passedOver << className;
            f.CloseTabs();
            continue;
        }
        swept << window->windowTitle();
        const int tabs = f.mainForm().cxPageControl()->count();
        {
            ToldUser told;
            way.lose(f);
            query();
            // The notice, and the one question to log in again (answered 否)
            // where the 查询 met the lost connection (a 查询 that reads nothing
            // of the server asks nothing); no other box.
            const QStringList texts = told.texts();
            const QStringList questions = told.logInQuestions();
            EXPECT_LE(questions.size(), 1) << texts.join(QStringLiteral(" | ")).toStdString();
            ASSERT_EQ(texts.size(), 1 + questions.size()) << texts.join(QStringLiteral(" | ")).toStdString();
            EXPECT_EQ(texts.filter(QStringLiteral("更换操作员")).size(), 1) << texts.join(QStringLiteral(" | ")).toStdString();
            EXPECT_TRUE(told.english().isEmpty()) << told.english().join(QStringLiteral(" | ")).toStdString();
            EXPECT_TRUE(window);
            EXPECT_EQ(f.mainForm().cxPageControl()->count(), tabs);
            way.back(f);
            ASSERT_TRUE(f.LogInAgain());
        }
        f.CloseTabs();
    }
    // Every failure was the action guard's: none escaped to the application's last guard.
    const QString log = TodaysErrorLog(f.client().home());
    EXPECT_FALSE(log.contains(QStringLiteral("未处理"))) << log.toStdString();
    // The lists of every module were reached (a sweep that finds none proves nothing).
    EXPECT_GE(swept.size(), 20) << "swept: " << swept.join(QStringLiteral("、")).toStdString()
                                << "; passed over: " << passedOver.join(QStringLiteral(", ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ways, ListSweepLostServer, ::testing::Range(0, int(std::size(kWays))),
                         [](const ::testing::TestParamInfo<int> &info) { return std::string(kWays[info.param].name); });

// A row in the lists of announcements, knowledge and bugs.
void seedRows(ClientFixture &f)
{
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    f.execOnAccount(QStringLiteral("INSERT INTO ANNOUNCEINFO (ANNID, OPERUSERID, RELEASETIME, ANNSTATE, SUBJECT, ANNTYPE, ANNDEPT) "
                                   "VALUES (GEN_ID(GEN_ANNOUNCEINFO, 1), 1, '%1', 0, '公告', 0, -1)").arg(now));
    f.execOnAccount(QStringLiteral("INSERT INTO THESAURUSINFO (ID, CREATEUSER, THNO, CREATETIME, VISIBLERIGHT, QUESTION) "
                                   "VALUES (GEN_ID(GEN_THESAURUSINFO, 1), 1, 'T1', '%1', 0, '问题')").arg(now));
    f.execOnAccount(QStringLiteral("INSERT INTO BUGINFO (BUGID, BUGNO, CREATERID, CREATETIME, BUGSUBJECT, STATE, ISDANHER, "
                                   "BUGTYPENAME) VALUES (GEN_ID(GEN_BUGINFO_ID, 1), 'B', 1, '%1', '问题', 0, 0, 'BUG')").arg(now));
}

// The server's ports close the moment the user is asked (while he reads the question).
class StopServerWhenAsked : public QObject
{
public:
    explicit StopServerWhenAsked(PellardFixture &f) : m_f(f) { qApp->installEventFilter(this); }
    ~StopServerWhenAsked() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_stopped && event->type() == QEvent::Show && qobject_cast<QMessageBox *>(watched)) {
            m_stopped = true;
            m_f.client().server().core().stopPorts();
        }
        return false;
    }

private:
    PellardFixture &m_f;
    bool m_stopped = false;
};

// 删除 of a list's current row, the server gone while the user was asked:
// the question to log in again alone (no box saying the delete failed, no
// notice beside it).
TEST(ListSweep, ADeleteWhoseServerWentAwayIsToldOnce)
{
    PellardFixture f(&seedRows);
    ASSERT_TRUE(f.ok());
    QStringList swept;
    for (const QString &className : PellardFixture::TabClasses()) {
        SCOPED_TRACE(className.toStdString());
        QPointer<QWidget> window = f.OpenTab(className);
        if (const std::function<void()> query = window ? queryOf(window) : std::function<void()>())
            query();
        QAction *remove = window ? OwnAction(window, QStringLiteral("删除")) : nullptr;
        auto *rows = window ? window->findChild<zelkor::widgets::DataGrid *>(QStringLiteral("cxGrid1DBTableView1")) : nullptr;
        if (!remove || !remove->isVisible() || !rows || !rows->table() || rows->table()->isEmpty()) {
            f.CloseTabs();
            continue;
        }
        swept << window->windowTitle();
        {
            ToldUser told(true);
            // The server is still away: the question to log in again is answered 否.
            told.AnswerLogInAgain(false);
            {
                const StopServerWhenAsked stop(f);
                Press(remove);
            }
            ClientFixture::waitFor([] { return DM->Disconnected(); });
            ASSERT_EQ(told.questions().size(), 2) << told.questions().join(QStringLiteral(" | ")).toStdString();
            EXPECT_EQ(told.logInQuestions().size(), 1);
            QStringList said = told.texts();
            for (const QString &question : told.questions())
                said.removeOne(question);
            // The notice of the lost connection when the channel saw it while
            // the person read the first question; gone when the second is put.
            ASSERT_LE(said.size(), 1) << said.join(QStringLiteral(" | ")).toStdString();
            EXPECT_EQ(said.filter(QStringLiteral("更换操作员")).size(), said.size()) << said.join(QStringLiteral(" | ")).toStdString();
            EXPECT_TRUE(told.noticesBesideLogInQuestions().isEmpty())
                << told.noticesBesideLogInQuestions().join(QStringLiteral(" | ")).toStdString();
            EXPECT_TRUE(window);
            f.StartServer();
            ASSERT_TRUE(f.LogInAgain());
        }
        f.CloseTabs();
    }
    EXPECT_GE(swept.size(), 3) << "swept: " << swept.join(QStringLiteral("、")).toStdString();
}

} // namespace listsweep_test
