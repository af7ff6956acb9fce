#pragma once
// GridCellDelegate: the server grids' cell rule: text vertically centred,
// centred in centred columns and 5 pixels in from the left edge in the others.

#include <QStyledItemDelegate>

namespace zelkor::server {

class GridCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int kIndent = 5;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

} // namespace zelkor::server
