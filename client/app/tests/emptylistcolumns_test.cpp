// Every list window opened on an account without rows shows its columns: a
// list with no rows still names what it would show.
#include "pellardfixture.h"

#include "common/tzkrform.h"
#include "platform/widgets/datagrid.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QPointer>

#include <gtest/gtest.h>

namespace emptylistcolumns_test {

using zelkor::TZKRForm;
using zelkor::widgets::DataGrid;
using namespace zelkor::client::testing;

// The number of columns the grid shows a person (header sections not hidden).
int shownColumns(DataGrid *grid)
{
    QHeaderView *header = grid->horizontalHeader();
    // A grid that is itself out of sight, or whose header is, counts as 0 even when its model has
    // columns, so callers test the grid's own visibility first to tell a bare list from a hidden
    // grid.
    if (!grid->isVisible() || !header->isVisible() || !grid->model())
        return 0;
    int shown = 0;
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        shown += header->isSectionHidden(column) ? 0 : 1;
    return shown;
}

TEST(EmptyListColumns, EveryListWithoutRowsShowsItsColumns)
{
    PellardFixture f;
    ASSERT_TRUE(f.ok());
    QStringList swept, bare;
    for (const QString &className : PellardFixture::TabClasses()) {
        // A class that opens no window is skipped and adds nothing to either list.
        QPointer<QWidget> window = f.OpenTab(className);
        if (!window)
            continue;
        QApplication::processEvents();
        // First look, before any query: a grid bare here is noted with "opened " in front, so a
        // failure tells it from one bare after 查询. Grids whose form is another than this window
        // are passed over.
        for (DataGrid *grid : window->findChildren<DataGrid *>())
            if (TZKRForm::FormOf(grid) == window && grid->isVisible() && shownColumns(grid) == 0)
                bare << QStringLiteral("opened ") + className + QLatin1Char('.') + grid->objectName();
        if (QAction *query = OwnAction(window, QStringLiteral("查询")))
            Press(query);
        QApplication::processEvents();
        for (DataGrid *grid : window->findChildren<DataGrid *>()) {
            if (TZKRForm::FormOf(grid) != window || !grid->isVisible())
                continue;
            // Only this second pass counts a grid as swept, bare or not.
            swept << className + QLatin1Char('.') + grid->objectName();
            if (shownColumns(grid) == 0)
                bare << className + QLatin1Char('.') + grid->objectName();
        }
        f.CloseTabs();
    }
    EXPECT_TRUE(bare.isEmpty()) << bare.join(QStringLiteral(", ")).toStdString();
    // Without this floor the test would pass with no window opened, since bare would then be empty
    // too.
    EXPECT_GE(swept.size(), 20) << swept.join(QStringLiteral(", ")).toStdString();
}

} // namespace emptylistcolumns_test
