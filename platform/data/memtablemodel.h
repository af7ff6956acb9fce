#pragma once
// A Qt item model over a memory table: one row per visible row of the table,
// one column per field. Sorting and filtering act on the table's own row order
// (an index list), so no row is ever copied; edits go through the table's
// change log.

#include "platform/data/memtable.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QPointer>

#include <functional>

namespace zelkor::data {

class MemTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit MemTableModel(MemTable *table, QObject *parent = nullptr);

    MemTable *table() const { return m_table; }
    // Column captions (the grid configuration's display names); the field name otherwise.
    void setCaption(const QString &field, const QString &caption);
    // A local filter text over the table ("" shows every row); throws DataError when it does not parse.
    void setFilterText(const QString &text);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The text colour of a row's cells (an invalid colour keeps the grid's own).
    void setRowTextColor(std::function<QColor(int row)> color);

    // The text a cell shows: times as yyyy-MM-dd hh:mm:ss, dates as yyyy-MM-dd.
    static QString displayText(const QVariant &value, FieldType type);

private:
    void resetFromTable();
    void rowFromTable(int row);

    QPointer<MemTable> m_table;
    QHash<QString, QString> m_captions;  // by upper-case field name
    std::function<QColor(int row)> m_rowTextColor;
};

} // namespace zelkor::data
