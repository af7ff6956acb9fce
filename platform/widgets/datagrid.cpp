// The list grid over a memory table.
#include "platform/widgets/datagrid.h"

#include "platform/data/dataerror.h"
#include "platform/data/memtable.h"
#include "platform/data/memtablemodel.h"
#include "platform/widgets/gridcolumndelegate.h"
#include "platform/widgets/grideditdelegate.h"
#include "platform/widgets/gridfooter.h"
#include "platform/widgets/gridheader.h"
#include "platform/widgets/rowindicator.h"
#include "platform/widgets/scopedflag.h"

#include <QCoreApplication>
#include <QDoubleValidator>
#include <QIntValidator>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace zelkor::widgets {

DataGrid::DataGrid(QWidget *parent)
    : QTableView(parent), m_emptyText(QStringLiteral("没有可以显示的数据"))
{
    m_header = new GridHeader(this);
    setHorizontalHeader(m_header);
    m_indicator = new RowIndicator(this);
    setVerticalHeader(m_indicator);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A grid made editable edits its date and time cells with the cards' editor.
    setItemDelegate(new GridEditDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setAlternatingRowColors(true);
    setSortingEnabled(false);  // the table sorts itself, see headerClicked
    setWordWrap(false);

    connect(m_header, &GridHeader::userLayoutChanged, this, &DataGrid::columnLayoutChanged);
    connect(m_header, &QHeaderView::sectionClicked, this, &DataGrid::headerClicked);
    connect(m_header, &QWidget::customContextMenuRequested, this, &DataGrid::showHeaderMenu);
    setHeaderMenuEnabled(true);

    m_footer = new GridFooter(
        m_header, [this](int column) { return footerCellText(column); },
        [this](int column) { return footerCellAlignment(column); }, this);
    m_footer->hide();
}

DataGrid::~DataGrid() = default;

void DataGrid::setTable(data::MemTable *table)
{
    if (m_table)
        disconnect(m_table, nullptr, this, nullptr);
    data::MemTableModel *old = m_model;
    m_table = table;
    m_model = table ? new data::MemTableModel(table, this) : nullptr;
    if (m_model) {
        m_model->setPostsWrites(m_editableFields.isEmpty());
        m_model->setUnreadFields(m_gridFields);
    }
    QItemSelectionModel *oldSelection = selectionModel();
    setModel(m_model);  // a view keeps its old selection model: it goes with the old model
    delete oldSelection;
    delete old;
    if (!table) {
        rowCountChanged();
        return;
    }
    applyCaptions();
    connect(table, &data::MemTable::currentRowChanged, this, &DataGrid::showTableRow);
    // A row being inserted is the current one from the start (the model shows it first).
    connect(table, &data::MemTable::stateChanged, this, &DataGrid::showTableRow);
    // The grid's model resets the view first; the grid then finds the table's row again.
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::afterTableReset);
    connect(table, &QObject::destroyed, this, [this] { setTable(nullptr); });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &DataGrid::gridRowChanged);
    // The count in the footer follows every change of the rows shown.
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::rowCountChanged);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &DataGrid::rowCountChanged);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &DataGrid::rowCountChanged);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &DataGrid::rowCountChanged);
    afterTableReset();
    rowCountChanged();
}

data::MemTable *DataGrid::table() const
{
    return m_table;
}

data::MemTableModel *DataGrid::tableModel() const
{
    return m_model;
}

int DataGrid::columnOf(const QString &field) const
{
    return m_model ? m_model->columnOfField(field) : -1;
}

void DataGrid::setColumnCaption(const QString &field, const QString &caption)
{
    m_captions.insert(field.toUpper(), caption);
    if (m_model)
        m_model->setCaption(field, caption);
}

void DataGrid::applyCaptions()
{
    for (auto it = m_captions.cbegin(); it != m_captions.cend(); ++it)
        m_model->setCaption(it.key(), it.value());
}

