#pragma once
// The one entry point of printing for every window that prints: a window
// hands its form number, caption, up to five of its tables and its grid to
// ShowReportPrint, which opens the print-template window on them. The grid
// sort helper puts a table into the order its grid shows, so reports list
// rows as the user sees them.

#include <QString>

namespace zelkor::data {
class MemTable;
}

namespace zelkor::widgets {
class DataGrid;
}

namespace zelkor::client {

// Opens 打印模板设置 for the form number, modally, on the given tables (each
// may be null) and the caller's grid (may be null; its sort is applied to its
// table first). Returns when the window closes.
void ShowReportPrint(const QString &formNo, const QString &caption, data::MemTable *table1,
                     data::MemTable *table2 = nullptr, data::MemTable *table3 = nullptr,
                     data::MemTable *table4 = nullptr, data::MemTable *table5 = nullptr,
                     widgets::DataGrid *gridView = nullptr);

// Sorts the grid's table as the grid shows it: on its ascending columns when
// it has any, else on its descending ones. Nothing when the grid is unsorted.
void ApplyGridSortToTable(widgets::DataGrid *gridView);

} // namespace zelkor::client
