// The list grid over a real memory table on the offscreen platform: rows,
// the current row both ways, the empty text, the header menu, user layout
// changes announced once, sorting by clicks, the column kinds, the footer and
// typing into the cells the owner names.
#include "platform/widgets/datagrid.h"

#include "platform/data/memtable.h"
#include "platform/data/memtablemodel.h"
#include "platform/widgets/gridcolumndelegate.h"
#include "platform/widgets/gridfooter.h"
#include "platform/widgets/gridheader.h"
#include "platform/widgets/rowindicator.h"
#include "platform/widgets/tests/widgetstesting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <tuple>

namespace datagrid_test {

namespace zd = zelkor::data;
namespace zt = zelkor::widgets::testing;
using zelkor::widgets::DataGrid;
using zelkor::widgets::GridColumnDelegate;

// A grid over the people table, shown.
struct ShownGrid {
    zd::MemTable table;
    DataGrid grid;
    explicit ShownGrid(bool rows = true)
    {
        zt::FillPeople(table);
        while (!rows && !table.isEmpty())
            table.deleteCurrent();
        grid.resize(640, 300);
        grid.setTable(&table);
        grid.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }
    QHeaderView *header() const { return grid.horizontalHeader(); }
    int column(const char *field) const { return grid.columnOf(QLatin1String(field)); }
    QPoint sectionCentre(int column, double at = 0.5) const
    {
        return {header()->sectionViewportPosition(column) + int(header()->sectionSize(column) * at), header()->height() / 2};
    }
    QPoint cellCentre(int row, int column) const { return grid.visualRect(grid.model()->index(row, column)).center(); }
    // The pixels between the rows and what stands below them (the scroll bar or the frame).
    int spaceBelowRows() const
    {
        const QScrollBar *bar = grid.horizontalScrollBar();
        const int below = bar->isVisible() ? bar->mapTo(&grid, QPoint(0, 0)).y() : grid.contentsRect().bottom() + 1;
        return below - (grid.viewport()->geometry().bottom() + 1);
    }
    void clickHeader(int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const
    {
        zt::DragWithMouse(header()->viewport(), sectionCentre(column), {}, modifiers);
    }
    void clickCell(int row, int column) const
    {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(row, column));
    }
    QString cellText(int row, const char *field) const
    {
        const QModelIndex index = grid.model()->index(row, column(field));
        if (auto *delegate = qobject_cast<GridColumnDelegate *>(grid.itemDelegateForColumn(index.column())))
            return delegate->cellText(index);
        return index.data().toString();
    }
};

TEST(DataGrid, ShowsTheTableReadOnlyWithRowsSelectedWhole)
{
    ShownGrid g;
    EXPECT_EQ(g.grid.model()->rowCount(), 4);
    EXPECT_EQ(g.grid.model()->columnCount(), 8);
    EXPECT_EQ(g.grid.tableModel()->table(), &g.table);
    EXPECT_EQ(g.cellText(1, "NAME"), QStringLiteral("甲"));
    EXPECT_EQ(g.grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(g.grid.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(g.grid.selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_TRUE(g.grid.alternatingRowColors());
    EXPECT_EQ(g.grid.emptyText(), QStringLiteral("没有可以显示的数据"));
    EXPECT_EQ(g.grid.columnOf(QStringLiteral("city")), 2);
    EXPECT_EQ(g.grid.columnOf(QStringLiteral("MISSING")), -1) << "a field the table lacks has no column";

    // Double-clicking a text cell opens no editor.
    QTest::mouseDClick(g.grid.viewport(), Qt::LeftButton, Qt::NoModifier, g.cellCentre(2, g.column("NAME")));
    EXPECT_EQ(g.grid.viewport()->findChild<QLineEdit *>(), nullptr);
    EXPECT_EQ(g.table.state(), zd::MemTable::State::Browse);

    g.grid.setColumnCaption(QStringLiteral("NAME"), QStringLiteral("姓名"));
    EXPECT_EQ(g.grid.model()->headerData(g.column("NAME"), Qt::Horizontal).toString(), QStringLiteral("姓名"));

    // The grid shows nothing without a table, and lets go of a table that goes away.
    g.grid.setTable(nullptr);
    EXPECT_EQ(g.grid.model(), nullptr);
    EXPECT_EQ(g.grid.columnOf(QStringLiteral("ID")), -1);
    auto doomed = std::make_unique<zd::MemTable>();
    zt::FillPeople(*doomed);
    g.grid.setTable(doomed.get());
    EXPECT_EQ(g.grid.model()->rowCount(), 4);
    doomed.reset();
    EXPECT_EQ(g.grid.table(), nullptr);
    EXPECT_EQ(g.grid.model(), nullptr);
}

TEST(DataGrid, ShowColumnsListsTheGridsColumnsInOrderWithCaptionsAndWidths)
{
    ShownGrid g;
    g.grid.showColumns({{QStringLiteral("NAME"), QStringLiteral("姓名"), 120},
                        {QStringLiteral("ID"), QStringLiteral("编号"), 0},
                        {QStringLiteral("NOSUCH"), QStringLiteral("无"), 50}});
    EXPECT_EQ(g.header()->visualIndex(g.column("NAME")), 0);
    EXPECT_EQ(g.header()->visualIndex(g.column("ID")), 1);
    EXPECT_EQ(g.header()->sectionSize(g.column("NAME")), 120);
    EXPECT_EQ(g.grid.model()->headerData(g.column("ID"), Qt::Horizontal).toString(), QStringLiteral("编号"));
    for (const char *hidden : {"CITY", "AMOUNT", "CHOSEN", "KIND", "NO", "FLAG"})
        EXPECT_TRUE(g.grid.isColumnHidden(g.column(hidden))) << hidden;
    EXPECT_FALSE(g.grid.isColumnHidden(g.column("ID")));
}

TEST(DataGrid, ColumnsChosenBeforeTheTableIsReadAreShownOnceItIs)
{
    zd::MemTable table;  // no fields yet, as a list before its first query
    DataGrid grid;
    grid.setTable(&table);
    grid.showColumns({{QStringLiteral("NAME"), QStringLiteral("姓名"), 120}, {QStringLiteral("ID"), QStringLiteral("编号"), 0}});
    zt::FillPeople(table);
    const auto column = [&](const char *field) { return grid.columnOf(QLatin1String(field)); };
    ASSERT_GE(column("NAME"), 0);
    EXPECT_EQ(grid.horizontalHeader()->visualIndex(column("NAME")), 0);
    EXPECT_EQ(grid.horizontalHeader()->sectionSize(column("NAME")), 120);
    EXPECT_EQ(grid.model()->headerData(column("ID"), Qt::Horizontal).toString(), QStringLiteral("编号"));
    EXPECT_TRUE(grid.isColumnHidden(column("CITY")));
    // The user's own change stays while the table keeps its fields.
    grid.setColumnHidden(column("CITY"), false);
    table.first();
    table.deleteCurrent();
    EXPECT_FALSE(grid.isColumnHidden(column("CITY")));
}

TEST(DataGrid, CurrentRowIsOneWithTheTablesBothWays)
{
    ShownGrid g;
    EXPECT_EQ(g.grid.currentIndex().row(), 0);
    EXPECT_EQ(g.grid.rowIndicator()->sectionText(0), QString(QChar(0x25B6)));
    EXPECT_EQ(g.grid.rowIndicator()->sectionText(1), QString()) << "the indicator marks the current row only";
    EXPECT_LT(g.grid.verticalHeader()->width(), 30) << "the indicator is narrow";

    g.table.setCurrentRow(2);
    EXPECT_EQ(g.grid.currentIndex().row(), 2);
    EXPECT_TRUE(g.grid.selectionModel()->isRowSelected(2, {}));
    EXPECT_EQ(g.grid.rowIndicator()->currentRow(), 2);

    g.clickCell(3, g.column("NAME"));
    EXPECT_EQ(g.table.currentRow(), 3);
    EXPECT_EQ(g.grid.rowIndicator()->sectionText(3), QString(QChar(0x25B6)));
    QTest::keyClick(&g.grid, Qt::Key_Up);
    EXPECT_EQ(g.table.currentRow(), 2);

    // Rows that change places keep the current record current.
    const int id = g.table.value(QStringLiteral("ID")).toInt();
    g.table.setSort({{QStringLiteral("ID"), true}});
    EXPECT_EQ(g.table.value(QStringLiteral("ID")).toInt(), id);
    EXPECT_EQ(g.grid.currentIndex().row(), g.table.currentRow());
    EXPECT_EQ(g.grid.rowIndicator()->currentRow(), g.table.currentRow());

    // Ctrl+click chooses a second row: the table goes to it and both stay chosen.
    QTest::mouseClick(g.grid.viewport(), Qt::LeftButton, Qt::ControlModifier, g.cellCentre(0, g.column("NAME")));
    EXPECT_EQ(g.table.currentRow(), 0);
    EXPECT_EQ(g.grid.selectionModel()->selectedRows().size(), 2);
}

TEST(DataGrid, AMoveTheTableRefusesLeavesBothOnTheEditedRow)
{
    zd::MemTable table;
    table.setFields({{QStringLiteral("ID"), zd::FieldType::Integer, 0, zd::FieldKey},
                     {QStringLiteral("NAME"), zd::FieldType::Text, 20, zd::FieldRequired}});
    for (int id : {1, 2}) {
        table.insert();
        table.setValue(QStringLiteral("ID"), id);
        table.setValue(QStringLiteral("NAME"), QStringLiteral("名%1").arg(id));
        table.post();
    }
    table.first();
    DataGrid grid;
    grid.resize(400, 200);
    grid.setTable(&table);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy refused(&grid, &DataGrid::tableRefused);

    table.edit();
    table.setValue(QStringLiteral("NAME"), QVariant());
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, grid.visualRect(grid.model()->index(1, 1)).center());
    EXPECT_EQ(table.currentRow(), 0);
    EXPECT_EQ(table.state(), zd::MemTable::State::Edit);
    EXPECT_EQ(grid.currentIndex().row(), 0);
    EXPECT_EQ(grid.selectionModel()->selectedRows(), (QModelIndexList{grid.model()->index(0, 0)}))
        << "the edited row stays the chosen one";
    ASSERT_EQ(refused.count(), 1);
    EXPECT_TRUE(refused.first().first().toString().contains(QStringLiteral("NAME")));

    // A click on another row's check box neither moves nor ticks, and is refused once.
    grid.setCheckBoxColumn(QStringLiteral("ID"));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, grid.visualRect(grid.model()->index(1, 0)).center());
    EXPECT_EQ(refused.count(), 2);
    EXPECT_EQ(table.currentRow(), 0);
    EXPECT_EQ(table.value(1, 0).toInt(), 2) << "the other row's box";
}

TEST(DataGrid, ARowBeingInsertedIsShownAndCurrentAtOnce)
{
    ShownGrid g;
    g.table.setCurrentRow(1);
    const auto shownRow = [&g] {
        return std::tuple(g.grid.currentIndex().row(), g.grid.rowIndicator()->currentRow(),
                          g.grid.selectionModel()->selectedRows().size());
    };

    // 添加: the new row is the last, the current and the only chosen one, and shows its values as they are set.
    g.table.insert();
    EXPECT_EQ(g.grid.model()->rowCount(), 5);
    EXPECT_EQ(shownRow(), std::tuple(4, 4, 1));
    EXPECT_FALSE(g.grid.selectionModel()->isRowSelected(1, {})) << "the row before is no longer marked";
    g.table.setValue(QStringLiteral("NAME"), QStringLiteral("戊"));
    EXPECT_EQ(g.cellText(4, "NAME"), QStringLiteral("戊"));

    // A click on the new row keeps it being inserted.
    g.clickCell(4, g.column("CITY"));
    EXPECT_EQ(g.table.state(), zd::MemTable::State::Insert);
    EXPECT_EQ(shownRow(), std::tuple(4, 4, 1));

    // Cancelled: the row goes and the table's row is the grid's again.
    g.table.cancel();
    EXPECT_EQ(g.grid.model()->rowCount(), 4);
    EXPECT_EQ(shownRow(), std::tuple(1, 1, 1));

    // Posted into a sorted table: the row stays, at its place, still the current one.
    g.table.setSort({{QStringLiteral("NAME"), true}});  // 丁 丙 乙 甲 in code-point order
    g.table.insert();
    g.table.setValue(QStringLiteral("ID"), 5);
    g.table.setValue(QStringLiteral("NAME"), QStringLiteral("乐"));  // U+4E50: between 丙 and 乙
    g.table.post();
    EXPECT_EQ(zt::RowIds(g.table), (QList<int>{4, 3, 5, 2, 1}));
    EXPECT_EQ(g.table.currentRow(), 2);
    EXPECT_EQ(shownRow(), std::tuple(2, 2, 1));
    EXPECT_EQ(g.cellText(2, "NAME"), QStringLiteral("乐"));

    // A click on another row posts the new row and goes there.
    g.table.insert();
    g.table.setValue(QStringLiteral("ID"), 6);
    g.table.setValue(QStringLiteral("NAME"), QStringLiteral("辛"));  // last in the sort
    g.clickCell(0, g.column("NAME"));
    EXPECT_EQ(g.table.state(), zd::MemTable::State::Browse);
    EXPECT_EQ(zt::RowIds(g.table), (QList<int>{4, 3, 5, 2, 1, 6}));
    EXPECT_EQ(shownRow(), std::tuple(0, 0, 1));
}

TEST(DataGrid, ANewRowTheTableCannotPostStaysTheCurrentOne)
{
    zd::MemTable table;
    table.setFields({{QStringLiteral("ID"), zd::FieldType::Integer, 0, zd::FieldKey},
                     {QStringLiteral("NAME"), zd::FieldType::Text, 20, zd::FieldRequired}});
    DataGrid grid;
    grid.resize(400, 200);
    grid.setTable(&table);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    for (int id : {1, 2}) {
        table.insert();
        table.setValue(QStringLiteral("ID"), id);
        table.setValue(QStringLiteral("NAME"), QStringLiteral("名%1").arg(id));
        table.post();
    }
    EXPECT_EQ(grid.currentIndex().row(), 1) << "each posted row stays the current one";
    QSignalSpy refused(&grid, &DataGrid::tableRefused);

    table.insert();
    table.setValue(QStringLiteral("ID"), 3);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, grid.visualRect(grid.model()->index(0, 1)).center());
    ASSERT_EQ(refused.count(), 1);
    EXPECT_EQ(table.state(), zd::MemTable::State::Insert);
    EXPECT_EQ(grid.model()->rowCount(), 3);
    EXPECT_EQ(grid.currentIndex().row(), 2);
    EXPECT_EQ(grid.selectionModel()->selectedRows(), (QModelIndexList{grid.model()->index(2, 0)}))
        << "the new row stays the chosen one";
    EXPECT_EQ(grid.rowIndicator()->currentRow(), 2);
}

TEST(DataGrid, DrawsTheEmptyTextOnlyWhenThereIsNoRow)
{
    // The viewport drawn with each text, one grid per case.
    const auto images = [](bool rows, const QStringList &texts) {
        ShownGrid g(rows);
        QList<QImage> drawn;
        for (const QString &text : texts) {
            g.grid.setEmptyText(text);
            drawn.append(g.grid.viewport()->grab().toImage());
        }
        return drawn;
    };
    const QList<QImage> empty = images(false, {QStringLiteral("没有可以显示的数据"), QString(), QStringLiteral("另一段文字")});
    EXPECT_NE(empty[0], empty[1]) << "the text is drawn over an empty grid";
    EXPECT_NE(empty[0], empty[2]) << "the text drawn is the one given";
    const QList<QImage> full = images(true, {QStringLiteral("没有可以显示的数据"), QString()});
    EXPECT_EQ(full[0], full[1]) << "a grid with rows draws no empty text";
}

TEST(DataGrid, TheHeaderMenuShowsAndHidesColumnsAndSaysSoOnce)
{
    ShownGrid g;
    QSignalSpy changed(&g.grid, &DataGrid::columnLayoutChanged);
    const auto openMenu = [&g]() -> QMenu * {
        const QPoint at = g.sectionCentre(0);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, g.header()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(g.header()->viewport(), &event);
        return qobject_cast<QMenu *>(QApplication::activePopupWidget());
    };
    const auto entry = [](QMenu *menu, const QString &text) -> QAction * {
        for (QAction *a : menu->actions()) {
            if (a->text() == text)
                return a;
        }
        return nullptr;
    };

    QMenu *menu = openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().size(), 8) << "one entry per column";
    QAction *city = entry(menu, QStringLiteral("CITY"));
    ASSERT_NE(city, nullptr);
    EXPECT_TRUE(city->isCheckable());
    EXPECT_TRUE(city->isChecked());
    city->trigger();
    EXPECT_TRUE(g.grid.isColumnHidden(g.column("CITY")));
    EXPECT_EQ(changed.count(), 1);
    menu->close();

