// The in-place editing grid of the administration windows.
#include "client/admin/editgrid.h"

#include "client/framework/data/failurereport.h"
#include "client/framework/layout/inputrefusals.h"
#include "platform/data/memtable.h"
#include "platform/data/memtablemodel.h"
#include "platform/widgets/grideditdelegate.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>

#include <exception>

namespace zelkor::client {

namespace {

// A cell edited as a drop-down of given texts that still accepts typing.
class PickListDelegate : public QStyledItemDelegate
{
public:
    // Shows a memory table in a grid and writes cell edits into the table's edit buffer. The model
    // turns table signals into resets or repaints and adds a last line for a row not yet posted.
    // When the user changes rows, the grid asks the model to move; the model posts the old row
    // first, and if that fails the grid returns to it. Refusals by the delegate or the table raise
    // one counter, from which commitEdit learns whether a cell's value was taken. Two small
    // delegates serve pick lists and check boxes.
    PickListDelegate(const QStringList &items, QObject *parent) : QStyledItemDelegate(parent), m_items(items) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *combo = new QComboBox(parent);
        combo->setEditable(true);
        // Without NoInsert, pressing Enter on a typed text would add it to this editor's list.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems(m_items);
        return combo;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // In an editable combo box this sets the edit text, so a stored value that is not among
        // the items is still shown.
        static_cast<QComboBox *>(editor)->setCurrentText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        model->setData(index, static_cast<QComboBox *>(editor)->currentText());
    }

private:
    QStringList m_items;
};

// The cells of a check-box column: the box alone, centred in the cell; a
// click on it toggles a column the user may tick.
class CheckBoxDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget *widget = opt.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        // The box is measured while the check indicator flag is still set, because the style lays
        // out the indicator only for items that have one. Clearing the flag and the text
        // afterwards lets the item be drawn as background alone, without a second box at its usual
        // place.
        const QRect box = boxRect(opt);
        opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        opt.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        QStyleOptionViewItem check = opt;
        check.rect = box;
        // The tick is taken afresh from the model, and the focus mark is removed because the item
        // drawn above already carries it.
        check.state = (check.state & ~(QStyle::State_On | QStyle::State_Off | QStyle::State_HasFocus)) |
                      (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        if (!(model->flags(index) & Qt::ItemIsUserCheckable))
            return false;
        if (event->type() == QEvent::MouseButtonRelease) {
            QStyleOptionViewItem opt = option;
            initStyleOption(&opt, index);
            // The hit area is the same centred rectangle that paint uses, so a click beside the
            // box toggles nothing.
            if (!boxRect(opt).contains(static_cast<QMouseEvent *>(event)->position().toPoint()))
                return false;
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key != Qt::Key_Space && key != Qt::Key_Select)
                return false;
        } else {
            // Press and double click are taken without any effect, which leaves the toggling to
            // the release.
            return event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
        }
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        // The model may still refuse, for example when the row being left cannot be posted; the
        // box then keeps its state.
        return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }

private:
    static QRect boxRect(const QStyleOptionViewItem &opt)
    {
        const QWidget *widget = opt.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget);
        // Only the size of the style's rectangle is used, not its position: a box 16 wide in a
        // cell 40 wide starts 12 from the cell's edge.
        return QStyle::alignedRect(opt.direction, Qt::AlignCenter, box.size(), opt.rect);
    }
};

} // namespace

EditGridModel::EditGridModel(QObject *parent) : QAbstractTableModel(parent)
{
    // Each reset renews the count, whatever caused it, so the stateChanged handler compares with
    // what the view last saw.
    connect(this, &QAbstractItemModel::modelReset, this, [this] { m_shownRows = rowCount(); });
}

void EditGridModel::setTable(data::MemTable *table)
{
    beginResetModel();
    // The former table must not go on resetting a model that no longer shows it.
    if (m_table)
        disconnect(m_table, nullptr, this, nullptr);
    m_table = table;
    if (m_table) {
        const auto reset = [this] {
            beginResetModel();
            endResetModel();
        };
        connect(m_table, &data::MemTable::tableReset, this, reset);
        // Starting to edit a row changes no row count: a reset then would take
        // the open cell editor away while it hands its value in.
        connect(m_table, &data::MemTable::stateChanged, this, [this, reset] {
            // With 5 stored rows, starting an insert gives 6 against 5 shown, hence a reset.
            // Starting an edit leaves 5 against 5, and the cells are only repainted.
            if (rowCount() != m_shownRows)
                reset();
            else if (rowCount() > 0)
                emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        });
        connect(m_table, &data::MemTable::rowChanged, this, [this](int row) {
            if (row >= 0 && row < rowCount())
                emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        });
    }
    endResetModel();
    m_shownRows = rowCount();
}

