// SoapSessions: issue, keep and expire the sessions of SOAP callers.
#include "platform/rpc/soap/soapsessions.h"

#include "platform/rpc/session.h"
#include "platform/rpc/sessionmanager.h"

#include <algorithm>
#include <vector>

namespace zelkor::rpc::soap {

// Each SOAP call is bracketed by acquire, which finds or creates its session, and release, which
// decides whether the id stays in m_lastUse. That map of id to last use is the table of accepted
// ids, guarded by m_mutex together with the clock. The session manager can end a session on its
// own, so both steps ask it whether the id still exists. Ids leave the map under the lock, but
// their sessions are ended after it is given up.
SoapSessions::SoapSessions(SessionManager &sessions, std::chrono::seconds idleTime, int maxSessions)
    : m_sessions(sessions), m_idleTime(idleTime), m_maxSessions(std::max(1, maxSessions)),
      m_clock([] { return std::chrono::steady_clock::now(); })
{
}

void SoapSessions::setClock(Clock clock)
{
    std::lock_guard lock(m_mutex);
    m_clock = std::move(clock);
}

SoapSessions::Lease SoapSessions::acquire(const QString &sessionId)
{
    // Runs before the lookup, so a session past its idle time cannot be revived by the call that
    // names it, and before the lock, because it takes m_mutex itself.
    expireIdle();
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_lastUse.find(sessionId.toUpper());
        if (it != m_lastUse.end()) {
            if (auto session = m_sessions.find(it->first)) {
                it->second = m_clock();
                session->touch();
                return {std::move(session), false};
            }
            m_lastUse.erase(it);  // ended meanwhile (logout, cut off)
        }
    }
    return {m_sessions.createDetached(), true};
}

QString SoapSessions::release(const Lease &lease)
{
    const QString id = lease.session->id();
    if (!m_sessions.find(id)) {
        std::lock_guard lock(m_mutex);
        m_lastUse.erase(id);
        return {};
    }
    // Only a fresh session is dropped for being empty; one kept earlier stays even if this call
    // cleared its values.
    if (lease.fresh && lease.session->values().isEmpty()) {
        m_sessions.remove(id);
        return {};
    }
    std::vector<QString> evicted;
    {
        std::lock_guard lock(m_mutex);
        // Makes room before inserting: with a maximum of 2 and 2 kept, one goes and the new id
        // makes 2 again. The constructor's minimum of 1 means takeOldestLocked never meets an
        // empty map.
        while (lease.fresh && static_cast<int>(m_lastUse.size()) >= m_maxSessions)
            evicted.push_back(takeOldestLocked());
        m_lastUse[id] = m_clock();
    }
    endSessions(evicted);
    return id;
}

int SoapSessions::expireIdle()
{
    std::vector<QString> idle;
    {
        std::lock_guard lock(m_mutex);
        const auto now = m_clock();
        for (auto it = m_lastUse.begin(); it != m_lastUse.end();) {
            if (now - it->second > m_idleTime) {
                idle.push_back(it->first);
                it = m_lastUse.erase(it);
            } else {
                ++it;
            }
        }
    }
    endSessions(idle);
    return static_cast<int>(idle.size());
}

std::size_t SoapSessions::count() const
{
    std::lock_guard lock(m_mutex);
    return m_lastUse.size();
}

QString SoapSessions::takeOldestLocked()
{
    const auto oldest = std::min_element(m_lastUse.begin(), m_lastUse.end(),
                                         [](const auto &a, const auto &b) { return a.second < b.second; });
    const QString id = oldest->first;
    m_lastUse.erase(oldest);
    return id;
}

void SoapSessions::endSessions(const std::vector<QString> &ids)
{
    // Outside the lock: the manager's hooks (the connected-client list) may take their time.
    for (const auto &id : ids)
        m_sessions.remove(id);
}

} // namespace zelkor::rpc::soap
