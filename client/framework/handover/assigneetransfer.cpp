// The transfer of a bug or a suggestion to assignees.
#include "client/framework/handover/assigneetransfer.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/handover/todowriter.h"
#include "client/framework/pickers/tfrmfindoperator.h"
#include "platform/data/memtable.h"

#include <QSet>

#include <memory>
#include <stdexcept>

namespace zelkor::client {

// The three texts follow the order of the members: table, recordField, kindWord. All are QString,
// so a mix-up would compile and only show in the SQL or in the to-do.
AssigneeKind AssigneeKind::Bug()
{
    return {QStringLiteral("BUGOWN"), QStringLiteral("BUGID"), QStringLiteral("bug")};
}

AssigneeKind AssigneeKind::Suggestion()
{
    return {QStringLiteral("SUGOWN"), QStringLiteral("SUGID"), QStringLiteral("sug")};
}

namespace {

struct MarkedOperator {
    int operId;
    ToDoAssignee assignee;
};

// The operators the picker left marked, in the operator table's order.
QList<MarkedOperator> markedOperators(data::MemTable *operators)
{
    QList<MarkedOperator> marked;
    // The values are read by field name from the current row, so the loop has to move that row.
    // The controls are kept disabled meanwhile, and the row is put back at the end.
    const data::ControlsDisabled off(operators);
    const int keep = operators->currentRow();
    for (int row = 0; row < operators->rowCount(); ++row) {
        operators->setCurrentRow(row);
        if (operators->value(QStringLiteral("ISSELECT")).toInt() != 1)
            continue;
        const int operId = operators->value(QStringLiteral("OPERID")).toInt();
        marked.append({operId,
                       {operId, operators->value(QStringLiteral("OPERNAME")).toString(),
                        operators->value(QStringLiteral("USERDEPT")).toInt(),
                        operators->value(QStringLiteral("DEPTNAME")).toString()}});
    }
    if (keep >= 0 && keep < operators->rowCount())
        operators->setCurrentRow(keep);
    return marked;
}

// Reads by row number, so the current row of owners stays where it is.
QSet<int> assigneeIds(data::MemTable &owners)
{
    QSet<int> ids;
    for (int row = 0; row < owners.rowCount(); ++row)
        ids.insert(owners.value(row, owners.fieldIndex(QStringLiteral("USERID"))).toInt());
    return ids;
}

} // namespace

// Marks the record's assignees in the picker, lets the user change the marks, then brings the
// assignee rows in line with them: deletions first, then one row and one to-do for each new
// operator.
std::optional<QString> TransferAssignees(QWidget *owner, const AssigneeKind &kind, const TransferRecord &record,
                                         const QList<int> &alsoMarked)
{
    if (!DM)
        throw std::runtime_error("no data module");
    // The shared picker, or one of our own; either way it is freed at the end
    // and the next user creates it again.
    std::unique_ptr<TFrmFindOperator> picker(TFrmFindOperator::Instance() ? TFrmFindOperator::Instance()
                                                                           : new TFrmFindOperator(owner));
    picker->ResetSelection();

    data::MemTable owners;
    UseRemoteSource(owners, kind.table);
    owners.setWhere(kind.recordField + QStringLiteral(" = ") + QString::number(record.recordId));
    owners.open();
    for (int id : assigneeIds(owners))
        picker->MarkOperator(id, true);
    for (int id : alsoMarked)
        picker->MarkOperator(id, true);
    // Nothing has been written up to here, so a cancel needs no undoing.
    if (picker->exec() != QDialog::Accepted)
        return std::nullopt;

    // The marks come from the shared operator table, not from the picker itself.
    const QList<MarkedOperator> marked = markedOperators(DM->dtOperInfo);
    QSet<int> markedIds;
    for (const MarkedOperator &each : marked)
        markedIds.insert(each.operId);
    // Unmarked assignees go; their deletion travels with the next apply.
    for (int row = owners.rowCount() - 1; row >= 0; --row) {
        // Going from the last row up, a deletion shifts only rows already visited, so none is
        // skipped.
        owners.setCurrentRow(row);
        if (!markedIds.contains(owners.value(QStringLiteral("USERID")).toInt()))
            owners.deleteCurrent();
    }
    // Taken after the deletions, so it holds the assignees that stay. With 2 assigned and 1 and 2
    // marked, kept is {2}: both names are returned, but only 1 gets a row and a to-do.
    const QSet<int> kept = assigneeIds(owners);
    QStringList names;
    const QString subject =
        record.number.isEmpty() ? record.subject : record.number + QLatin1Char('-') + record.subject;
    for (const MarkedOperator &each : marked) {
        names << each.assignee.userName;
        if (kept.contains(each.operId))
            continue;
        owners.insert();
        owners.setValue(kind.recordField, record.recordId);
        owners.setValue(QStringLiteral("USERID"), each.operId);
        owners.post();
        // Applied for each operator, before the to-do is written. When a later one fails, the
        // earlier rows and to-dos stay. The first apply also carries the deletions from above.
        owners.applyUpdates();
        WriteToDo(each.assignee, {record.recordId, subject, record.content, kind.kindWord});
    }
    // Still pending only when assignees were unmarked and no operator was new, as the loop then
    // applied nothing.
    if (owners.hasPendingChanges())
        owners.applyUpdates();
    // With nobody marked this is an empty text, which the caller can tell from the nullopt of a
    // cancel.
    return names.join(QLatin1Char(','));
}

} // namespace zelkor::client
