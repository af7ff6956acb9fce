// The rows of a view held by their keys across a read.
#include "client/framework/grid/rowsbykey.h"

#include "platform/data/memtable.h"

#include <QHash>
#include <QItemSelectionModel>

#include <algorithm>
#include <exception>

namespace zelkor::client {

namespace {

// Tries three choices in turn: the wanted names the table has, then the fields flagged as key,
// then the plain value columns. The first choice that yields a field wins, so a single wanted name
// that exists keeps the table's own keys out.
QStringList keyFieldsOf(const data::MemTable *table, const QStringList &wanted)
{
    QStringList fields;
    for (const QString &field : wanted) {
        if (table->fieldIndex(field) >= 0)
            fields << field;
    }
    if (!fields.isEmpty())
        return fields;
    for (const data::FieldDef &field : table->fields()) {
        if (field.has(data::FieldKey))
            fields << field.name;
    }
    if (!fields.isEmpty())
        return fields;
    // Rows of a query without keys (a stored procedure's) are told apart by all their values.
    for (const data::FieldDef &field : table->fields()) {
        if (!field.has(data::FieldClientOnly) && field.type != data::FieldType::Blob && field.type != data::FieldType::Memo)
            fields << field.name;
    }
    return fields;
}

// One row's key as text: the values of the key fields, apart.
QString keyOfRow(const data::MemTable *table, const QList<int> &fields, int row)
{
    QString key;
    for (int field : fields) {
        const QVariant value = table->value(row, field);
        // The separator closes every value, so "1","23" and "12","3" give different keys, and the
        // \x02 keeps a null apart from an empty text. With at least one field a key is never
        // empty, which lets an empty m_current mean "no current row".
        key += (value.isNull() ? QStringLiteral("\x02") : value.toString()) + QChar(0x1f);
    }
    return key;
}

QList<int> fieldIndexes(const data::MemTable *table, const QStringList &fields)
{
    QList<int> indexes;
    for (const QString &field : fields)
        indexes << table->fieldIndex(field);
    return indexes;
}

bool readable(const data::MemTable *table)
{
    return table && table->isOpen() && !table->isEmpty();
}

} // namespace

RowsByKey::RowsByKey(const data::MemTable *table, const QItemSelectionModel *selection, const QStringList &keyFields)
{
    if (!readable(table))
        return;
    m_fields = keyFieldsOf(table, keyFields);
    if (m_fields.isEmpty())
        return;
    const QList<int> fields = fieldIndexes(table, m_fields);
    if (table->currentRow() >= 0)
        m_current = keyOfRow(table, fields, table->currentRow());
    if (!selection)
        return;
    QList<int> rows;
    for (const QModelIndex &index : selection->selectedRows())
        rows << index.row();
    // selectedRows promises no order. Sorted, the keys run top to bottom, so the fallback in
    // restore lands on the topmost chosen record that is left.
    std::sort(rows.begin(), rows.end());
    for (int row : std::as_const(rows)) {
        if (row < table->rowCount())
            m_chosen << keyOfRow(table, fields, row);
    }
}

bool RowsByKey::restore(data::MemTable *table, QItemSelectionModel *selection) const
{
    if (isEmpty() || !readable(table) || table->state() != data::MemTable::State::Browse)
        return false;
    const QList<int> fields = fieldIndexes(table, m_fields);
    // -1 stands for a held field the table no longer has; keys built without it could not match
    // the held ones.
    if (fields.contains(-1))
        return false;
    QHash<QString, int> rowOf;
    // Of rows with equal keys the last one is found, since each insert replaces the row stored
    // before.
    for (int row = 0; row < table->rowCount(); ++row)
        rowOf.insert(keyOfRow(table, fields, row), row);
    QList<int> chosen;
    for (const QString &key : m_chosen) {
        if (const auto found = rowOf.constFind(key); found != rowOf.constEnd())
            chosen << *found;
    }
    // An empty m_current finds nothing here, because no row's key is empty, and so falls through
    // to the first chosen row.
    int current = rowOf.value(m_current, -1);
    if (current < 0 && !chosen.isEmpty())
        current = chosen.front();
    if (current < 0)
        return false;
    // The details that follow the current row may fail to read (without the
    // server): the rows are chosen all the same, and the failure passes on.
    std::exception_ptr detailsFailed;
    try {
        table->setCurrentRow(current);
    } catch (...) {
        detailsFailed = std::current_exception();
    }
    // One chosen row is not selected here; it only serves as the fallback for the current row.
    // Select without Clear adds to what the selection already holds.
    if (selection && selection->model() && chosen.size() > 1) {
        const QAbstractItemModel *model = selection->model();
        for (int row : std::as_const(chosen)) {
            if (row < model->rowCount())
                selection->select(model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    if (detailsFailed)
        std::rethrow_exception(detailsFailed);
    return true;
}

} // namespace zelkor::client
