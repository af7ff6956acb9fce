#pragma once
// DataGrid: the list grid of every window, a QTableView over a memory table
// (through a data::MemTableModel it owns), read-only unless the owner names
// the columns the user types into (setEditableColumns). It adds what the
// windows' grids show besides the cells: a row indicator that marks the
// table's current row, a footer strip below the rows, a text when there is
// no row, alternating row colours, a header menu that shows and hides
// columns, sorting by header click (Ctrl+click adds a column to the sort),
// and column kinds: check box, value-to-text and row number.
//
// The grid and the table keep one current row: moving in the grid moves the
// table and the other way round. A row being inserted shows at once, last,
// as the current row (with its values as they are set) until it is posted
// (then it stands at its place) or cancelled. Every change of the columns' layout made by
// the user (a move, when the drag ends; a resize, when the mouse is let go;
// a column shown or hidden from the header menu) is signalled once, so that
// its owner stores the layout once per change. Changes made by code (the
// layout engine applying a stored layout, showColumns) are not signalled.
//
// Typing in a cell: a double click, F2 or a key typed on the chosen cell (an
// input method's text too) opens the cell's
// editor; leaving the cell (Tab, Enter, a click elsewhere) writes the value
// into the table's row, which stays being edited (or inserted) until the user
// leaves the row or the owner posts it. A text editor takes no more
// characters than its field holds, a number editor only a number.
//
// Out of the box: the row indicator shows, the footer does not, header
// sorting and the header menu are on, and no cell can be typed into.

#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QVariant>

namespace zelkor::data {
class MemTable;
class MemTableModel;
}

namespace zelkor::widgets {

class GridColumnDelegate;
class GridFooter;
class GridHeader;
class RowIndicator;

class DataGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;
    using QTableView::edit;

    // Shows the table (nullptr shows nothing); the grid's own model replaces any earlier one.
    void setTable(data::MemTable *table);
    data::MemTable *table() const;
    data::MemTableModel *tableModel() const;

    // The model column of a field; -1 when the table has no such field.
    int columnOf(const QString &field) const;
    void setColumnCaption(const QString &field, const QString &caption);
    // Shows only the listed fields, in that order, with their captions and
    // widths (0 keeps the width); every other column is hidden and left out
    // of the header menu.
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

    // The fields whose cells the user types into; every other column stays
    // read-only. An empty list makes the grid read-only again. (A grid that
    // sets its edit triggers itself, without a list, edits every writable column.)
    void setEditableColumns(const QStringList &fields);
    QStringList editableColumns() const { return m_editableFields; }
    // Read-only cells (a card in browse mode) keep the list for later.
    void setCellsReadOnly(bool readOnly);
    bool cellsReadOnly() const { return m_cellsReadOnly; }
    // Focuses the table's current row (the row being inserted too) in the
    // column of field and opens that cell's editor, when it can be typed into.
    void editCurrentRow(const QString &field);
    // Whether the cell opens an editor for the user.
    bool isCellEditable(const QModelIndex &index) const;
    // Writes the open cell editor's value into the table's row and closes the
    // editor: a tool bar's button takes no focus from the cell, so whoever
    // checks, saves or closes asks for this first (and posts the row).
    // Nothing happens when no cell is being edited.
    void commitEdit();

    // "没有可以显示的数据" by default.
    void setEmptyText(const QString &text);
    QString emptyText() const;
    void setFooterVisible(bool visible);
    bool footerVisible() const;
    // The footer's text below a column (a count, a sum); empty clears it.
    void setFooterText(const QString &field, const QString &text);
    QString footerText(const QString &field) const;
    // The footer below a column states the number of rows the grid shows, as
    // format's %1: after every read, filter, row added or deleted, and for
    // whatever table the grid shows; a text set for that column gives way.
    // An empty field stops the count.
    void setFooterRowCount(const QString &field, const QString &format = QStringLiteral("%1"));
    // A note below the footer's cells, across the strip (the rows may be old);
    // it sizes no column, and the strip shows while there is one, footer or
    // not. Empty removes it.
    void setFooterNote(const QString &note);
    QString footerNote() const;
    void setRowIndicatorVisible(bool visible);