    menu = openMenu();
    ASSERT_NE(menu, nullptr);
    city = entry(menu, QStringLiteral("CITY"));
    EXPECT_FALSE(city->isChecked());
    city->trigger();
    EXPECT_FALSE(g.grid.isColumnHidden(g.column("CITY")));
    EXPECT_EQ(changed.count(), 2);
    menu->close();

    // After showColumns the menu lists the grid's columns only, and the last shown one cannot go.
    g.grid.showColumns({{QStringLiteral("NAME"), QStringLiteral("姓名"), 0}});
    menu = openMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_FALSE(menu->actions().first()->isEnabled());
    menu->close();
    EXPECT_EQ(changed.count(), 2) << "showColumns is the program's change, not the user's";

    g.grid.setHeaderMenuEnabled(false);
    EXPECT_EQ(openMenu(), nullptr);
}

TEST(DataGrid, AColumnDraggedToAnotherPlaceIsAnnouncedOnceWhenDropped)
{
    ShownGrid g;
    QSignalSpy moved(g.header(), &QHeaderView::sectionMoved);
    QSignalSpy changed(&g.grid, &DataGrid::columnLayoutChanged);
    const QPoint from = g.sectionCentre(0);
    const QPoint to = g.sectionCentre(2, 0.75);
    QList<QPoint> path;
    for (int x = from.x() + 5; x < to.x(); x += 15)
        path.append({x, from.y()});
    path.append(to);
    zt::DragWithMouse(g.header()->viewport(), from, path);
    EXPECT_EQ(moved.count(), 1) << "Qt moves the section once, when it is dropped";
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(g.header()->visualIndex(0), 2);
    EXPECT_TRUE(g.table.sort().isEmpty()) << "a drag is no click: it does not sort";
}

