// The grid-column engine on the platform's data grid: a stored layout is the
// program's change (the grid announces no user change), and a check-box
// column keeps its kind while the engine sets and stores its alignment.
#include "client/framework/layout/billconfig.h"
#include "client/framework/layout/gridcolumnlayout.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/gridcolumndelegate.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace datagridlayout_test {

namespace zc = zelkor::client;
namespace zd = zelkor::data;
using zelkor::widgets::DataGrid;
using zelkor::widgets::GridColumnDelegate;

// Fills one grid-column row: insert() opens the row, each SetBillCfg writes to the row that is
// open, and post() completes it. BTYPE 0 marks a grid column, where editor rows have 1. FORMNO
// must equal the key given to ApplyColumnConfigFrom, here K1, or the layout finds no rows.
void appendColumnRow(zd::MemTable &rows, const char *column, int width, int order, int alignType, int display)
{
    rows.insert();
    zc::SetBillCfg(&rows, "BTYPE", 0);
    zc::SetBillCfg(&rows, "FORMNO", QStringLiteral("K1"));
    zc::SetBillCfg(&rows, "COLUMNNAME", QString::fromLatin1(column));
    zc::SetBillCfg(&rows, "COLUMNCNAME", QStringLiteral("列") + QString::fromLatin1(column));
    zc::SetBillCfg(&rows, "COLUMNWIDTH", width);
    zc::SetBillCfg(&rows, "COLUMNORDER", order);
    zc::SetBillCfg(&rows, "ALIGNTYPE", alignType);
    zc::SetBillCfg(&rows, "ISDISPLAY", display);
    rows.post();
}

TEST(DataGridLayout, AStoredLayoutIsTheProgramsChangeAndKeepsTheColumnKinds)
{
    zd::MemTable table;
    table.setFields({{QStringLiteral("NAME"), zd::FieldType::Text, 20, 0},
                     {QStringLiteral("PHONE"), zd::FieldType::Text, 20, 0},
                     {QStringLiteral("CHOSEN"), zd::FieldType::Integer, 0, 0}});
    DataGrid grid;
    grid.resize(500, 200);
    grid.setTable(&table);
    grid.setCheckBoxColumn(QStringLiteral("CHOSEN"));
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // The spy is attached after the set-up and show(), so signals from those steps are not
    // counted, only those raised while the layout is applied.
    QSignalSpy changed(&grid, &DataGrid::columnLayoutChanged);

    zd::MemTable rows;
    rows.setFields(zc::BillCfgLocalFields());
    // The rows give the display order PHONE, CHOSEN, NAME, which differs from the field order, so
    // a layout that was not applied cannot pass.
    appendColumnRow(rows, "PHONE", 150, 1, 2, 1);
    appendColumnRow(rows, "CHOSEN", 60, 2, 1, 1);
    appendColumnRow(rows, "NAME", 80, 3, 1, 0);
    zc::ApplyColumnConfigFrom(&rows, QStringLiteral("K1"), &grid, true);

    EXPECT_EQ(changed.count(), 0) << "the engine's moves, widths and hidden columns are not the user's";
    QHeaderView *header = grid.horizontalHeader();
    // COLUMNORDER counts from 1 and the header from 0, so PHONE, field 1 with order 1, stands at
    // visual index 0.
    EXPECT_EQ(header->visualIndex(1), 0);
    EXPECT_EQ(header->sectionSize(1), 150);
    EXPECT_TRUE(grid.isColumnHidden(0));
    auto *chosen = qobject_cast<GridColumnDelegate *>(grid.itemDelegateForColumn(2));
    // The cast gives null if the engine put another kind of delegate on the column, and the checks
    // below dereference it.
    ASSERT_NE(chosen, nullptr);
    EXPECT_TRUE(chosen->isCheckBox());
    EXPECT_EQ(chosen->alignment(), 0) << "ALIGNTYPE 1 is left";

    // Stored back, the check-box column's row carries the alignment it shows.
    zd::MemTable stored;
    stored.setFields(zc::BillCfgLocalFields());
    // The appended row stays current, so it is read without a locate. Alignment 0 is stored as
    // ALIGNTYPE 1, and the width is the 60 applied above.
    zc::AppendGridColumnRow(&stored, QStringLiteral("K1"), &grid, 2, 2);
    EXPECT_EQ(zc::BillCfgInt(&stored, "ALIGNTYPE"), 1);
    EXPECT_EQ(zc::BillCfgInt(&stored, "COLUMNWIDTH"), 60);
}

} // namespace datagridlayout_test
