// The row indicator of a DataGrid.
#include "platform/widgets/rowindicator.h"

#include <QStyleOptionHeader>

namespace zelkor::widgets {

namespace {

const QString &currentRowMarker()
{
    static const QString marker(QChar(0x25B6));  // ▶
    return marker;
}

} // namespace

RowIndicator::RowIndicator(QWidget *parent) : QHeaderView(Qt::Vertical, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignCenter);
    // Wide enough for the marker only; row numbers would widen it with the row count.
    setFixedWidth(fontMetrics().horizontalAdvance(currentRowMarker()) + 8);
}

void RowIndicator::setCurrentRow(int row)
{
    if (row == m_current)
        return;
    m_current = row;
    viewport()->update();
}

QString RowIndicator::sectionText(int row) const
{
    return row == m_current && row >= 0 ? currentRowMarker() : QString();
}

void RowIndicator::initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    option->text = sectionText(logicalIndex);
    option->textAlignment = Qt::AlignCenter;
}

} // namespace zelkor::widgets