void EditGridModel::setColumns(const QList<Column> &columns)
{
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

void EditGridModel::setColumnCaption(int column, const QString &caption)
{
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column].caption = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

bool EditGridModel::isInsertRow(int row) const
{
    // The row being added is not among the stored ones yet, so it takes the index just past them:
    // view row 5 when 5 rows are stored.
    return m_table && m_table->state() == data::MemTable::State::Insert && row == m_table->rowCount();
}

int EditGridModel::editingRow() const
{
    if (!m_table || !m_table->isOpen())
        return -1;
    // During an insert the new line is the one being edited, whatever stored row was current
    // before.
    if (m_table->state() == data::MemTable::State::Insert)
        return m_table->rowCount();
    return m_table->currentRow();
}

int EditGridModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_table || !m_table->isOpen())
        return 0;
    return m_table->rowCount() + (m_table->state() == data::MemTable::State::Insert ? 1 : 0);
}

int EditGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant EditGridModel::cellValue(int row, const Column &column) const
{
    // A column without a field shows the row number, counted from 1.
    if (column.field.isEmpty())
        return row + 1;
    // Reading by field name gives the record in the edit buffer, the only place where an unposted
    // row has values. Stored rows are read by index.
    if (isInsertRow(row))
        return m_table->value(column.field);
    return m_table->value(row, m_table->fieldIndex(column.field));
}

QVariant EditGridModel::data(const QModelIndex &index, int role) const
{
    if (!m_table || !index.isValid() || index.column() >= m_columns.size())
        return {};
    const Column &column = m_columns[index.column()];
    // Tells the cell delegate the field's data type, from which it picks the editor. The row
    // number column and unknown fields give none.
    if (role == widgets::GridEditDelegate::FieldTypeRole) {
        const int field = column.field.isEmpty() ? -1 : m_table->fieldIndex(column.field);
        return field < 0 ? QVariant() : QVariant(int(m_table->fields()[field].type));
    }
    if (column.checkBox) {
        // Only 1 shows as ticked; null, 0 and other numbers show an empty box.
        if (role == Qt::CheckStateRole)
            return cellValue(index.row(), column).toInt() == 1 ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::DisplayRole)
            return {};  // the box alone, no 0 or 1 beside it
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const QVariant value = cellValue(index.row(), column);
    // Null shows as empty text, and setData turns empty text back into null.
    return data::isNullValue(value) ? QVariant(QString()) : value;
}

QVariant EditGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::FontRole && orientation == Qt::Vertical) {
        // The focused row's number stands out.
        QFont font;
        font.setBold(section == editingRow());
        return font;
    }
    // The field behind a column, as the framework's grid helpers read it.
    if (role == Qt::UserRole && orientation == Qt::Horizontal)
        return section < m_columns.size() ? m_columns[section].field : QString();
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return section < m_columns.size() ? m_columns[section].caption : QString();
}

Qt::ItemFlags EditGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.column() >= m_columns.size())
        return Qt::NoItemFlags;
    const Column &column = m_columns[index.column()];
    const Qt::ItemFlags base = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A check box column is ticked but never opened in an editor, so editCurrentRow passes over
    // it.
    if (column.checkBox)
        return column.readOnly ? base : base | Qt::ItemIsUserCheckable;
    return column.readOnly || column.field.isEmpty() ? base : base | Qt::ItemIsEditable;
}

bool EditGridModel::moveTo(int row)
{
    if (!m_table || !m_table->isOpen())
        return false;
    // Going from cell to cell in one row ends here, so the row is not posted until the user leaves
    // it.
    if (row == editingRow())
        return true;
    const auto state = m_table->state();
    // The row in progress is posted before the table moves. A refusal returns with the table still
    // on that row and its edit buffer intact. Without a postRow rule the move goes straight to the
    // table.
    if ((state == data::MemTable::State::Edit || state == data::MemTable::State::Insert) && postRow && !postRow())
        return false;
    try {
        m_table->setCurrentRow(row);
    } catch (const std::exception &e) {
        emit refused(-1, QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

bool EditGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_table || !index.isValid())
        return false;
    const bool check = role == Qt::CheckStateRole && (flags(index) & Qt::ItemIsUserCheckable);
    if (!check && (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)))
        return false;
    // A value is written to the table's current record, so the table must stand on the edited row
    // first. The row being added already is that record and needs no move.
    if (!isInsertRow(index.row()) && !moveTo(index.row()))
        return false;
    const Column &column = m_columns[index.column()];
    // A cleared cell is stored as null rather than as empty text, which the post rule can then
    // recognise as a missing value.
    QVariant stored = value.typeId() == QMetaType::QString && value.toString().isEmpty() ? QVariant() : value;
    // Qt::Checked is 2, while the field holds 1 or 0, so the state is translated and not stored as
    // it comes.
    if (check)
        stored = value.toInt() == Qt::Checked ? 1 : 0;
    try {
        // Closing an editor without changing its value writes nothing to the table.
        if (m_table->value(column.field) == stored)
            return true;
        m_table->setValue(column.field, stored);
    } catch (const std::exception &e) {
        emit refused(index.column(), QString::fromUtf8(e.what()));
        return false;
    }
    emit dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(columnCount() - 1));
    return true;
}

