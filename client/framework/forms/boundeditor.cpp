// The editors of a card bound to a field.
#include "client/framework/forms/boundeditor.h"

namespace zelkor::client {

widgets::DateTimeEditor *BoundDateEditor(QWidget *parent, const QString &name, const QString &field,
                                         widgets::DateTimeEditor::Kind kind, const QString &format)
{
    auto *editor = BindEditor(new widgets::DateTimeEditor(kind, parent), name, field);
    if (!format.isEmpty())
        editor->setDisplayFormat(format);
    return editor;
}

} // namespace zelkor::client
