#pragma once
// The tool bar a window builds for itself (the call windows, the administration
// trees): captions beside small icons, as the base windows' bars show them, and
// its actions named, captioned and given an icon of the theme and a key.

#include <QKeySequence>
#include <QString>

class QAction;
class QToolBar;
class QWidget;

namespace zelkor::client {

// A new tool bar on parent with captions beside 16-pixel icons.
QToolBar *NewWindowToolBar(QWidget *parent);
// An action at the end of bar; icon names one of the icon theme's icons.
QAction *AddToolAction(QToolBar *bar, const char *name, const QString &caption, const char *icon,
                       const QKeySequence &key = {});

} // namespace zelkor::client
