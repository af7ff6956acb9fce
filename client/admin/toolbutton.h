#pragma once
// The tool bars of the administration windows (captions beside small icons)
// and their buttons: a caption, an image of the icon theme, an object name and
// an optional shortcut.

#include "client/framework/data/actionguard.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QToolBar>

#include <functional>

namespace zelkor::client {

inline QToolBar *NewAdminToolBar(QWidget *parent)
{
    auto *bar = new QToolBar(parent);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setIconSize(QSize(16, 16));
    return bar;
}

inline QAction *AddAdminToolButton(QToolBar *bar, const char *name, const QString &text, const char *icon,
                                   const QKeySequence &key = {})
{
    auto *action = bar->addAction(QIcon::fromTheme(QLatin1String(icon)), text);
    action->setObjectName(QLatin1String(name));
    if (!key.isEmpty())
        action->setShortcut(key);
    return action;
}

// The same, run through the action guard when triggered.
inline QAction *AddAdminToolButton(QToolBar *bar, const char *name, const QString &text, const char *icon,
                                   const QKeySequence &key, QObject *context, std::function<void()> handler)
{
    QAction *action = AddAdminToolButton(bar, name, text, icon, key);
    ConnectAction(action, context, std::move(handler));
    return action;
}

} // namespace zelkor::client
