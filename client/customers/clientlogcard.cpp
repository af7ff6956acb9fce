// The office-log cards on one customer's logs.
#include "client/customers/clientlogcard.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/forms/rowcommand.h"
#include "client/framework/registry/formregistry.h"
#include "common/messagebox.h"
#include "platform/data/memtable.h"

namespace zelkor::client {

// Opens, deletes and re-reads the office logs of one customer, working on the caller's log table
// and its current row. The log's id, not its row position, carries through: a card is opened with
// it, a deletion is bound to it, and a refresh finds it again. A caller that wants to keep its row
// takes the id before the refresh, since the re-read moves the current row.
QVariant CurrentLogId(const data::MemTable *logs)
{
    return logs->isOpen() && !logs->isEmpty() ? logs->value(QStringLiteral("ID")) : QVariant();
}

bool RunClientLogCard(QWidget *owner, data::MemTable *logs, int mode, const data::MemTable *client,
                      const QString &caption, const QString &cardClass, const QString &cardTitle)
{
    WindowRequest request;
    request.mode = mode;
    // Without a current log the null id becomes 0 here.
    request.navigationId = CurrentLogId(logs).toInt();
    request.recordId = mode == 1 ? 0 : request.navigationId;
    request.table = logs;
    request.extra.insert(QStringLiteral("presetClient"), true);
    request.extra.insert(QStringLiteral("clientReadOnly"), true);
    // An unsaved customer still puts all five extras in the request, as invalid values.
    for (const char *field : {"CLIENTID", "CLIENTNAME", "CREATEUSER", "CLIENTDEPT", "CLIENTSTATE"})
        request.extra.insert(QLatin1String(field), client ? client->value(QLatin1String(field)) : QVariant());
    if (!caption.isEmpty())
        request.extra.insert(QStringLiteral("caption"), caption);
    return FormRegistry::RunModalOrSayNotAvailable(cardClass, cardTitle, owner, request).has_value();
}

bool MayChangeClientRecords(const data::MemTable *client)
{
    // The owner passes without right 9023 being asked; with no operator logged in nobody passes.
    if (OperData && (client->value(QStringLiteral("CREATEUSER")).toInt() == OperData->OperID ||
                     HoldsRight(QStringLiteral("9023"))))
        return true;
    ShowWarning(QStringLiteral("对不起，您不能修改他人数据！") + NeededRightText(QStringLiteral("9023")));
    return false;
}

void DeleteOwnClientLog(const SaveContext &context, data::MemTable *logs, const QString &purpose)
{
    if (!HasRowFor(logs, QStringLiteral("删除")))
        return;
    // The log chosen now is the one deleted, wherever a re-read moved it.
    const ChosenRow chosen(logs, QStringLiteral("ID"));
    if (!chosen.Current())
        return;
    // Only the log's own USERID counts here: right 9023, which opens other customers' records,
    // does not extend to deleting logs.
    if (!OperData || logs->value(QStringLiteral("USERID")).toInt() != OperData->OperID) {
        ShowWarning(QStringLiteral("对不起，您不能删除他人数据！"));
        return;
    }
    DeleteChosenRowAsked(context, chosen, QStringLiteral("您确定要删除当前记录吗？"), purpose);
}

void RefreshClientLogs(data::MemTable *logs, const QVariant &id)
{
    const data::ControlsDisabled off(logs);
    logs->refresh();
    if (id.isValid())
        logs->locate({QStringLiteral("ID")}, {id});
    else
        logs->first();
}

} // namespace zelkor::client
