// The shared menu-control rule.
#include "client/framework/mainwindow/menurights.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/data/tzkrparams.h"

#include <QAction>

namespace zelkor::client {

void ApplyMenuControl(const QList<QAction *> &actions)
{
    TZKRParams params;
    params.LoadParam(QStringLiteral("菜单控制方式"));
    // The name is compared as well, so a "0" counts only when LoadParam has left this very
    // parameter in params.
    const bool hide = params.ParamName == QStringLiteral("菜单控制方式") && params.ParamValue.trimmed() == QLatin1String("0");
    for (QAction *action : actions) {
        const int tag = action->property("tag").toInt();
        // An action without the property reads as 0 here and keeps the state it has.
        if (tag == 0)
            continue;
        if (tag == -10) {
            action->setVisible(false);
            continue;
        }
        bool granted = false;
        if (OperData) {
            for (const QString &code : OperData->RightCodes) {
                bool ok = false;
                if (code.toInt(&ok) == tag && ok) {
                    granted = true;
                    break;
                }
            }
        }
        if (hide) {
            action->setVisible(granted);
            // Both modes write both states: an action disabled under another value of the
            // parameter would otherwise stay grey after a switch to "0".
            action->setEnabled(true);
        } else {
            action->setEnabled(granted);
            action->setVisible(true);
        }
    }
}

} // namespace zelkor::client
