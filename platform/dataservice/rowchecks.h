#pragma once
// The server's own checks of rows about to be saved, each registered under the
// table it guards. The schema says how a dataset reads and writes; a rule that
// must hold for every writer of a table (a number no other row holds) is
// registered here beside it, so that the save runs it on every inserted or
// updated row of that table, and the caller can tell from the decoded delta
// whether a save meets any check (to take the lock the check relies on).

#include "platform/data/delta.h"
#include "platform/data/schema.h"
#include "platform/dataservice/businessprocessor.h"

#include <QHash>

namespace zelkor::data {

class RowChecks {
public:
    // One check per table (case ignored); a second one for a table replaces the first.
    void add(const QString &table, BusinessProcessor::RowCheck check);
    // Whether an inserted or updated row of the deltas belongs to a table with a check.
    bool meets(const Schema &schema, const QList<DatasetDelta> &deltas) const;
    // The one check the business processor runs: the row's table's, if any.
    BusinessProcessor::RowCheck dispatcher() const;

private:
    QHash<QString, BusinessProcessor::RowCheck> m_byTable;  // upper-case table name
};

} // namespace zelkor::data
