// The one right gate of the client's windows.
#include "client/framework/data/rightgate.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/toperdata.h"
#include "common/messagebox.h"

#include <QAction>

namespace zelkor::client {

QString NoRightText()
{
    return QStringLiteral("对不起，您无此权限！");
}

bool HoldsRight(const QString &code)
{
    return OperData && OperData->HasRight(code);
}

void RequireRight(const QString &code)
{
    if (HoldsRight(code))
        return;
    ShowWarning(NoRightText());
    AbortAction();
}

void AbortAction()
{
    throw ActionAborted();
}

bool RunAction(const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const ActionAborted &) {
        return false;  // told already
    }
}

void ConnectAction(QAction *action, QObject *context, std::function<void()> handler)
{
    QObject::connect(action, &QAction::triggered, context, [handler = std::move(handler)] { RunAction(handler); });
}

} // namespace zelkor::client