void DataGrid::showColumns(const QList<Column> &columns)
{
    m_gridFields.clear();
    for (const Column &c : columns)
        m_gridFields.append(c.field.toUpper());
    m_shownColumns = columns;
    m_columnsShownFor = tableFieldNames();
    for (const Column &c : columns)
        if (!c.caption.isEmpty())
            setColumnCaption(c.field, c.caption);
    if (!m_model)
        return;
    // A table not read yet shows the chosen columns, empty.
    m_model->setUnreadFields(m_gridFields);
    for (int column = 0; column < m_model->columnCount(); ++column)
        setColumnHidden(column, true);
    int position = 0;
    for (const Column &c : columns) {
        const int column = columnOf(c.field);
        if (column < 0)
            continue;
        setColumnHidden(column, false);
        if (c.width > 0)
            m_header->resizeSection(column, c.width);
        m_header->moveSection(m_header->visualIndex(column), position++);
    }
}

// ---- Column kinds ----

GridColumnDelegate *DataGrid::kindDelegate(const QString &field)
{
    const QString key = field.toUpper();
    if (GridColumnDelegate *delegate = m_kindDelegates.value(key))
        return delegate;
    auto *delegate = new GridColumnDelegate(this);
    connect(delegate, &GridColumnDelegate::checkToggled, this, &DataGrid::writeCheck);
    m_kindDelegates.insert(key, delegate);
    return delegate;
}

GridColumnDelegate *DataGrid::columnDelegate(const QString &field) const
{
    return m_kindDelegates.value(field.toUpper());
}

void DataGrid::setCheckBoxColumn(const QString &field, const QVariant &checked, const QVariant &unchecked)
{
    GridColumnDelegate *delegate = kindDelegate(field);
    delegate->setCheckValues(checked, unchecked);
    delegate->setAlignment(2);
    applyColumnKinds();
}

void DataGrid::setValueTextColumn(const QString &field, const QList<QPair<QVariant, QString>> &texts)
{
    kindDelegate(field)->setValueTexts(texts);
    applyColumnKinds();
}

void DataGrid::setRowNumberColumn(const QString &field)
{
    GridColumnDelegate *delegate = kindDelegate(field);
    delegate->setRowNumbers(true);
    delegate->setAlignment(1);
    applyColumnKinds();
}

void DataGrid::applyColumnKinds()
{
    // A reopened table may hold its fields at other places: every kind goes to its field's column again.
    for (auto it = m_kindDelegates.cbegin(); it != m_kindDelegates.cend(); ++it) {
        GridColumnDelegate *delegate = it.value();
        const int column = columnOf(it.key());
        for (int other = 0; m_model && other < m_model->columnCount(); ++other) {
            if (other != column && itemDelegateForColumn(other) == delegate)
                setItemDelegateForColumn(other, nullptr);
        }
        if (column >= 0 && itemDelegateForColumn(column) != delegate)
            setItemDelegateForColumn(column, delegate);
    }
    viewport()->update();
}

void DataGrid::writeCheck(const QModelIndex &index, const QVariant &value)
{
    // The click that the table refused to move for does not tick the box it landed on.
    if (!m_table || !index.isValid() || m_pressRefused)
        return;
    try {
        if (index.row() != m_model->currentRow())
            m_table->setCurrentRow(index.row());
        m_table->setValue(index.column(), value);  // puts the row into edit state first
    } catch (const data::DataError &e) {
        emit tableRefused(e.message());
    }
}

