// The item grids of the work cards typed into through the windows, over the
// real server and account: a card opened new from its list's 增加, a row
// added with the card's button, a cell opened by a double click or a key
// typed on it, text typed (Latin keys, Chinese as an input method commits it), the
// cell left by Tab, Enter, a click elsewhere or not at all, 保存 pressed; then
// the record opened again from the list shows the value and the database
// holds it.
#include "client/work/tests/worktesting.h"
#include "client/work/tfrmofficeloginfo.h"
#include "client/work/tfrmofficeloglist.h"
#include "client/work/tfrmworkplaninfo.h"
#include "client/work/tfrmworkplanlist.h"
#include "client/work/tfrmworksummaryinfo.h"
#include "client/work/tfrmworksummarylist.h"
#include "client/work/approvalwindows.h"
#include "client/work/workwindows.h"

#include "client/framework/testing/celltyping.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/uitesting.h"
#include "platform/data/memtable.h"
#include "platform/data/memtablemodel.h"
#include "platform/widgets/datagrid.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>

#include <functional>

namespace gridcells_test {

using zelkor::client::TFrmOfficeLogInfo;
using zelkor::client::TFrmOfficeLogList;
using zelkor::client::TFrmWorkPlanInfo;
using zelkor::client::TFrmWorkPlanList;
using zelkor::client::TFrmWorkSummaryInfo;
using zelkor::client::TFrmWorkSummaryList;
using zelkor::client::TZKRDataInfo;
using zelkor::client::TZKRDataList;
using zelkor::client::testing::CellLeaving;
using zelkor::client::testing::CellOpening;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalDriver;
using zelkor::client::testing::TypeIntoCell;
using zelkor::client::testing::TypeText;
using zelkor::widgets::DataGrid;
using namespace zelkor::client::work::testing;

// One card of the table: its list, how a new item row is made on it, the grid
// it lands in and where the database keeps the item's fields.
struct Card {
    std::function<std::unique_ptr<TZKRDataList>()> list;
    std::function<DataGrid *(TZKRDataInfo *)> addItem;  // on a new card; answers the item grid
    std::function<DataGrid *(TZKRDataInfo *)> grid;     // on the card opened again
    const char *itemSql;                                // %1 the field, %2 the record's id
};

const Card officeLog{
    [] { return std::make_unique<TFrmOfficeLogList>(); },
    [](TZKRDataInfo *card) {
        auto *log = static_cast<TFrmOfficeLogInfo *>(card);
        TypeText(log->EdtSUBJECT, QStringLiteral("客户回访"));
        log->BtnAddDetail->click();
        return log->cxGridDBTableView2;
    },
    [](TZKRDataInfo *card) { return static_cast<TFrmOfficeLogInfo *>(card)->cxGridDBTableView2; },
    "SELECT %1 FROM OFFICEPROBLEM WHERE OFFICEID = %2"};

const Card planPending{
    [] { return std::make_unique<TFrmWorkPlanList>(); },
    [](TZKRDataInfo *card) {
        auto *plan = static_cast<TFrmWorkPlanInfo *>(card);
        PickData(plan->EdtPLANTYPE, 1);
        plan->BtnAddDetail->click();
        TypeText(plan->EdtDETAILCONTEXT, QStringLiteral("拜访三家客户"));
        return plan->cxGridDetail;
    },
    [](TZKRDataInfo *card) { return static_cast<TFrmWorkPlanInfo *>(card)->cxGridDetail; },
    "SELECT %1 FROM WORKDETAILINFOOLD WHERE WORKID = %2"};

const Card planConfirmed{
    [] { return std::make_unique<TFrmWorkPlanList>(); },
    [](TZKRDataInfo *card) {
        auto *plan = static_cast<TFrmWorkPlanInfo *>(card);
        PickData(plan->EdtPLANTYPE, 1);
        plan->cxButton2->click();  // 补充
        TypeText(plan->EdtConfirmedContext, QStringLiteral("整理报价单"));
        return plan->cxGridConfirmed;
    },
    [](TZKRDataInfo *card) { return static_cast<TFrmWorkPlanInfo *>(card)->cxGridConfirmed; },
    "SELECT %1 FROM WORKDETAILINFO WHERE WORKID = %2 AND STATE = 1"};

const Card summary{
    [] { return std::make_unique<TFrmWorkSummaryList>(); },
    [](TZKRDataInfo *card) {
        auto *summary = static_cast<TFrmWorkSummaryInfo *>(card);
        PickData(summary->EdtSUMMTYPE, 1);
        summary->BtnAddDetail->click();
        TypeText(summary->EdtDETAILCONTEXT, QStringLiteral("完成三家客户的拜访"));
        return summary->cxGridDetail;
    },
    [](TZKRDataInfo *card) { return static_cast<TFrmWorkSummaryInfo *>(card)->cxGridDetail; },
    "SELECT %1 FROM WORKDETAILINFO WHERE WORKID = %2 AND WORKTYPE = 1"};

struct CellCase {
    const char *name;
    const Card *card;
    const char *field;
    const char *text;  // Latin text is typed key by key, any other as an input method commits it
    CellOpening opened;
    CellLeaving left;
    QVariant stored;  // what the database holds afterwards
};

QModelIndex itemCell(DataGrid *grid, const QString &field)
{
    return grid->model()->index(grid->tableModel()->currentRow(), grid->columnOf(field));
}

void press(TZKRDataInfo *card, QAction *action)
{
    QTest::mouseClick(card->dxBarManager1Bar1->widgetForAction(action), Qt::LeftButton);
}

// Chooses the record's row in the list as a person does: the page of the
// list's grid is shown with a click on its tab, then the row is clicked.
void clickListRow(TZKRDataList *list, int id)
{
    zelkor::data::MemTable *table = list->ListTable();
    DataGrid *grid = list->cxGrid1DBTableView1;
    for (QTabWidget *pages : list->findChildren<QTabWidget *>()) {
        for (int page = 0; page < pages->count(); ++page) {
            if (pages->widget(page)->isAncestorOf(grid) && pages->currentIndex() != page)
                QTest::mouseClick(pages->tabBar(), Qt::LeftButton, Qt::NoModifier,
                                  pages->tabBar()->tabRect(page).center());
        }
    }
    EXPECT_TRUE(grid->isVisible());
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->value(row, table->fieldIndex(QStringLiteral("ID"))).toInt() != id)
            continue;
        int column = 0;
        while (grid->isColumnHidden(column))
            ++column;
        const QModelIndex at = grid->model()->index(row, column);
        grid->scrollTo(at);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(at).center());
        return;
    }
    ADD_FAILURE() << "record " << id << " is not in the list";
}

