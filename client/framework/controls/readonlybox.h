#pragma once
// A one-line box that shows a value the user reads but does not type (a
// caller's customer, a measured voltage, a chosen folder); it still takes the
// focus, so that its text can be selected and copied.

class QLineEdit;
class QWidget;

namespace zelkor::client {

// A new read-only line box on parent with the object name given.
QLineEdit *ReadOnlyBox(QWidget *parent, const char *name);

} // namespace zelkor::client
