// Item model over a memory table.
#include "platform/data/memtablemodel.h"

#include "platform/data/dataerror.h"

#include <QDateTime>

namespace zelkor::data {

// Presents a memory table to Qt views and passes cell edits back to it. Cell values are read from
// the table on demand; the model itself keeps captions, a row colour function, the columns to name
// before a read, and whether one extra last row stands for the row being inserted. The table's
// signals drive the updates: a reset starts over, a state change adds or removes the extra row, a
// row change repaints. Sorting and filtering are handed to the table. The constructor takes over
// the table's present state, because stateFromTable compares later states with these members.
MemTableModel::MemTableModel(MemTable *table, QObject *parent) : QAbstractTableModel(parent), m_table(table)
{
    connect(table, &MemTable::tableReset, this, &MemTableModel::resetFromTable);
    connect(table, &MemTable::rowChanged, this, &MemTableModel::rowFromTable);
    connect(table, &MemTable::stateChanged, this, &MemTableModel::stateFromTable);
    connect(table, &MemTable::insertedRowChanged, this, &MemTableModel::insertedFromTable);
    m_showsInserted = table->state() == MemTable::State::Insert;
    m_rowsAtInsert = table->rowCount();
}

void MemTableModel::resetFromTable()
{
    beginResetModel();
    // Both members are taken from the table again, so that the next state change is judged against
    // the row count after the reset and not the one before it. A table that has been destroyed
    // counts as empty.
    m_showsInserted = m_table && m_table->state() == MemTable::State::Insert;
    m_rowsAtInsert = m_table ? m_table->rowCount() : 0;
    endResetModel();
}

void MemTableModel::stateFromTable(MemTable::State state)
{
    // Only entering or leaving Insert changes the model's rows. A move between Browse and Edit
    // leaves the flag equal and ends here.
    const bool inserting = state == MemTable::State::Insert;
    if (inserting == m_showsInserted)
        return;
    const int row = m_table->rowCount();
    if (inserting) {
        // The new row's index is the table's row count, one past its last row. With 5 stored rows
        // the model announces row 5 and rowCount goes from 5 to 6. The flag has to change between
        // begin and end, because rowCount depends on it.
        beginInsertRows({}, row, row);
        m_showsInserted = true;
        m_rowsAtInsert = row;
        endInsertRows();
        return;
    }
    // Posted or cancelled: the row goes; a posted row comes back with the
    // table's reset at its place. Rows that changed meanwhile (a close) reset.
    if (state != MemTable::State::Browse || row != m_rowsAtInsert) {
        resetFromTable();
        return;
    }
    // Here the table still has the count noted at the insert, so the extra row is the one at that
    // index: with 5 stored rows, row 5 goes and rowCount falls from 6 to 5.
    beginRemoveRows({}, row, row);
    m_showsInserted = false;
    endRemoveRows();
}

void MemTableModel::insertedFromTable()
{
    const int row = insertedRow();
    if (row >= 0 && columnCount() > 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int MemTableModel::currentRow() const
{
    // While a row is being inserted the table's own current row is not asked, since the row the
    // user is on lies outside the table's rows.
    if (!m_table)
        return -1;
    return m_showsInserted ? insertedRow() : m_table->currentRow();
}

void MemTableModel::rowFromTable(int row)
{
    // A row of -1, or one past the model's end, is dropped here instead of making an invalid
    // index.
    if (row >= 0 && row < rowCount())
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void MemTableModel::setCaption(const QString &field, const QString &caption)
{
    // Captions are kept under the upper-case name, and headerData looks them up the same way, so
    // the case of the caller's field name does not matter. A caption may be set before the field
    // exists; the header signal is then left out.
    m_captions.insert(field.toUpper(), caption);
    const int column = m_table->fieldIndex(field);
    if (column >= 0)
        emit headerDataChanged(Qt::Horizontal, column, column);
}

void MemTableModel::setFilterText(const QString &text)
{
    // The text is parsed first: if it throws, filtering stays switched as it was. Blank text turns
    // filtering off, so every row the master link lets through is shown.
    m_table->setFilter(text);
    m_table->setFiltered(!text.trimmed().isEmpty());
}

int MemTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_table ? 0 : m_table->rowCount() + (m_showsInserted ? 1 : 0);
}

int MemTableModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_table)
        return 0;
    return m_table->fields().isEmpty() ? int(m_unreadFields.size()) : int(m_table->fields().size());
}

void MemTableModel::setUnreadFields(const QStringList &fields)
{
    QStringList upper;
    for (const QString &field : fields)
        upper << field.toUpper();
    if (upper == m_unreadFields)
        return;
    // The list decides the columns only while the table has no fields. Once it has some, the new
    // list is stored without a reset, as nothing on screen depends on it.
    const bool shown = m_table && m_table->fields().isEmpty();
    if (shown)
        beginResetModel();
    m_unreadFields = upper;
    if (shown)
        endResetModel();
}

QString MemTableModel::fieldName(int column) const
{
    if (!m_table || column < 0)
        return {};
    const FieldList &fields = m_table->fields();
    if (fields.isEmpty())
        return m_unreadFields.value(column);
    return column < fields.size() ? fields[column].name : QString();
}

int MemTableModel::columnOfField(const QString &field) const
{
    if (!m_table)
        return -1;
    return m_table->fields().isEmpty() ? int(m_unreadFields.indexOf(field.toUpper())) : m_table->fieldIndex(field);
}

QString MemTableModel::displayText(const QVariant &value, FieldType type)
{
    if (isNullValue(value))
        return {};
    switch (type) {
    case FieldType::DateTime: return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case FieldType::Date: return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case FieldType::Time: return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case FieldType::Blob: return {};
    default: return value.toString();
    }
}

void MemTableModel::setRowForeground(std::function<QVariant(int row)> foreground)
{
    m_rowForeground = std::move(foreground);
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::ForegroundRole});
}

