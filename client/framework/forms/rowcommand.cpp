// The commands on the current row of a detail table.
#include "client/framework/forms/rowcommand.h"

#include "client/framework/data/failurereport.h"
#include "client/framework/data/logagain.h"
#include "client/framework/dialogs/saveconflict.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "platform/data/memtable.h"

namespace zelkor::client {

// Runs commands on a table's current row and saves them at once, undoing the pending change and
// reporting when an exception is thrown. ChosenRow remembers a row by key, and
// DeleteChosenRowAsked uses it to return to that row before handing over to DeleteCurrentRowAsked.
// Deletes tell the user the outcome; ApplyRowChange only logs a failure and returns false.
bool HasRowFor(const data::MemTable *table, const QString &operation)
{
    if (table && table->isOpen() && !table->isEmpty())
        return true;
    ShowMsg(QStringLiteral("列表中无有效记录，无法执行%1操作！").arg(operation), 1);
    return false;
}

bool DeleteCurrentRowAsked(const SaveContext &context, data::MemTable *table, const QString &question, const QString &purpose)
{
    if (!question.isEmpty() && !ShowQuestion(question))
        return false;
    try {
        const data::ControlsDisabled off(table);
        table->deleteCurrent();
        SaveTablesIn(context, {table});
    } catch (const std::exception &error) {
        // The table returns to the server's state: the row is back.
        table->cancelPendingChanges();
        ReportFailure(purpose, error, QStringLiteral("删除失败，请检查后重试！"));
        return false;
    }
    ShowMsg(QStringLiteral("删除成功！"), 1);
    return true;
}

bool ApplyRowChange(const SaveContext &context, data::MemTable *table, const QString &purpose, const std::function<void()> &change)
{
    try {
        const data::ControlsDisabled off(table);
        change();
        table->post();
        SaveTablesIn(context, {table});
    } catch (const std::exception &error) {
        // If change() or post() threw, the row is still being inserted or edited; that is ended
        // first, then the changes already posted but not saved are dropped.
        if (table->state() != data::MemTable::State::Browse)
            table->cancel();
        table->cancelPendingChanges();
        ReportFailure(purpose, error, FailureAudience::Log);
        return false;
    }
    return true;
}

// The key of the row a command chose, one choice per key field.
const ChoiceKey<QVariant> kChosenRowKey {"选择"};

ChosenRow::ChosenRow(data::MemTable *table, const QString &keyField)
    : m_table(table), m_keyField(keyField)
{
    const bool hasRow = table && table->isOpen() && !table->isEmpty();
    // Without a row the key offered is a null QVariant, which Current() does not search for.
    m_key = KeptChoice(kChosenRowKey, keyField, hasRow ? table->value(keyField) : QVariant());
}

bool ChosenRow::Current() const
{
    const bool open = m_table && m_table->isOpen();
    if (open && !m_table->isEmpty() && m_table->value(m_keyField) == m_key)
        return true;
    // If key 12 was chosen and a new read left 15 current, the comparison above fails and locate
    // moves back to 12; if 12 is gone, the message follows.
    if (open && !m_key.isNull() && m_table->locate({m_keyField}, {m_key}))
        return true;
    ShowMsg(QStringLiteral("所选记录已被删除或不在列表中，请刷新后重试！"), 1);
    return false;
}

bool DeleteChosenRowAsked(const SaveContext &context, const ChosenRow &chosen, const QString &question, const QString &purpose)
{
    if (!chosen.Current())
        return false;
    if (!question.isEmpty() && !ShowQuestion(question))
        return false;
    // The row is checked again because the table may have changed while the question was open. The
    // empty question keeps the user from being asked twice.
    return chosen.Current() && DeleteCurrentRowAsked(context, chosen.table(), QString(), purpose);
}

} // namespace zelkor::client
