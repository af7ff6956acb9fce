#pragma once
// The columns of a grid over a memory table that gets its fields only when it
// is first read (a schema table, a raw-SQL result): shown as listed once the
// fields are there, and again whenever the table comes back with other fields.

#include "platform/widgets/datagrid.h"

namespace zelkor::client {

void ShowColumnsWhenRead(widgets::DataGrid *grid, const QList<widgets::DataGrid::Column> &columns);

} // namespace zelkor::client
