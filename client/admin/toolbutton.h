#pragma once
// The tool-bar buttons of the administration windows: the framework's window
// tool bar (captions beside small icons), with a button that runs its handler
// through the action guard.

#include "client/framework/controls/windowtoolbar.h"
#include "client/framework/data/actionguard.h"

#include <QAction>
#include <QKeySequence>
#include <QToolBar>

#include <functional>

namespace zelkor::client {

// A named button at the end of bar, run through the action guard when triggered.
inline QAction *AddAdminToolButton(QToolBar *bar, const char *name, const QString &text, const char *icon,
                                   const QKeySequence &key, QObject *context, std::function<void()> handler)
{
    QAction *action = AddToolAction(bar, name, text, icon, key);
    ConnectAction(action, context, std::move(handler));
    return action;
}

} // namespace zelkor::client
