// Session values and event-sink registrations.
#include "platform/rpc/session.h"

namespace zelkor::rpc {

// Keeps one client's values and sink names under a single mutex and passes event bodies to its
// target. The target is held weakly, so a session never keeps its connection alive. Reading or
// changing values does not count as use; only touch() moves the last-used time.
Session::Session(const QString &id, std::weak_ptr<EventTarget> target, bool connected)
    : m_id(id), m_target(std::move(target)), m_connected(connected)
{
}

void Session::touch()
{
    std::lock_guard lock(m_mutex);
    m_lastUsed = std::chrono::steady_clock::now();
}

std::chrono::steady_clock::time_point Session::lastUsed() const
{
    std::lock_guard lock(m_mutex);
    return m_lastUsed;
}

// An unknown name gives an invalid QVariant.
QVariant Session::value(const QString &name) const
{
    std::lock_guard lock(m_mutex);
    return m_values.value(name);
}

void Session::setValue(const QString &name, const QVariant &value)
{
    std::lock_guard lock(m_mutex);
    m_values.insert(name, value);
}

// Returns a copy, so the caller can walk it without the lock.
QHash<QString, QVariant> Session::values() const
{
    std::lock_guard lock(m_mutex);
    return m_values;
}

bool Session::isRegistered(const QString &sink) const
{
    std::lock_guard lock(m_mutex);
    return m_sinks.contains(sink);
}

void Session::registerSink(const QString &sink)
{
    std::lock_guard lock(m_mutex);
    m_sinks.insert(sink);
}

void Session::unregisterSink(const QString &sink)
{
    std::lock_guard lock(m_mutex);
    m_sinks.remove(sink);
}

void Session::unregisterAll()
{
    std::lock_guard lock(m_mutex);
    m_sinks.clear();
}

// The locked pointer keeps the target alive during the push, which runs outside the session's
// mutex. A target that refuses the event also gives false.
bool Session::deliver(const QByteArray &eventBody) const
{
    const std::shared_ptr<EventTarget> target = m_target.lock();
    return target && target->pushEvent(eventBody);
}

} // namespace zelkor::rpc
