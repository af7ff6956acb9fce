#pragma once
// The menu-control rule that the main window and the employee centre share.
// Each action carries its right code as the property "tag": 0 means no right
// is needed, -10 hides the action; otherwise the operator is granted it when
// one of his right codes, read as a number, equals the tag. The system
// parameter "菜单控制方式" "0" shows only granted actions; any other value
// shows every action and enables only the granted ones.

#include <QList>

class QAction;

namespace zelkor::client {

void ApplyMenuControl(const QList<QAction *> &actions);

} // namespace zelkor::client