TEST(DataGrid, AMouseResizeIsAnnouncedOnceOnReleaseAndTheProgramsChangesNever)
{
    ShownGrid g;
    QSignalSpy resized(g.header(), &QHeaderView::sectionResized);
    QSignalSpy changed(&g.grid, &DataGrid::columnLayoutChanged);
    const int column = 1;
    const int before = g.header()->sectionSize(column);
    const QPoint edge(g.header()->sectionViewportPosition(column) + before - 1, g.header()->height() / 2);
    QList<QPoint> path;
    for (int step = 1; step <= 5; ++step)
        path.append(edge + QPoint(4 * step, 0));
    zt::DragWithMouse(g.header()->viewport(), edge, path);
    EXPECT_EQ(g.header()->sectionSize(column), before + 20);
    EXPECT_GE(resized.count(), 2) << "Qt reports the resize as the mouse goes";
    EXPECT_EQ(changed.count(), 1);

    // The program's own changes (the layout engine applying a stored layout) are not the user's.
    const struct {
        const char *name;
        std::function<void()> change;
    } programmatic[] = {
        {"resizeSection", [&] { g.header()->resizeSection(2, 77); }},
        {"moveSection", [&] { g.header()->moveSection(3, 0); }},
        {"setColumnHidden", [&] { g.grid.setColumnHidden(4, true); }},
        {"showColumns", [&] { g.grid.showColumns({{QStringLiteral("NAME"), {}, 90}, {QStringLiteral("ID"), {}, 40}}); }},
        {"setColumnWidth", [&] { g.grid.setColumnWidth(0, 55); }},
        {"table reset", [&] { g.table.setFields(g.table.fields()); }},
    };
    for (const auto &c : programmatic) {
        c.change();
        EXPECT_EQ(changed.count(), 1) << c.name;
    }
    // A plain click on a section after them is still no layout change.
    g.clickHeader(g.column("NAME"));
    EXPECT_EQ(changed.count(), 1) << "a click";
}

