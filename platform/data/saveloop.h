#pragma once
// A save of memory tables with what the saving window does around it: it
// may look once at what is about to go out (a detail row deleted here that
// another user changed since it was read is no row to drop unseen), and it
// may answer a refusal by bringing the pending changes up to date (a row
// another user changed: the user chooses the values), after which the
// changes are sent again. The table itself only sends (MemTable::applyTogether);
// the policy is the caller's, given with each save.

#include <QList>

#include <exception>
#include <functional>

namespace zelkor::data {

class MemTable;

struct SavePolicy {
    // Called once before the first send with the tables that have changes
    // to send (details included); answers true when it changed what is
    // pending, and may throw (the user cancelled) to send nothing.
    std::function<bool(const QList<MemTable *> &pending)> beforeSending;
    // Called with the tables whose changes were sent and the failure;
    // answers true when it brought the pending changes up to date (they are
    // sent again), false to let the failure pass on; may throw.
    std::function<bool(const QList<MemTable *> &sent, const std::exception &failure)> onRefusal;
};

// Sends the changes of the tables (each with its details, in the order given)
// as one delta, as MemTable::applyTogether does, with the policy around it.
void SaveTables(const QList<MemTable *> &tables, const SavePolicy &policy);

} // namespace zelkor::data
