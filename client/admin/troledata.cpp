// The role object.
#include "client/admin/troledata.h"

#include "client/admin/adminsql.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/logagain.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/rowsasread.h"
#include "client/framework/data/tdm.h"
#include "platform/data/memtable.h"

namespace zelkor::client {

namespace {

QString result(bool ok)
{
    return ok ? QStringLiteral("0") : QStringLiteral("-1");
}

// A raw SELECT read into the table; the read's failure passes on.
void readBySql(data::MemTable &table, const QString &sql)
{
    table.setDataSource(&DM->DADataAdapter());
    table.openBySql(sql);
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
    m_read = false;
    m_readName.clear();
    m_readNote.clear();
}

bool TRoleData::LoadRole(int id)
{
    try {
        return ReadRole(id);
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("读取角色信息"), e, FailureAudience::Log);
        return false;
    }
}

bool TRoleData::ReadRole(int id)
{
    data::MemTable table;
    data::MemTable rights;
    try {
        readBySql(table, QStringLiteral(" Select * From RoleInfo Where ROLEID = %1").arg(id));
        if (table.isEmpty())
            return false;
        readBySql(rights, QStringLiteral(" Select RIGHTCODE,RIGHTNAME From V_ROLERIGHT Where ROLEID = %1").arg(id));
    } catch (const std::exception &) {
        ClearRole();  // nothing half read stays
        throw;
    }
    ClearRole();
    RoleID = id;
    m_readName = table.value(QStringLiteral("ROLENAME"));
    m_readNote = table.value(QStringLiteral("NOTE"));
    RoleName = m_readName.toString();
    Note = m_readNote.toString();
    for (int row = 0; row < rights.rowCount(); ++row) {
        RightCodes << rights.value(row, 0).toString();
        RightNames << rights.value(row, 1).toString();
    }
    m_read = true;
    return true;
}

void TRoleData::StoreRole(const std::function<QList<data::MemTable *>(int id)> &alsoSend)
{
    if (!Readable())
        throw data::DataError(QStringLiteral("the role was not read: nothing of it is saved"));
    const data::FieldList fields{{QStringLiteral("ROLEID"), data::FieldType::Integer},
                                 {QStringLiteral("ROLENAME"), data::FieldType::Text, 50},
                                 {QStringLiteral("NOTE"), data::FieldType::Text, 200}};
    int id = RoleID;
    std::unique_ptr<data::MemTable> row;
    QStringList read = RightCodes;
    if (RoleID == -1) {
        bool ok = false;
        const QVariant max = ReadSingleValue(QStringLiteral("Select Max(ROLEID) As MaxID From RoleInfo"), &ok);
        if (!ok)
            throw data::DataError(QStringLiteral("the highest role id could not be read"));
        // A save run again after a lost answer keeps the id its first run sent.
        id = KeptChoice(QStringLiteral("新角色编号"), max.toInt() + 1).toInt();
        row = RowsAsRead(QStringLiteral("ROLEINFO"), fields, {});
        row->insert();
        row->setValue(0, id);
        read.clear();
    } else {
        // An empty text and a stored NULL show alike: the NULL stays unless a text is typed.
        row = RowsAsRead(QStringLiteral("ROLEINFO"), fields, {{id, m_readName, m_readNote}});
        row->edit();
    }
    if (RoleName != m_readName.toString() || RoleID == -1)
        row->setValue(1, RoleName);
    if (Note != m_readNote.toString() || RoleID == -1)
        row->setValue(2, Note);
    row->post();
    std::unique_ptr<data::MemTable> rights =
        SetChanges(QStringLiteral("ROLERIGHT"), QStringLiteral("ROLEID"), id,
                   {QStringLiteral("RIGHTCODE"), data::FieldType::Text, 20}, read, EditedRights);
    QList<data::MemTable *> tables{row.get(), rights.get()};
    if (alsoSend)
        tables += alsoSend(id);
    data::MemTable::applyTogether(tables);
    // What is stored now is what this object has read.
    RoleID = row->value(QStringLiteral("ROLEID")).toInt();
    m_readName = row->value(QStringLiteral("ROLENAME"));
    m_readNote = row->value(QStringLiteral("NOTE"));
    RoleName = m_readName.toString();
    Note = m_readNote.toString();
    RightCodes = EditedRights;
    RightNames.clear();
    m_read = true;
    // The rights as stored now, merged with what others ticked; the edited ones when that read fails.
    try {
        data::MemTable rights;
        readBySql(rights, QStringLiteral(" Select RIGHTCODE,RIGHTNAME From V_ROLERIGHT Where ROLEID = %1").arg(RoleID));
        RightCodes.clear();
        for (int r = 0; r < rights.rowCount(); ++r) {
            RightCodes << rights.value(r, 0).toString();
            RightNames << rights.value(r, 1).toString();
        }
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("读取角色权限"), e, FailureAudience::Log);
    }
}

QString TRoleData::SaveRole()
{
    try {
        StoreRole();
        return result(true);
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("保存角色信息"), e, FailureAudience::Log);
        return result(false);
    }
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