EditGrid::EditGrid(QWidget *parent) : QTableView(parent), m_model(new EditGridModel(this))
{
    // setModel creates the selection model that the last connect below relies on, so it has to
    // come first.
    setModel(m_model);
    // Date and time cells are edited with the cards' date editor, number cells take numbers only.
    setItemDelegate(new widgets::GridEditDelegate(this));
    TellCellRefusals(this);
    // Counts the delegate's refusals, which never reach the model, so that commitEdit notices them
    // too.
    connect(qobject_cast<widgets::GridEditDelegate *>(itemDelegate()), &widgets::GridEditDelegate::inputRefused, this,
            [this] { ++m_refusals; });
    connect(m_model, &EditGridModel::refused, this, &EditGrid::tellRefused);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->setDefaultSectionSize(22);
    // A reset clears the view's current cell. The zero timer sets it again from the table once the
    // handlers of the reset have finished.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { QTimer::singleShot(0, this, [this] { followTable(); }); });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &EditGrid::currentChangedByUser);
}

void EditGrid::setTable(data::MemTable *table, const QList<EditGridModel::Column> &columns)
{
    m_model->setColumns(columns);
    m_model->setTable(table);
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].checkBox)
            setItemDelegateForColumn(c, new CheckBoxDelegate(this));
}

void EditGrid::followTable()
{
    const int row = m_model->editingRow();
    // An empty or closed table has no row to follow, and the selection is left alone.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // The user's column is kept when a refused move is undone; after a reset no cell is current
    // and the first column is taken.
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    // The flag keeps currentChangedByUser from treating this selection as the user's own move and
    // asking the table to post or move.
    m_following = true;
    setCurrentIndex(m_model->index(row, column));
    m_following = false;
}

void EditGrid::currentChangedByUser(const QModelIndex &current, const QModelIndex &previous)
{
    // Moving sideways within a row must not post it, and the invalid index that a reset brings is
    // no move by the user.
    if (m_following || !current.isValid() || current.row() == previous.row())
        return;
    if (current.row() == m_model->editingRow())
        return;
    // The view is still busy changing its current cell at this point, so going back to the refused
    // row waits for the event loop.
    if (!m_model->moveTo(current.row()))
        QTimer::singleShot(0, this, [this] { followTable(); });
}

void EditGrid::editCurrentRow()
{
    const int row = m_model->editingRow();
    if (row < 0)
        return;
    // Finds the first column that opens an editor, skipping row numbers, read-only fields and
    // check boxes. When there is none, focus and selection stay as they are.
    int column = 0;
    while (column < m_model->columnCount() && !(m_model->flags(m_model->index(row, column)) & Qt::ItemIsEditable))
        ++column;
    if (column >= m_model->columnCount())
        return;
    setFocus();
    m_following = true;
    setCurrentIndex(m_model->index(row, column));
    m_following = false;
    edit(currentIndex());
}

void EditGrid::tellRefused(int column, const QString &message)
{
    // Raising the count here is what makes commitEdit return false after the table refused a
    // write.
    ++m_refusals;
    ReportRefusedInput(m_model->headerData(column, Qt::Horizontal).toString(), message);
    // The box took the window's activation; the keyboard comes back to the grid.
    setFocus(Qt::OtherFocusReason);
}

bool EditGrid::commitEdit()
{
    // With no editor open there is nothing to write, which counts as success, so a save can go on.
    QWidget *editor = state() == EditingState ? indexWidget(currentIndex()) : nullptr;
    if (!editor)
        return true;
    // commitData returns no result, so a refusal shows only as a higher count: 3 before and 4
    // after gives false. The editor is closed in both cases.
    const int before = m_refusals;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return m_refusals == before;
}

void EditGrid::setPickList(int column, const QStringList &items)
{
    // A view does not take ownership of its delegates, so the grid is made the parent and deletes
    // it.
    setItemDelegateForColumn(column, new PickListDelegate(items, this));
}

void EditGrid::keyPressEvent(QKeyEvent *event)
{
    // Enter moves on to the next cell, as the users' grids always did.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        // In a grid of 4 columns, Enter in the last cell of row 2 goes to the first cell of row 3.
        // That change of row passes through moveTo and may be refused. In the very last cell the
        // key is taken but nothing moves.
        const QModelIndex at = currentIndex();
        if (at.column() + 1 < m_model->columnCount())
            setCurrentIndex(at.siblingAtColumn(at.column() + 1));
        else if (at.row() + 1 < m_model->rowCount())
            setCurrentIndex(m_model->index(at.row() + 1, 0));
        return;
    }
    QTableView::keyPressEvent(event);
}

void DeleteGridRow(data::MemTable *table, const std::function<bool()> &confirm)
{
    if (!table->isOpen())
        return;
    // A row being added exists only in the edit buffer, so cancelling removes it entirely and no
    // question is asked.
    if (table->state() == data::MemTable::State::Insert) {
        table->cancel();
        return;
    }
    if (table->isEmpty() || !confirm())
        return;
    // The edit is cancelled only after the user has agreed, so answering no leaves the typed
    // values in place.
    if (table->state() == data::MemTable::State::Edit)
        table->cancel();
    table->deleteCurrent();
}

} // namespace zelkor::client
