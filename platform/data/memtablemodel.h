#pragma once
// A Qt item model over a memory table: one row per visible row of the table,
// one column per field. Sorting and filtering act on the table's own row order
// (an index list), so no row is ever copied; edits go through the table's
// change log.
//
// A row being inserted is no row of the table until it is posted, yet the
// user is filling it in: the model shows it after the table's rows while the
// table is in insert state (its values as they are set), takes it away when it
// is cancelled, and shows the posted row at its place in the table.

#include "platform/data/memtable.h"

#include <QAbstractTableModel>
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
    // The text colour of a whole row by the table's row (an invalid QVariant:
    // the normal colour), e.g. for state colours; nullptr: none.
    void setRowForeground(std::function<QVariant(int row)> foreground);
    // A local filter text over the table ("" shows every row); throws DataError when it does not parse.
    void setFilterText(const QString &text);
    // Whether a value written into a stored row (setData) posts the row at
    // once (the default) or leaves it being edited for whoever posts it: a
    // grid the user types in posts when the user leaves the row, so that the
    // post's reset does not take the cell editor away while it hands its value in.
    void setPostsWrites(bool on) { m_postsWrites = on; }
    bool postsWrites() const { return m_postsWrites; }

    // The fields a grid shows as columns while its table holds no fields (not
    // read yet, or closed): a list without rows still names what it shows.
    // The columns go as soon as the table has fields of its own.
    void setUnreadFields(const QStringList &fields);
    // The field a column shows: the table's, or the unread field while the table has none.
    QString fieldName(int column) const;
    // The column that shows a field; -1 when none does.
    int columnOfField(const QString &field) const;

    // The model row that shows the row being inserted; -1 when none is.
    int insertedRow() const { return m_showsInserted && m_table ? m_table->rowCount() : -1; }
    // The model row of the table's current row: the row being inserted while there is one.
    int currentRow() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The text a cell shows: times as yyyy-MM-dd hh:mm:ss, dates as yyyy-MM-dd.
    static QString displayText(const QVariant &value, FieldType type);

private:
    bool sameAsStored(const QModelIndex &index, const QVariant &value) const;
    void resetFromTable();
    void rowFromTable(int row);
    void stateFromTable(MemTable::State state);
    void insertedFromTable();

    QPointer<MemTable> m_table;
    std::function<QVariant(int row)> m_rowForeground;
    QHash<QString, QString> m_captions;  // by upper-case field name
    QStringList m_unreadFields;          // upper case
    bool m_postsWrites = true;
    bool m_showsInserted = false;  // the row being inserted is the model's last row
    int m_rowsAtInsert = 0;        // the table's rows when the inserted row was shown
};

} // namespace zelkor::data
