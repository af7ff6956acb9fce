// Atomic writes and single-value reads of the administration windows.
#include "client/admin/adminsql.h"

#include "client/framework/data/actionguard.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "platform/data/memtable.h"

namespace zelkor::client {

bool ExecStatementsAtomically(const QStringList &statements)
{
    if (statements.isEmpty())
        return true;
    if (statements.size() == 1)
        return ExecRemoteSQL(statements.first());
    // One statement of the engine: its parts commit or roll back together.
    return ExecRemoteSQL(QStringLiteral("EXECUTE BLOCK AS BEGIN ") + statements.join(QStringLiteral("; ")) +
                         QStringLiteral("; END"));
}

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
