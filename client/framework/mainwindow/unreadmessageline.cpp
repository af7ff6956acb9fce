// The receiver line of an unread short message.
#include "client/framework/mainwindow/unreadmessageline.h"

#include "client/framework/data/failurereport.h"
#include "client/framework/data/logagain.h"
#include "client/framework/data/remotehelpers.h"
#include "platform/data/memtable.h"

#include <QDateTime>

namespace zelkor::client {

bool ReadMessageLine(data::MemTable &line, int lineId)
{
    line.close();
    UseRemoteSource(line, QStringLiteral("SMSLIST"));
    line.setWhere(QStringLiteral("R.ID = %1").arg(lineId));
    line.open();
    return !line.isEmpty() && line.value(QStringLiteral("ISDELETE")).toInt() == 0;
}

bool MessageLineUnread(const data::MemTable &line)
{
    return line.isOpen() && !line.isEmpty() && line.value(QStringLiteral("ISREAD")).toInt() == 0;
}

bool MarkMessageLineRead(data::MemTable &line)
{
    if (!MessageLineUnread(line))
        return false;
    // The message was shown: a mark that cannot be sent asks nothing; the
    // line stays unread and the panel lists it again.
    const QuietAboutLostConnection quiet;
    try {
        line.edit();
        line.setValue(QStringLiteral("ISREAD"), 1);
        line.setValue(QStringLiteral("READTIME"), QDateTime::currentDateTime());
        line.post();
        line.applyUpdates();
    } catch (const std::exception &error) {
        if (line.state() != data::MemTable::State::Browse)
            line.cancel();
        line.cancelPendingChanges();
        ReportFailure(QStringLiteral("标记短消息已读"), error, FailureAudience::Log);
        return false;
    }
    try {
        RefreshCachedTable(QStringLiteral("SMSINFO"));
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("刷新短消息列表"), error, FailureAudience::Log);
    }
    return true;
}

} // namespace zelkor::client
