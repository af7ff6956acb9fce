// The entry point of printing and the grid sort helper.
#include "client/framework/report/showreportprint.h"

#include "common/messagebox.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"

namespace zelkor::client {

void ApplyGridSortToTable(widgets::DataGrid *gridView)
{
    if (!gridView || !gridView->table())
        return;
    QList<data::MemTable::SortKey> ascending;
    QList<data::MemTable::SortKey> descending;
    for (const widgets::DataGrid::SortColumn &column : gridView->sortColumns())
        (column.ascending ? ascending : descending).append({column.field, column.ascending});
    // Descending columns count only while no column sorts ascending.
    if (!ascending.isEmpty())
        gridView->table()->setSort(ascending);
    else if (!descending.isEmpty())
        gridView->table()->setSort(descending);
}

void ShowReportPrint(const QString &formNo, const QString &caption, data::MemTable *table1,
                     data::MemTable *table2, data::MemTable *table3, data::MemTable *table4,
                     data::MemTable *table5, widgets::DataGrid *gridView)
{
    Q_UNUSED(formNo);
    Q_UNUSED(caption);
    Q_UNUSED(table1);
    Q_UNUSED(table2);
    Q_UNUSED(table3);
    Q_UNUSED(table4);
    Q_UNUSED(table5);
    ApplyGridSortToTable(gridView);
    ShowInfo(QStringLiteral("打印模板窗口尚未就绪，暂时无法打印！"));
}

} // namespace zelkor::client
