// Parts of the plan and summary lists.
#include "client/work/worklistparts.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/toperdata.h"
#include "platform/data/sqltext.h"


namespace zelkor::client::worklists {

// Builds the filter text of the plan and summary lists and the columns of the items' extension
// fields. WorkListFilter joins the search, the creation dates from CreatedWithin, the type and the
// operator's rights into one condition. It returns text and changes no table; the caller sets it
// as the filter.
QString CreatedWithin(const QDate &from, const QDate &to)
{
    // Before the next day's start: the last day's last second has fractions.
    return QStringLiteral(" CREATEDATE >= %1 And CREATEDATE < %2")
        .arg(data::QuotedStr(from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00")),
             data::QuotedStr(to.addDays(1).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00")));
}

QString WorkListFilter(const WorkListConditions &c)
{
    QString filter;
    if (!c.search.isEmpty()) {
        const QString like = data::QuotedStr(QLatin1Char('%') + c.search + QLatin1Char('%'));
        QStringList parts;
        for (const QString &field : c.searchFields)
            parts << field + QStringLiteral(" Like ") + like;
        // The brackets keep the Or terms together, since And binds tighter. The date condition
        // always follows, so this part can end in And and the later ones can begin with it.
        filter = QStringLiteral(" (") + parts.join(QStringLiteral(" Or ")) + QStringLiteral(") And ");
    }
    filter += CreatedWithin(c.from, c.to);
    if (c.type >= 0)
        filter += QStringLiteral(" And %1 = %2").arg(c.typeField).arg(c.type);
    // The widest right wins: all records add no condition, the department's right limits by
    // DEPTID, and neither leaves the operator's own USERID. Without an operator the value compared
    // is -1.
    if (!HoldsRight(c.allRight)) {
        if (HoldsRight(c.deptRight))
            filter += QStringLiteral(" And DEPTID = %1").arg(OperData ? OperData->DeptID : -1);
        else
            filter += QStringLiteral(" And USERID = %1").arg(OperData ? OperData->OperID : -1);
    }
    if (c.hideDeparted)
        filter += QStringLiteral(" And  USERSTATE =1 ");
    return filter;
}

QList<widgets::DataGrid::Column> ItemExtensionColumns()
{
    QList<widgets::DataGrid::Column> columns;
    for (int n = 1; n <= 4; ++n)
        columns.append({QStringLiteral("EXTEXT%1").arg(n), QStringLiteral("扩展字段%1").arg(n), 90});
    return columns;
}

} // namespace zelkor::client::worklists
