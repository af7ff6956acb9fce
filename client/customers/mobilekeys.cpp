// The key rule of mobile-number editors.
#include "client/customers/mobilekeys.h"

#include "client/framework/controls/digitkeys.h"

#include <QKeyEvent>
#include <QWidget>

namespace zelkor::client {

namespace {

class MobileKeyFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->text() == QStringLiteral(",") || key->key() == Qt::Key_Escape)
                return QObject::eventFilter(watched, event);
            if (!DigitKeyAllowed(key, false))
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
