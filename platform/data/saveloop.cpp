// The save loop: a look before sending, the send, and a refusal answered by
// bringing the changes up to date and sending them again.
#include "platform/data/saveloop.h"
#include "platform/data/memtable.h"


namespace zelkor::data {

void SaveTables(const QList<MemTable *> &tables, const SavePolicy &policy)
{
    bool looked = false;
    for (;;) {
        const QList<MemTable *> pending = MemTable::pendingIn(tables);
        if (pending.isEmpty())
            return;
        if (!looked && policy.beforeSending) {
            looked = true;
            if (policy.beforeSending(pending))
                continue;  // the delta is made again
        }
        try {
            MemTable::applyTogether(tables);
            return;
        } catch (const std::exception &failure) {
            if (!policy.onRefusal || !policy.onRefusal(pending, failure))
                throw;
        }
    }
}

} // namespace zelkor::data
