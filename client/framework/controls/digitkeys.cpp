// The key rule of the digits-only editors.
#include "client/framework/controls/digitkeys.h"

#include <QKeyEvent>

#include <algorithm>

namespace zelkor::client {

// Decides by key code first and then by the typed text which keys a digits-only editor accepts;
// IsDigitText also holds for empty text.
bool IsDigitText(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar ch) { return ch >= QLatin1Char('0') && ch <= QLatin1Char('9'); });
}

bool DigitKeyAllowed(const QKeyEvent *event, bool navigation)
{
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        return true;
    case Qt::Key_Delete:
        return navigation;
    default:
        break;
    }
    // Control combinations can yield one control character, such as Ctrl+C, and the digit test
    // refuses it.
    const QString text = event->text();
    if (text.isEmpty())
        return navigation;
    return text.size() == 1 && IsDigitText(text);
}

} // namespace zelkor::client
