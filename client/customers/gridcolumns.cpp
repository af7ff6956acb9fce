// The listed columns of a grid whose table is read later.
#include "client/customers/gridcolumns.h"

#include "platform/data/memtable.h"

#include <QPointer>

#include <memory>

namespace zelkor::client {

void ShowColumnsWhenRead(widgets::DataGrid *grid, const QList<widgets::DataGrid::Column> &columns)
{
    data::MemTable *table = grid->table();
    if (!table)
        return;
    // The field names the columns were last shown for; the user's own changes stay until the fields change.
    auto shownFor = std::make_shared<QStringList>();
    const auto apply = [grid = QPointer<widgets::DataGrid>(grid), table, columns, shownFor] {
        if (!grid || table->fields().isEmpty())
            return;
        QStringList names;
        for (const data::FieldDef &field : table->fields())
            names << field.name;
        if (names == *shownFor)
            return;
        *shownFor = names;
        grid->showColumns(columns);
    };
    QObject::connect(table, &data::MemTable::tableReset, grid, apply);
    grid->showColumns(columns);
    apply();
}

} // namespace zelkor::client
