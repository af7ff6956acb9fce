#pragma once
// GridEditDelegate: how a grid cell is edited. A date, date-and-time or time
// cell gets a DateTimeEditor of its kind, as the cards have: an empty cell
// shows empty, a day picked from the calendar goes into the model at once, a
// typed value when the cell is left (Enter, Tab, a click elsewhere) as any
// cell's text does, and a cleared one writes null.
//
// A number cell (small, whole, large or real) gets a line edit that takes
// only what a number of its type can be: digits, a leading minus and, for a
// real number, one decimal point, within the type's range. A key that would
// make anything else does nothing. What still cannot be taken (a paste with
// letters, a lone "-" when the cell is left) is refused: the cell keeps what
// it held, inputRefused tells the owner, and the keyboard stays on the cell
// (left with Enter or Tab, the editor stays open with its text selected; left
// otherwise, the grid keeps the focus), so that what the user types next goes
// to the cell. An emptied number cell writes null.
//
// Every other cell is edited as Qt's own delegate edits it. The data grid's
// cells and its column kinds use it.

#include <QStyledItemDelegate>

#include <optional>

namespace zelkor::data {
enum class FieldType : quint8;
}

namespace zelkor::widgets {

class GridEditDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    // A model other than the memory table's own may answer a cell's field
    // type (as an int) under this role, so that an empty date cell is edited
    // as a date.
    static constexpr int FieldTypeRole = Qt::UserRole + 0x7e1;
    // The field type of a cell: its memory table's field, what the model
    // answers under FieldTypeRole, or else what its value is.
    static std::optional<data::FieldType> cellFieldType(const QModelIndex &index);

signals:
    // A number cell refused what the user put there (message is for the log,
    // in English); the owner tells the user in its own words.
    void inputRefused(const QModelIndex &index, const QString &message);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *createNumberEditor(QWidget *parent, data::FieldType type, const QModelIndex &index) const;
    // A number cell's text that is no number of its type is not written: the owner is told.
    bool refuseUntakenNumber(QWidget *editor) const;
    void refuse(QWidget *editor, const QString &message) const;

    mutable bool m_refusing = false;  // a refusal is being told
};

} // namespace zelkor::widgets
