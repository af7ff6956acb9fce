#pragma once
// The one right gate of the client's windows. A base handler that needs a
// right calls RequireRight first: without the right the user reads
// "对不起，您无此权限！" with the right it needs (code and name, and where an
// administrator grants it), and the handler is aborted silently by
// ActionAborted, which also ends the subclass handler that called the base
// handler first. Handlers run inside the action guard (actionguard.h), which
// ends such an abort without a word; a right that cannot be checked (the
// server gone) is a failure the guard reports, not a refusal.

#include "client/framework/data/actionguard.h"

#include <QString>

namespace zelkor::client {

// The line that names a right a refusal is about: "所需权限：9001 新增" and
// where it is granted. The name is the rights catalogue's (RIGHTINFO); the
// code alone when the catalogue cannot tell it.
QString NeededRightText(const QString &code);
// "对不起，您无此权限！" followed by NeededRightText(code).
QString NoRightText(const QString &code);

// Whether the logged-in operator holds the right (asked afresh each time; a
// failed read throws).
bool HoldsRight(const QString &code);
// The gate of a handler that goes on when it returns: true when the operator
// holds the right; otherwise the warning of NoRightText and false.
bool CheckRight(const QString &code);
// The gate: returns when the operator holds the right; otherwise the warning,
// then ActionAborted.
void RequireRight(const QString &code);

} // namespace zelkor::client
