// The road back after a lost connection, as a person walks it: a window
// opened from the menu while the session is gone reads its rows and columns
// once 是 has logged in (the press that opened it runs again), every open list
// reads again after a login, a delete or a save asks the one question before
// any failure box and after 是 acts on what was chosen, and closing a window
// asks nothing.
#include "pellardfixture.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/mainwindow/tabhost.h"
#include "client/framework/mainwindow/tfrmmainform.h"
#include "client/framework/testing/uitesting.h"
#include "common/tzkrform.h"
#include "platform/data/memtable.h"
#include "platform/db/attachment.h"
#include "platform/db/resultset.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datatreelist.h"

#include <QAbstractButton>
#include <QAction>
#include <QDateTime>
#include <QHeaderView>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace roadback_test {

using zelkor::client::DM;
using zelkor::data::MemTable;
using zelkor::widgets::DataGrid;
using zelkor::widgets::DataTreeList;
using namespace zelkor::client::testing;

std::string joined(const QStringList &texts)
{
    return texts.join(QStringLiteral(" | ")).toStdString();
}

QString now(const char *time = nullptr)
{
    const QDateTime at = QDateTime::currentDateTime();
    return time ? at.toString(QStringLiteral("yyyy-MM-dd ")) + QLatin1String(time)
                : at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The window the main window's current tab hosts.
QWidget *currentTabWindow(PellardFixture &f)
{
    auto *sheet = qobject_cast<zelkor::client::TMycxTabSheet *>(f.mainForm().cxPageControl()->currentWidget());
    return sheet ? sheet->ControlForm() : nullptr;
}

int visibleColumns(const DataGrid *grid)
{
    int shown = 0;
    for (int c = 0; c < grid->horizontalHeader()->count(); ++c)
        shown += grid->isColumnHidden(c) ? 0 : 1;
    return shown;
}

// Whether the window's lists and trees show what the server holds: every
// table open and no note of old rows; a grid with its columns, not 序号 alone.
bool readsItsRows(QWidget *window, QString *why)
{
    bool any = false;
    for (DataGrid *grid : window->findChildren<DataGrid *>()) {
        if (!grid->isVisibleTo(window) || !grid->table())
            continue;
        any = true;
        if (!grid->table()->isOpen()) {
            *why = grid->objectName() + QStringLiteral(" not read");
            return false;
        }
        if (visibleColumns(grid) < 2) {
            *why = grid->objectName() + QStringLiteral(" shows no columns of its rows");
            return false;
        }
        if (grid->footerNote().contains(QStringLiteral("数据可能不是最新的"))) {
            *why = grid->objectName() + QStringLiteral(" says its rows are old");
            return false;
        }
    }
    for (DataTreeList *tree : window->findChildren<DataTreeList *>()) {
        if (!tree->isVisibleTo(window) || !tree->table())
            continue;
        any = true;
        if (!tree->table()->isOpen() || tree->topLevelItemCount() == 0) {
            *why = tree->objectName() + QStringLiteral(" blank");
            return false;
        }
    }
    if (!any)
        *why = QStringLiteral("no list or tree");
    return any;
}

void seedRows(ClientFixture &f)
{
    f.execOnAccount(QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME, DEPTPARENT) VALUES (10, 'D10', '销售部', 0)"));
    f.execOnAccount(QStringLiteral("INSERT INTO ANNOUNCEINFO (ANNID, OPERUSERID, RELEASETIME, ANNSTATE, SUBJECT, ANNTYPE, ANNDEPT) "
                                   "VALUES (GEN_ID(GEN_ANNOUNCEINFO, 1), 1, '%1', 0, '公告', 0, -1)")
                        .arg(now()));
    for (int id = 1; id <= 3; ++id)
        f.execOnAccount(QStringLiteral("INSERT INTO CALLLOG (ID, CALL_TYPE, CALL_PHONE, CALL_DATE, LINKNAME) "
                                       "VALUES (%1, 2, '1380000000%1', '%2', '来电%1')")
                            .arg(id)
                            .arg(now(id == 1 ? "09:00:00" : id == 2 ? "10:00:00" : "11:00:00")));
}

// ---------------------------------------------------------------- opened from the menu

struct MenuCase {
    const char *action;   // the main window's action
    const char *name;
};
const MenuCase kMenuCases[] = {
    {"ActOperLog", "OperationLog"},
    {"ActDeptList", "Departments"},
    {"ActAnnounce", "Announcements"},
    {"Action6", "TaskReminders"},
};

class OpenedFromTheMenu : public ::testing::TestWithParam<MenuCase>
{
};

// The server restarted before the window is opened: its opening asks the one
// question; after 是 the window shows the rows and columns the server holds.
TEST_P(OpenedFromTheMenu, TheWindowReadsItsRowsAndColumnsAfterTheLogin)
{
    PellardFixture f(&seedRows);
    ASSERT_TRUE(f.ok());
    auto *open = f.mainForm().findChild<QAction *>(QLatin1String(GetParam().action));
    ASSERT_NE(open, nullptr);
    const int tabs = f.mainForm().cxPageControl()->count();
    f.RestartServer();
    {
        ToldUser told;
        told.AnswerLogInAgain(true);
        Press(open);
        EXPECT_EQ(told.logInQuestions().size(), 1) << joined(told.texts());
        EXPECT_TRUE(told.warningsBeforeLogInQuestion().isEmpty()) << joined(told.warningsBeforeLogInQuestion());
    }
    ASSERT_FALSE(DM->Disconnected());
    EXPECT_EQ(f.mainForm().cxPageControl()->count(), tabs + 1);
    QPointer<QWidget> window = currentTabWindow(f);
    ASSERT_TRUE(window);
    QString why;
    EXPECT_TRUE(QTest::qWaitFor([&] { return window && readsItsRows(window, &why); }, 5000)) << why.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Windows, OpenedFromTheMenu, ::testing::ValuesIn(kMenuCases),
                         [](const ::testing::TestParamInfo<MenuCase> &info) { return std::string(info.param.name); });

// An open list whose rows were none reads after a login again all the same: a
// task another operator gave this one meanwhile shows.
TEST(OpenLists, AnEmptyTaskListReadsAgainAfterTheLogin)
{
    PellardFixture f;
    ASSERT_TRUE(f.ok());
    QWidget *list = f.OpenTab(QStringLiteral("TFrm_TaskListSelf"));
    ASSERT_NE(list, nullptr);
    auto *grid = list->findChild<DataGrid *>(QStringLiteral("cxGrid1DBTableView1"));
    ASSERT_TRUE(grid && grid->table() && grid->table()->isOpen());
    ASSERT_EQ(grid->table()->rowCount(), 0);
    f.RestartServer();
    // The list may not be current: it says so.
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid->footerNote().contains(QStringLiteral("数据可能不是最新的")); }, 5000))
        << grid->footerNote().toStdString();
    f.client().execOnAccount(QStringLiteral("INSERT INTO TASKINFO (TASKID, TASKSUBJECT, TASKTYPE, TASKTYPENAME, CREATERID, OWNERID, IS_VALID, CREATETIME) "
                                            "VALUES (GEN_ID(GEN_TASKINFO_ID, 1), '新任务', 1, '开发', 2, 1, 1, '%1')")
                                 .arg(now()));
    ASSERT_TRUE(f.LogInAgain());
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid->table()->isOpen() && grid->table()->rowCount() == 1; }, 5000))
        << grid->table()->rowCount();
}

