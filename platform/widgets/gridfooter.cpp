// The footer strip of a DataGrid.
#include "platform/widgets/gridfooter.h"

#include <QHeaderView>
#include <QPainter>

namespace zelkor::widgets {

namespace {

// Paints a strip of cells lined up under a header's sections, with an optional note line below
// them. No column geometry is stored here: painting asks the header for order, position and size,
// and the two callbacks for text and alignment. The header's signals trigger a repaint, so a
// resized or moved column is followed. The note and the cells' visibility also change the height,
// so their setters update the layout as well.
constexpr int kFooterTextMargin = 3;

} // namespace

// The header is kept as a plain pointer and read on painting and sizing, so it must stay alive as
// long as the strip is used. Both callbacks are called unchecked and must not be empty.
GridFooter::GridFooter(QHeaderView *header, CellText text, CellAlignment alignment, QWidget *parent)
    : QWidget(parent), m_header(header), m_text(std::move(text)), m_alignment(std::move(alignment))
{
    setObjectName(QStringLiteral("DataGridFooter"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    connect(header, &QHeaderView::sectionResized, this, qOverload<>(&QWidget::update));
    connect(header, &QHeaderView::sectionMoved, this, qOverload<>(&QWidget::update));
    connect(header, &QHeaderView::sectionCountChanged, this, qOverload<>(&QWidget::update));
    connect(header, &QHeaderView::geometriesChanged, this, qOverload<>(&QWidget::update));
}

QSize GridFooter::sizeHint() const
{
    // With a font 16 pixels high a line is 16 + 2 * 3 = 22, so cells and note together ask for 44.
    return {m_header->width(), cellsHeight() + (m_note.isEmpty() ? 0 : lineHeight())};
}

int GridFooter::lineHeight() const
{
    return fontMetrics().height() + 2 * kFooterTextMargin;
}

int GridFooter::cellsHeight() const
{
    return m_cellsShown ? lineHeight() : 0;
}

void GridFooter::setNote(const QString &note)
{
    if (m_note == note)
        return;
    m_note = note;
    updateGeometry();
    update();
}

void GridFooter::setCellsShown(bool shown)
{
    if (m_cellsShown == shown)
        return;
    m_cellsShown = shown;
    updateGeometry();
    update();
}

QRect GridFooter::cellRect(int logicalIndex) const
{
    if (!m_cellsShown || logicalIndex < 0 || logicalIndex >= m_header->count() || m_header->isSectionHidden(logicalIndex))
        return {};
    // Header positions count from the rows' left edge.
    return {m_rowsLeft + m_header->sectionViewportPosition(logicalIndex), 0, m_header->sectionSize(logicalIndex),
            cellsHeight()};
}

int GridFooter::textWidth(const QString &text) const
{
    // Matches the inset in paintEvent, 3 pixels on the left and 4 on the right: a text of 40 gets
    // a cell of 48, which leaves 41, so it is not elided.
    return fontMetrics().horizontalAdvance(text) + 2 * kFooterTextMargin + 2;
}

void GridFooter::setRowsLeft(int x)
{
    m_rowsLeft = x;
    update();
}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor line = palette().color(QPalette::Mid);
    painter.setPen(line);
    painter.drawLine(0, 0, width(), 0);
    if (!m_note.isEmpty()) {
        // The note's line, below the cells, from the strip's left edge.
        const QRect noteLine(kFooterTextMargin, cellsHeight(), width() - 2 * kFooterTextMargin, lineHeight());
        if (m_cellsShown)
            painter.drawLine(0, noteLine.top(), width(), noteLine.top());
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(noteLine, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(m_note, Qt::ElideRight, noteLine.width()));
        painter.setPen(line);
    }
    if (m_rowsLeft > 0 && m_cellsShown)
        painter.drawLine(m_rowsLeft - 1, 1, m_rowsLeft - 1, cellsHeight());
    // The note and the lines above are drawn before a clip is set, so they may reach below the row
    // indicator, which the cells may not.
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int logical = m_header->logicalIndex(visual);
        const QRect cell = cellRect(logical);
        if (cell.isEmpty() || cell.right() < m_rowsLeft || cell.left() > width())
            continue;
        // A column scrolled partly out of sight stays out of the strip below the row indicator.
        painter.setClipRect(QRect(m_rowsLeft, 0, width() - m_rowsLeft, height()));
        // The previous cell may have left the text colour in the pen.
        painter.setPen(line);
        painter.drawLine(cell.right(), 1, cell.right(), cell.bottom());
        const QString text = m_text(logical);
        if (text.isEmpty())
            continue;
        const QRect inner = cell.adjusted(kFooterTextMargin, 1, -kFooterTextMargin - 1, 0);
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(inner, int(m_alignment(logical)), fontMetrics().elidedText(text, Qt::ElideRight, inner.width()));
    }
}

} // namespace zelkor::widgets
