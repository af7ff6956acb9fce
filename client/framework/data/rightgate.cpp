// The one right gate of the client's windows.
#include "client/framework/data/rightgate.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "common/messagebox.h"
#include "platform/data/memtable.h"
#include "platform/data/sqltext.h"

namespace zelkor::client {

namespace {

// The right's name in the catalogue the administration windows tick; empty
// when it cannot be read (logged by the read) or the code is not there.
QString rightName(const QString &code)
{
    if (!DM)
        return {};
    data::MemTable table;
    table.setDataSource(&DM->DADataAdapter());
    if (!OpenTableBySQL(QStringLiteral("Select RIGHTNAME From RIGHTINFO Where RIGHTCODE = %1").arg(data::QuotedStr(code)),
                        &table)
        || table.isEmpty() || table.fields().isEmpty())
        return {};
    return table.value(0, 0).toString().trimmed();
}

} // namespace

QString NeededRightText(const QString &code)
{
    const QString name = rightName(code);
    return QStringLiteral("\n\n所需权限：%1\n请系统管理员在“操作员权限管理”或“角色信息维护”中授予此权限。")
        .arg(name.isEmpty() ? code : code + QLatin1Char(' ') + name);
}

QString NoRightText(const QString &code)
{
    return QStringLiteral("对不起，您无此权限！") + NeededRightText(code);
}

bool HoldsRight(const QString &code)
{
    return OperData && OperData->HasRight(code);
}

bool CheckRight(const QString &code)
{
    if (HoldsRight(code))
        return true;
    ShowWarning(NoRightText(code));
    return false;
}

void RequireRight(const QString &code)
{
    if (!CheckRight(code))
        AbortAction();
}

} // namespace zelkor::client
