// One operator with his rights.
#include "client/framework/data/toperdata.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "platform/data/sqltext.h"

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

// A role id goes into SQL as an integer; anything else is refused.
std::optional<int> roleNumber(const QString &roleId)
{
    bool ok = false;
    const int id = roleId.trimmed().toInt(&ok);
    return ok ? std::optional<int>(id) : std::nullopt;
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

void TOperData::SetOperatorPassword(int id, const QString &pwd, QString &result)
{
    result = resultOf(ExecRemoteSQL(
        QStringLiteral(" Update OPERINFO Set OPERPWD=%1 Where OPERID = %2").arg(data::QuotedStr(pwd)).arg(id)));
}

void TOperData::AddOperatorRight(int id, const QString &code, QString &result)
{
    result = resultOf(ExecRemoteSQL(
        QStringLiteral("Insert into OPERRIGHT(OPERID, RIGHTCODE) Values(%1,%2)").arg(id).arg(data::QuotedStr(code))));
}

void TOperData::DeleteOperatorRight(int id, const QString &code, QString &result)
{
    result = resultOf(ExecRemoteSQL(
        QStringLiteral("Delete from OPERRIGHT Where OPERID=%1 And RIGHTCODE=%2").arg(id).arg(data::QuotedStr(code))));
}

void TOperData::AddOperatorRole(int id, const QString &roleId, QString &result)
{
    const std::optional<int> role = roleNumber(roleId);
    result = role ? resultOf(ExecRemoteSQL(
                        QStringLiteral("Insert into OPERROLE(OPERID,ROLEID) Values(%1, %2)").arg(id).arg(*role)))
                  : kFailed;
}

void TOperData::DeleteOperatorRole(int id, const QString &roleId, QString &result)
{
    const std::optional<int> role = roleNumber(roleId);
    result = role ? resultOf(ExecRemoteSQL(
                        QStringLiteral("Delete from OPERROLE Where OPERID=%1 And ROLEID=%2").arg(id).arg(*role)))
                  : kFailed;
}

void TOperData::SaveOperatorBase(QString &result)
{
    if (!OpenTableBySQL(QStringLiteral("Select OperID From OperInfo Where OperID =%1").arg(OperID), DM->dtTemp))
        return;
    QString sql;
    if (DM->dtTemp->isEmpty())
        sql = QStringLiteral("Insert Into OperInfo(OPERID, OPERNO, OPERNAME, OPERPYM, OPERPWD, ISUSE) Values (%1,%2,%3,%4,%5,%6)")
                  .arg(OperID)
                  .arg(data::QuotedStr(OperNo), data::QuotedStr(OperName), data::QuotedStr(OperPYM),
                       data::QuotedStr(OperPWD))
                  .arg(IsUse);
    else
        sql = QStringLiteral(" Update OperInfo Set OPERNO = %1, OPERNAME = %2, OPERPYM = %3, OPERPWD = %4,ISUSE = %5 "
                             "Where OPERID = %6")
                  .arg(data::QuotedStr(OperNo), data::QuotedStr(OperName), data::QuotedStr(OperPYM),
                       data::QuotedStr(OperPWD))
                  .arg(IsUse)
                  .arg(OperID);
    result = resultOf(ExecRemoteSQL(sql));
}

namespace {
// Brings the stored list in line with the edited one: deletions first, then additions.
template <typename Del, typename Add>
void syncList(const QStringList &stored, const QStringList &edited, Del del, Add add, const QString &deleteFailed,
              const QString &addFailed, QString &result)
{
    QString step;
    for (const QString &item : stored) {
        if (edited.contains(item))
            continue;
        del(item, step);
        if (step != kOk) {
            result = QStringLiteral("-1~") + deleteFailed + item;
            return;
        }
    }
    for (const QString &item : edited) {
        if (stored.contains(item))
            continue;
        add(item, step);
        if (step != kOk) {
            result = QStringLiteral("-1~") + addFailed + item;
            return;
        }
    }
    result = kOk;
}
} // namespace

void TOperData::SyncOperatorRights(QString &result)
{
    syncList(DirectRights, EditedRights,
             [this](const QString &code, QString &r) { DeleteOperatorRight(OperID, code, r); },
             [this](const QString &code, QString &r) { AddOperatorRight(OperID, code, r); },
             QStringLiteral("删除操作员权限明细失败"), QStringLiteral("增加操作员权限明细失败"), result);
}

void TOperData::SyncOperatorRoles(QString &result)
{
    syncList(RoleIDs, EditedRoles,
             [this](const QString &role, QString &r) { DeleteOperatorRole(OperID, role, r); },
             [this](const QString &role, QString &r) { AddOperatorRole(OperID, role, r); },
             QStringLiteral("删除操作员角色失败"), QStringLiteral("增加操作员角色失败"), result);
}

void TOperData::SaveOperator(QString &result)
{
    QString step = kFailed;
    SaveOperatorBase(step);
    if (step == kOk)
        SyncOperatorRoles(step);
    if (step == kOk)
        SyncOperatorRights(step);
    result = step == kOk ? kOk : kFailed;
}

void TOperData::DeleteOperator(int id, QString &result)
{
    for (const char *table : {"OPERROLE", "OPERRIGHT", "OPERINFO"}) {
        if (!ExecRemoteSQL(QStringLiteral("Delete From %1 Where OPERID = %2").arg(QLatin1String(table)).arg(id))) {
            result = kFailed;
            return;
        }
    }
    result = kOk;
}

} // namespace zelkor::client
