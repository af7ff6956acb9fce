#pragma once
// DataGrid: the list grid of every window, a QTableView over a memory table
// (through a data::MemTableModel it owns), read-only. It adds what the
// windows' grids show besides the cells: a row indicator that marks the
// table's current row, a footer strip below the rows, a text when there is
// no row, alternating row colours, a header menu that shows and hides
// columns, sorting by header click (Ctrl+click adds a column to the sort),
// and column kinds: check box, value-to-text and row number.
//
// The grid and the table keep one current row: moving in the grid moves the
// table and the other way round. Every change of the columns' layout made by
// the user (a move, when the drag ends; a resize, when the mouse is let go;
// a column shown or hidden from the header menu) is signalled once, so that
// its owner stores the layout once per change.

#include <QList>
#include <QPair>
#include <QString>
#include <QTableView>
#include <QVariant>

namespace zelkor::data {
class MemTable;
class MemTableModel;
}

namespace zelkor::widgets {

class DataGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    // Shows the table (nullptr shows nothing); the grid's own model replaces any earlier one.
    void setTable(data::MemTable *table);
    data::MemTable *table() const;
    data::MemTableModel *tableModel() const;

    // The model column of a field; -1 when the table has no such field.
    int columnOf(const QString &field) const;
    void setColumnCaption(const QString &field, const QString &caption);
    // Shows only the listed fields, in that order, with their captions and
    // widths (0 keeps the width); every other column is hidden.
    struct Column {
        QString field;
        QString caption;
        int width = 0;
    };
    void showColumns(const QList<Column> &columns);

    // A check-box column: ticked where the value equals checked; ticking
    // writes checked or unchecked into the row (the table goes into edit state).
    void setCheckBoxColumn(const QString &field, const QVariant &checked = 1, const QVariant &unchecked = 0);
    // A column that shows a text for each stored value (unlisted values as they are).
    void setValueTextColumn(const QString &field, const QList<QPair<QVariant, QString>> &texts);
    // A column that shows the row's number from 1, whatever its field holds.
    void setRowNumberColumn(const QString &field);

    // "没有可以显示的数据" by default.
    void setEmptyText(const QString &text);
    QString emptyText() const;
    void setFooterVisible(bool visible);
    bool footerVisible() const;
    // The footer's text below a column (a count, a sum); empty clears it.
    void setFooterText(const QString &field, const QString &text);
    QString footerText(const QString &field) const;
    void setRowIndicatorVisible(bool visible);

    // Sorting by header click: a click sorts by that column alone (again:
    // the other direction), Ctrl+click adds it to the sort (or turns its
    // direction). The table sorts its own rows.
    void setHeaderSorting(bool on);
    struct SortColumn {
        QString field;
        bool ascending = true;
    };
    // The sorted columns in order with their directions.
    QList<SortColumn> sortColumns() const;
    void setSortColumns(const QList<SortColumn> &columns);

    // The header's pop-up menu that lists every column with a check mark.
    void setHeaderMenuEnabled(bool on);

signals:
    // Once per change of the columns' layout made by the user.
    void columnLayoutChanged();
    void sortChanged();
};

} // namespace zelkor::widgets
