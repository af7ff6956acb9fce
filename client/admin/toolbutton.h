#pragma once
// The tool-bar buttons of the administration windows: a caption, an image of
// the icon theme, an object name and an optional shortcut.

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QToolBar>

namespace zelkor::client {

inline QAction *AddAdminToolButton(QToolBar *bar, const char *name, const QString &text, const char *icon,
                                   const QKeySequence &key = {})
{
    auto *action = bar->addAction(QIcon::fromTheme(QLatin1String(icon)), text);
    action->setObjectName(QLatin1String(name));
    if (!key.isEmpty())
        action->setShortcut(key);
    return action;
}

} // namespace zelkor::client
