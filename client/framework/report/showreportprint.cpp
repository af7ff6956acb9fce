// The entry point of printing and the grid sort helper.
#include "client/framework/report/showreportprint.h"

#include "client/framework/data/failurereport.h"
#include "client/framework/report/tfrmreportprint.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"

#include <QCoreApplication>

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
    QCoreApplication::processEvents();
    if (gridView)
        ApplyGridSortToTable(gridView);
    TFrmReportPrint window;
    window.SetGridView(gridView);
    try {
        window.LoadReports(formNo, caption, {table1, table2, table3, table4, table5});
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("打开打印模板"), e, FailureAudience::User);
        return;
    }
    window.exec();
}

} // namespace zelkor::client
