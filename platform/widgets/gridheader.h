#pragma once
// GridHeader: the column header of a DataGrid. It tells the user's changes of
// the columns' layout apart from the program's (a move or a resize made with
// the mouse is announced once, when the button is let go; moves and resizes
// made by code are not announced), remembers the keys held during the last
// click (Ctrl adds a column to the sort), and draws a sort indicator on every
// sorted column, not only on one.

#include <QHeaderView>
#include <QList>
#include <QPair>

namespace zelkor::widgets {

class GridHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit GridHeader(QWidget *parent = nullptr);

    // The sorted sections (logical index, ascending) in sort order.
    void setSortSections(const QList<QPair<int, bool>> &sections);
    const QList<QPair<int, bool>> &sortSections() const { return m_sortSections; }
    // The keyboard modifiers of the last mouse release on the header.
    Qt::KeyboardModifiers clickModifiers() const { return m_clickModifiers; }

signals:
    // Once per move or resize the user made with the mouse.
    void userLayoutChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override;

private:
    void noteChange();

    bool m_gesture = false;   // the left button went down on the header and is not yet let go
    bool m_changed = false;   // the columns moved or were resized during that gesture
    Qt::KeyboardModifiers m_clickModifiers;
    QList<QPair<int, bool>> m_sortSections;
};

} // namespace zelkor::widgets
