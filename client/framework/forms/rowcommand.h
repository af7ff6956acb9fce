#pragma once
// The commands on the current row of a detail table (a customer's contacts,
// logs and grants) as every list and card words them: a command without a row
// says "列表中无有效记录，无法执行…操作！"; a delete comes after its question, is
// applied at once and says "删除成功！", or puts the row back and says
// "删除失败，请检查后重试！"; a change written at once (a new grant, a photo)
// leaves the table as the server has it when it fails.

#include "client/framework/data/savecontext.h"

#include <QString>
#include <QVariant>

#include <functional>

namespace zelkor::data {
class MemTable;
}

namespace zelkor::client {

// Whether table has a current row; says that operation (修改, 删除, 作废) cannot
// be done when it has none.
bool HasRowFor(const data::MemTable *table, const QString &operation);
// Asks question (none when it is empty), deletes the current row of table and
// applies it for the window of context; a failure is reported under purpose.
// True when deleted.
bool DeleteCurrentRowAsked(const SaveContext &context, data::MemTable *table, const QString &question, const QString &purpose);

// Makes change (an insert or edit with its values) on table, posts and applies
// it; a failure puts the table back as the server has it and goes to the log
// under purpose, and the answer is false: the caller words it for the user.
bool ApplyRowChange(const SaveContext &context, data::MemTable *table, const QString &purpose, const std::function<void()> &change);

// The row a press chose, by its key. A run again after a login, or a list
// read anew while a question was open, acts on that row, never on whatever
// row is current by then; a row that is gone is said so.
class ChosenRow
{
public:
    // The current row of table, or on a run again the row the first run chose.
    ChosenRow(data::MemTable *table, const QString &keyField);
    const QVariant &key() const { return m_key; }
    data::MemTable *table() const { return m_table; }
    // Makes the chosen row current; says "所选记录已被删除或不在列表中，请刷新后重试！"
    // and answers false when the table holds it no more.
    bool Current() const;

private:
    data::MemTable *m_table;
    QString m_keyField;
    QVariant m_key;
};

// Deletes the chosen row after question, as DeleteCurrentRowAsked does: the
// row is made current before the question and again after it (the table may
// have been read anew while it was open), so the row deleted is the one the
// question was about; a row gone by then is said so and nothing is deleted.
bool DeleteChosenRowAsked(const SaveContext &context, const ChosenRow &chosen, const QString &question, const QString &purpose);

} // namespace zelkor::client
