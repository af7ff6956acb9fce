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
#include "platform/data/saveloop.h"
#include "platform/rpc/rpcerror.h"

#include <memory>
#include <vector>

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

// The role's row and its rights as stored; false when there is no such role.
// A failed read passes on.
bool readStored(int id, data::MemTable &role, data::MemTable &rights)
{
    readBySql(role, QStringLiteral(" Select * From RoleInfo Where ROLEID = %1").arg(id));
    if (role.isEmpty())
        return false;
    readBySql(rights, QStringLiteral(" Select RIGHTCODE,RIGHTNAME From V_ROLERIGHT Where ROLEID = %1").arg(id));
    return true;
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
    data::MemTable role;
    data::MemTable rights;
    bool found = false;
    try {
        found = readStored(id, role, rights);
    } catch (const std::exception &) {
        ClearRole();  // nothing half read stays
        throw;
    }
    if (!found)
        return false;
    takeStored(id, role, rights);
    return true;
}

void TRoleData::takeStored(int id, const data::MemTable &role, const data::MemTable &rights)
{
    ClearRole();
    RoleID = id;
    m_readName = role.value(QStringLiteral("ROLENAME"));
    m_readNote = role.value(QStringLiteral("NOTE"));
    RoleName = m_readName.toString();
    Note = m_readNote.toString();
    for (int row = 0; row < rights.rowCount(); ++row) {
        RightCodes << rights.value(row, 0).toString();
        RightNames << rights.value(row, 1).toString();
    }
    m_read = true;
}

// The id a new role's save sent first.
const ChoiceKey<int> kNewRoleId {"新角色编号"};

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
        id = KeptChoice(kNewRoleId, max.toInt() + 1);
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
    try {
        data::SaveTables(tables, SaveRoad);
    } catch (const rpc::RpcError &error) {
        if (error.writeInDoubt().isEmpty())
            throw;
        // Sent, its answer lost: the tables wait for it, and with it this
        // object learns what was stored, as after a save that was answered;
        // a later save then edits the role instead of adding another.
        data::MemTable *first = row.get();
        m_unsettled = std::make_shared<std::vector<std::unique_ptr<data::MemTable>>>();
        m_unsettled->push_back(std::move(row));
        m_unsettled->push_back(std::move(rights));
        QObject::connect(first, &data::MemTable::settled, first,
                         [this, first, edited = EditedRights] { takeSaved(*first, edited); });
        throw;
    }
    takeSaved(*row, EditedRights);
    // The role as stored now, with what others saved meanwhile (a note the
    // save did not touch, rights ticked elsewhere) merged in.
    try {
        data::MemTable stored;
        data::MemTable storedRights;
        if (readStored(RoleID, stored, storedRights))
            takeStored(RoleID, stored, storedRights);
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("读取角色信息"), e, FailureAudience::Log);
    }
}

void TRoleData::takeSaved(const data::MemTable &row, const QStringList &rights)
{
    // What was sent is what this object holds now.
    RoleID = row.value(QStringLiteral("ROLEID")).toInt();
    m_readName = row.value(QStringLiteral("ROLENAME"));
    m_readNote = row.value(QStringLiteral("NOTE"));
    RoleName = m_readName.toString();
    Note = m_readNote.toString();
    RightCodes = rights;
    RightNames.clear();
    m_read = true;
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
