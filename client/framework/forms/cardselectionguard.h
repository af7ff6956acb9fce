#pragma once
// CardSelectionGuard: while a card runs over the table a grid shows, the grid
// shows its current row alone and does not jump to the rows the card inserts
// into that table; its selection mode comes back when the guard ends, also
// when the card fails.

#include <QAbstractItemView>

namespace zelkor::client {

class CardSelectionGuard
{
public:
    explicit CardSelectionGuard(QAbstractItemView *grid);
    ~CardSelectionGuard();
    CardSelectionGuard(const CardSelectionGuard &) = delete;
    CardSelectionGuard &operator=(const CardSelectionGuard &) = delete;

private:
    QAbstractItemView *m_grid;
    QAbstractItemView::SelectionMode m_mode;
};

} // namespace zelkor::client
