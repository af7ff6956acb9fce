// The captions of fields a window shows in editors not bound to them, and the fields its saves stamp.
#include "client/framework/layout/fieldcaptions.h"

#include "client/framework/layout/inputrefusals.h"

#include <QVariant>
#include <QWidget>

namespace zelkor::client {

namespace {

// Both lists are dynamic properties of the widgets themselves, so they need no registry and go
// when the widget goes.
const char kShownFields[] = "ShownFields";
const char kStampedFields[] = "StampedFields";

// Names are stored in upper case because the lookups below upper-case the field they are asked for
// and compare exactly.
QStringList upper(const QStringList &fields)
{
    QStringList names;
    for (const QString &field : fields)
        names << field.toUpper();
    return names;
}

} // namespace

void ShowsFields(QWidget *editor, const QStringList &fields)
{
    // A second call for the same editor replaces its list, whereas StampsFields adds to what the
    // window already has.
    editor->setProperty(kShownFields, upper(fields));
}

QString DeclaredFieldCaption(QWidget *window, const QString &field)
{
    if (!window || field.isEmpty())
        return QString();
    const QString name = field.toUpper();
    for (QWidget *editor : window->findChildren<QWidget *>()) {
        if (!editor->property(kShownFields).toStringList().contains(name))
            continue;
        // EditorCaption falls back to the editor's data field, so a caption that only repeats the
        // name asked for is passed over and the search goes on.
        if (const QString caption = EditorCaption(editor); !caption.isEmpty() && caption.compare(name, Qt::CaseInsensitive) != 0)
            return caption;
    }
    return QString();
}

void StampsFields(QWidget *window, const QStringList &fields)
{
    QStringList stamped = window->property(kStampedFields).toStringList();
    for (const QString &field : upper(fields)) {
        if (!stamped.contains(field))
            stamped << field;
    }
    window->setProperty(kStampedFields, stamped);
}

bool StampedField(const QWidget *window, const QString &field)
{
    return window && window->property(kStampedFields).toStringList().contains(field.toUpper());
}

} // namespace zelkor::client
