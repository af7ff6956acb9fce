// One operator with his rights.
#include "client/framework/data/toperdata.h"

#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/rowsasread.h"
#include "client/framework/data/tdm.h"
#include "platform/data/dataerror.h"
#include "platform/data/saveloop.h"
#include "platform/rpc/rpcerror.h"

#include <memory>
#include <vector>

namespace zelkor::client {

namespace {
const QString kOk = QStringLiteral("0");
const QString kFailed = QStringLiteral("-1");

QString resultOf(bool executed)
{
    return executed ? kOk : kFailed;
}

// Reads one column of every row into list; false when the read fails.
bool readColumn(const QString &sql, const QString &column, QStringList &list, QStringList *names = nullptr,
                const QString &nameColumn = QString())
{
    list.clear();
    if (names)
        names->clear();
    data::MemTable *t = DM->dtTemp;
    if (!OpenTableBySQL(sql, t))
        return false;
    for (int row = 0; row < t->rowCount(); ++row) {
        t->setCurrentRow(row);
        list << t->value(column).toString();
        if (names)
            *names << t->value(nameColumn).toString();
    }
    return true;
}

// Reads a raw SELECT into the scratch table; the read's failure passes to the caller.
data::MemTable *readBySql(const QString &sql)
{
    data::MemTable *t = DM->dtTemp;
    t->close();
    t->setDataSource(&DM->DADataAdapter());
    t->openBySql(sql);
    return t;
}

QStringList columnOf(const data::MemTable *t, const QString &column)
{
    QStringList list;
    const int field = t->fieldIndex(column);
    for (int row = 0; row < t->rowCount(); ++row)
        list << t->value(row, field).toString();
    return list;
}

QString operatorSql(int id)
{
    return QStringLiteral("Select O.*, U.USERDEPT, D.DEPTNAME From OPERINFO O "
                          "LEFT JOIN USERINFO U ON O.OPERID=U.USERID "
                          "LEFT JOIN DEPTINFO D ON U.USERDEPT=D.DEPTID Where O.OPERID = %1")
        .arg(id);
}

QString rightsSql(int id)
{
    return QStringLiteral(" Select  Distinct RIGHTCODE, RIGHTNAME From V_OPERRIGHT Where OperID = %1 "
                          "Order By RIGHTCODE").arg(id);
}

QString directRightsSql(int id)
{
    return QStringLiteral(" Select  RIGHTCODE From OPERRIGHT Where OperID = %1 Order By RIGHTCODE").arg(id);
}

QString rolesSql(int id)
{
    return QStringLiteral(" Select ROLEID From OPERROLE Where OperID = %1 Order By ROLEID").arg(id);
}
} // namespace

void TOperData::ClearOperator()
{
    OperID = -1;
    OperNo.clear();
    OperName.clear();
    OperPYM.clear();
    OperPWD.clear();
    IsUse = 0;
    DeptID = -1;
    DeptName.clear();
    RightCodes.clear();
    RightNames.clear();
    DirectRights.clear();
    EditedRights.clear();
    RoleIDs.clear();
    EditedRoles.clear();
    m_new = true;
    m_rowRead = false;
    m_setsRead = false;
    m_readRow.clear();
}

void TOperData::fillOperator(const data::MemTable *t, int id)
{
    const auto value = [t](const char *field) { return t->value(0, t->fieldIndex(QLatin1String(field))); };
    OperID = id;
    OperNo = value("OPERNO").toString();
    OperName = value("OPERNAME").toString();
    OperPYM = value("OPERPYM").toString();
    OperPWD = value("OPERPWD").toString();
    IsUse = value("ISUSE").toInt();
    const QVariant dept = value("USERDEPT");
    DeptID = dept.isNull() ? 0 : dept.toInt();
    DeptName = value("DEPTNAME").toString();
    m_readRow = {id, value("OPERNO"), value("OPERNAME"), value("OPERPYM"), value("OPERPWD"), value("ISUSE")};
    m_new = false;
    m_rowRead = true;
}

bool TOperData::LoadOperator(int id)
{
    data::MemTable *t = DM->dtTemp;
    if (!OpenTableBySQL(operatorSql(id), t))
        return false;  // the operator stays as he was; the next check reads again
    if (t->isEmpty()) {
        ClearOperator();
        return false;
    }
    fillOperator(t, id);
    return true;
}

bool TOperData::LoadOperatorRights(int id)
{
    bool ok = LoadOperator(id);
    ok = readColumn(rightsSql(id), QStringLiteral("RIGHTCODE"), RightCodes, &RightNames, QStringLiteral("RIGHTNAME")) && ok;
    ok = readColumn(directRightsSql(id), QStringLiteral("RIGHTCODE"), DirectRights) && ok;
    ok = readColumn(rolesSql(id), QStringLiteral("ROLEID"), RoleIDs) && ok;
    EditedRights.clear();
    EditedRoles.clear();
    m_setsRead = ok;
    return ok;
}

void TOperData::ReloadOperatorRights()
{
    // Everything is read before anything changes: a failed read leaves the operator as he was.
    TOperData read = *this;
    const data::MemTable *t = readBySql(operatorSql(OperID));
    if (t->isEmpty()) {
        ClearOperator();
        return;
    }
    read.fillOperator(t, OperID);
    t = readBySql(rightsSql(OperID));
    read.RightCodes = columnOf(t, QStringLiteral("RIGHTCODE"));
    read.RightNames = columnOf(t, QStringLiteral("RIGHTNAME"));
    read.DirectRights = columnOf(readBySql(directRightsSql(OperID)), QStringLiteral("RIGHTCODE"));
    read.RoleIDs = columnOf(readBySql(rolesSql(OperID)), QStringLiteral("ROLEID"));
    read.EditedRights.clear();
    read.EditedRoles.clear();
    read.m_setsRead = true;
    *this = read;
}

bool TOperData::HasRight(const QString &code)
{
    ReloadOperatorRights();
    return HoldsLoadedRight(code);
}

bool TOperData::HoldsLoadedRight(const QString &code) const
{
    return RightCodes.contains(code);
}

bool TOperData::Readable() const
{
    return m_new || (m_rowRead && m_setsRead);
}

void TOperData::store(bool row, bool roles, bool rights, const std::function<QList<data::MemTable *>()> &alsoSend)
{
    // What a save sends is compared with what was read: the row with the row
    // as read, the sets with the sets as read.
    if (!m_new && ((row && !m_rowRead) || ((roles || rights) && !m_setsRead)))
        throw data::DataError(QStringLiteral("the operator was not read whole: nothing of him is saved"));
    // A new operator, or the operator of another employee than the one read: a row of its own.
    const bool inserting = m_new || !m_rowRead || m_readRow.value(0).toInt() != OperID;
    const data::FieldList fields{{QStringLiteral("OPERID"), data::FieldType::Integer},
                                 {QStringLiteral("OPERNO"), data::FieldType::Text, 20},
                                 {QStringLiteral("OPERNAME"), data::FieldType::Text, 20},
                                 {QStringLiteral("OPERPYM"), data::FieldType::Text, 20},
                                 {QStringLiteral("OPERPWD"), data::FieldType::Text, 50},
                                 {QStringLiteral("ISUSE"), data::FieldType::Integer}};
    const QList<QVariant> now{OperID, OperNo, OperName, OperPYM, OperPWD, IsUse};
    std::vector<std::unique_ptr<data::MemTable>> owned;
    QList<data::MemTable *> tables;
    if (row) {
        auto table = RowsAsRead(QStringLiteral("OPERACCOUNT"), fields, inserting ? QList<data::Row>{} : QList<data::Row>{m_readRow});
        if (inserting) {
            table->insert();
            for (int i = 0; i < now.size(); ++i)
                table->setValue(i, now[i]);
        } else {
            // Only what was changed since the read: a password cleared meanwhile stays cleared.
            table->edit();
            for (int i = 1; i < now.size(); ++i) {
                const QVariant &read = m_readRow[i];
                const bool same = fields[i].type == data::FieldType::Integer ? read.toInt() == now[i].toInt()
                                                                             : read.toString() == now[i].toString();
                if (!same)
                    table->setValue(i, now[i]);
            }
        }
        table->post();
        tables << table.get();
        owned.push_back(std::move(table));
    }
    const auto addSet = [&](const char *dataset, const data::FieldDef &member, const QStringList &read,
                            const QStringList &edited) {
        auto table = SetChanges(QLatin1String(dataset), QStringLiteral("OPERID"), OperID, member,
                                inserting ? QStringList{} : read, edited);
        tables << table.get();
        owned.push_back(std::move(table));
    };
    if (roles)
        addSet("OPERROLE", {QStringLiteral("ROLEID"), data::FieldType::Integer}, RoleIDs, EditedRoles);
    if (rights)
        addSet("OPERRIGHT", {QStringLiteral("RIGHTCODE"), data::FieldType::Text, 20}, DirectRights, EditedRights);
    if (alsoSend)
        tables += alsoSend();
    try {
        data::SaveTables(tables, SaveRoad);
    } catch (const rpc::RpcError &error) {
        if (error.writeInDoubt().isEmpty())
            throw;
        // Sent, its answer lost: the tables wait for it, and with it this
        // object learns what was stored, as after a save that was answered.
        m_unsettled = std::make_shared<std::vector<std::unique_ptr<data::MemTable>>>(std::move(owned));
        data::MemTable *first = tables.first();
        QObject::connect(first, &data::MemTable::settled, first,
                         [this, row, first, roles = roles ? std::optional(EditedRoles) : std::nullopt,
                          rights = rights ? std::optional(EditedRights) : std::nullopt] {
                             takeStored(row ? first : nullptr, roles, rights);
                         });
        throw;
    }
    takeStored(row ? tables.first() : nullptr, roles ? std::optional(EditedRoles) : std::nullopt,
               rights ? std::optional(EditedRights) : std::nullopt);
    // The sets as stored now, merged with what others ticked; the edited ones when a read fails.
    QStringList stored;
    if (roles && readColumn(rolesSql(OperID), QStringLiteral("ROLEID"), stored))
        RoleIDs = stored;
    if (rights && readColumn(directRightsSql(OperID), QStringLiteral("RIGHTCODE"), stored))
        DirectRights = stored;
}

void TOperData::takeStored(const data::MemTable *row, const std::optional<QStringList> &roles,
                           const std::optional<QStringList> &rights)
{
    // What is stored now is what this object has read.
    if (row) {
        m_readRow.clear();
        for (const QString &field : {QStringLiteral("OPERID"), QStringLiteral("OPERNO"), QStringLiteral("OPERNAME"),
                                     QStringLiteral("OPERPYM"), QStringLiteral("OPERPWD"), QStringLiteral("ISUSE")})
            m_readRow << row->value(field);
        OperNo = m_readRow[1].toString();
        OperName = m_readRow[2].toString();
        OperPYM = m_readRow[3].toString();
        OperPWD = m_readRow[4].toString();
        IsUse = m_readRow[5].toInt();
        m_rowRead = true;
        m_new = false;
    }
    if (roles)
        RoleIDs = *roles;
    if (rights)
        DirectRights = *rights;
    // Both sets are known now (as stored, or as sent): a new operator saved
    // once is saved again against them.
    if (roles && rights)
        m_setsRead = true;
}

namespace {
void storeWithResult(const std::function<void()> &store, const QString &purpose, QString &result)
{
    try {
        store();
        result = kOk;
    } catch (const std::exception &e) {
        ReportFailure(purpose, e, FailureAudience::Log);
        result = kFailed;
    }
}
} // namespace

void TOperData::SaveOperatorBase(QString &result)
{
    storeWithResult([this] { store(true, false, false, {}); }, QStringLiteral("保存操作员"), result);
}

void TOperData::SyncOperatorRights(QString &result)
{
    storeWithResult([this] { store(false, false, true, {}); }, QStringLiteral("保存操作员权限明细"), result);
}

void TOperData::SyncOperatorRoles(QString &result)
{
    storeWithResult([this] { store(false, true, false, {}); }, QStringLiteral("保存操作员角色"), result);
}

void TOperData::SaveOperator(QString &result)
{
    storeWithResult([this] { StoreOperator(); }, QStringLiteral("保存操作员"), result);
}

void TOperData::StoreOperator(const std::function<QList<data::MemTable *>()> &alsoSend)
{
    store(true, true, true, alsoSend);
}

void TOperData::SetOperatorPassword(int id, const QString &pwd, QString &result)
{
    storeWithResult([&] { StorePassword(id, pwd); }, QStringLiteral("保存操作员密码"), result);
}

void TOperData::StorePassword(int id, const QString &pwd)
{
    // The operator's row as stored now, then the same compared write as every
    // save of him: only the password differs from what was read, so only it is
    // sent, and afterwards the object holds the row as stored.
    if (id != OperID)
        ClearOperator();
    const data::MemTable *t = readBySql(operatorSql(id));
    if (t->isEmpty())
        throw data::DataError(QStringLiteral("操作员[%1]已不存在").arg(id));
    fillOperator(t, id);
    OperPWD = pwd;
    store(true, false, false, {});
}

void TOperData::DeleteOperator(int id, QString &result)
{
    // One statement of the engine, as a role's deletion: his roles, his rights
    // and his row go together or not at all, so no holding of a deleted
    // operator is left for the next operator of the same employee.
    const QString where = QStringLiteral(" Where OPERID = %1").arg(id);
    result = resultOf(ExecStatementsAtomically({QStringLiteral("Delete From OPERROLE") + where,
                                                QStringLiteral("Delete From OPERRIGHT") + where,
                                                QStringLiteral("Delete From OPERINFO") + where}));
}

} // namespace zelkor::client
