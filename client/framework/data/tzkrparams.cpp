// The account's system parameters.
#include "client/framework/data/tzkrparams.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "platform/data/sqltext.h"

#include <stdexcept>

namespace zelkor::client {

namespace {
// Reads system parameters by name from SYSPARAMINFO, either a whole row into the fields
// (LoadParam) or one value as the result (GetParamInt, GetParamStr), which leaves the fields
// alone. Each read refills the shared DM->dtTemp, so its former contents are lost.
QString valueQuery(const QString &name)
{
    return QStringLiteral("Select SYSPARAMVALUE From SYSPARAMINFO Where SYSPARAMNAME=") + data::QuotedStr(name);
}

// The value, or nothing when the read fails or finds no row.
std::optional<QString> readValue(const QString &name)
{
    if (!OpenTableBySQL(valueQuery(name), DM->dtTemp) || DM->dtTemp->isEmpty())
        return std::nullopt;
    DM->dtTemp->first();
    return DM->dtTemp->value(QStringLiteral("SYSPARAMVALUE")).toString();
}
} // namespace

void TZKRParams::Clear()
{
    ParamName.clear();
    ParamValue.clear();
    ParamNote.clear();
}

void TZKRParams::LoadParam(const QString &name)
{
    QString sql = QStringLiteral(" Select * from SYSPARAMINFO ");
    if (!name.isEmpty())
        sql += QStringLiteral("Where SYSPARAMNAME =") + data::QuotedStr(name);
    // Cleared before the read, so a failed or empty read leaves no values of an earlier parameter.
    Clear();
    if (!OpenTableBySQL(sql, DM->dtTemp) || DM->dtTemp->isEmpty())
        return;
    DM->dtTemp->first();
    ParamName = DM->dtTemp->value(QStringLiteral("SYSPARAMNAME")).toString();
    ParamValue = DM->dtTemp->value(QStringLiteral("SYSPARAMVALUE")).toString();
    ParamNote = DM->dtTemp->value(QStringLiteral("SYSPARAMNOTE")).toString();
}

int TZKRParams::GetParamInt(const QString &name)
{
    // A stored "-1" gives the same result as a missing parameter.
    const std::optional<QString> value = readValue(name);
    if (!value)
        return -1;
    // " 12 " gives 12; an empty value, "abc" or "2147483648" (beyond int) throws.
    bool ok = false;
    const int number = value->trimmed().toInt(&ok);
    if (!ok)
        throw std::invalid_argument(QStringLiteral("'%1' is not a valid integer value").arg(*value).toStdString());
    return number;
}

QString TZKRParams::GetParamStr(const QString &name)
{
    return readValue(name).value_or(QString());
}

} // namespace zelkor::client
