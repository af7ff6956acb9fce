// 员工界面 as a manager uses it: from the main window's menu, an employee's
// 工作详情 to his plans or summaries. The lists open to look at his work,
// not to change or approve it.
#include "pellardfixture.h"

#include "client/admin/tfrm_laoban.h"
#include "client/admin/tfrm_workinfo.h"
#include "client/framework/mainwindow/tabhost.h"
#include "client/framework/mainwindow/tfrmmainform.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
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

TEST(BossView, TheDrillDownListsOfPlansAndSummariesOfferNoApproving)
{
    PellardFixture f(seed);
    ASSERT_TRUE(f.ok());
    QTabWidget *tabs = f.mainForm().cxPageControl();
    ASSERT_NE(tabs, nullptr);
    for (const QString &kind : {QStringLiteral("工作计划"), QStringLiteral("工作总结")}) {
        SCOPED_TRACE(kind.toStdString());
        auto *menu = f.mainForm().findChild<QAction *>(QStringLiteral("ActUser"));
        ASSERT_NE(menu, nullptr);
        Press(menu);
        auto *boss = qobject_cast<TFrm_LaoBan *>(currentTabWindow(tabs));
        ASSERT_NE(boss, nullptr);
        EXPECT_EQ(boss->windowTitle(), QStringLiteral("员工界面"));
        zelkor::data::MemTable *list = boss->cxGrid1DBTableView1->table();
        ASSERT_TRUE(list->locate({QStringLiteral("USERID")}, {10}));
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
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->windowTitle(), kind);
        for (const QString &caption : {QStringLiteral("审核操作"), QStringLiteral("增加"), QStringLiteral("修改"),
                                       QStringLiteral("删除")}) {
            QAction *action = OwnAction(opened, caption);
            EXPECT_TRUE(!action || !action->isVisible()) << caption.toStdString() << " is offered";
        }
        f.CloseTabs();
    }
}

} // namespace bossview_test
