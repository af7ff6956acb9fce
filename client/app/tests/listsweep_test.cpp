// Every list window of the client, opened in the main window as the program
// opens it and queried as a person queries it (its 查询 button) while the
// server is gone and after it restarted: the client lives, and the user is
// told once, in Chinese, how to log in again.
#include "pellardfixture.h"

#include "client/framework/testing/uitesting.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/mainwindow/tfrmmainform.h"
#include "common/guardedapplication.h"
#include "common/tzkrform.h"

#include <QAbstractButton>
#include <QAction>
#include <QPointer>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>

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

TEST(ListSweep, AQueryWithoutTheServerOrItsSessionIsToldOnceInChinese)
{
    PellardFixture f;
    ASSERT_TRUE(f.ok());
    const LostServer ways[] = {
        {"the server stopped", [](PellardFixture &p) { p.StopServer(); }, [](PellardFixture &p) { p.StartServer(); }},
        {"the server restarted, the session gone", [](PellardFixture &p) { p.RestartServer(); },
         [](PellardFixture &) {}},
    };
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
        for (const LostServer &way : ways) {
            SCOPED_TRACE(way.name);
            ToldUser told;
            way.lose(f);
            query();
            const QStringList texts = told.texts();
            ASSERT_EQ(texts.size(), 1) << texts.join(QStringLiteral(" | ")).toStdString();
            EXPECT_TRUE(texts.front().contains(QStringLiteral("更换操作员"))) << texts.front().toStdString();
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

} // namespace listsweep_test
