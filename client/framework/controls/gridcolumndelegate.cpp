// The edit properties of one grid column.
#include "client/framework/controls/gridcolumndelegate.h"

namespace zelkor::client {

// Draws a grid column's cells with the column's own alignment, recomputed from the stored number
// at each paint.
GridColumnDelegate::GridColumnDelegate(QObject *parent, bool checkBox) : QStyledItemDelegate(parent), m_checkBox(checkBox)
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

void GridColumnDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Must follow the base call, which fills displayAlignment from the model and would overwrite
    // this value.
    option->displayAlignment = qtAlignment();
}

} // namespace zelkor::client