void DataGrid::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    m_pressedCell = at.isValid() && event->button() == Qt::LeftButton ? QPoint(at.column(), at.row()) : QPoint(-1, -1);
    m_resetWhilePressed = false;
    m_pressRefused = false;
    QTableView::mousePressEvent(event);
    // The view selected the pressed row after the table refused to go there: the table's row is chosen again.
    if (m_pressRefused && m_table && m_model && m_model->currentRow() >= 0) {
        const ScopedFlag syncing(m_syncing);
        selectionModel()->select(m_model->index(m_model->currentRow(), 0),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

void DataGrid::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pressed = m_pressedCell;
    const bool forgotten = m_resetWhilePressed;
    m_pressedCell = {-1, -1};
    m_resetWhilePressed = false;
    QTableView::mouseReleaseEvent(event);
    m_pressRefused = false;
    if (!forgotten || event->button() != Qt::LeftButton)
        return;
    // The view no longer knows the cell was pressed, so its delegate never heard of the click: the grid tells it.
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    if (!index.isValid() || QPoint(index.column(), index.row()) != pressed)
        return;
    auto *delegate = qobject_cast<GridColumnDelegate *>(itemDelegateForColumn(index.column()));
    if (!delegate || !delegate->isCheckBox())
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    if (delegate->checkRect(option).contains(at))
        delegate->toggle(index);
}

// ---- Typing in cells ----

void DataGrid::setEditableColumns(const QStringList &fields)
{
    m_editableFields.clear();
    for (const QString &field : fields)
        m_editableFields.append(field.toUpper());
    // A row being typed is posted when the user leaves it (or its owner saves), not after every cell.
    if (m_model)
        m_model->setPostsWrites(m_editableFields.isEmpty());
    applyEditTriggers();
}

void DataGrid::setCellsReadOnly(bool readOnly)
{
    m_cellsReadOnly = readOnly;
    applyEditTriggers();
}

void DataGrid::applyEditTriggers()
{
    if (m_cellsReadOnly && state() == EditingState) {
        // What was typed into the open cell is dropped with the editor.
        if (QWidget *editor = indexWidget(currentIndex()))
            closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    const bool typing = !m_cellsReadOnly && !m_editableFields.isEmpty();
    // A click only chooses the cell (no editor opens behind a timer while the user goes on to type or press F2).
    setEditTriggers(typing ? EditTriggers(DoubleClicked | EditKeyPressed | AnyKeyPressed) : EditTriggers(NoEditTriggers));
}

bool DataGrid::isCellEditable(const QModelIndex &index) const
{
    if (m_cellsReadOnly || !m_table || !index.isValid() || index.column() >= m_table->fields().size())
        return false;
    if (!(index.flags() & Qt::ItemIsEditable))
        return false;
    if (m_editableFields.isEmpty())
        return editTriggers() != NoEditTriggers;
    return m_editableFields.contains(m_table->fields()[index.column()].name.toUpper());
}

void DataGrid::editCurrentRow(const QString &field)
{
    const int column = columnOf(field);
    const int row = m_model ? m_model->currentRow() : -1;
    if (column < 0 || row < 0 || isColumnHidden(column))
        return;
    const QModelIndex at = m_model->index(row, column);
    if (!isCellEditable(at))
        return;
    setFocus(Qt::OtherFocusReason);
    selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(at);
    edit(at);
}

bool DataGrid::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // A read-only cell still lets its delegate answer (a check box is ticked); no editor opens.
    if (!isCellEditable(index))
        return QTableView::edit(index, NoEditTriggers, event);
    const bool typed = trigger == AnyKeyPressed && event
        && (event->type() == QEvent::KeyPress || event->type() == QEvent::InputMethod);
    if (!typed) {
        if (!QTableView::edit(index, trigger, event))
            return false;
        fitEditorToField(indexWidget(index), index.column());
        return true;
    }
    // The delegate answers a key first (a check box takes the space bar). The
    // key (or the input method's text) that opens the editor is its first
    // input, handed over once the editor fits its field; the view itself would
    // drop an input method's text.
    if (QTableView::edit(index, NoEditTriggers, event))
        return true;
    if (!QTableView::edit(index, trigger, nullptr))
        return false;
    QWidget *editor = indexWidget(index);
    if (!editor)
        return true;
    fitEditorToField(editor, index.column());
    QCoreApplication::sendEvent(editor->focusProxy() ? editor->focusProxy() : editor, event);
    return true;
}

void DataGrid::fitEditorToField(QWidget *editor, int column) const
{
    // Only a plain text editor is fitted: spin and date editors check their own input.
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line || !m_table || column < 0 || column >= m_table->fields().size())
        return;
    const data::FieldDef &field = m_table->fields()[column];
    if (data::isTextType(field.type) && field.size > 0) {
        // Setting the length sets the text again, which drops the view's selection of it.
        const bool wholeSelected = !line->text().isEmpty() && line->selectedText() == line->text();
        line->setMaxLength(int(field.size));
        if (wholeSelected)
            line->selectAll();
    } else if (field.type == data::FieldType::Float) {
        auto *number = new QDoubleValidator(line);
        number->setLocale(QLocale::c());
        number->setNotation(QDoubleValidator::StandardNotation);
        line->setValidator(number);
    } else if (data::isNumericType(field.type)) {
        auto *number = new QIntValidator(line);
        number->setLocale(QLocale::c());
        line->setValidator(number);
    }
}

