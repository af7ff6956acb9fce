// Cell kinds and set-up of the layout dialogs' grids.
#include "client/framework/controls/configgriddelegate.h"

#include "platform/data/memtable.h"
#include "platform/data/memtablemodel.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QTableView>

namespace zelkor::client {

ConfigGridDelegate::ConfigGridDelegate(Kind kind, QObject *parent) : QStyledItemDelegate(parent), m_kind(kind)
{
}

// The row test m_locked is optional; without one, only m_readOnly decides.
bool ConfigGridDelegate::cellLocked(const QModelIndex &index) const
{
    return m_readOnly || (m_locked && m_locked(index.row()));
}

// Compares as numbers, so a stored text " 2 " matches choice 2. Text that is no number, or a
// number not in the list, shows as blank.
QString ConfigGridDelegate::choiceText(const QVariant &value) const
{
    bool ok = false;
    const int number = value.toString().trimmed().toInt(&ok);
    if (!ok)
        return {};
    for (const auto &[text, stored] : m_choices)
        if (stored == number)
            return text;
    return {};
}

QWidget *ConfigGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    // Without an editor the view opens nothing. Check and button cells take their clicks and keys
    // in editorEvent instead.
    if (cellLocked(index) || m_kind == Kind::Check || m_kind == Kind::Button)
        return nullptr;
    if (m_kind == Kind::Choice) {
        auto *combo = new QComboBox(parent);
        // The stored number goes along as item data; setEditorData finds the entry by it and
        // setModelData writes it back.
        for (const auto &[text, stored] : m_choices)
            combo->addItem(text, stored);
        return combo;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void ConfigGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor); combo && m_kind == Kind::Choice) {
        // A number missing from the choices gives index -1, so the box shows no selection.
        combo->setCurrentIndex(combo->findData(index.data(Qt::EditRole).toString().trimmed().toInt()));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void ConfigGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor); combo && m_kind == Kind::Choice) {
        // With nothing selected the cell keeps its stored value, so opening and leaving an editor
        // on an unlisted number does not overwrite it.
        if (combo->currentIndex() >= 0)
            model->setData(index, combo->currentData());
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

// Check and button cells give no text, so the base paint draws only their background and paint()
// adds the box or button on top.
QString ConfigGridDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    switch (m_kind) {
    case Kind::Choice: return choiceText(value);
    case Kind::Check:
    case Kind::Button: return {};
    default: return QStyledItemDelegate::displayText(value, locale);
    }
}

void ConfigGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (m_kind == Kind::Text || m_kind == Kind::Choice) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyledItemDelegate::paint(painter, option, index);  // background and selection
    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    if (m_kind == Kind::Check) {
        QStyleOptionButton box;
        box.rect = option.rect;
        // Only a stored "1" counts as checked; empty and other values show as unchecked, matching
        // the toggle in editorEvent.
        box.state = QStyle::State_Enabled |
                    (index.data(Qt::EditRole).toString().trimmed() == QLatin1String("1") ? QStyle::State_On
                                                                                           : QStyle::State_Off);
        const QRect indicator = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, option.widget);
        // Moves the indicator to the middle of the cell. With the cell's centre at (50,10) and a
        // 13 by 13 indicator at (0,3), whose centre is (6,9), the box starts at (44,4).
        box.rect = QRect(option.rect.center() - indicator.center() + indicator.topLeft(), indicator.size());
        style->drawControl(QStyle::CE_CheckBox, &box, painter, option.widget);
        return;
    }
    QStyleOptionButton button;
    button.rect = option.rect.adjusted(1, 1, -1, -1);
    button.text = m_buttonText;
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    style->drawControl(QStyle::CE_PushButton, &button, painter, option.widget);
}

bool ConfigGridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    const bool release = event->type() == QEvent::MouseButtonRelease &&
                         static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
    const bool space = event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space;
    // A button reports its click without asking cellLocked, so it also works in read-only grids
    // and locked rows.
    if (m_kind == Kind::Button && (release || space)) {
        emit buttonClicked(index);
        return true;
    }
    if (m_kind == Kind::Check && (release || space)) {
        // The event counts as handled, so a locked box ignores the click and the base class does
        // not see it.
        if (cellLocked(index))
            return true;
        // "1" becomes 0 and anything else, including an empty cell, becomes 1. The signal goes out
        // only if the model took the value.
        const int value = index.data(Qt::EditRole).toString().trimmed() == QLatin1String("1") ? 0 : 1;
        if (model->setData(index, value))
            emit checkToggled(index, value);
        return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

void ShowConfigColumns(QTableView *view, data::MemTableModel *model, const QList<ConfigColumn> &columns)
{
    QHeaderView *header = view->horizontalHeader();
    const int count = model->columnCount();
    // Everything is hidden and stripped of its delegate first, so a second call with other columns
    // keeps nothing from the former one.
    for (int c = 0; c < count; ++c) {
        view->setColumnHidden(c, true);
        view->setItemDelegateForColumn(c, nullptr);
    }
    int position = 0;
    for (const ConfigColumn &column : columns) {
        const int c = model->table()->fieldIndex(column.field);
        // A field the table lacks is skipped without using up a position, so the following columns
        // close the gap.
        if (c < 0)
            continue;
        model->setCaption(column.field, column.caption);
        // moveSection wants visual positions, which shift with each move, so the current one is
        // looked up every time. Hidden columns take a position too.
        header->moveSection(header->visualIndex(c), position++);
        view->setColumnHidden(c, !column.visible);
        // The view does not take ownership of the delegate; it must live as long as the view uses
        // it.
        if (column.delegate)
            view->setItemDelegateForColumn(c, column.delegate);
    }
}

// Keeps the view's current row and the table's cursor equal in both directions. Each side acts
// only when the rows differ, which ends the echo between them. The view needs its model before
// this call, and a model set later must be bound again, since the connections hold to the present
// model and selection model.
void BindConfigGridCursor(QTableView *view, data::MemTable *table)
{
    const auto showTableRow = [view, table] {
        QAbstractItemModel *model = view->model();
        const int row = table->currentRow();
        if (!model || row < 0 || row >= model->rowCount() || table->controlsDisabled())
            return;
        const QModelIndex current = view->currentIndex();
        if (current.isValid() && current.row() == row)
            return;
        // Without a current cell the first column not hidden is taken, so the cursor does not land
        // in an invisible one; otherwise the present column is kept.
        int column = 0;
        while (column < model->columnCount() - 1 && view->isColumnHidden(column))
            ++column;
        view->selectionModel()->setCurrentIndex(model->index(row, current.isValid() ? current.column() : column),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    QObject::connect(table, &data::MemTable::currentRowChanged, view, showTableRow);
    QObject::connect(view->model(), &QAbstractItemModel::modelReset, view, showTableRow);
    QObject::connect(view->selectionModel(), &QItemSelectionModel::currentChanged, view,
                     [table](const QModelIndex &current) {
                         if (current.isValid() && !table->controlsDisabled() && current.row() != table->currentRow())
                             table->setCurrentRow(current.row());
                     });
}

} // namespace zelkor::client
