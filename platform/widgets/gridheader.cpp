// The column header of a DataGrid.
#include "platform/widgets/gridheader.h"

#include <QMouseEvent>
#include <QStyleOptionHeader>

namespace zelkor::widgets {

GridHeader::GridHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    // Qt announces a mouse resize per pixel and a move once when dropped; both
    // are collected here and announced when the button is let go.
    connect(this, &QHeaderView::sectionResized, this, &GridHeader::noteChange);
    connect(this, &QHeaderView::sectionMoved, this, &GridHeader::noteChange);
}

void GridHeader::setSortSections(const QList<QPair<int, bool>> &sections)
{
    m_sortSections = sections;
    viewport()->update();
}

void GridHeader::noteChange()
{
    if (m_gesture)
        m_changed = true;
}

void GridHeader::mousePressEvent(QMouseEvent *event)
{
    // Only the left button drags or resizes; the right one opens the column menu.
    if (event->button() == Qt::LeftButton) {
        m_gesture = true;
        m_changed = false;
    }
    QHeaderView::mousePressEvent(event);
}

void GridHeader::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click on a divider fits the column to its contents: a resize of the user's.
    if (event->button() == Qt::LeftButton)
        m_gesture = true;
    QHeaderView::mouseDoubleClickEvent(event);
}

void GridHeader::mouseReleaseEvent(QMouseEvent *event)
{
    m_clickModifiers = event->modifiers();
    QHeaderView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !m_gesture)
        return;
    m_gesture = false;
    if (m_changed) {
        m_changed = false;
        emit userLayoutChanged();
    }
}

void GridHeader::initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    option->sortIndicator = QStyleOptionHeader::None;
    for (const auto &[section, ascending] : m_sortSections) {
        // SortUp means ascending (an arrow pointing up), as the users' grids always showed it;
        // Qt's own header draws the opposite.
        if (section == logicalIndex)
            option->sortIndicator = ascending ? QStyleOptionHeader::SortUp : QStyleOptionHeader::SortDown;
    }
}

} // namespace zelkor::widgets
