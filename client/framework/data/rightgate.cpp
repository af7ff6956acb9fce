// The one right gate of the client's windows.
#include "client/framework/data/rightgate.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/toperdata.h"
#include "common/messagebox.h"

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

} // namespace zelkor::client
