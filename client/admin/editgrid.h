#pragma once
// EditGrid: a grid that edits a memory table in place, as the dictionary
// windows and the work-item pages of roles and operators do. It shows chosen
// fields with their captions, the row being added as the last line while it
// is not posted yet, and a row-number column where asked. Cells write into
// the table's edit buffer; the row is posted through the owner's post rule
// (PostRow) whenever the user leaves it, so a rule that refuses the row (an
// empty value) keeps the user on it. A 1/0 field may show as a check box,
// which the user ticks unless the column is read-only. Number cells take
// only numbers (GridEditDelegate); what a cell or the table still refuses is
// told as "输入的数据无效，请重新输入！", the reason in the error log.

#include "platform/data/memtable.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>
#include <QTableView>

#include <functional>

namespace zelkor::client {

class EditGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column {
        QString field;      // empty: the row number
        QString caption;
        bool readOnly = false;
        bool checkBox = false;  // a 1/0 field shown as a check box (ticked for 1)
    };
    explicit EditGridModel(QObject *parent = nullptr);

    void setTable(data::MemTable *table);
    data::MemTable *table() const { return m_table; }
    void setColumns(const QList<Column> &columns);
    void setColumnCaption(int column, const QString &caption);
    const QList<Column> &columns() const { return m_columns; }
    // The view row of the table's current row, or of the row being added.
    int editingRow() const;
    // Called before the table's current row is left or another row edited; false keeps the row.
    std::function<bool()> postRow;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Moves the table to a view row; false when the row being edited could not be posted.
    bool moveTo(int row);

signals:
    // The table refused a write or a move (message: its reason, for the log).
    void refused(int column, const QString &message);

private:
    bool isInsertRow(int row) const;
    QVariant cellValue(int row, const Column &column) const;

    QPointer<data::MemTable> m_table;
    QList<Column> m_columns;
    int m_shownRows = 0;  // the rows the view was last told of
};

// What "删除" under an editing grid does: a row being added is dropped;
// otherwise, when confirm agrees, the current row is deleted (an edit in
// progress is cancelled first). Throws the table's error.
void DeleteGridRow(data::MemTable *table, const std::function<bool()> &confirm);

class EditGrid : public QTableView
{
    Q_OBJECT
public:
    explicit EditGrid(QWidget *parent = nullptr);
    EditGridModel *gridModel() const { return m_model; }
    void setTable(data::MemTable *table, const QList<EditGridModel::Column> &columns);
    // Focuses the first editable cell of the table's current (or new) row and opens its editor.
    void editCurrentRow();
    // A cell becomes a drop-down of these texts (the editor still accepts typing).
    void setPickList(int column, const QStringList &items);
    // Writes the open cell editor's value and closes it: a tool bar's button
    // takes no focus from the cell, so whoever saves asks for this first.
    // False when the cell's value was refused (the user was told).
    bool commitEdit();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void followTable();
    void currentChangedByUser(const QModelIndex &current, const QModelIndex &previous);
    void tellRefused(int column, const QString &message);

    EditGridModel *m_model = nullptr;
    bool m_following = false;
    int m_refusals = 0;  // refusals told so far
};

} // namespace zelkor::client
