// How the cells of a grid are edited.
#include "platform/widgets/grideditdelegate.h"

#include "platform/data/memtablemodel.h"
#include "platform/widgets/datetimeeditor.h"

namespace zelkor::widgets {

std::optional<data::FieldType> GridEditDelegate::cellFieldType(const QModelIndex &index)
{
    if (const auto *model = qobject_cast<const data::MemTableModel *>(index.model()); model && model->table()) {
        const QList<data::FieldDef> &fields = model->table()->fields();
        if (index.column() >= 0 && index.column() < fields.size())
            return fields[index.column()].type;
    }
    if (const QVariant declared = index.data(FieldTypeRole); declared.isValid())
        return static_cast<data::FieldType>(declared.toInt());
    switch (index.data(Qt::EditRole).typeId()) {
    case QMetaType::QDate: return data::FieldType::Date;
    case QMetaType::QTime: return data::FieldType::Time;
    case QMetaType::QDateTime: return data::FieldType::DateTime;
    default: return std::nullopt;
    }
}

QWidget *GridEditDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    const std::optional<data::FieldType> type = cellFieldType(index);
    const std::optional<DateTimeEditor::Kind> kind = type ? DateTimeKindOf(*type) : std::nullopt;
    if (!kind)
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto *editor = new DateTimeEditor(*kind, parent);
    editor->setFrame(false);
    auto *self = const_cast<GridEditDelegate *>(this);
    // A picked day is a finished choice: it goes into the model at once (a typed one when the cell is left).
    connect(editor, &DateTimeEditor::picked, self, [self, editor] { emit self->commitData(editor); });
    return editor;
}

void GridEditDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *date = qobject_cast<DateTimeEditor *>(editor)) {
        date->setValue(index.data(Qt::EditRole));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void GridEditDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *date = qobject_cast<DateTimeEditor *>(editor);
    if (!date) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    const std::optional<data::FieldType> type = cellFieldType(index);
    const QVariant value = type ? DateTimeFieldValue(date->value(), *type, index.data(Qt::EditRole)) : date->value();
    model->setData(index, value, Qt::EditRole);
}

} // namespace zelkor::widgets
