#pragma once
// The layout rows both layout engines keep (table BILLCONFIG): how a key's
// rows are filtered, read and written, and the local table of this machine's
// grid rows, kept in BillCfgLocal.dat in the home folder.
//
// Rows are keyed by a layout key (FORMNO) and a kind (BTYPE 0 grid column,
// 1 card editor); COLUMNNAME names the column or editor a row is for. The grid
// columns are gridcolumnlayout.h's, the card editors editlayout.h's.

#include "platform/data/fielddef.h"

#include <QString>
#include <QVariant>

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

// The current row's fields, by their names in the table.
int BillCfgInt(data::MemTable *table, const char *field);
QString BillCfgText(data::MemTable *table, const char *field);
void SetBillCfg(data::MemTable *table, const char *field, const QVariant &value);
// Moves to the row of that column or editor among the filtered rows.
bool LocateBillCfgColumn(data::MemTable *table, const QString &columnName);

} // namespace zelkor::client
