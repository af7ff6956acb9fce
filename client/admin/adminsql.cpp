// Single-value reads of the administration windows.
#include "client/admin/adminsql.h"

#include "client/framework/data/actionguard.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "platform/data/memtable.h"

namespace zelkor::client {

QVariant ReadSingleValue(const QString &sql, bool *ok)
{
    data::MemTable table;
    table.setDataSource(&DM->DADataAdapter());
    const bool read = OpenTableBySQL(sql, &table);
    // What the caller would check against means nothing without the server:
    // the lost connection asks to log in again and ends the action here.
    if (!read)
        StopIfLostConnection();
    if (ok)
        *ok = read;
    if (!read || table.isEmpty() || table.fields().isEmpty())
        return {};
    return table.value(0, 0);
}

} // namespace zelkor::client