// ---------------------------------------------------------------- the call log's delete

void clickRow(DataGrid *grid, int row, Qt::KeyboardModifiers modifiers = {})
{
    int column = 0;
    while (grid->isColumnHidden(column))
        ++column;
    const QModelIndex at = grid->model()->index(row, column);
    grid->scrollTo(at);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, grid->visualRect(at).center());
}

// Two calls chosen, the server restarted: 删除通话记录 asks the one question
// before any other box; after 是 it asks its own question and deletes exactly
// the two.
TEST(CallLogDelete, TheChosenCallsAreDeletedAfterTheLogin)
{
    PellardFixture f(&seedRows);
    ASSERT_TRUE(f.ok());
    QWidget *log = f.OpenTab(QStringLiteral("TFrmCalllogmanage"));
    ASSERT_NE(log, nullptr);
    auto *grid = log->findChild<DataGrid *>(QStringLiteral("cxGrid1"));
    ASSERT_TRUE(grid && grid->table() && grid->table()->rowCount() == 3);
    const int idField = grid->table()->fieldIndex(QStringLiteral("ID"));
    clickRow(grid, 0);
    clickRow(grid, 2, Qt::ControlModifier);
    ASSERT_EQ(grid->selectionModel()->selectedRows().size(), 2);
    const QList<int> chosen = {grid->table()->value(0, idField).toInt(), grid->table()->value(2, idField).toInt()};
    auto *remove = log->findChild<QAction *>(QStringLiteral("actDelete"));
    ASSERT_NE(remove, nullptr);
    f.RestartServer();
    {
        ToldUser told(true);
        told.AnswerLogInAgain(true);
        Press(remove);
        EXPECT_EQ(told.logInQuestions().size(), 1) << joined(told.texts());
        EXPECT_TRUE(told.warningsBeforeLogInQuestion().isEmpty()) << joined(told.warningsBeforeLogInQuestion());
        EXPECT_FALSE(told.texts().join(QLatin1Char('|')).contains(QStringLiteral("失败"))) << joined(told.texts());
        EXPECT_FALSE(told.texts().join(QLatin1Char('|')).contains(QStringLiteral("请选择"))) << joined(told.texts());
    }
    EXPECT_FALSE(DM->Disconnected());
    QList<int> left = {1, 2, 3};
    for (int id : chosen)
        left.removeOne(id);
    EXPECT_EQ(KeysOf(f.client(), QStringLiteral("SELECT ID FROM CALLLOG ORDER BY 1")), left);
}

