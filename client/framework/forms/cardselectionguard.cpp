// The grid's selection held while a card runs.
#include "client/framework/forms/cardselectionguard.h"

namespace zelkor::client {

CardSelectionGuard::CardSelectionGuard(QAbstractItemView *grid) : m_grid(grid), m_mode(grid->selectionMode())
{
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
}

CardSelectionGuard::~CardSelectionGuard()
{
    m_grid->setSelectionMode(m_mode);
}

} // namespace zelkor::client
