// Typing into a grid cell as a person does.
#include "client/framework/testing/celltyping.h"

#include "client/framework/testing/uitesting.h"
#include "platform/data/memtablemodel.h"
#include "platform/widgets/datagrid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

namespace zelkor::client::testing {

namespace {

// The widget that has the keyboard in the grid: the open cell's editor, else the grid.
QWidget *keyboardOf(widgets::DataGrid *grid)
{
    QWidget *editor = grid->indexWidget(grid->currentIndex());
    return editor ? editor : grid;
}

bool isLatin(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

void clickCell(widgets::DataGrid *grid, const QModelIndex &cell, bool twice = false)
{
    grid->scrollTo(cell);
    const QPoint at = grid->visualRect(cell).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    if (!twice)
        return;
    // The second press of a double click comes as the double-click event.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

void typeText(widgets::DataGrid *grid, const QString &text, bool opensTheCell)
{
    if (!isLatin(text)) {
        TypeText(keyboardOf(grid), text);
        return;
    }
    if (!opensTheCell) {
        QTest::keyClicks(keyboardOf(grid), text);
        return;
    }
    // The first key opens the cell; the editor has the keyboard for the others.
    QTest::keyClick(grid, text.at(0).toLatin1());
    QTest::keyClicks(keyboardOf(grid), text.mid(1));
}

} // namespace

void TypeIntoCell(widgets::DataGrid *grid, const QString &field, const QString &text, CellOpening opening,
                  CellLeaving leaving)
{
    const int column = grid->columnOf(field);
    const int row = grid->tableModel() ? grid->tableModel()->currentRow() : -1;
    if (column < 0 || row < 0 || grid->isColumnHidden(column)) {
        ADD_FAILURE() << "no shown cell " << field.toStdString() << " on the current row";
        return;
    }
    const QModelIndex cell = grid->model()->index(row, column);
    switch (opening) {
    case CellOpening::DoubleClick:
        clickCell(grid, cell, true);
        break;
    case CellOpening::F2:
        clickCell(grid, cell);
        QTest::keyClick(grid, Qt::Key_F2);
        break;
    case CellOpening::Typing:
        clickCell(grid, cell);
        break;
    }
    EXPECT_EQ(grid->currentIndex(), cell) << field.toStdString();
    typeText(grid, text, opening == CellOpening::Typing);
    QWidget *editor = grid->indexWidget(cell);
    if (!editor) {
        ADD_FAILURE() << "the cell " << field.toStdString() << " opened no editor";
        return;
    }
    switch (leaving) {
    case CellLeaving::Tab:
        QTest::keyClick(editor, Qt::Key_Tab);
        break;
    case CellLeaving::Enter:
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();  // the view writes an Enter's value once control returns
        break;
    case CellLeaving::Click: {
        // Another cell of the row: the first shown column that is not this one.
        for (int other = 0; other < grid->model()->columnCount(); ++other) {
            if (other != column && !grid->isColumnHidden(other)) {
                clickCell(grid, grid->model()->index(row, other));
                break;
            }
        }
        break;
    }
    case CellLeaving::StaysOpen:
        break;
    }
}

} // namespace zelkor::client::testing
