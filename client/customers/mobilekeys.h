#pragma once
// The key rule of the customer module's mobile-number editors: digits and the
// comma (several numbers in one field) go in; the keys that edit, move or
// select (Backspace, Delete, the arrows, Home, End, with Shift to select) and
// the editor's own shortcuts (select all, copy, cut, paste, undo, redo) work
// as in any editor; Tab, Enter and Escape leave it; every other key that
// would type something is dropped. The length of the field is the binder's
// to guard: a key or a paste past it is refused with the limit's words.

class QWidget;

namespace zelkor::client {

void AcceptMobileKeysOnly(QWidget *editor);

} // namespace zelkor::client