bool sameValue(const QVariant &stored, const QVariant &wanted)
{
    if (wanted.typeId() == QMetaType::Double)
        return qFuzzyCompare(stored.toDouble(), wanted.toDouble());
    return stored.toString() == wanted.toString();
}

class GridCells : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(f.ok());
        ASSERT_TRUE(f.LogIn());
        zelkor::client::RegisterWorkWindows();
        zelkor::client::RegisterApprovalWindows();
    }

    // Runs one case: adds a record with its item on a new card, types the cell, saves; answers the record's id.
    int addAndType(const CellCase &c, TZKRDataList *list)
    {
        int id = 0;
        ModalDriver<TZKRDataInfo> driver([&](TZKRDataInfo *card) {
            DataGrid *grid = c.card->addItem(card);
            TypeIntoCell(grid, QLatin1String(c.field), QString::fromUtf8(c.text), c.opened, c.left);
            press(card, card->tbSave);
            id = card->RecordID;
            EXPECT_FALSE(card->HasUnsavedData());
            // The saved item stays on the card as typed.
            EXPECT_EQ(grid->model()->rowCount(), 1);
            if (grid->model()->rowCount() > 0)
                EXPECT_TRUE(sameValue(grid->model()->index(0, grid->columnOf(QLatin1String(c.field))).data(Qt::EditRole), c.stored));
            card->tbClose->trigger();
        });
        list->dxBLBAdd->trigger();
        EXPECT_EQ(driver.windows, 1);
        EXPECT_TRUE(driver.warnings.isEmpty()) << driver.warnings.join('|').toStdString();
        EXPECT_TRUE(driver.questions.isEmpty()) << driver.questions.join('|').toStdString();
        return id;
    }

    // Opens the record again from its list and answers what its item cell shows.
    QVariant shownAgain(const CellCase &c, TZKRDataList *list, int id)
    {
        QVariant shown;
        ModalDriver<TZKRDataInfo> driver([&](TZKRDataInfo *card) {
            EXPECT_EQ(card->RecordID, id);
            DataGrid *grid = c.card->grid(card);
            if (grid->model()->rowCount() > 0)
                shown = grid->model()->index(0, grid->columnOf(QLatin1String(c.field))).data(Qt::EditRole);
            card->tbClose->trigger();
        });
        clickListRow(list, id);
        list->dxBLBBrowser->trigger();
        EXPECT_EQ(driver.windows, 1);
        return shown;
    }

    ClientFixture f;
};

