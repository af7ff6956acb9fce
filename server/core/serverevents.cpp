// Writing the server's events.
#include "server/core/serverevents.h"

#include "platform/rpc/eventrepository.h"

namespace zelkor::server {

int ServerEvents::showdown(const QString &message, const QStringList &targets)
{
    return raise(QStringLiteral("onShowdown"), {message}, targets);
}

int ServerEvents::dataTableChange(const QString &tableName, const QStringList &targets)
{
    return raise(QStringLiteral("onDataTableChange"), {tableName}, targets);
}

int ServerEvents::sendMsg(const QString &msgType, const QString &sessionId, const QString &message,
                          const QStringList &targets)
{
    return raise(QStringLiteral("onSendMsg"), {msgType, sessionId, message}, targets);
}

int ServerEvents::clientChange(const QString &sessionId, const QString &clientId, const QStringList &targets)
{
    return raise(QStringLiteral("onClientChange"), {sessionId, clientId}, targets);
}

int ServerEvents::raise(const QString &event, const QStringList &values, const QStringList &targets)
{
    std::vector<rpc::Value> wire;
    for (const QString &v : values)
        wire.push_back(rpc::Value::utf8(v));
    return m_repository.store(sinkName(), event, wire, rpc::EventDelivery{nullSender(), targets, false, false});
}

} // namespace zelkor::server
