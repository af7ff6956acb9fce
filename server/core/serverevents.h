#pragma once
// ServerEvents: the server's writer of the sink "ServerEvents" (onShowdown,
// onDataTableChange, onSendMsg, onClientChange; every parameter Utf8String).
// Events are written with the all-zero GUID as sender, so the caller's own
// session receives them too; a target list narrows them to named sessions.

#include <QString>
#include <QStringList>

namespace zelkor::rpc {
class EventRepository;
}

namespace zelkor::server {

class ServerEvents
{
public:
    explicit ServerEvents(rpc::EventRepository &repository) : m_repository(repository) {}

    static QString sinkName() { return QStringLiteral("ServerEvents"); }
    static QString nullSender() { return QStringLiteral("{00000000-0000-0000-0000-000000000000}"); }

    // Each answers the number of sessions the event was queued for. An empty
    // target list means every registered session.
    int showdown(const QString &message, const QStringList &targets = {});
    int dataTableChange(const QString &tableName, const QStringList &targets = {});
    int sendMsg(const QString &msgType, const QString &sessionId, const QString &message, const QStringList &targets = {});
    int clientChange(const QString &sessionId, const QString &clientId, const QStringList &targets = {});

private:
    int raise(const QString &event, const QStringList &values, const QStringList &targets);

    rpc::EventRepository &m_repository;
};

} // namespace zelkor::server
