#pragma once
// The grid-column engine behind every list and picker: it applies stored
// grid-column rows (kind 0 of billconfig.h) to a live grid and stores a grid's
// columns as this machine's rows.
//
// The local rows of a key win when the file holds any, else the server rows
// (DM->dtBillCfg) apply, else the grid keeps its design.
//
// A grid is a QTableView over a data::MemTableModel (possibly behind proxies
// that keep the columns); a column is bound to the table field of its model
// column, its caption is the model's caption, its width, visibility and
// position are the header's; its edit properties are a GridColumnDelegate;
// its tag is set with SetGridColumnTag.
//
// All functions run on the main thread and keep no state of their own; each
// sets the filter it reads with and leaves it in place.

#include <QString>

#include <functional>

class QTableView;

namespace zelkor::data {
class MemTable;
}

namespace zelkor::client {

// A grid column's tag; a negative tag keeps the column out of the local rows.
void SetGridColumnTag(QTableView *view, const QString &field, int tag);
int GridColumnTag(const QTableView *view, int column);
// The table field a grid column is bound to; empty when the view shows no memory table.
QString GridColumnField(const QTableView *view, int column);
// A grid column's width, also while it is hidden.
int GridColumnWidth(QTableView *view, int column);

// A new local row for a grid column (its caption, width, alignment and
// visibility as the grid shows them, at the given order), posted.
void AppendGridColumnRow(data::MemTable *local, const QString &key, QTableView *view, int column, int order);
// Brings the local rows of a key in line with the grid's columns, in visual
// order: a column kept out by a negative tag loses its row, a column without
// a row gets one; update (when given) is called for each column that has one,
// its row current. The caller holds the table's controls off.
void SyncGridColumnRows(data::MemTable *local, const QString &key, QTableView *view,
                        const std::function<void(int column, int visual)> &update);
// A copy of the current grid-column row of one table in the other under the key, posted.
void CopyGridColumnRow(data::MemTable *from, data::MemTable *to, const QString &key);

void ApplyGridColumnConfig(const QString &key, QTableView *view, bool applyWidths);
void ApplyColumnConfigFrom(data::MemTable *table, const QString &key, QTableView *view, bool applyWidths);
void SaveGridColumnLayout(const QString &key, QTableView *view);
bool RestoreDefaultGridConfig(const QString &key);
// Opens this machine's table from its file (a new empty one when there is
// none or it cannot be read); true when the table is open.
bool LoadLocalGridConfig();
void SaveLocalGridConfig();
// Opens the server's rows (DM->dtBillCfg) when they are closed; true when they
// are open. A failure is logged: the caller tells the user what it means for him.
bool OpenServerGridConfig();

} // namespace zelkor::client