void DataGrid::commitEdit()
{
    if (state() != EditingState)
        return;
    QWidget *editor = indexWidget(currentIndex());
    if (!editor)
        return;
    // Half a number ("-") is not written, as leaving the cell would not write it.
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line || line->hasAcceptableInput())
        commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// ---- Current row ----

QStringList DataGrid::tableFieldNames() const
{
    QStringList names;
    if (m_table)
        for (const data::FieldDef &field : m_table->fields())
            names << field.name;
    return names;
}

void DataGrid::afterTableReset()
{
    if (m_pressedCell.y() >= 0)
        m_resetWhilePressed = true;
    // A table read after its columns were chosen (or read again with other
    // fields) shows the chosen columns; the same fields keep the user's changes.
    if (!m_shownColumns.isEmpty() && m_table) {
        if (const QStringList names = tableFieldNames(); names != m_columnsShownFor)
            showColumns(QList<Column>(m_shownColumns));
    }
    applyColumnKinds();
    showSortIndicators();
    showTableRow();
    m_footer->update();
}

void DataGrid::showTableRow()
{
    const int row = m_model ? m_model->currentRow() : -1;
    m_indicator->setCurrentRow(row);
    if (m_syncing || !m_model)
        return;
    const ScopedFlag syncing(m_syncing);
    if (row < 0 || row >= m_model->rowCount()) {
        selectionModel()->clearCurrentIndex();
        return;
    }
    if (currentIndex().isValid() && currentIndex().row() == row)
        return;  // the user's selection of several rows stays while the table is on one of them
    int column = currentIndex().isValid() ? currentIndex().column() : m_header->logicalIndexAt(0);
    const QModelIndex at = m_model->index(row, std::max(column, 0));
    selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(at);
}

void DataGrid::gridRowChanged(const QModelIndex &current)
{
    if (m_syncing || !m_table || !current.isValid())
        return;
    if (current.row() == m_model->currentRow())
        return;
    // The model is taking away the row the table inserted and no longer does
    // (posted or cancelled): the view moving off it is no move of the user's.
    if (m_model->insertedRow() >= 0 && m_table->state() != data::MemTable::State::Insert)
        return;
    QString refusal;
    {
        const ScopedFlag syncing(m_syncing);
        try {
            m_table->setCurrentRow(current.row());
        } catch (const data::DataError &e) {
            refusal = e.message();
        }
    }
    // Refused: the table keeps its row (its edit could not be posted) and the grid goes back to it.
    showTableRow();
    if (refusal.isEmpty())
        return;
    m_pressRefused = m_pressedCell.y() >= 0;
    emit tableRefused(refusal);
}

// ---- Sorting ----

void DataGrid::setHeaderSorting(bool on)
{
    m_headerSorting = on;
}

