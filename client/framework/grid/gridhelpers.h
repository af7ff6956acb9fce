#pragma once
// The helpers the client's windows share for their grids, trees and combo
// boxes: export of a grid to a file, file sizes as text, collecting the values
// of a tree, filling combo items and tree views from a memory table, the
// required-field check of the cards, and the launchers of the tree picker,
// the find window and the data-dictionary window.
//
// Values that go into a filter or SQL text are quoted with QuotedStr.

#include "client/framework/controls/ttreeinfo.h"

#include <QList>
#include <QString>
#include <QStringList>

class QAbstractItemModel;
class QAbstractItemView;
class QComboBox;
class QModelIndex;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace zelkor::data {
class MemTable;
}

namespace zelkor::client {

class TFrmPublic;

// ---- Grid export ----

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

// ---- Files ----

// "1 K" up to "%d K" up to 1024 K, then "%.1f M", then "%.2f G"; empty for a negative size.
QString FormatFileSize(qint64 bytes);
// Creates the file empty, or truncates it. False when it cannot be written.
bool CreateEmptyFile(const QString &fileName);

// ---- Trees ----

// Appends to list the values of node, its subtree, then node's following
// siblings and their subtrees (depth first). Mode 0: column 0 as quoted SQL
// literals ('A','B'); mode 1: column 1 as they are (A,B). Items are separated
// by "," also from what list already holds.
void CollectTreeListValues(const QModelIndex &node, QString &list, int mode);
void CollectTreeListValues(const QTreeWidgetItem *node, QString &list, int mode);

// Adds below parentNode (top level when null) one node per row of the table
// whose parentField equals parentValue (and that passes extraFilter, a local
// filter text, when given), captioned with nameField, and below each the rows
// whose parent is that row's keyField, recursively. The table is read afresh
// from the server once; its own filter is restored afterwards. withData
// attaches a TTreeInfo (extraField's value as its extra) to every node.
// Image indexes (roles TreeImageRole and TreeSelectedImageRole of column 0):
// 0/0 at the top level, 1/3 on the second level, 2/3 below. A row that
// would be its own ancestor is left out. Exceptions of the read pass on.
void FillTreeView(QTreeWidget *treeView, QTreeWidgetItem *parentNode, data::MemTable *table,
                  const QString &parentValue, const QString &keyField, const QString &parentField,
                  const QString &nameField, const QString &extraFilter, bool withData,
                  const QString &extraField = QString());
constexpr int TreeImageRole = 0x0100 + 41;         // Qt::UserRole + 41
constexpr int TreeSelectedImageRole = 0x0100 + 42; // Qt::UserRole + 42

// Clears the TTreeInfo of every node; then, when asked, removes all nodes.
void FreeTreeNodeData(QTreeWidget *treeView, bool clearNodes);

// ---- Combo boxes ----

// Replaces the items with the field's text of every row in table order; the
// table is left on its last row.
void FillComboFromTable(QComboBox *combo, data::MemTable *table, const QString &fieldName);
// The same for an item list (the combo properties of a grid column).
void FillComboPropertiesFromTable(QStringList &items, data::MemTable *table, const QString &fieldName);

// ---- Dialogs ----

// The tree picker for a kind ("部门信息" or a classification kind such as
// "客户分类"): codes is cleared; on OK names gets the picked name(s) and
// codes the picked code. Returns at once (false) while a picker is open.
// True on OK.
bool SelectFromTree(const QString &kind, QString &names, QString &codes);

// Opens the data-dictionary window of the administration module for one
// dictionary type, modally; does nothing while it is open, and says that the
// module is not available when it is not registered.
void ShowDataDictInfo(const QString &dictType);

// True when a required editor is blank: its page (the index in the editor's
// "tag" property, else the page that holds it) is activated, it takes the
// focus, and the warning "数据项[label]不能为空，请输入！" names its label
// without blanks, "*", "：" and ":". False when every editor is filled.
bool CheckRequiredFields(const QList<QWidget *> &edits, const QStringList &labels, QTabWidget *pageControl);

// Opens (or reuses) the one find window beside the grid, with the column of
// fieldName preselected (the first column when fieldName is blank).
void ShowFindRecord(QAbstractItemView *view, const QString &fieldName);

// The field a column of a grid's model shows: the memory-table field of a
// MemTableModel (through proxy models), else the header's Qt::UserRole data;
// empty for a column bound to no field.
QString GridColumnFieldName(const QAbstractItemModel *model, int column);

} // namespace zelkor::client
