#pragma once
// GridEditDelegate: how a grid cell is edited. A date, date-and-time or time
// cell gets a DateTimeEditor of its kind, as the cards have: an empty cell
// shows empty, a day picked from the calendar goes into the model at once, a
// typed value when the cell is left (Enter, Tab, a click elsewhere) as any
// cell's text does, and a cleared one writes null. Every other cell is edited
// as Qt's own delegate edits it. The data grid's cells and its column kinds
// use it.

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
};

} // namespace zelkor::widgets