TEST(DataGrid, HeaderClicksSortTheTableAndCtrlClicksAddColumns)
{
    ShownGrid g;
    QSignalSpy sorted(&g.grid, &DataGrid::sortChanged);
    using Sort = QList<QPair<QString, bool>>;
    const struct {
        const char *name;
        const char *field;
        bool ctrl;
        Sort expected;
        QList<int> ids;
    } clicks[] = {
        {"click", "ID", false, {{"ID", true}}, {1, 2, 3, 4}},
        {"click again", "ID", false, {{"ID", false}}, {4, 3, 2, 1}},
        {"click another", "AMOUNT", false, {{"AMOUNT", true}}, {1, 2, 4, 3}},
        {"ctrl+click adds", "ID", true, {{"AMOUNT", true}, {"ID", true}}, {1, 2, 4, 3}},
        {"ctrl+click turns", "ID", true, {{"AMOUNT", true}, {"ID", false}}, {1, 4, 2, 3}},
        {"ctrl+click turns the first", "AMOUNT", true, {{"AMOUNT", false}, {"ID", false}}, {3, 4, 2, 1}},
        {"click makes one", "CITY", false, {{"CITY", true}}, {1, 4, 3, 2}},
        {"click one again", "CITY", false, {{"CITY", false}}, {3, 2, 1, 4}},
    };
    int step = 0;
    for (const auto &c : clicks) {
        g.clickHeader(g.column(c.field), c.ctrl ? Qt::ControlModifier : Qt::NoModifier);
        Sort got;
        for (const DataGrid::SortColumn &s : g.grid.sortColumns())
            got.append({s.field, s.ascending});
        EXPECT_EQ(got, c.expected) << c.name;
        EXPECT_EQ(zt::RowIds(g.table), c.ids) << c.name;
        EXPECT_EQ(sorted.count(), ++step) << c.name;
    }
    // The header marks each sorted column with its direction.
    auto *header = g.grid.gridHeader();
    EXPECT_EQ(header->sortSections(), (QList<QPair<int, bool>>{{g.column("CITY"), false}}));

    g.grid.setSortColumns({{QStringLiteral("KIND"), false}, {QStringLiteral("ID"), true}});
    EXPECT_EQ(zt::RowIds(g.table), (QList<int>{4, 2, 1, 3}));
    EXPECT_EQ(header->sortSections(), (QList<QPair<int, bool>>{{g.column("KIND"), false}, {g.column("ID"), true}}));

    // Refused: a field the table lacks sorts nothing and is reported.
    QSignalSpy refused(&g.grid, &DataGrid::tableRefused);
    g.grid.setSortColumns({{QStringLiteral("NOSUCH"), true}});
    EXPECT_EQ(refused.count(), 1) << "unknown field";
    EXPECT_EQ(zt::RowIds(g.table), (QList<int>{4, 2, 1, 3})) << "unknown field";

    g.grid.setHeaderSorting(false);
    g.clickHeader(g.column("ID"));
    EXPECT_EQ(zt::RowIds(g.table), (QList<int>{4, 2, 1, 3})) << "header sorting off";
}

