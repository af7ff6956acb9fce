// The tool bar of a window.
#include "client/framework/controls/windowtoolbar.h"

#include <QAction>
#include <QIcon>
#include <QToolBar>

namespace zelkor::client {

// Builds a tool bar and fills it one action at a time; the bar owns each action, and its parent
// owns the bar.
QToolBar *NewWindowToolBar(QWidget *parent)
{
    auto *bar = new QToolBar(parent);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setIconSize(QSize(16, 16));
    return bar;
}

QAction *AddToolAction(QToolBar *bar, const char *name, const QString &caption, const char *icon,
                       const QKeySequence &key)
{
    // An icon missing from the theme comes back null, leaving the caption alone on the button.
    auto *action = bar->addAction(QIcon::fromTheme(QLatin1String(icon)), caption);
    action->setObjectName(QLatin1String(name));
    if (!key.isEmpty())
        action->setShortcut(key);
    return action;
}

} // namespace zelkor::client
