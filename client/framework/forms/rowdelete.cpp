// Deleting the current row of a detail table.
#include "client/framework/forms/rowdelete.h"

#include "client/framework/data/failurereport.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "platform/data/memtable.h"

namespace zelkor::client {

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

} // namespace zelkor::client
