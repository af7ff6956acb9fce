#pragma once
// CallLogStore: the writes of call rows through the data module's call-log
// table (a memory table over CALLLOG). Every write goes the same way: the
// table's controls off, the one row fetched by id (none for an insert), the
// row appended or edited, posted and applied. A failed write is dropped
// with its pending changes and goes to the daily error log; the user is
// never told (a call is nobody's action).

#include <QString>
#include <QVariant>

#include <functional>

namespace zelkor::data {
class MemTable;
}

namespace zelkor::client {

class CallLogStore
{
public:
    explicit CallLogStore(data::MemTable *table) : m_table(table) {}

    // Sets the columns of the row being written.
    using Columns = std::function<void(CallLogStore &store)>;

    // Inserts a row; the ID the server gave it, empty on failure.
    QString Insert(const Columns &columns);
    // Updates the row of that id; false when it is not found or the write failed.
    bool Update(const QString &recordId, const Columns &columns);
    // Edits the first row the where text finds, else inserts one; the row's
    // ID, empty on failure.
    QString Store(const QString &where, const Columns &columns);

    // For the columns function: a text cut to its column's width, a time
    // text ("yyyy-MM-dd hh:mm:ss"; empty leaves the column NULL), an integer.
    void SetText(const QString &field, const QString &text);
    void SetTime(const QString &field, const QString &timeText);
    void SetInt(const QString &field, const QString &number);
    QVariant Value(const QString &field) const;
    // For the columns function: the row is being inserted (not edited).
    bool IsNewRow() const { return m_newRow; }

    data::MemTable *Table() const { return m_table; }

private:
    enum class Mode { Insert, Update, UpdateOrInsert };
    bool write(const QString &where, Mode mode, const Columns &columns, QString *newId);

    data::MemTable *m_table;
    bool m_newRow = false;
};

} // namespace zelkor::client