TEST(DataGrid, CheckBoxColumnTicksWriteTheCheckedAndUncheckedValues)
{
    ShownGrid g;
    g.grid.setCheckBoxColumn(QStringLiteral("CHOSEN"));
    g.grid.setCheckBoxColumn(QStringLiteral("FLAG"), QStringLiteral("Y"), QStringLiteral("N"));
    const int chosen = g.column("CHOSEN");
    // The layout engine finds the column's alignment where it looks for it.
    auto *delegate = qobject_cast<GridColumnDelegate *>(g.grid.itemDelegateForColumn(chosen));
    ASSERT_NE(delegate, nullptr);
    EXPECT_TRUE(delegate->isCheckBox());
    EXPECT_EQ(delegate->alignment(), 2);
    EXPECT_FALSE(delegate->isChecked(g.grid.model()->index(0, chosen)));
    EXPECT_TRUE(delegate->isChecked(g.grid.model()->index(1, chosen)));

    g.clickCell(2, chosen);
    EXPECT_EQ(g.table.currentRow(), 2);
    EXPECT_EQ(g.table.state(), zd::MemTable::State::Edit) << "a tick edits the row; the owner posts";
    EXPECT_EQ(g.table.value(QStringLiteral("CHOSEN")).toInt(), 1);
    g.clickCell(2, chosen);
    EXPECT_EQ(g.table.value(QStringLiteral("CHOSEN")).toInt(), 0);
    QTest::keyClick(&g.grid, Qt::Key_Space);
    EXPECT_EQ(g.table.value(QStringLiteral("CHOSEN")).toInt(), 1) << "the space bar ticks the current cell";

    const int flag = g.column("FLAG");
    g.clickCell(1, flag);
    EXPECT_EQ(g.table.currentRow(), 1);
    EXPECT_EQ(g.table.value(QStringLiteral("FLAG")).toString(), QStringLiteral("N"));
    EXPECT_EQ(g.table.value(2, g.column("CHOSEN")).toInt(), 1) << "moving on posted the earlier tick";
    EXPECT_EQ(g.cellText(1, "FLAG"), QString()) << "a check box shows no text";

    // A click beside the box selects without ticking.
    const QRect cell = g.grid.visualRect(g.grid.model()->index(3, chosen));
    QTest::mouseClick(g.grid.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(cell.left() + 2, cell.center().y()));
    EXPECT_EQ(g.table.currentRow(), 3);
    EXPECT_EQ(g.table.value(QStringLiteral("CHOSEN")).toInt(), 0) << "beside the box";

    // A computed field cannot be ticked: the table says why.
    g.table.post();
    g.table.addCalculatedField(QStringLiteral("BIG"), zd::FieldType::Integer,
                               [](const zd::Row &row) { return row[3].toInt() > 15 ? 1 : 0; });
    g.grid.setCheckBoxColumn(QStringLiteral("BIG"));
    QSignalSpy refused(&g.grid, &DataGrid::tableRefused);
    g.clickCell(0, g.column("BIG"));
    EXPECT_EQ(refused.count(), 1) << "calculated field";
    EXPECT_EQ(g.table.value(0, g.column("BIG")).toInt(), 1) << "calculated field";
}

