// The server grids' cell rule.
#include "server/window/gridcelldelegate.h"

namespace zelkor::server {

// Shifts the left edge of uncentred cells with text by kIndent pixels, after the base class has
// filled in alignment and features.
void GridCellDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (!(option->displayAlignment & Qt::AlignHCenter) && option->features.testFlag(QStyleOptionViewItem::HasDisplay))
        option->rect.adjust(kIndent, 0, 0, 0);
}

} // namespace zelkor::server
