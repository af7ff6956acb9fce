#pragma once
// The layout engine behind every list, picker and card: it applies stored
// grid-column and edit-layout rows (table BILLCONFIG) to live windows,
// captures a live window's design into such rows, and keeps this machine's
// grid rows in BillCfgLocal.dat in the home folder.
//
// Rows are keyed by a layout key (FORMNO) and a kind (BTYPE 0 grid column,
// 1 card editor). Grid columns: the local rows of a key win when the file
// holds any, else the server rows (DM->dtBillCfg) apply, else the grid keeps
// its design. Edit layouts live on the server only.
//
// How the Qt widgets carry what the engine reads and writes:
// - a grid is a QTableView over a data::MemTableModel (possibly behind proxies
//   that keep the columns); a column is bound to the table field of its model
//   column, its caption is the model's caption, its width, visibility and
//   position are the header's; its edit properties are a GridColumnDelegate;
//   its tag is set with SetGridColumnTag;
// - a card editor is a QLineEdit, QComboBox, QAbstractSpinBox (number or date),
//   QCheckBox or, data-aware only, a QTextEdit/QPlainTextEdit; it is data-aware
//   when its "DataField" property names a field; tags are the "tag" property;
//   the tab order is kept in the "TabOrder" property and the focus chain.
//
// All functions run on the main thread and keep no state of their own; each
// sets the filter it reads with and leaves it in place.

#include "platform/data/fielddef.h"

#include <QList>
#include <QString>
#include <QStringList>

class QTableView;
class QTabWidget;
class QWidget;

namespace zelkor::data {
class MemTable;
}

namespace zelkor::client {

// The fields of the local table in the order the file holds them.
data::FieldList BillCfgLocalFields();
// The local file: BillCfgLocal.dat in the home folder.
QString BillCfgLocalFile();
// "BTYPE = kind And FORMNO = 'key'", the key quoted.
QString BillCfgFilter(int kind, const QString &key);
// Filters the table to the rows of a key.
void FilterBillCfg(data::MemTable *table, int kind, const QString &key);
// A new local row for a grid column (its caption, width, alignment and
// visibility as the grid shows them, at the given order), posted.
void AppendGridColumnRow(data::MemTable *local, const QString &key, QTableView *view, int column, int order);

// A grid column's tag; a negative tag keeps the column out of the local rows.
void SetGridColumnTag(QTableView *view, const QString &field, int tag);
int GridColumnTag(const QTableView *view, int column);
// The table field a grid column is bound to; empty when the view shows no memory table.
QString GridColumnField(const QTableView *view, int column);
// A grid column's width, also while it is hidden.
int GridColumnWidth(QTableView *view, int column);

// Grid columns.
void ApplyGridColumnConfig(const QString &key, QTableView *view, bool applyWidths);
void ApplyColumnConfigFrom(data::MemTable *table, const QString &key, QTableView *view, bool applyWidths);
void SaveGridColumnLayout(const QString &key, QTableView *view);
bool RestoreDefaultGridConfig(const QString &key);
bool LoadLocalGridConfig();
void SaveLocalGridConfig();

// Card editors. pageControl may be null.
void ApplyFormLayoutConfig(const QString &key, QWidget *form, QTabWidget *pageControl,
                           QList<QWidget *> &requiredEdits, QStringList &requiredLabels);
void CaptureFormLayoutConfig(const QString &key, QWidget *form, QTabWidget *pageControl);
// Whether the widget is one of the editor kinds a layout configures.
bool IsLayoutEditor(const QWidget *widget);
// 0 left, 1 right, 2 centre.
int GetEditAlignment(const QWidget *editor);
QString GetEditDataField(const QWidget *editor);
// The editor's key: its data field, else its name without the first three characters.
QString GetEditKey(const QWidget *editor);
QWidget *FindEditLabel(const QString &editName, QWidget *form);
QWidget *FindEditButton(const QString &editName, QWidget *form);

} // namespace zelkor::client
