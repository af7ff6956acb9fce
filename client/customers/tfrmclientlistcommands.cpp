// The customer list's commands on the selected customers: delete, hand over,
// put into the pool and merge, each a server command on the id list.
#include "client/customers/tfrmclientlist.h"

#include "client/customers/tfrmfindclientinfo.h"
#include "client/framework/data/logagain.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/grid/rowsbykey.h"
#include "client/framework/pickers/tfrmfinduserinfo.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"

#include <QItemSelectionModel>

namespace zelkor::client {

// Each command first makes sure there is a current row, then puts its question, calls the server
// and hands the result to afterCommand, which queries again and restores the selection. Delete,
// hand-over and pool share confirmedSelection, which turns the selected rows into one agreed id
// list; merge works on the current row alone. Hand-over and merge come in two steps, a picker and
// then a method that takes the picked record. Hand-over and pool also send the pool owner and
// department the customers were seen with.
bool ClientIdListFits(const QString &ids)
{
    // The limit counts characters, commas included, and not customers: 250 ids of seven digits
    // take 1999 characters and pass, 251 take 2007 and do not.
    return ids.size() <= TFrmClientList::kMaxIdListLength;
}

QString TFrmClientList::SelectedClientIDs() const
{
    QStringList ids;
    const data::MemTable *table = DM->dtClientInfo;
    const int field = table->fieldIndex(QStringLiteral("CLIENTID"));
    // The grid's row numbers are used as row numbers of the table, so both must stand in the same
    // order. Selected customers 12 and 7 give "12,7"; no selection gives an empty text, which
    // confirmedSelection takes as nothing chosen.
    if (const QItemSelectionModel *selection = cxGrid1DBTableView1->selectionModel())
        for (const QModelIndex &index : selection->selectedRows())
            ids << table->value(index.row(), field).toString();
    return ids.join(QLatin1Char(','));
}

std::pair<QVariant, QVariant> TFrmClientList::poolOwnerOfSelection() const
{
    // A move that starts from a pool must find the customers still there:
    // the pool owner when every selected customer lies in a pool, and its
    // department when they all lie in the same one.
    const data::MemTable *table = DM->dtClientInfo;
    const int owner = table->fieldIndex(QStringLiteral("CREATEUSER"));
    const int dept = table->fieldIndex(QStringLiteral("CLIENTDEPT"));
    const QItemSelectionModel *selection = cxGrid1DBTableView1->selectionModel();
    if (!selection || owner < 0 || dept < 0 || selection->selectedRows().isEmpty())
        return {};
    QVariant sameDept;
    bool first = true;
    for (const QModelIndex &index : selection->selectedRows()) {
        // One customer outside a pool is enough to drop both expectations, so a mixed selection is
        // sent with nulls.
        if (table->value(index.row(), owner).toInt() != kPoolOwner)
            return {};
        const QVariant d = table->value(index.row(), dept);
        // A null department is a possible value, so a flag and not sameDept marks the first row.
        // Once two rows differ the result stays null: departments 3, 5, 5 give 3, then null, and
        // the last 5 differs from null again.
        if (first)
            sameDept = d;
        else if (sameDept != d)
            sameDept = QVariant();
        first = false;
    }
    return {QVariant(kPoolOwner), sameDept};
}

int TFrmClientList::selectedCount() const
{
    const QItemSelectionModel *selection = cxGrid1DBTableView1->selectionModel();
    return selection ? int(selection->selectedRows().size()) : 0;
}

// The customers a command chose, by their ids.
const ChoiceKey<QString> kChosenClients {"客户.选择"};

QString TFrmClientList::confirmedSelection(const QString &noneText,
                                           const std::function<QString(int, const QString &)> &question,
                                           const QString &tooManyText) const
{
    // What the person chose: a run again after a login acts on these ids,
    // whatever the list read anew selects by then.
    const QString ids = KeptChoice(kChosenClients, SelectedClientIDs());
    if (ids.isEmpty()) {
        ShowWarning(noneText);
        return QString();
    }
    // Splitting an empty text would give one empty entry, so the test for no selection has to come
    // first. For "12,7" the question gets 2 and "12"; the callers show the id only when the count
    // is 1.
    const QStringList chosen = ids.split(QLatin1Char(','));
    if (!ShowQuestion(question(int(chosen.size()), chosen.first())))
        return QString();
    if (!ClientIdListFits(ids)) {
        ShowWarning(tooManyText);
        return QString();
    }
    return ids;
}

QPoint TFrmClientList::gridBottomLeft() const
{
    return cxGrid1DBTableView1->mapToGlobal(cxGrid1DBTableView1->rect().bottomLeft());
}

void TFrmClientList::afterCommand(bool succeeded)
{
    if (!succeeded)
        return;
    // The rows changed on the server: the list shows them as they are now,
    // the customers chosen still chosen wherever they stand (one the command
    // took off the list is simply no longer there).
    QItemSelectionModel *selection = cxGrid1DBTableView1->selectionModel();
    // The chosen ids must be noted before the query, since the row numbers of the old selection
    // mean nothing in the rows read anew.
    const RowsByKey chosen(DM->dtClientInfo, selection, {QStringLiteral("CLIENTID")});
    dxBLBFindClick();
    chosen.restore(DM->dtClientInfo, selection);
}

void TFrmClientList::DeleteSelectedClients()
{
    if (!HasCurrentRow()) {
        ShowMsg(QStringLiteral("列表中无有效记录，无法执行删除操作！"), 1);
        return;
    }
    const QString ids = confirmedSelection(
        QStringLiteral("请选择要删除的客户！"),
        [](int count, const QString &id) {
            return count == 1 ? QStringLiteral("您确定要删除当前选择的客户信息【%1】吗？").arg(id)
                              : QStringLiteral("您确定要删除当前选择的%1个客户信息吗？").arg(count);
        },
        QStringLiteral("当前选择的客户数量过多，不能删除，请重新选择！"));
    if (ids.isEmpty())
        return;
    // No other delete call follows: the result of this call decides whether the list is read
    // again.
    afterCommand(CheckDataBeforeDelete(ids, QStringLiteral("CLIENTINFO")));
}

void TFrmClientList::HandOverSelectedClients()
{
    if (!HasCurrentRow())
        return;
    // Asked before the picker opens, so nobody picks an employee for an empty selection.
    // confirmedSelection tests it again because HandOverSelectedClientsTo can be called on its
    // own.
    if (selectedCount() == 0) {
        ShowWarning(QStringLiteral("请选择要交接的客户！"));
        return;
    }
    TUserData employee;
    const QPoint at = gridBottomLeft();
    TFrmFindUserInfo::PickUser(at.x(), at.y(), 1, QString(), employee);
    HandOverSelectedClientsTo(employee);
}

// The owner and department the chosen customers had when a handover chose them.
const ChoiceKey<std::pair<QVariant, QVariant>> kOwnerSeen {"客户.公海"};

void TFrmClientList::HandOverSelectedClientsTo(const TUserData &employee)
{
    // An employee id of -1 ends the hand-over without a message.
    if (employee.USERID == -1 || !HasCurrentRow())
        return;
    const QString ids = confirmedSelection(
        QStringLiteral("请选择要交接的客户！"),
        [&employee](int count, const QString &id) {
            // The id and the name go in with one call, so a percent sign in either is not taken
            // for a place marker. In the other text the count goes in first, as a number cannot
            // bring in a new marker.
            return count == 1 ? QStringLiteral("您确定要将当前选择的客户信息【%1】转交给员工【%2】吗？").arg(id, employee.USERNAME)
                              : QStringLiteral("您确定要将当前选择的%1个客户信息转交给员工【%2】吗？")
                                    .arg(count)
                                    .arg(employee.USERNAME);
        },
        QStringLiteral("当前选择的客户数量过多，不能进行交接操作，请重新选择！"));
    if (ids.isEmpty())
        return;
    const auto [ownerNow, deptNow] = poolOwnerOfSelection();
    // The owner and department are kept like the ids: a repeated run sends what was seen at the
    // first choice, not what the list shows by then.
    const auto [expectUser, expectDept] = KeptChoice(kOwnerSeen, {ownerNow, deptNow});
    afterCommand(HandoverClients(ids, int(HandoverKind::ToEmployee), employee.USERID, employee.USERDEPT, expectUser,
                                 expectDept));
}

void TFrmClientList::PoolSelectedClients(HandoverKind kind)
{
    if (!HasCurrentRow())
        return;
    const QString ids = confirmedSelection(
        QStringLiteral("请选择要归入公海的客户！"),
        [](int count, const QString &id) {
            return count == 1 ? QStringLiteral("您确定要将当前选择的客户信息【%1】归入公海吗？").arg(id)
                              : QStringLiteral("您确定要将当前选择的%1个客户信息归入公海吗？").arg(count);
        },
        QStringLiteral("当前选择的客户数量过多，不能进行归入公海操作，请重新选择！"));
    if (ids.isEmpty())
        return;
    const auto [ownerNow, deptNow] = poolOwnerOfSelection();
    const auto [expectUser, expectDept] = KeptChoice(kOwnerSeen, {ownerNow, deptNow});
    // The target owner and department are the same constants for whatever kind is passed; kind
    // alone tells the server which move is meant.
    afterCommand(HandoverClients(ids, int(kind), kPoolOwner, kPoolDept, expectUser, expectDept));
}

void TFrmClientList::MergeClient()
{
    data::MemTable *table = DM->dtClientInfo;
    if (!HasCurrentRow() || table->value(QStringLiteral("CLIENTID")).isNull())
        return;
    TClientData target;
    const QPoint at = gridBottomLeft();
    TFrmFindClientInfo::FindClient(at.x(), at.y(), 0, QString(), target);
    MergeClientInto(target);
}

void TFrmClientList::MergeClientInto(const TClientData &target)
{
    data::MemTable *table = DM->dtClientInfo;
    if (target.CLIENTID == -1 || !HasCurrentRow())
        return;
    const int current = table->value(QStringLiteral("CLIENTID")).toInt();
    // A customer cannot be merged into itself, so this stops before the question and the server
    // call.
    if (target.CLIENTID == current) {
        ShowWarning(QStringLiteral("系统中只含有当前客户信息或者你选择了当前客户信息，不能将客户信息合并为当前客户【") +
                    target.CLIENTNAME + QStringLiteral("】！"));
        return;
    }
    if (!ShowQuestion(QStringLiteral("您确定要将当前选择的客户信息合并为所选择的客户【") + target.CLIENTNAME +
                      QStringLiteral("】吗？")))
        return;
    // The order matters: the current customer comes first, the one it is merged into second.
    afterCommand(MergeClients(current, target.CLIENTID));
}

} // namespace zelkor::client
