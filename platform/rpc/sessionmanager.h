#pragma once
// SessionManager: the server's sessions in memory, by GUID text (with braces).
// Sessions never expire by time; they end when their connection closes or when
// the server ends them. Hooks tell the server core when a session is created
// and deleted (it keeps its connected-client list with them); they run on the
// thread that caused the change, outside the manager's lock.

#include "platform/rpc/session.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace zelkor::rpc {

class SessionManager
{
public:
    using Hook = std::function<void(const std::shared_ptr<Session> &)>;

    // A session bound to a connection (its event target), or without one (SOAP callers).
    std::shared_ptr<Session> create(std::weak_ptr<EventTarget> target);
    std::shared_ptr<Session> createDetached();
    std::shared_ptr<Session> find(const QString &id) const;
    // Ends a session: its event registrations end with it. False when unknown.
    bool remove(const QString &id);
    void removeAll();
    // Ends the sessions without a connection that were idle longer than maxIdle;
    // sessions of TCP connections never expire by time. Returns how many ended.
    int removeIdleDetached(std::chrono::milliseconds maxIdle);
    std::vector<std::shared_ptr<Session>> sessions() const;
    std::size_t count() const;

    void setCreatedHook(Hook hook);
    void setDeletedHook(Hook hook);

private:
    std::shared_ptr<Session> add(std::weak_ptr<EventTarget> target, bool connected);

    mutable std::mutex m_mutex;
    std::map<QString, std::shared_ptr<Session>> m_sessions;
    Hook m_created;
    Hook m_deleted;
};

} // namespace zelkor::rpc
