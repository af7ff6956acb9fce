// The key rule of mobile-number editors.
#include "client/customers/mobilekeys.h"

#include "client/framework/controls/digitkeys.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

namespace zelkor::client {

namespace {

bool isEditingShortcut(const QKeyEvent *key)
{
    for (const QKeySequence::StandardKey shortcut : {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut,
                                                     QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo}) {
        if (key->matches(shortcut))
            return true;
    }
    return false;
}

class MobileKeyFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // A shortcut's key carries a letter (or a control character) as its text: it is no typing.
            if (isEditingShortcut(key) || key->text() == QStringLiteral(","))
                return QObject::eventFilter(watched, event);
            if (!DigitKeyAllowed(key, true))
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void AcceptMobileKeysOnly(QWidget *editor)
{
    editor->installEventFilter(new MobileKeyFilter(editor));
}

} // namespace zelkor::client
