// The row checks by table.
#include "platform/dataservice/rowchecks.h"

namespace zelkor::data {

// The name is upper-cased on storing, and meets() and dispatcher() upper-case theirs before
// looking it up, so a check added for "Linkman" is found for LINKMAN.
void RowChecks::add(const QString &table, BusinessProcessor::RowCheck check)
{
    m_byTable.insert(table.toUpper(), std::move(check));
}

bool RowChecks::meets(const Schema &schema, const QList<DatasetDelta> &deltas) const
{
    // A dataset the schema does not know is passed over here, not refused.
    for (const DatasetDelta &each : deltas) {
        const DatasetDef *dataset = schema.dataset(each.dataset);
        if (!dataset || !m_byTable.contains(dataset->table.toUpper()))
            continue;
        // Deletes do not count: a delta that only removes rows of a guarded table answers false.
        for (const DeltaChange &change : each.changes)
            if (change.kind != ChangeKind::Delete)
                return true;
    }
    return false;
}

BusinessProcessor::RowCheck RowChecks::dispatcher() const
{
    // The map is captured by value, so the function outlives this object but does not see checks
    // added afterwards.
    return [byTable = m_byTable](const DatasetDef &dataset, const FieldList &fields, const DeltaChange &change,
                                 db::Attachment &connection, db::Transaction &transaction) {
        const auto check = byTable.constFind(dataset.table.toUpper());
        if (check != byTable.constEnd())
            (*check)(dataset, fields, change, connection, transaction);
    };
}

} // namespace zelkor::data
