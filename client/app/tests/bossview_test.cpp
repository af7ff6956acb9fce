// 员工界面 as a manager uses it: from the main window's menu, an employee's
// 工作详情 to his plans or summaries. The lists open to look at his work,
// not to change or approve it.
#include "pellardfixture.h"

#include "client/admin/tfrm_laoban.h"
#include "client/admin/tfrm_workinfo.h"
#include "client/work/tfrm_membercenter.h"
#include "client/work/workrecordlist.h"
#include "client/framework/mainwindow/tabhost.h"
#include "client/framework/mainwindow/tfrmmainform.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

namespace bossview_test {

using zelkor::client::TFrm_LaoBan;
using zelkor::client::TFrm_WorkInfo;
using zelkor::client::TMycxTabSheet;
using namespace zelkor::client::testing;

void seed(ClientFixture &f)
{
    f.execOnAccount(QStringLiteral("INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERSTATE, USERTYPE, CREATEDATE) "
                                   "VALUES (10, 'zw', '张伟', 1, 1, '2026-01-01 00:00:00')"));
}

QWidget *currentTabWindow(QTabWidget *tabs)
{
    auto *sheet = qobject_cast<TMycxTabSheet *>(tabs->currentWidget());
    return sheet ? sheet->ControlForm() : nullptr;
}

// A click on the row's cell in the column captioned caption.
void clickCell(QAbstractItemView *grid, int row, const QString &caption)
{
    QAbstractItemModel *model = grid->model();
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal).toString() != caption)
            continue;
        const QModelIndex at = model->index(row, c);
        grid->scrollTo(at);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(at).center());
        return;
    }
    ADD_FAILURE() << "no column " << caption.toStdString();
}

const QStringList kEditingCaptions = {QStringLiteral("审核操作"), QStringLiteral("增加"), QStringLiteral("修改"),
                                      QStringLiteral("删除")};

// The editing actions the list window offers (visible), by caption.
QStringList offered(QWidget *window)
{
    QStringList shown;
    for (const QString &caption : kEditingCaptions) {
        QAction *action = OwnAction(window, caption);
        if (action && action->isVisible())
            shown << caption;
    }
    return shown;
}

// 员工界面 → the employee's 工作详情 → the row of kind; the window the drill-down shows.
QWidget *drillDown(PellardFixture &f, const QString &kind)
{
    QTabWidget *tabs = f.mainForm().cxPageControl();
    auto *menu = f.mainForm().findChild<QAction *>(QStringLiteral("ActUser"));
    if (!menu) {
        ADD_FAILURE() << "no 员工界面";
        return nullptr;
    }
    Press(menu);
    auto *boss = qobject_cast<TFrm_LaoBan *>(currentTabWindow(tabs));
    if (!boss) {
        ADD_FAILURE() << "no boss view";
        return nullptr;
    }
    EXPECT_EQ(boss->windowTitle(), QStringLiteral("员工界面"));
    zelkor::data::MemTable *list = boss->cxGrid1DBTableView1->table();
    EXPECT_TRUE(list->locate({QStringLiteral("USERID")}, {10}));
    const int row = list->currentRow();
    int pickers = 0;
    ModalDriver<TFrm_WorkInfo> driver([&](TFrm_WorkInfo *picker) {
        ++pickers;
        auto *grid = picker->cxGrid1DBTableView1;
        QAbstractItemModel *model = grid->model();
        int column = 0;
        while (column < model->columnCount() &&
               model->headerData(column, Qt::Horizontal).toString() != QStringLiteral("工作内容"))
            ++column;
        for (int r = 0; r < model->rowCount(); ++r) {
            const QModelIndex at = model->index(r, column);
            if (at.data().toString() != kind)
                continue;
            grid->scrollTo(at);
            const QPoint centre = grid->visualRect(at).center();
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre);
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre);
            break;
        }
        if (picker->isVisible()) {
            ADD_FAILURE() << "the picker is still open";
            picker->reject();
        }
    });
    clickCell(boss->cxGrid1DBTableView1, row, QStringLiteral("工作详情"));
    EXPECT_EQ(pickers, 1);
    QApplication::processEvents();
    QWidget *opened = currentTabWindow(tabs);
    if (opened)
        EXPECT_EQ(opened->windowTitle(), kind);
    return opened;
}

TEST(BossView, TheDrillDownListsOfPlansAndSummariesOfferNoApproving)
{
    PellardFixture f(seed);
    ASSERT_TRUE(f.ok());
    for (const QString &kind : {QStringLiteral("工作计划"), QStringLiteral("工作总结")}) {
        SCOPED_TRACE(kind.toStdString());
        QWidget *opened = drillDown(f, kind);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(offered(opened), QStringList());
        f.CloseTabs();
    }
}

// The boss view's list looks on; the plan list of the menu and of 员工中心,
// opened after it, is the operator's own with every button, and the boss
// view's stays without them.
TEST(BossView, TheLookOnlyListStaysTheBossViews)
{
    PellardFixture f(seed);
    ASSERT_TRUE(f.ok());
    QTabWidget *tabs = f.mainForm().cxPageControl();
    QWidget *boss = drillDown(f, QStringLiteral("工作计划"));
    ASSERT_NE(boss, nullptr);
    ASSERT_EQ(offered(boss), QStringList());

    Press(f.mainForm().findChild<QAction *>(QStringLiteral("ActWorkPlanList")));
    QWidget *menus = currentTabWindow(tabs);
    ASSERT_NE(menus, nullptr);
    EXPECT_EQ(menus->windowTitle(), QStringLiteral("工作计划"));
    EXPECT_NE(menus, boss);
    EXPECT_EQ(offered(menus), kEditingCaptions);
    // Its search and rows are its own: the boss view's employee narrows only the boss view's list.
    auto *bossList = qobject_cast<zelkor::client::WorkRecordList *>(boss);
    auto *menuList = qobject_cast<zelkor::client::WorkRecordList *>(menus);
    ASSERT_TRUE(bossList && menuList);
    EXPECT_EQ(bossList->cxFastFind->text(), QStringLiteral("张伟"));
    EXPECT_EQ(menuList->cxFastFind->text(), QString());
    EXPECT_NE(bossList->cxGrid1DBTableView1->table(), menuList->cxGrid1DBTableView1->table());

    Press(f.mainForm().findChild<QAction *>(QStringLiteral("Action1")));
    auto *centre = zelkor::client::TFrm_MemberCenter::Instance();
    ASSERT_NE(centre, nullptr);
    QAction *plans = centre->findChild<QAction *>(QStringLiteral("ActWorkPlanList"));
    ASSERT_NE(plans, nullptr);
    Press(plans);
    QWidget *centres = centre->CurrentWindow();
    ASSERT_NE(centres, nullptr);
    EXPECT_NE(centres, boss);
    EXPECT_EQ(offered(centres), kEditingCaptions);

    // Back in the boss view, the drill-down shows its own list, still looking on.
    QWidget *again = drillDown(f, QStringLiteral("工作计划"));
    EXPECT_EQ(again, boss);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(offered(again), QStringList());
}

} // namespace bossview_test
