// SessionManager: in-memory sessions.
#include "platform/rpc/sessionmanager.h"

#include <QUuid>

namespace zelkor::rpc {

// Creates, finds and removes sessions in a map guarded by one mutex. Hooks are copied under that
// lock but called after it is released, so a hook may call back into the manager. Callers share
// ownership, so a removed session lives on until its last holder lets go, marked as ended.
std::shared_ptr<Session> SessionManager::create(std::weak_ptr<EventTarget> target)
{
    return add(std::move(target), true);
}

std::shared_ptr<Session> SessionManager::createDetached()
{
    return add({}, false);
}

std::shared_ptr<Session> SessionManager::add(std::weak_ptr<EventTarget> target, bool connected)
{
    auto session = std::make_shared<Session>(QUuid::createUuid().toString(QUuid::WithBraces).toUpper(),
                                             std::move(target), connected);
    Hook hook;
    {
        std::lock_guard lock(m_mutex);
        m_sessions.emplace(session->id(), session);
        hook = m_created;
    }
    if (hook)
        hook(session);
    return session;
}

std::shared_ptr<Session> SessionManager::find(const QString &id) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_sessions.find(id);
    return it == m_sessions.end() ? nullptr : it->second;
}

// Whoever erases the entry does the rest, so concurrent calls for one id run the deleted hook
// once; the others get false.
bool SessionManager::remove(const QString &id)
{
    std::shared_ptr<Session> session;
    Hook hook;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_sessions.find(id);
        if (it == m_sessions.end())
            return false;
        session = it->second;
        m_sessions.erase(it);
        // Marked before the lock is released, so a lookup that misses a removed session implies
        // the mark is already set.
        session->markEnded();
        hook = m_deleted;
    }
    session->unregisterAll();
    if (hook)
        hook(session);
    return true;
}

void SessionManager::removeAll()
{
    // Walks a snapshot, because remove() takes the lock and changes the map. Sessions added after
    // the snapshot stay.
    for (const auto &s : sessions())
        remove(s->id());
}

int SessionManager::removeIdleDetached(std::chrono::milliseconds maxIdle)
{
    // With a limit of 10 minutes at 12:00 the cutoff is 11:50; a session last used exactly then
    // stays.
    const auto cutoff = std::chrono::steady_clock::now() - maxIdle;
    int removed = 0;
    for (const auto &s : sessions()) {
        // remove() comes last, so a session another thread removed first is not counted.
        if (!s->isConnected() && s->lastUsed() < cutoff && remove(s->id()))
            ++removed;
    }
    return removed;
}

std::vector<std::shared_ptr<Session>> SessionManager::sessions() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::shared_ptr<Session>> out;
    out.reserve(m_sessions.size());
    for (const auto &[id, s] : m_sessions)
        out.push_back(s);
    return out;
}

std::size_t SessionManager::count() const
{
    std::lock_guard lock(m_mutex);
    return m_sessions.size();
}

void SessionManager::setCreatedHook(Hook hook)
{
    std::lock_guard lock(m_mutex);
    m_created = std::move(hook);
}

void SessionManager::setDeletedHook(Hook hook)
{
    std::lock_guard lock(m_mutex);
    m_deleted = std::move(hook);
}

} // namespace zelkor::rpc