TEST(DataGrid, ValueTextAndRowNumberColumnsShowTheirTexts)
{
    ShownGrid g;
    g.grid.setValueTextColumn(QStringLiteral("KIND"), {{1, QStringLiteral("普通")}, {2, QStringLiteral("重要")},
                                                       {QStringLiteral("3"), QStringLiteral("紧急")}});
    g.grid.setRowNumberColumn(QStringLiteral("NO"));
    const QStringList kinds{"普通", "重要", "紧急", "9"};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(g.cellText(row, "KIND"), kinds[row]) << row;
        EXPECT_EQ(g.cellText(row, "NO"), QString::number(row + 1)) << row;
    }
    g.grid.setSortColumns({{QStringLiteral("ID"), false}});
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(g.cellText(row, "NO"), QString::number(row + 1)) << "sorted, row " << row;
    EXPECT_EQ(g.cellText(0, "KIND"), QStringLiteral("9")) << "an unlisted value shows as it is";
    // The kinds go with their fields when the table's fields change places.
    zd::FieldList moved = g.table.fields();
    moved.move(5, 0);
    zd::MemTable other;
    other.setFields(moved);
    other.insert();
    other.setValue(QStringLiteral("KIND"), 2);
    other.post();
    g.grid.setTable(&other);
    EXPECT_EQ(g.cellText(0, "KIND"), QStringLiteral("重要"));
    EXPECT_EQ(g.grid.itemDelegateForColumn(5), nullptr);
}

TEST(DataGrid, TheFooterSitsBelowTheRowsAndFollowsTheColumns)
{
    ShownGrid g;
    EXPECT_FALSE(g.grid.footerVisible());
    EXPECT_EQ(g.spaceBelowRows(), 0);
    g.grid.setFooterVisible(true);
    QWidget *footer = g.grid.footer();
    ASSERT_TRUE(footer->isVisible());
    EXPECT_EQ(footer->geometry().top(), g.grid.viewport()->geometry().bottom() + 1);
    EXPECT_EQ(footer->geometry().right(), g.grid.viewport()->geometry().right());
    EXPECT_EQ(footer->geometry().left(), g.grid.verticalHeader()->geometry().left()) << "also below the row indicator";
    EXPECT_EQ(g.spaceBelowRows(), footer->height());

    g.grid.setFooterText(QStringLiteral("amount"), QStringLiteral("合计：80"));
    EXPECT_EQ(g.grid.footerText(QStringLiteral("AMOUNT")), QStringLiteral("合计：80"));
    const int amount = g.column("AMOUNT");
    // A footer cell stands where its column stands above it.
    const auto columnLeft = [&g](int column) {
        return g.header()->sectionViewportPosition(column) + g.grid.viewport()->x() - g.grid.footer()->x();
    };
    EXPECT_EQ(g.grid.footer()->cellRect(amount).left(), columnLeft(amount));
    g.header()->resizeSection(0, g.header()->sectionSize(0) + 30);
    EXPECT_EQ(g.grid.footer()->cellRect(amount).left(), columnLeft(amount)) << "resized";
    g.grid.setColumnHidden(g.column("NAME"), true);
    EXPECT_TRUE(g.grid.footer()->cellRect(g.column("NAME")).isEmpty()) << "hidden";

    // Scrolled sideways, the footer's cells move with the columns.
    for (int c = 0; c < 8; ++c)
        g.header()->resizeSection(c, 200);
    const int before = g.grid.footer()->cellRect(amount).left();
    g.grid.horizontalScrollBar()->setValue(g.grid.horizontalScrollBar()->maximum());
    EXPECT_LT(g.grid.footer()->cellRect(amount).left(), before);
    EXPECT_EQ(g.grid.footer()->cellRect(amount).left(), columnLeft(amount)) << "scrolled";
    EXPECT_FALSE(g.grid.footer()->grab().isNull());

    g.grid.setFooterText(QStringLiteral("AMOUNT"), QString());
    EXPECT_EQ(g.grid.footerText(QStringLiteral("AMOUNT")), QString()) << "an empty text clears";
    g.grid.setFooterVisible(false);
    EXPECT_FALSE(footer->isVisible());
    EXPECT_EQ(g.spaceBelowRows(), 0);
}

// The row count in the footer states the rows the grid shows, whatever
// changed them: a row deleted or added without a read, a filter, another
// table, a table shown before the count was asked for.
TEST(DataGrid, TheFooterRowCountStatesTheRowsShown)
{
    ShownGrid g;
    g.grid.setFooterVisible(true);
    g.grid.setFooterRowCount(QStringLiteral("id"), QStringLiteral("共有 %1 条"));
    const auto count = [&g] { return g.grid.footerText(QStringLiteral("ID")); };
    EXPECT_EQ(count(), QStringLiteral("共有 4 条")) << "the rows shown before the count was asked for";
    g.table.first();
    g.table.deleteCurrent();
    EXPECT_EQ(count(), QStringLiteral("共有 3 条")) << "a row deleted";
    g.table.insert();
    g.table.setValue(QStringLiteral("ID"), 9);
    EXPECT_EQ(count(), QStringLiteral("共有 4 条")) << "a row being added shows";
    g.table.post();
    EXPECT_EQ(count(), QStringLiteral("共有 4 条"));
    g.table.setFilter(QStringLiteral("CITY = '上海'"));
    g.table.setFiltered(true);
    EXPECT_EQ(count(), QString(QStringLiteral("共有 %1 条")).arg(g.grid.model()->rowCount()));
    EXPECT_EQ(g.grid.model()->rowCount(), 2);
    zd::MemTable other;
    zt::FillPeople(other);
    other.insert();
    other.setValue(QStringLiteral("ID"), 5);
    other.post();
    g.grid.setTable(&other);
    EXPECT_EQ(count(), QStringLiteral("共有 5 条")) << "another table";
    g.grid.setFooterText(QStringLiteral("ID"), QStringLiteral("7"));
    EXPECT_EQ(count(), QStringLiteral("共有 5 条")) << "the count stands over a text set for its column";
    g.grid.setFooterRowCount(QString());
    EXPECT_EQ(count(), QStringLiteral("7")) << "stopped, the text shows again";
    g.grid.setTable(nullptr);
}