QList<DataGrid::SortColumn> DataGrid::sortColumns() const
{
    QList<SortColumn> columns;
    if (!m_table)
        return columns;
    for (const data::MemTable::SortKey &key : m_table->sort())
        columns.append({key.field, key.ascending});
    return columns;
}

void DataGrid::setSortColumns(const QList<SortColumn> &columns)
{
    applySort(columns);
}

void DataGrid::applySort(const QList<SortColumn> &columns)
{
    if (!m_table)
        return;
    QList<data::MemTable::SortKey> keys;
    for (const SortColumn &c : columns)
        keys.append({c.field, c.ascending});
    try {
        m_table->setSort(keys);
    } catch (const data::DataError &e) {
        emit tableRefused(e.message());
        return;
    }
    showSortIndicators();
    emit sortChanged();
}

void DataGrid::headerClicked(int logicalIndex)
{
    if (!m_headerSorting || !m_table || logicalIndex < 0 || logicalIndex >= m_table->fields().size())
        return;
    const QString field = m_table->fields()[logicalIndex].name;
    QList<SortColumn> columns = sortColumns();
    qsizetype at = -1;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            at = i;
    }
    if (m_header->clickModifiers() & Qt::ControlModifier) {
        if (at >= 0)
            columns[at].ascending = !columns[at].ascending;
        else
            columns.append({field, true});
    } else if (columns.size() == 1 && at == 0) {
        columns[0].ascending = !columns[0].ascending;
    } else {
        columns = {{field, true}};
    }
    applySort(columns);
}

void DataGrid::showSortIndicators()
{
    QList<QPair<int, bool>> sections;
    for (const SortColumn &c : sortColumns()) {
        const int column = columnOf(c.field);
        if (column >= 0)
            sections.append({column, c.ascending});
    }
    m_header->setSortSections(sections);
}

// ---- Header menu ----

void DataGrid::setHeaderMenuEnabled(bool on)
{
    m_header->setContextMenuPolicy(on ? Qt::CustomContextMenu : Qt::NoContextMenu);
}

QList<int> DataGrid::menuColumns() const
{
    QList<int> columns;
    if (!m_model)
        return columns;
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int column = m_header->logicalIndex(visual);
        const QString field = m_model->fieldName(column).toUpper();
        if (m_gridFields.isEmpty() || m_gridFields.contains(field))
            columns.append(column);
    }
    return columns;
}

void DataGrid::showHeaderMenu(const QPoint &at)
{
    const QList<int> columns = menuColumns();
    if (columns.isEmpty())
        return;
    int shown = 0;
    for (int column : columns)
        shown += isColumnHidden(column) ? 0 : 1;
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (int column : columns) {
        QAction *action = menu->addAction(m_model->headerData(column, Qt::Horizontal).toString());
        action->setCheckable(true);
        action->setChecked(!isColumnHidden(column));
        // The last shown column stays: a grid without columns could not bring this menu back.
        action->setEnabled(isColumnHidden(column) || shown > 1);
        connect(action, &QAction::toggled, this, [this, column](bool on) { setColumnShownByUser(column, on); });
    }
    menu->popup(m_header->viewport()->mapToGlobal(at));
}

void DataGrid::setColumnShownByUser(int column, bool shown)
{
    if (!m_model || column < 0 || column >= m_model->columnCount() || isColumnHidden(column) == !shown)
        return;
    setColumnHidden(column, !shown);
    emit columnLayoutChanged();
}

// ---- Empty text, footer, row indicator ----

void DataGrid::setEmptyText(const QString &text)
{
    m_emptyText = text;
    viewport()->update();
}

QString DataGrid::emptyText() const
{
    return m_emptyText;
}

void DataGrid::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    if (m_emptyText.isEmpty() || (m_model && m_model->rowCount() > 0))
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    const QRect area = viewport()->rect().adjusted(4, 8, -4, -4);
    painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_emptyText);
}

void DataGrid::setFooterVisible(bool visible)
{
    m_footerVisible = visible;
    placeFooter();
}

