#pragma once
// The one right gate of the client's windows. A base handler that needs a
// right calls RequireRight first: without the right the user reads
// "对不起，您无此权限！" and the handler is aborted silently by ActionAborted,
// which also ends the subclass handler that called the base handler first.
// Whatever runs a handler from a button, a menu or a key runs it through
// RunAction (or connects it with ConnectAction), which swallows the abort;
// no other code catches it.

#include <QString>

#include <exception>
#include <functional>

class QAction;
class QObject;

namespace zelkor::client {

// A refused action, already told to the user: nothing more is to be said.
class ActionAborted : public std::exception
{
public:
    const char *what() const noexcept override { return "action aborted"; }
};

// "对不起，您无此权限！"
QString NoRightText();

// Whether the logged-in operator holds the right (asked afresh each time).
bool HoldsRight(const QString &code);
// The gate: returns when the operator holds the right; otherwise the warning,
// then ActionAborted.
void RequireRight(const QString &code);
// Aborts the running handler silently (the caller has told the user why).
[[noreturn]] void AbortAction();

// Runs a handler; a silent abort ends it without a word. Answers whether it ran to its end.
bool RunAction(const std::function<void()> &handler);
// Connects an action's trigger to a handler run through RunAction.
void ConnectAction(QAction *action, QObject *context, std::function<void()> handler);

} // namespace zelkor::client
