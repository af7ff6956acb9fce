// Writing the server's events.
#include "server/core/serverevents.h"

#include "contract/constants.h"
#include "contract/tserverevents_writer.h"

namespace zelkor::server {

namespace {
// Builds a fresh writer for each event, so one call's target list cannot carry over to the next.
contract::TServerEvents_Writer writerFor(rpc::EventRepository &repository, const QStringList &targets)
{
    contract::TServerEvents_Writer writer(repository);
    writer.TargetSessionList() = targets;
    writer.SetSkipSender(false);
    return writer;
}
} // namespace

// The message tells the two cases apart: ServerCore sends an empty text when the whole server
// closes and the session's own id when it cuts one off.
int ServerEvents::showdown(const QString &message, const QStringList &targets)
{
    return writerFor(m_repository, targets).onShowdown(contract::kNoSender, message);
}

int ServerEvents::dataTableChange(const QString &tableName, const QStringList &targets)
{
    return writerFor(m_repository, targets).onDataTableChange(contract::kNoSender, tableName);
}

// sessionId is part of the event's content and selects nobody; only targets does. A notice to one
// session therefore passes the id twice, as sendNotice() does.
int ServerEvents::sendMsg(const QString &msgType, const QString &sessionId, const QString &message,
                          const QStringList &targets)
{
    return writerFor(m_repository, targets).onSendMsg(contract::kNoSender, msgType, sessionId, message);
}

int ServerEvents::clientChange(const QString &sessionId, const QString &clientId, const QStringList &targets)
{
    return writerFor(m_repository, targets).onClientChange(contract::kNoSender, sessionId, clientId);
}

} // namespace zelkor::server
