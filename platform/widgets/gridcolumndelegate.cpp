// The edit properties of one grid column, and how its cells show their values.
#include "platform/widgets/gridcolumndelegate.h"

#include "platform/widgets/storedvalue.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace zelkor::widgets {

// Shows a column's cells as plain text, mapped text, row numbers or check boxes, and turns clicks
// and keys on a check box into a request for its other value. Ticks and mapped texts are both
// decided by comparing the cell's EditRole value through SameStoredValue. Painting and mouse
// handling share checkRect, so the clickable area is the box as drawn. Nothing here writes to the
// model: toggle only emits checkToggled, and the box changes once the model holds the new value.
GridColumnDelegate::GridColumnDelegate(QObject *parent, bool checkBox) : GridEditDelegate(parent), m_checkBox(checkBox)
{
}

Qt::Alignment GridColumnDelegate::qtAlignment() const
{
    switch (m_alignment) {
    case 1: return Qt::AlignRight | Qt::AlignVCenter;
    case 2: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

void GridColumnDelegate::setCheckValues(const QVariant &checked, const QVariant &unchecked)
{
    m_checkBox = true;
    m_checked = checked;
    m_unchecked = unchecked;
}

bool GridColumnDelegate::isChecked(const QModelIndex &index) const
{
    // Only the checked value is compared, so a cell that holds neither of the two values shows as
    // cleared.
    return SameStoredValue(index.data(Qt::EditRole), m_checked);
}

void GridColumnDelegate::setValueTexts(const QList<QPair<QVariant, QString>> &texts)
{
    m_valueTexts = texts;
}

QString GridColumnDelegate::cellText(const QModelIndex &index) const
{
    if (m_checkBox)
        return {};
    if (m_rowNumbers)
        return QString::number(index.row() + 1);
    const QVariant stored = index.data(Qt::EditRole);
    // The first matching pair wins, so the order of the list matters if two values compare as the
    // same.
    for (const auto &[value, text] : m_valueTexts) {
        if (SameStoredValue(stored, value))
            return text;
    }
    return index.data(Qt::DisplayRole).toString();
}

void GridColumnDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->displayAlignment = qtAlignment();
    // Plain columns keep the text the base class prepared; replacing it with cellText would lose
    // the base's formatting of numbers and dates.
    if (m_checkBox || m_rowNumbers || !m_valueTexts.isEmpty())
        option->text = cellText(index);
}

QRect GridColumnDelegate::checkRect(const QStyleOptionViewItem &option) const
{
    const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    const QSize box(style->pixelMetric(QStyle::PM_IndicatorWidth, &option, option.widget),
                    style->pixelMetric(QStyle::PM_IndicatorHeight, &option, option.widget));
    // The margin comes off both sides: a metric of 2 gives 3, so a cell 100 wide leaves 94 to
    // align the box in. alignedRect mirrors left and right in right-to-left layouts.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, &option, option.widget) + 1;
    return QStyle::alignedRect(option.direction, qtAlignment(), box, option.rect.adjusted(margin, 0, -margin, 0));
}

void GridColumnDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!m_checkBox) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The cell's background and focus as any cell, then the box where the alignment puts it.
    QStyleOptionViewItem cell = option;
    // cellText is empty for a check box, so the stored value is not drawn as text beside it.
    initStyleOption(&cell, index);
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    QStyleOptionViewItem box = cell;
    box.rect = checkRect(cell);
    // The cell has already drawn its focus; the box must not show it again.
    box.state &= ~QStyle::State_HasFocus;
    box.state |= isChecked(index) ? QStyle::State_On : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
}

bool GridColumnDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    // Disabled cells go to the base class, so they never reach toggle from here.
    if (!m_checkBox || !(index.flags() & Qt::ItemIsEnabled))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || !checkRect(option).contains(mouse->position().toPoint()))
            return false;
        toggle(index);
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        // A double click on the box is two ticks' worth of clicks, not a request to open the row.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Nothing is toggled here; a double click beside the box returns false and is left to the
        // view.
        return checkRect(option).contains(mouse->position().toPoint());
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select)
            return false;
        toggle(index);
        return true;
    }
    default:
        return false;
    }
}

void GridColumnDelegate::toggle(const QModelIndex &index)
{
    // With the default values, a cell holding 1 asks for 0, and one holding 0 or 7 asks for 1.
    emit checkToggled(index, isChecked(index) ? m_unchecked : m_checked);
}

} // namespace zelkor::widgets