    // Sorting by header click: a click sorts by that column alone (again:
    // the other direction), Ctrl+click adds it to the sort (or turns its
    // direction). The table sorts its own rows.
    void setHeaderSorting(bool on);
    struct SortColumn {
        QString field;
        bool ascending = true;
    };
    // The sorted columns in order with their directions: the table's own sort,
    // however it was set.
    QList<SortColumn> sortColumns() const;
    void setSortColumns(const QList<SortColumn> &columns);

    // The header's pop-up menu that lists every column with a check mark
    // (the grid's columns after showColumns); the last shown column cannot
    // be hidden.
    void setHeaderMenuEnabled(bool on);

    // The column delegate that shows a field as a check box, a text per value
    // or a row number; null for a column of none of these kinds.
    GridColumnDelegate *columnDelegate(const QString &field) const;
    // The footer strip (shown while the footer is visible).
    GridFooter *footer() const { return m_footer; }
    // The strip left of the rows that marks the current row.
    RowIndicator *rowIndicator() const;
    // The column header (horizontalHeader()) with its sort indicators.
    GridHeader *gridHeader() const;

signals:
    // Once per change of the columns' layout made by the user.
    void columnLayoutChanged();
    // The sort changed, by a header click or by setSortColumns.
    void sortChanged();
    // The table refused what the user asked of the grid (moving off a row it
    // cannot post, ticking a check box, sorting); message is the table's reason.
    // The grid stays on the table's row; the owner tells the user.
    void tableRefused(const QString &message);

protected:
    void paintEvent(QPaintEvent *event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;

private:
    void applyEditTriggers();
    void fitEditorToField(QWidget *editor, int column) const;
    void showTableRow();
    void gridRowChanged(const QModelIndex &current);
    void afterTableReset();
    void applyColumnKinds();
    void applyCaptions();
    GridColumnDelegate *kindDelegate(const QString &field);
    void writeCheck(const QModelIndex &index, const QVariant &value);
    void headerClicked(int logicalIndex);
    void applySort(const QList<SortColumn> &columns);
    void showSortIndicators();
    void showHeaderMenu(const QPoint &at);
    void setColumnShownByUser(int column, bool shown);
    QList<int> menuColumns() const;
    void placeFooter();
    QString footerCellText(int column) const;
    QString rowCountText() const;
    void rowCountChanged();
    void widenForFooter(int column, const QString &text);
    Qt::Alignment footerCellAlignment(int column) const;

    QPointer<data::MemTable> m_table;
    data::MemTableModel *m_model = nullptr;
    GridHeader *m_header = nullptr;
    RowIndicator *m_indicator = nullptr;
    GridFooter *m_footer = nullptr;
    QString m_emptyText;
    QHash<QString, QString> m_captions;     // by upper-case field
    QHash<QString, QString> m_footerTexts;  // by upper-case field
    QString m_rowCountField;                 // upper case; empty: no count
    QString m_rowCountFormat;
    QHash<QString, GridColumnDelegate *> m_kindDelegates;  // by upper-case field
    QStringList m_gridFields;  // the fields showColumns made the grid's columns; empty: every field
    QList<Column> m_shownColumns;   // what showColumns was last given
    QStringList m_columnsShownFor;  // the table's field names it was applied to
    QStringList m_editableFields;   // upper-case; empty: the edit triggers alone decide
    bool m_cellsReadOnly = false;
    QStringList tableFieldNames() const;
    bool m_footerVisible = false;
    bool m_headerSorting = true;
    bool m_syncing = false;    // the grid and the table are being brought to one row
    int m_footerDepth = 0;
    // A click on a check box of another row: moving there may post the
    // table's edit, whose reset makes the view forget the pressed cell.
    QPoint m_pressedCell{-1, -1};  // column, row
    bool m_resetWhilePressed = false;
    bool m_pressRefused = false;  // the table refused to go to the pressed row
};

} // namespace zelkor::widgets