// A count below a narrow column is shown whole: the column widens to it.
TEST(DataGrid, AFooterTextWiderThanItsColumnWidensTheColumn)
{
    ShownGrid g;
    g.grid.setFooterVisible(true);
    const int amount = g.column("AMOUNT");
    for (const char *text : {"7", "100000", "12345678", "合计：1234567"}) {
        SCOPED_TRACE(text);
        g.header()->resizeSection(amount, 30);
        const QString shown = QString::fromUtf8(text);
        g.grid.setFooterText(QStringLiteral("AMOUNT"), shown);
        const QFontMetrics metrics = g.grid.footer()->fontMetrics();
        // The cell's text room, as the strip paints it.
        const int room = g.grid.footer()->cellRect(amount).width() - 7;
        EXPECT_GE(room, metrics.horizontalAdvance(shown));
        EXPECT_EQ(metrics.elidedText(shown, Qt::ElideRight, room), shown);
    }
    // A short text leaves a wide column as it was.
    g.header()->resizeSection(amount, 200);
    g.grid.setFooterText(QStringLiteral("AMOUNT"), QStringLiteral("1"));
    EXPECT_EQ(g.header()->sectionSize(amount), 200);
}

// A note (the rows may be old) has a line of its own below the cells: a
// narrow first column keeps its width, the count keeps its cell, and a grid
// without a footer shows the note alone while there is one.
TEST(DataGrid, AFooterNoteTakesALineOfItsOwnAndWidensNoColumn)
{
    const QString note = QStringLiteral("未连接，数据可能不是最新的");
    for (const bool footer : {true, false}) {
        SCOPED_TRACE(footer ? "with the footer" : "without the footer");
        ShownGrid g;
        g.grid.setFooterVisible(footer);
        const int first = g.grid.horizontalHeader()->logicalIndex(0);
        g.header()->resizeSection(first, 40);
        if (footer)
            g.grid.setFooterText(g.grid.table()->fields()[first].name, QStringLiteral("7"));
        const int cellsHeight = footer ? g.grid.footer()->height() : 0;
        QList<int> widths;
        for (int c = 0; c < g.header()->count(); ++c)
            widths << g.header()->sectionSize(c);

        g.grid.setFooterNote(note);
        EXPECT_EQ(g.grid.footerNote(), note);
        ASSERT_TRUE(g.grid.footer()->isVisible());
        QList<int> noted;
        for (int c = 0; c < g.header()->count(); ++c)
            noted << g.header()->sectionSize(c);
        EXPECT_EQ(noted, widths);
        // The note's line is below the cells and as wide as the strip: the whole note shows.
        EXPECT_GT(g.grid.footer()->height(), cellsHeight);
        EXPECT_EQ(g.spaceBelowRows(), g.grid.footer()->height());
        const QFontMetrics metrics = g.grid.footer()->fontMetrics();
        EXPECT_LE(metrics.horizontalAdvance(note), g.grid.footer()->width() - 8);
        EXPECT_EQ(g.grid.footer()->cellRect(first).isEmpty(), !footer);
        EXPECT_FALSE(g.grid.footer()->grab().isNull());

        g.grid.setFooterNote(QString());
        EXPECT_EQ(g.grid.footer()->isVisible(), footer);
        EXPECT_EQ(g.spaceBelowRows(), cellsHeight);
    }
}

// ---- Typing in cells ----

// The open cell editor of the grid (the current cell's), or null.
QLineEdit *cellEditor(const DataGrid &grid)
{
    return qobject_cast<QLineEdit *>(grid.indexWidget(grid.currentIndex()));
}

