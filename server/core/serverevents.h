#pragma once
// ServerEvents: how the server raises the events of the sink ServerEvents
// (onShowdown, onDataTableChange, onSendMsg, onClientChange).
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

    // Each answers the number of sessions the event was queued for. An empty
    // target list means every registered session.
    int showdown(const QString &message, const QStringList &targets = {});
    int dataTableChange(const QString &tableName, const QStringList &targets = {});
    int sendMsg(const QString &msgType, const QString &sessionId, const QString &message, const QStringList &targets = {});
    int clientChange(const QString &sessionId, const QString &clientId, const QStringList &targets = {});

private:
    rpc::EventRepository &m_repository;
};

} // namespace zelkor::server
