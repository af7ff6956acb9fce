// The captions of the customers' grid columns.
#include "client/customers/clientcolumns.h"

#include <QHash>

namespace zelkor::client {

// Turns a short list of field names and widths into grid columns, taking the captions from one
// shared table so that a field reads the same in each grid built this way. The columns keep the
// order in which the caller names them.
QList<widgets::DataGrid::Column> ClientColumns(std::initializer_list<ClientColumn> columns)
{
    // Built on the first call and kept for the later ones.
    static const QHash<QString, QString> captions = {
        {QStringLiteral("CLIENTID"), QStringLiteral("序号")},       {QStringLiteral("CLIENTNO"), QStringLiteral("客户编码")},
        {QStringLiteral("CLIENTNAME"), QStringLiteral("客户名称")}, {QStringLiteral("CABBR"), QStringLiteral("简称")},
        {QStringLiteral("USERNAME"), QStringLiteral("隶属员工")},   {QStringLiteral("DEPTNAME"), QStringLiteral("隶属部门")},
        {QStringLiteral("CLIENTSTATE"), QStringLiteral("客户状态")}, {QStringLiteral("CLIENTFINISH"), QStringLiteral("成交几率")},
        {QStringLiteral("LINKMAN"), QStringLiteral("联系人")},      {QStringLiteral("CONTACTPHONE"), QStringLiteral("手机号码")},
        {QStringLiteral("TELEPHONE"), QStringLiteral("客户电话")},  {QStringLiteral("FAX"), QStringLiteral("客户传真")},
        {QStringLiteral("CLIENTQQ"), QStringLiteral("客户QQ")},     {QStringLiteral("CADDRESS"), QStringLiteral("客户地址")},
        {QStringLiteral("CREATEDATE"), QStringLiteral("创建日期")}, {QStringLiteral("CLIENTPYM"), QStringLiteral("助记码")},
    };
    QList<widgets::DataGrid::Column> made;
    for (const ClientColumn &column : columns) {
        const QString field = QLatin1String(column.field);
        // {"CABBR", 80} becomes the column CABBR, captioned 简称, 80 wide. A field missing from the
        // table is captioned with its own name.
        made.append({field, captions.value(field, field), column.width});
    }
    return made;
}

} // namespace zelkor::client
