// Item model over a memory table.
#include "platform/data/memtablemodel.h"

#include "platform/data/dataerror.h"

#include <QDateTime>

namespace zelkor::data {

MemTableModel::MemTableModel(MemTable *table, QObject *parent) : QAbstractTableModel(parent), m_table(table)
{
    connect(table, &MemTable::tableReset, this, &MemTableModel::resetFromTable);
    connect(table, &MemTable::rowChanged, this, &MemTableModel::rowFromTable);
}

void MemTableModel::resetFromTable()
{
    beginResetModel();
    endResetModel();
}

void MemTableModel::rowFromTable(int row)
{
    if (row >= 0 && row < rowCount())
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void MemTableModel::setCaption(const QString &field, const QString &caption)
{
    m_captions.insert(field.toUpper(), caption);
    const int column = m_table->fieldIndex(field);
    if (column >= 0)
        emit headerDataChanged(Qt::Horizontal, column, column);
}

void MemTableModel::setFilterText(const QString &text)
{
    m_table->setFilter(text);
    m_table->setFiltered(!text.trimmed().isEmpty());
}

int MemTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_table ? 0 : m_table->rowCount();
}

int MemTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_table ? 0 : int(m_table->fields().size());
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

void MemTableModel::setRowTextColor(std::function<QColor(int row)> color)
{
    m_rowTextColor = std::move(color);
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::ForegroundRole});
}

QVariant MemTableModel::data(const QModelIndex &index, int role) const
{
    if (!m_table || !index.isValid())
        return {};
    const QVariant value = m_table->value(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole: return displayText(value, m_table->fields()[index.column()].type);
    case Qt::EditRole: return value;
    case Qt::TextAlignmentRole:
        return isNumericType(m_table->fields()[index.column()].type) ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case Qt::ForegroundRole: {
        const QColor color = m_rowTextColor ? m_rowTextColor(index.row()) : QColor();
        return color.isValid() ? QVariant(color) : QVariant();
    }
    default: return {};
    }
}

QVariant MemTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!m_table || role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= m_table->fields().size())
        return {};
    const QString name = m_table->fields()[section].name;
    return m_captions.value(name.toUpper(), name);
}

Qt::ItemFlags MemTableModel::flags(const QModelIndex &index) const
{
    if (!m_table || !index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags base = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return m_table->fields()[index.column()].writable() ? base | Qt::ItemIsEditable : base;
}

bool MemTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_table || !index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    try {
        m_table->setCurrentRow(index.row());
        m_table->setValue(index.column(), value);
        m_table->post();
        return true;
    } catch (const DataError &) {
        m_table->cancel();
        return false;
    }
}

void MemTableModel::sort(int column, Qt::SortOrder order)
{
    if (!m_table || column < 0 || column >= m_table->fields().size())
        return;
    m_table->setSort({{m_table->fields()[column].name, order == Qt::AscendingOrder}});
}

} // namespace zelkor::data
