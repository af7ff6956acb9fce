#pragma once
// GridFooter: the strip below a DataGrid's rows that shows a text under a
// column (a count, a sum). Its cells follow the header's sections: their
// widths, their order, the hidden ones and the horizontal scroll. A note
// (the rows may be old) takes a line of its own below the cells, across the
// strip: it sizes no column.

#include <QWidget>

#include <functional>

class QHeaderView;

namespace zelkor::widgets {

class GridFooter : public QWidget
{
    Q_OBJECT
public:
    // The text and alignment of a footer cell by the header's logical index.
    using CellText = std::function<QString(int logicalIndex)>;
    using CellAlignment = std::function<Qt::Alignment(int logicalIndex)>;

    GridFooter(QHeaderView *header, CellText text, CellAlignment alignment, QWidget *parent);

    QSize sizeHint() const override;
    // The note's line; empty: none.
    void setNote(const QString &note);
    QString note() const { return m_note; }
    // Whether the line of cells shows (the strip may show the note alone).
    void setCellsShown(bool shown);
    // Where a column's cell lies in the strip (empty for a hidden column).
    QRect cellRect(int logicalIndex) const;
    // The cell width that shows a text whole, margins included.
    int textWidth(const QString &text) const;
    // How far right of the strip's left edge the rows begin (the strip also
    // runs below the row indicator).
    void setRowsLeft(int x);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int lineHeight() const;
    int cellsHeight() const;

    QHeaderView *m_header;
    CellText m_text;
    CellAlignment m_alignment;
    int m_rowsLeft = 0;
    QString m_note;
    bool m_cellsShown = true;
};

} // namespace zelkor::widgets
