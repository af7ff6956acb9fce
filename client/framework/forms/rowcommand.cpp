// The commands on the current row of a detail table.
#include "client/framework/forms/rowcommand.h"

#include "client/framework/data/failurereport.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "platform/data/memtable.h"

namespace zelkor::client {

bool HasRowFor(const data::MemTable *table, const QString &operation)
{
    if (table && table->isOpen() && !table->isEmpty())
        return true;
    ShowMsg(QStringLiteral("列表中无有效记录，无法执行%1操作！").arg(operation), 1);
    return false;
}

bool DeleteCurrentRowAsked(data::MemTable *table, const QString &question, const QString &purpose)
{
    if (!question.isEmpty() && !ShowQuestion(question))
        return false;
    try {
        const data::ControlsDisabled off(table);
        table->deleteCurrent();
        table->applyUpdates();
    } catch (const std::exception &error) {
        // The table returns to the server's state: the row is back.
        table->cancelPendingChanges();
        ReportFailure(purpose, error, QStringLiteral("删除失败，请检查后重试！"));
        return false;
    }
    ShowMsg(QStringLiteral("删除成功！"), 1);
    return true;
}

bool ApplyRowChange(data::MemTable *table, const QString &purpose, const std::function<void()> &change)
{
    try {
        const data::ControlsDisabled off(table);
        change();
        table->post();
        table->applyUpdates();
    } catch (const std::exception &error) {
        if (table->state() != data::MemTable::State::Browse)
            table->cancel();
        table->cancelPendingChanges();
        ReportFailure(purpose, error, FailureAudience::Log);
        return false;
    }
    return true;
}

} // namespace zelkor::client
