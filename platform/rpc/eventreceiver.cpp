// EventReceiver: registration with the server and dispatch to the handlers.
#include "platform/rpc/eventreceiver.h"

namespace zelkor::rpc {

// Events pass two gates here: the sink must be in the active set, and a handler must be bound
// under the pair of sink and event name. Activation fills that set after registering with the
// server; a disconnect empties it but keeps the handlers, so only activation has to be repeated.
EventReceiver::EventReceiver(ClientChannel &channel, QString library, QObject *parent)
    : QObject(parent), m_channel(channel), m_library(std::move(library))
{
    connect(&m_channel, &ClientChannel::eventReceived, this, &EventReceiver::dispatch);
    connect(&m_channel, &ClientChannel::disconnected, this, [this] { m_active.clear(); });
}

void EventReceiver::activate(const QString &sink)
{
    m_channel.call(m_library, QLatin1String(protocol::kPlatformService),
                   QLatin1String(protocol::kRegisterEventsOperation), {Value::utf8(sink)});
    // Not reached when the call throws, so a failed registration leaves the sink inactive.
    m_active.insert(sink);
}

void EventReceiver::deactivate(const QString &sink)
{
    // Removed before the call, so delivery stops even if the call throws.
    m_active.remove(sink);
    if (m_channel.isOpen())
        m_channel.call(m_library, QLatin1String(protocol::kPlatformService),
                       QLatin1String(protocol::kUnregisterEventsOperation), {Value::utf8(sink)});
}

void EventReceiver::dispatch(const Message &event)
{
    if (!m_active.contains(event.service))
        return;
    const auto it = m_handlers.find({event.service, event.operation});
    if (it == m_handlers.end())
        return;
    try {
        it->second(event.values);
    } catch (const RpcError &e) {
        emit eventFailed(event.service, event.operation, e.message());
    }
}

} // namespace zelkor::rpc