// A person's double click: a click, then the second press and its release.
void doubleClick(QWidget *on, QPoint at)
{
    QTest::mouseClick(on, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(on, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(on, Qt::LeftButton, Qt::NoModifier, at);
}

// Text as an input method commits it.
void commitText(QWidget *to, const QString &text)
{
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(to, &commit);
}

// Latin keys typed on the grid's current cell: the first opens the cell's
// editor, the others go to the editor, which has the keyboard then.
void typeOnCell(DataGrid &grid, const QString &keys)
{
    QTest::keyClick(&grid, keys.at(0).toLatin1());
    if (QLineEdit *editor = cellEditor(grid))
        QTest::keyClicks(editor, keys.mid(1));
}

TEST(DataGrid, NamedColumnsAreTypedIntoAndLeavingTheCellWritesTheTable)
{
    ShownGrid g;
    EXPECT_EQ(g.grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    g.grid.setEditableColumns({QStringLiteral("name"), QStringLiteral("AMOUNT")});
    QSignalSpy rows(&g.table, &zd::MemTable::rowChanged);

    // The good case: a double click opens the cell's editor, Latin keys replace the text, Tab writes it.
    doubleClick(g.grid.viewport(), g.cellCentre(1, g.column("NAME")));
    QLineEdit *editor = cellEditor(g.grid);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("甲"));
    EXPECT_EQ(editor->maxLength(), 20) << "no more characters than the field holds";
    QTest::keyClicks(editor, QStringLiteral("Tom"));
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(g.table.value(QStringLiteral("NAME")).toString(), QStringLiteral("Tom"));
    EXPECT_EQ(g.table.state(), zd::MemTable::State::Edit) << "the row is being typed";
    EXPECT_EQ(g.table.currentRow(), 1);
    EXPECT_EQ(g.grid.currentIndex(), g.grid.model()->index(1, g.column("CITY"))) << "Tab goes on to the next cell";

    // Leaving the row posts it. Text of an input method typed on a chosen cell opens its editor with that text.
    g.clickCell(2, g.column("CITY"));
    EXPECT_EQ(g.table.state(), zd::MemTable::State::Browse);
    EXPECT_EQ(g.table.value(1, g.column("NAME")).toString(), QStringLiteral("Tom"));
    g.grid.setCurrentIndex(g.grid.model()->index(2, g.column("NAME")));
    commitText(&g.grid, QStringLiteral("王五"));
    editor = cellEditor(g.grid);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("王五"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();  // the view writes an Enter's value once control returns
    EXPECT_EQ(g.table.value(QStringLiteral("NAME")).toString(), QStringLiteral("王五"));
    EXPECT_EQ(cellEditor(g.grid), nullptr);
    EXPECT_EQ(g.table.state(), zd::MemTable::State::Edit) << "the owner posts the row (a save)";
    g.table.post();

    // A number with a value opens the view's number editor on F2; closing it unchanged writes nothing.
    rows.clear();
    g.grid.setCurrentIndex(g.grid.model()->index(0, g.column("AMOUNT")));
    QTest::keyClick(&g.grid, Qt::Key_F2);
    ASSERT_NE(g.grid.indexWidget(g.grid.currentIndex()), nullptr);
    g.grid.commitEdit();
    EXPECT_EQ(g.grid.indexWidget(g.grid.currentIndex()), nullptr);
    doubleClick(g.grid.viewport(), g.cellCentre(3, g.column("NAME")));
    ASSERT_NE(cellEditor(g.grid), nullptr);
    QTest::keyClick(cellEditor(g.grid), Qt::Key_Tab);
    EXPECT_EQ(rows.count(), 0) << "cells left as they were write nothing";
    EXPECT_EQ(g.table.state(), zd::MemTable::State::Browse);

    // What a cell refuses: a column not named, text past the field's size, a read-only grid.
    const struct {
        const char *name;
        const char *field;
        bool readOnly;
        const char *typed;
        const char *stored;
    } refused[] = {
        {"column not named", "CITY", false, "Zed", "北京"},
        {"longer than the field", "FLAG", false, "Yes", "Y"},
        {"read-only grid", "NAME", true, "Zed", "丙"},
    };
    g.grid.setEditableColumns({QStringLiteral("NAME"), QStringLiteral("FLAG")});
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        g.grid.setCellsReadOnly(c.readOnly);
        g.grid.setCurrentIndex(g.grid.model()->index(0, g.column(c.field)));
        typeOnCell(g.grid, QLatin1String(c.typed));
        if (QLineEdit *open = cellEditor(g.grid))
            QTest::keyClick(open, Qt::Key_Tab);
        EXPECT_EQ(g.table.value(0, g.column(c.field)).toString(), QString::fromUtf8(c.stored));
    }
    EXPECT_EQ(g.grid.editTriggers(), QAbstractItemView::NoEditTriggers) << "read-only";
    g.grid.setCellsReadOnly(false);
    EXPECT_NE(g.grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    g.grid.setEditableColumns({});
    EXPECT_EQ(g.grid.editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST(DataGrid, AnEmptyNumberCellTakesDigitsOnlyAndARowBeingAddedIsTypedAtOnce)
{
    ShownGrid g;
    zd::MemTable &t = g.table;
    t.setCurrentRow(0);
    t.edit();
    t.setValue(QStringLiteral("AMOUNT"), QVariant());
    t.post();
    g.grid.setEditableColumns({QStringLiteral("AMOUNT"), QStringLiteral("NAME")});

    // An empty number cell opens a text editor that takes a number only.
    g.grid.setCurrentIndex(g.grid.model()->index(0, g.column("AMOUNT")));
    typeOnCell(g.grid, QStringLiteral("x4y2"));
    QLineEdit *editor = cellEditor(g.grid);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("42"));
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(t.value(0, g.column("AMOUNT")).toInt(), 42);

    // 添加: the new row's cell is open for typing; what is typed stays in the row being inserted.
    t.insert();
    t.setValue(QStringLiteral("ID"), 9);
    g.grid.editCurrentRow(QStringLiteral("NAME"));
    editor = cellEditor(g.grid);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(g.grid.currentIndex().row(), 4);
    commitText(editor, QStringLiteral("新人"));
    // Saving asks the grid for the open cell first.
    g.grid.commitEdit();
    EXPECT_EQ(cellEditor(g.grid), nullptr);
    EXPECT_EQ(t.state(), zd::MemTable::State::Insert);
    EXPECT_EQ(t.value(QStringLiteral("NAME")).toString(), QStringLiteral("新人"));
}

} // namespace datagrid_test
