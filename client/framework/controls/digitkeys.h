#pragma once
// The key rule of the digits-only editors (the port, numeric values): digits
// and the keys that edit or leave the editor.

#include <QString>

class QKeyEvent;

namespace zelkor::client {

bool IsDigitText(const QString &text);
// Digits, Backspace, Tab, Enter and Escape; with navigation also the keys that
// type nothing (arrows, Home, End) and Delete.
bool DigitKeyAllowed(const QKeyEvent *event, bool navigation);

} // namespace zelkor::client
