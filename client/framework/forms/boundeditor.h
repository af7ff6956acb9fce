#pragma once
// The one way a card makes an editor bound to a field: the editor gets its
// name and its DataField, and the card's binder (platform/widgets/databinder.h)
// shows and writes that field of the current row. Dates and times use the one
// date and time editor of cards and grid cells (DateTimeEditor).

#include "platform/widgets/datetimeeditor.h"

#include <QString>
#include <QVariant>

class QWidget;

namespace zelkor::client {

// Names the editor and binds it to field (empty: bound to nothing); answers it.
template <typename Editor>
Editor *BindEditor(Editor *editor, const QString &name, const QString &field)
{
    editor->setObjectName(name);
    if (!field.isEmpty())
        editor->setProperty("DataField", field);
    return editor;
}

// A new editor under parent (may be null: a layout adopts it), named and bound.
template <typename Editor>
Editor *BoundEditor(QWidget *parent, const QString &name, const QString &field)
{
    return BindEditor(new Editor(parent), name, field);
}

// A new editor named as the cards name an editor of one field: "Edt" + field.
template <typename Editor>
Editor *FieldEditor(QWidget *parent, const QString &field)
{
    return BoundEditor<Editor>(parent, QStringLiteral("Edt") + field, field);
}

// A date, date and time, or time editor bound to field, shown in format (empty: the kind's own).
widgets::DateTimeEditor *BoundDateEditor(QWidget *parent, const QString &name, const QString &field,
                                         widgets::DateTimeEditor::Kind kind, const QString &format = QString());

} // namespace zelkor::client