// ---------------------------------------------------------------- closing asks nothing

struct CloseCase {
    const char *window;
    bool byTabButton;  // the tab's ✕, else the window's 关闭
    const char *name;
};
const CloseCase kCloseCases[] = {
    {"TFrmAnnounceList", false, "AnnouncementsByItsClose"},
    {"TFrmAnnounceList", true, "AnnouncementsByTheTabsCross"},
    {"TFrmOperLog", false, "OperationLogByItsClose"},
    {"TFrmOperLog", true, "OperationLogByTheTabsCross"},
};

class ClosedWithoutTheServer : public ::testing::TestWithParam<CloseCase>
{
};

TEST_P(ClosedWithoutTheServer, TheTabClosesAndNothingAsks)
{
    const CloseCase &c = GetParam();
    PellardFixture f(&seedRows);
    ASSERT_TRUE(f.ok());
    QPointer<QWidget> window = f.OpenTab(QLatin1String(c.window));
    ASSERT_TRUE(window);
    QTabWidget *tabs = f.mainForm().cxPageControl();
    const int before = tabs->count();
    f.RestartServer();
    {
        ToldUser told;
        told.AnswerLogInAgain(true);
        if (c.byTabButton) {
            auto *cross = qobject_cast<QAbstractButton *>(tabs->tabBar()->tabButton(tabs->currentIndex(), QTabBar::RightSide));
            ASSERT_NE(cross, nullptr);
            Press(cross);
        } else {
            QAction *close = OwnAction(window, QStringLiteral("关闭"));
            ASSERT_NE(close, nullptr);
            Press(close);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window; }, 5000));
        EXPECT_TRUE(told.logInQuestions().isEmpty()) << joined(told.texts());
        EXPECT_TRUE(told.boxes().isEmpty()) << joined(told.boxes());
    }
    EXPECT_EQ(tabs->count(), before - 1);
    EXPECT_TRUE(DM->Disconnected());
}

INSTANTIATE_TEST_SUITE_P(Windows, ClosedWithoutTheServer, ::testing::ValuesIn(kCloseCases),
                         [](const ::testing::TestParamInfo<CloseCase> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- idle without the server

// 任务进度信息 left open while the server stops: the background read that
// meets the loss marks its tasks as old in the footer, and nothing asks while
// nobody presses anything.
TEST(IdleWithoutTheServer, TheTaskProgressSaysItsTasksAreOldAndAsksNothing)
{
    PellardFixture f;
    ASSERT_TRUE(f.ok());
    f.client().execOnAccount(QStringLiteral("INSERT INTO TASKINFO (TASKID, TASKSUBJECT, TASKTYPE, TASKTYPENAME, CREATERID, OWNERID, IS_VALID, CREATETIME) "
                                            "VALUES (GEN_ID(GEN_TASKINFO_ID, 1), '任务', 1, '开发', 1, 1, 1, '%1')")
                                 .arg(now()));
    QWidget *progress = f.OpenTab(QStringLiteral("TFrm_AllTaskList"));
    ASSERT_NE(progress, nullptr);
    auto *grid = progress->findChild<DataGrid *>(QStringLiteral("cxGrid1DBTableView1"));
    ASSERT_TRUE(grid && grid->table());
    ToldUser told;
    f.StopServer();
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid->footerNote().contains(QStringLiteral("数据可能不是最新的")); }, 30000))
        << grid->footerNote().toStdString();
    EXPECT_TRUE(told.logInQuestions().isEmpty()) << joined(told.texts());
    EXPECT_TRUE(told.boxes().isEmpty()) << joined(told.boxes());
}

} // namespace roadback_test