QVariant MemTableModel::data(const QModelIndex &index, int role) const
{
    if (!m_table || !index.isValid() || index.column() >= m_table->fields().size())
        return {};
    // insertedRow gives -1 when no row is being inserted, which no valid index equals. The extra
    // row must be read through insertedValue: in a table of 5 rows its index 5 is no row that
    // value could look up.
    const bool inserted = index.row() == insertedRow();
    const QVariant value = inserted ? m_table->insertedValue(index.column()) : m_table->value(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole: return displayText(value, m_table->fields()[index.column()].type);
    case Qt::EditRole: return value;
    case Qt::TextAlignmentRole:
        return isNumericType(m_table->fields()[index.column()].type) ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    // The colour function expects a row of the table, so it is not asked about the row being
    // inserted.
    case Qt::ForegroundRole: return m_rowForeground && !inserted ? m_rowForeground(index.row()) : QVariant();
    default: return {};
    }
}

QVariant MemTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!m_table || role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    const QString name = fieldName(section);
    if (name.isEmpty())
        return {};
    return m_captions.value(name.toUpper(), name);
}

Qt::ItemFlags MemTableModel::flags(const QModelIndex &index) const
{
    // Columns that come from the unread fields end here: they have a header but no cells to select
    // or edit.
    if (!m_table || !index.isValid() || index.column() >= m_table->fields().size())
        return Qt::NoItemFlags;
    const Qt::ItemFlags base = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return m_table->fields()[index.column()].writable() ? base | Qt::ItemIsEditable : base;
}

bool MemTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_table || !index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // A cell left as it was writes nothing, so the row does not count as changed.
    if (sameAsStored(index, value))
        return true;
    if (index.row() == insertedRow()) {
        // The row being inserted takes the value and stays being inserted.
        try {
            m_table->setValue(index.column(), value);
            return true;
        } catch (const DataError &) {
            return false;
        }
    }
    // Taken before the cursor moves or a value is set, since either can change the state and the
    // catch below must know whether an edit was already under way.
    const bool wasEditing = m_table->state() == MemTable::State::Edit;
    try {
        // Moving to the row posts the row being edited; staying on it must not.
        if (index.row() != m_table->currentRow())
            m_table->setCurrentRow(index.row());
        // When m_postsWrites is off, the row stays in edit after this and the value waits in it
        // until someone posts.
        m_table->setValue(index.column(), value);
        if (m_postsWrites)
            m_table->post();
        return true;
    } catch (const DataError &) {
        // Only an edit this write began is undone: a row already being edited keeps its other values.
        if (!wasEditing)
            m_table->cancel();
        return false;
    }
}

bool MemTableModel::sameAsStored(const QModelIndex &index, const QVariant &value) const
{
    const FieldType type = m_table->fields()[index.column()].type;
    bool ok = true;
    const QVariant wanted = convertToFieldType(value, type, &ok);
    // A value that does not convert counts as different, so it goes on to setValue, which gives
    // the verdict on it.
    if (!ok)
        return false;
    // Read through data, so a row being inserted is compared with the value it holds so far.
    const QVariant stored = data(index, Qt::EditRole);
    // An empty text is no value, as an empty field is.
    const auto empty = [type](const QVariant &v) {
        return isNullValue(v) || (isTextType(type) && v.toString().isEmpty());
    };
    if (empty(stored) || empty(wanted))
        return empty(stored) && empty(wanted);
    return stored == wanted;
}

void MemTableModel::sort(int column, Qt::SortOrder order)
{
    if (!m_table || column < 0 || column >= m_table->fields().size())
        return;
    // Replaces the table's whole sort list with this one key. The table orders its view and
    // announces the reset, so the model signals nothing itself.
    m_table->setSort({{m_table->fields()[column].name, order == Qt::AscendingOrder}});
}

} // namespace zelkor::data
