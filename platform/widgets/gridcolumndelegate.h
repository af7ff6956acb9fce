#pragma once
// GridColumnDelegate: the edit properties of one grid column. A column of a
// QTableView whose item delegate is one of these has an alignment (0 left,
// 1 right, 2 centre, as the layout rows count them less one) that the cells
// show, and may be a check-box column; a column without one has no edit
// properties, so the layout engine leaves its alignment alone.
//
// Besides the alignment a column may show its stored values differently: as
// a check box (ticked where the cell holds the checked value), as a text per
// stored value, or as the row's number. The delegate only shows and asks:
// a tick is announced with checkToggled, and the view's owner writes it.
// Its cells are edited as every grid cell is (GridEditDelegate).

#include "platform/widgets/grideditdelegate.h"

#include <QList>
#include <QPair>
#include <QVariant>

namespace zelkor::widgets {

class GridColumnDelegate : public GridEditDelegate
{
    Q_OBJECT
public:
    explicit GridColumnDelegate(QObject *parent = nullptr, bool checkBox = false);

    bool isCheckBox() const { return m_checkBox; }
    // 0 left, 1 right, 2 centre; other values count as left.
    int alignment() const { return m_alignment; }
    void setAlignment(int alignment) { m_alignment = alignment; }
    Qt::Alignment qtAlignment() const;

    // Makes the column a check box with its stored values (1 and 0 unless given).
    void setCheckValues(const QVariant &checked, const QVariant &unchecked);
    const QVariant &checkedValue() const { return m_checked; }
    const QVariant &uncheckedValue() const { return m_unchecked; }
    bool isChecked(const QModelIndex &index) const;
    // A text for each stored value; other values show as they are.
    void setValueTexts(const QList<QPair<QVariant, QString>> &texts);
    // The row's number from 1 instead of the cell's value.
    void setRowNumbers(bool on) { m_rowNumbers = on; }
    bool rowNumbers() const { return m_rowNumbers; }
    // The text a cell of this column shows (none for a check box).
    QString cellText(const QModelIndex &index) const;

    // Where a check-box cell draws its box within the cell's rectangle.
    QRect checkRect(const QStyleOptionViewItem &option) const;
    // Asks for the other value of a check-box cell (checkToggled).
    void toggle(const QModelIndex &index);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

signals:
    // The user ticked or cleared a check-box cell: value is the one it should hold now.
    void checkToggled(const QModelIndex &index, const QVariant &value);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    int m_alignment = 0;
    bool m_checkBox = false;
    bool m_rowNumbers = false;
    QVariant m_checked = 1;
    QVariant m_unchecked = 0;
    QList<QPair<QVariant, QString>> m_valueTexts;
};

} // namespace zelkor::widgets
