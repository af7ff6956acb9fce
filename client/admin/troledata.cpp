// The role object.
#include "client/admin/troledata.h"

#include "client/admin/adminsql.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "platform/data/memtable.h"
#include "platform/data/sqltext.h"

namespace zelkor::client {

namespace {

QString result(bool ok)
{
    return ok ? QStringLiteral("0") : QStringLiteral("-1");
}

} // namespace

void TRoleData::ClearRole()
{
    RoleID = -1;
    RoleName.clear();
    Note.clear();
    RightCodes.clear();
    RightNames.clear();
    EditedRights.clear();
}

bool TRoleData::LoadRole(int id)
{
    data::MemTable table;
    table.setDataSource(&DM->DADataAdapter());
    if (!OpenTableBySQL(QStringLiteral(" Select * From RoleInfo Where ROLEID = %1").arg(id), &table)) {
        ClearRole();
        return false;
    }
    if (table.isEmpty())
        return false;
    ClearRole();
    RoleID = id;
    RoleName = table.value(QStringLiteral("ROLENAME")).toString();
    Note = table.value(QStringLiteral("NOTE")).toString();
    data::MemTable rights;
    rights.setDataSource(&DM->DADataAdapter());
    if (OpenTableBySQL(QStringLiteral(" Select RIGHTCODE,RIGHTNAME From V_ROLERIGHT Where ROLEID = %1").arg(id), &rights)) {
        for (int row = 0; row < rights.rowCount(); ++row) {
            RightCodes << rights.value(row, 0).toString();
            RightNames << rights.value(row, 1).toString();
        }
    }
    return true;
}

QString TRoleData::InsertRightSql(int id, const QString &code)
{
    return QStringLiteral("Insert Into ROLERIGHT(ROLEID,RIGHTCODE) Values(%1,%2)").arg(id).arg(data::QuotedStr(code));
}

QString TRoleData::DeleteRightSql(int id, const QString &code)
{
    return QStringLiteral("Delete From ROLERIGHT Where ROLEID=%1 And RIGHTCODE=%2").arg(id).arg(data::QuotedStr(code));
}

QString TRoleData::SaveRole()
{
    QStringList statements;
    int id = RoleID;
    if (RoleID == -1) {
        bool read = false;
        const QVariant max = ReadSingleValue(QStringLiteral("Select Max(ROLEID) As MaxID From RoleInfo"), &read);
        id = read ? max.toInt() + 1 : 1;
        statements << QStringLiteral(" Insert Into ROLEINFO(ROLEID,ROLENAME,NOTE) Values(%1,%2,%3)")
                          .arg(id)
                          .arg(data::QuotedStr(RoleName), data::QuotedStr(Note));
        for (const QString &code : EditedRights)
            statements << InsertRightSql(id, code);
    } else {
        statements << QStringLiteral("Update ROLEINFO Set ROLENAME=%1, NOTE=%2 Where ROLEID=%3")
                          .arg(data::QuotedStr(RoleName), data::QuotedStr(Note))
                          .arg(id);
        for (const QString &code : RightCodes) {
            if (!EditedRights.contains(code))
                statements << DeleteRightSql(id, code);
        }
        for (const QString &code : EditedRights) {
            if (!RightCodes.contains(code))
                statements << InsertRightSql(id, code);
        }
    }
    if (!ExecStatementsAtomically(statements))
        return result(false);
    RoleID = id;
    return result(true);
}

QString TRoleData::AddRoleRight(int id, const QString &code)
{
    return result(ExecRemoteSQL(InsertRightSql(id, code)));
}

QString TRoleData::DeleteRoleRight(int id, const QString &code)
{
    return result(ExecRemoteSQL(DeleteRightSql(id, code)));
}

QString TRoleData::DeleteRole(int id)
{
    // Operators must not keep holding a deleted role: a later role may take its id.
    const QString where = QStringLiteral(" Where ROLEID = %1").arg(id);
    return result(ExecStatementsAtomically({QStringLiteral("Delete From OPERROLE") + where,
                                            QStringLiteral("Delete From ROLEWORK") + where,
                                            QStringLiteral("Delete From ROLERIGHT") + where,
                                            QStringLiteral("Delete From ROLEINFO") + where}));
}

} // namespace zelkor::client
