// The statements and filters of the short message windows.
#include "client/collaboration/messagequeries.h"

#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "platform/data/memtable.h"
#include "platform/data/sqltext.h"

#include <QDateTime>

namespace zelkor::client {

// The condition relies on the aliases S and R, which the statement it joins must define. The one
// id fills both places of %1.
QString BuildMessageListWhere(int operId)
{
    return QStringLiteral("(S.SENDUSER = %1 Or R.RECVUSER = %1)").arg(operId);
}

// The result starts with a space and no "And". The days 2026-03-01 to 2026-03-31 become >=
// 2026-03-01 00:00:00 and < 2026-04-01 00:00:00, which keeps the whole last day.
QString BuildMessageListFilter(const QDate &from, const QDate &to, ReadState state, const QString &search)
{
    // Before the next day's start: the last day's last second has fractions.
    QString filter = QStringLiteral(" CREATETIME >= %1 And CREATETIME < %2")
                         .arg(data::QuotedStr(from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00")),
                              data::QuotedStr(to.addDays(1).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00")));
    // All adds no condition here, so read and unread lines both stay.
    if (state == ReadState::Unread)
        filter += QStringLiteral(" And ISREAD = 0");
    else if (state == ReadState::Read)
        filter += QStringLiteral(" And ISREAD = 1");
    filter += QStringLiteral(" And ISDELETE = 0");
    const QString text = search.trimmed();
    // The % signs are added before quoting, so they stand inside the literal.
    if (!text.isEmpty())
        filter += QStringLiteral(" And SMCONTEXT Like ") + data::QuotedStr(QLatin1Char('%') + text + QLatin1Char('%'));
    return filter;
}

} // namespace zelkor::client
