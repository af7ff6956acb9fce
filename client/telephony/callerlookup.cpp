/*
 * Turns a telephone number into display text from two sources: the owner from the server's table,
 * the region from an SQL query on the local file. LookupCaller reopens the shared dtQueryCallPhone
 * table for one number, copies its first row into a CallerInfo and closes the table again.
 * LookupPhoneArea settles service and short numbers by their form alone and asks the file for the
 * others, each time after OpenPhoneAreaDb has said that it can be queried.
 */
#include "client/telephony/callerlookup.h"

#include "client/framework/data/clienthome.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/reopen.h"
#include "client/framework/data/tdm.h"
#include "client/telephony/mainwindowlink.h"
#include "common/textfuncs.h"
#include "platform/data/memtable.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace zelkor::client {

namespace {

// A NULL id becomes "0", so an answered row never leaves an id without a number.
QString idText(const data::MemTable &table, const char *field)
{
    const QVariant value = table.value(QLatin1String(field));
    return value.isNull() ? QStringLiteral("0") : value.toString();
}

QString nameText(const data::MemTable &table, const char *field)
{
    return table.value(QLatin1String(field)).toString().trimmed();
}

// The first column(s) of the first row of a bound query on the area file;
// an empty list when there is no row or the query fails.
QStringList firstRow(const QString &sql, const QStringList &values, int columns)
{
    // Uses the data module's connection without a check, so OpenPhoneAreaDb must have answered
    // true first.
    QSqlQuery query(DM->AdoDBConn());
    if (!query.prepare(sql))
        return {};
    for (const QString &value : values)
        query.addBindValue(value);
    if (!query.exec() || !query.next())
        return {};
    QStringList row;
    for (int i = 0; i < columns; ++i)
        row << query.value(i).toString();
    return row;
}

} // namespace

QString CallerDisplayName(const QString &clientName, const QString &linkmanName, const QString &memberName,
                          const QString &userName)
{
    QString name = clientName;
    // "A", "B" and "C" give "A(B)(C)"; with no customer name the contact leads, giving "B(C)".
    for (const QString &part : {linkmanName, memberName}) {
        if (part.isEmpty())
            continue;
        name = name.isEmpty() ? part : name + QLatin1Char('(') + part + QLatin1Char(')');
    }
    if (!userName.isEmpty())
        name = QStringLiteral("内部职员(") + userName + QLatin1Char(')');
    return name;
}

bool LookupCaller(const QString &number, CallerInfo &info)
{
    // Only the link type and the name are reset before the query; the ids are written once a row
    // is there.
    info.LinkType = QStringLiteral("0");
    info.DisplayName.clear();
    data::MemTable &table = *DM->dtQueryCallPhone;
    // Closes the shared table on every way out: no row, success or an exception from the query.
    struct Closer {
        data::MemTable &table;
        ~Closer() { table.close(); }
    } closer{table};
    ReopenWithParam(table, QStringLiteral("ACALL_PHONE"), number);
    if (table.isEmpty())
        return false;
    table.first();
    info.LinkType = idText(table, "LINK_TYPE");
    info.ClientId = idText(table, "CLIENT_ID");
    info.LinkmanId = idText(table, "LINKMAN_ID");
    info.MemberId = idText(table, "MEMBER_ID");
    info.DisplayName = CallerDisplayName(nameText(table, "CLIENT_NAME"), nameText(table, "LINKMAN_NAME"),
                                         nameText(table, "MEMBER_NAME"), nameText(table, "USER_NAME"));
    return true;
}

bool OpenPhoneAreaDb()
{
    const QString file = ClientHome() + QStringLiteral("PhoneArea.dat");
    if (!QFileInfo::exists(file)) {
        PostMainNotice(QStringLiteral("程序目录下不存在电话号码归属地数据库文件(PhoneArea.dat)，无法显示来电归属地！"));
        return false;
    }
    return DM && DM->AdoDBConn().isOpen();
}

QString LookupPhoneArea(const QString &number)
{
    const QString phone = number.trimmed();
    if (phone.isEmpty())
        return {};
    // The file holds seven digits without a leading 0: "013812345678" gives "1381234", as
    // "13812345678" does.
    const QString prefix = phone.startsWith(QLatin1Char('0')) ? phone.mid(1, 7) : phone.left(7);
    if (IsMobilePhoneNumber(prefix)) {
        if (!OpenPhoneAreaDb())
            return {};
        const QStringList row = firstRow(QStringLiteral("select city from phoneArea where num = ?"), {prefix}, 1);
        // value(0) of an empty list is an empty text, so an unknown prefix needs no test.
        return row.value(0);
    }
    // Tested before the length, so that these service numbers are not taken for local ones.
    if (phone.startsWith(QLatin1String("400")))
        return QStringLiteral("400电话");
    if (phone.startsWith(QLatin1String("800")))
        return QStringLiteral("800客服电话");
    // Too short to hold an area code and a subscriber number, so the file is not asked.
    if (phone.size() <= 7)
        return QStringLiteral("本地或特殊电话");
    if (!OpenPhoneAreaDb())
        return {};
    // Both a three- and a four-digit code may match; the longer one is the finer region.
    const QStringList row = firstRow(QStringLiteral("select province, county from PostCode where areano = ? or areano = ? "
                                                    "order by length(areano) desc limit 1"),
                                     {phone.left(3), phone.left(4)}, 2);
    if (row.isEmpty())
        return {};
    const QString &province = row[0];
    const QString &county = row[1];
    // A county that already names its province stands alone; otherwise "广东" and "深圳" become "广东
    // 深圳".
    return county.contains(province) ? county : province + QLatin1Char(' ') + county;
}

} // namespace zelkor::client