bool DataGrid::footerVisible() const
{
    return m_footerVisible;
}

void DataGrid::setFooterText(const QString &field, const QString &text)
{
    if (text.isEmpty())
        m_footerTexts.remove(field.toUpper());
    else
        m_footerTexts.insert(field.toUpper(), text);
    widenForFooter(columnOf(field), text);
    m_footer->update();
}

// A count or sum is read whole: its column widens to the text, never cutting it.
void DataGrid::widenForFooter(int column, const QString &text)
{
    if (column < 0 || text.isEmpty())
        return;
    const int needed = m_footer->textWidth(text);
    if (horizontalHeader()->sectionSize(column) < needed)
        horizontalHeader()->resizeSection(column, needed);
}

QString DataGrid::footerText(const QString &field) const
{
    if (!m_rowCountField.isEmpty() && field.toUpper() == m_rowCountField)
        return rowCountText();
    return m_footerTexts.value(field.toUpper());
}

void DataGrid::setFooterRowCount(const QString &field, const QString &format)
{
    m_rowCountField = field.toUpper();
    m_rowCountFormat = format;
    rowCountChanged();
}

QString DataGrid::rowCountText() const
{
    return m_rowCountFormat.arg(m_model ? m_model->rowCount() : 0);
}

void DataGrid::rowCountChanged()
{
    if (m_rowCountField.isEmpty())
        return;
    widenForFooter(columnOf(m_rowCountField), rowCountText());
    m_footer->update();
}

void DataGrid::setFooterNote(const QString &note)
{
    m_footer->setNote(note);
    placeFooter();
}

QString DataGrid::footerNote() const
{
    return m_footer->note();
}

QString DataGrid::footerCellText(int column) const
{
    if (!m_table || column < 0 || column >= m_table->fields().size())
        return {};
    return footerText(m_table->fields()[column].name);
}

Qt::Alignment DataGrid::footerCellAlignment(int column) const
{
    if (auto *delegate = qobject_cast<GridColumnDelegate *>(itemDelegateForColumn(column)))
        return delegate->qtAlignment();
    // Counts and sums under numbers stand where the numbers stand.
    if (m_table && column >= 0 && column < m_table->fields().size() && data::isNumericType(m_table->fields()[column].type))
        return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

void DataGrid::setRowIndicatorVisible(bool visible)
{
    m_indicator->setVisible(visible);
}

RowIndicator *DataGrid::rowIndicator() const
{
    return m_indicator;
}

GridHeader *DataGrid::gridHeader() const
{
    return m_header;
}

void DataGrid::updateGeometries()
{
    QTableView::updateGeometries();
    placeFooter();
}

void DataGrid::placeFooter()
{
    // The table view gives the viewport margins for its headers and a bottom
    // margin of 0 whenever it lays itself out; the footer takes the bottom
    // margin back and sits in it, below the rows. Setting the margin lays the
    // view out again, inside which the view leaves the margins alone, so this
    // settles one level down; the depth cap only guards against a style that
    // would keep resizing.
    if (m_footerDepth > 4)
        return;
    ++m_footerDepth;
    const bool shown = m_footerVisible || !m_footer->note().isEmpty();
    m_footer->setCellsShown(m_footerVisible);
    const int height = shown ? m_footer->sizeHint().height() : 0;
    const QMargins margins = viewportMargins();
    if (margins.bottom() != height)
        setViewportMargins(margins.left(), margins.top(), margins.right(), height);
    --m_footerDepth;
    m_footer->setVisible(shown);
    if (!shown)
        return;
    // The strip runs from the frame's left edge, below the row indicator too.
    const QRect rows = viewport()->geometry();
    const int left = contentsRect().left();
    m_footer->setRowsLeft(rows.left() - left);
    m_footer->setGeometry(left, rows.bottom() + 1, rows.right() + 1 - left, height);
    m_footer->update();
}

void DataGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (dx != 0)
        m_footer->update();
}

} // namespace zelkor::widgets
