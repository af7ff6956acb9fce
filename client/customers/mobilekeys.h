#pragma once
// The key rule of the customer module's mobile-number editors: digits, the
// comma (several numbers in one field) and the editing keys Backspace, Tab,
// Enter and Escape; every other key is dropped.

class QWidget;

namespace zelkor::client {

void AcceptMobileKeysOnly(QWidget *editor);

} // namespace zelkor::client
