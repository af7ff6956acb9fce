#pragma once
// The helpers the client's windows share for their grids, trees and combo
// boxes: file sizes as text, collecting the values of a tree, filling combo
// items and tree views from a memory table, the required-field check of the
// cards, and the field behind a grid column. Grid export lives in
// export/gridexport.h; the launchers of the tree picker and the find window
// live with those windows.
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
// Replaces the items with the values of one kind of the data dictionary
// (the data module's dtIniDataDict rows of DTTYPE `kind`, left filtered so).
// With `reread` the dictionary is read again first, else only when it is not
// open yet. A failed read is logged as "读取<kind>" and leaves the combo empty.
void FillComboFromDictionary(QComboBox *combo, const QString &kind, bool reread);

// True when a required editor is blank: its page (the index in the editor's
// "tag" property, else the page that holds it) is activated, it takes the
// focus, and the warning "数据项[label]不能为空，请输入！" names its label
// without blanks, "*", "：" and ":". False when every editor is filled.
bool CheckRequiredFields(const QList<QWidget *> &edits, const QStringList &labels, QTabWidget *pageControl);


// The field a column of a grid's model shows: the memory-table field of a
// MemTableModel (through proxy models), else the header's Qt::UserRole data;
// empty for a column bound to no field.
QString GridColumnFieldName(const QAbstractItemModel *model, int column);

} // namespace zelkor::client
