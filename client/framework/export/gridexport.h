#pragma once
// Export of what a grid shows to a file: tab-separated text, an Excel
// workbook (.xlsx), HTML or XML, chosen in the shared save dialog.

#include <QString>

class QAbstractItemModel;
class QAbstractItemView;

namespace zelkor::client {

class TFrmPublic;

// The formats in the order of the save dialog's filter list (1-based, as its filter index).
enum class GridExportFormat { Text = 1, Excel = 2, Html = 3, Xml = 4 };

// "txt", "xlsx", "html" or "xml".
QString GridExportExtension(GridExportFormat format);
// The chosen file name with "." and the format's extension appended unless it
// already ends in them (compared without case).
QString GridExportFileName(const QString &chosen, GridExportFormat format);

// Writes every row of the model (children of tree rows below their parents,
// as if expanded) with every column, captions from the horizontal header.
// False when the file cannot be written.
bool ExportModelToFile(const QAbstractItemModel *model, const QString &path, GridExportFormat format);
// The same for what a grid (QTableView or QTreeView) shows: its columns that
// are not hidden, in their visual order.
bool ExportGridViewToFile(const QAbstractItemView *grid, const QString &path, GridExportFormat format);

// Runs the holder's save dialog with fileName suggested and exports the grid
// to the chosen file; an Excel file is then opened, and the notice
// "数据导出成功！" slides in. Cancelling ends silently. holder may be null: the
// shared FrmPublic serves then. True when a file was written.
bool ExportGridToFile(TFrmPublic *holder, const QString &fileName, QAbstractItemView *grid);

} // namespace zelkor::client
