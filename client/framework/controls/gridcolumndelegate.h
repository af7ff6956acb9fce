#pragma once
// GridColumnDelegate: the edit properties of one grid column. A column of a
// QTableView whose item delegate is one of these has an alignment (0 left,
// 1 right, 2 centre, as the layout rows count them less one) that the cells
// show, and may be a check-box column; a column without one has no edit
// properties, so the layout engine leaves its alignment alone.

#include <QStyledItemDelegate>

namespace zelkor::client {

class GridColumnDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit GridColumnDelegate(QObject *parent = nullptr, bool checkBox = false);

    bool isCheckBox() const { return m_checkBox; }
    // 0 left, 1 right, 2 centre; other values count as left.
    int alignment() const { return m_alignment; }
    void setAlignment(int alignment) { m_alignment = alignment; }
    Qt::Alignment qtAlignment() const;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    int m_alignment = 0;
    bool m_checkBox = false;
};

} // namespace zelkor::client
