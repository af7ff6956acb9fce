// Reading a remote table again under a new condition.
#include "client/framework/data/reopen.h"

#include "platform/data/memtable.h"

namespace zelkor::client {

void ReopenWhere(data::MemTable &table, const QString &where)
{
    table.close();
    table.setWhere(where);
    table.open();
}

void ReopenWithParam(data::MemTable &table, const QString &param, const QVariant &value)
{
    table.close();
    table.setParam(param, value);
    table.open();
}

} // namespace zelkor::client