TEST_F(GridCells, WhatIsTypedInAnItemCellIsSavedWithItsCard)
{
    const CellCase cases[] = {
        {"log problem, typed on the cell", &officeLog, "PROBLEM", "网络不稳定", CellOpening::Typing, CellLeaving::Tab, QStringLiteral("网络不稳定")},
        {"log remark, double click", &officeLog, "LEADERSUG", "尽快处理", CellOpening::DoubleClick, CellLeaving::Enter, QStringLiteral("尽快处理")},
        {"log remark, Latin, saved open", &officeLog, "LEADERSUG", "ASAP", CellOpening::DoubleClick, CellLeaving::StaysOpen, QStringLiteral("ASAP")},
        {"plan item extension 1", &planPending, "EXTEXT1", "ext-one", CellOpening::Typing, CellLeaving::Tab, QStringLiteral("ext-one")},
        {"plan item extension 2", &planPending, "EXTEXT2", "扩展二", CellOpening::DoubleClick, CellLeaving::Click, QStringLiteral("扩展二")},
        {"plan item extension 3", &planPending, "EXTEXT3", "ext3", CellOpening::DoubleClick, CellLeaving::Enter, QStringLiteral("ext3")},
        {"plan item extension 4", &planPending, "EXTEXT4", "ext4", CellOpening::Typing, CellLeaving::StaysOpen, QStringLiteral("ext4")},
        {"confirmed item completion", &planConfirmed, "FINISHRATE", "80", CellOpening::Typing, CellLeaving::Tab, 80.0},
        {"summary item extension 1", &summary, "EXTEXT1", "总结扩展", CellOpening::DoubleClick, CellLeaving::Tab, QStringLiteral("总结扩展")},
        {"summary item extension 2", &summary, "EXTEXT2", "e2", CellOpening::Typing, CellLeaving::Enter, QStringLiteral("e2")},
        {"summary item extension 3", &summary, "EXTEXT3", "e3", CellOpening::Typing, CellLeaving::Click, QStringLiteral("e3")},
        {"summary item extension 4", &summary, "EXTEXT4", "e4", CellOpening::DoubleClick, CellLeaving::StaysOpen, QStringLiteral("e4")},
    };
    for (const CellCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TZKRDataList> list = c.card->list();
        list->show();
        const int id = addAndType(c, list.get());
        ASSERT_GT(id, 0);
        const auto rows = ReadRows(QString::fromLatin1(c.card->itemSql).arg(QLatin1String(c.field)).arg(id),
                                   {QLatin1String(c.field)});
        ASSERT_EQ(rows.size(), 1);
        EXPECT_TRUE(sameValue(rows[0][0], c.stored)) << rows[0][0].toString().toStdString();
        EXPECT_TRUE(sameValue(shownAgain(c, list.get(), id), c.stored));
    }
}

// Adds a summary item and types its expected finishing time in the cell's
// own date editor; answers the cell's value before and after.
void typeExpectedTime(TZKRDataInfo *card, QVariant &before, QVariant &after)
{
    DataGrid *grid = summary.addItem(card);
    const QModelIndex cell = itemCell(grid, QStringLiteral("EXPECTFINISHTIME"));
    ASSERT_FALSE(grid->isColumnHidden(cell.column()));
    before = cell.data(Qt::EditRole);
    // A double click opens it (F2 is the card's 上一条).
    const QPoint at = grid->visualRect(cell).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QWidget *editor = grid->indexWidget(grid->currentIndex());
    ASSERT_NE(editor, nullptr) << "the cell has its date editor open";
    // A person selects what the cell holds and types another day over it.
    QWidget *keys = editor->focusProxy() ? editor->focusProxy() : editor;
    QTest::keyClick(keys, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(keys, QStringLiteral("2031-05-20"));
    QTest::keyClick(keys, Qt::Key_Tab);
    after = itemCell(grid, QStringLiteral("EXPECTFINISHTIME")).data(Qt::EditRole);
}

// The expected finishing time of a summary item is a date: the grid's own
// date editor opens on it, and the date chosen there is what is saved.
TEST_F(GridCells, TheExpectedFinishingTimeOfASummaryItemIsChangedInItsCell)
{
    TFrmWorkSummaryList list;
    list.show();
    int id = 0;
    QVariant before, after;
    ModalDriver<TZKRDataInfo> driver([&](TZKRDataInfo *card) {
        typeExpectedTime(card, before, after);
        press(card, card->tbSave);
        id = card->RecordID;
        card->tbClose->trigger();
    });
    list.dxBLBAdd->trigger();
    ASSERT_EQ(driver.windows, 1);
    ASSERT_GT(id, 0);
    ASSERT_TRUE(before.toDateTime().isValid());
    EXPECT_EQ(after.toDate(), QDate(2031, 5, 20)) << "the day typed in the cell";
    const auto rows = ReadRows(QStringLiteral("SELECT EXPECTFINISHTIME FROM WORKDETAILINFO WHERE WORKID = %1 AND WORKTYPE = 1").arg(id),
                               {QStringLiteral("EXPECTFINISHTIME")});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toDateTime().toString(Qt::ISODate), after.toDateTime().toString(Qt::ISODate));
}

} // namespace gridcells_test
