#pragma once
// SoapSessions: the sessions of SOAP callers (detached sessions of the session
// manager). HTTP has no connection to bind a session to, so a SOAP session is
// named by its id in the SessionID header,
// and only ids this table issued are accepted there (a binary-channel session
// can never be taken over through SOAP). A call without a known id gets a
// fresh session; the session is kept only when the call stored something in
// it (a login did), otherwise it ends with the call. Kept sessions expire when
// they stay idle longer than the idle time, and the table never holds more
// than its maximum (the least recently used one goes first).

#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace zelkor::rpc {
class Session;
class SessionManager;
}

namespace zelkor::rpc::soap {

class SoapSessions
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    SoapSessions(SessionManager &sessions, std::chrono::seconds idleTime, int maxSessions);

    // For the tests: a clock they can move.
    void setClock(Clock clock);
    std::chrono::seconds idleTime() const { return m_idleTime; }

    struct Lease {
        std::shared_ptr<Session> session;
        bool fresh = false;
    };
    // The session the header names, or a fresh one.
    Lease acquire(const QString &sessionId);
    // After the call: keeps the session (and returns its id) or ends it
    // (and returns an empty text).
    QString release(const Lease &lease);

    // Ends the sessions idle longer than the idle time; returns how many.
    int expireIdle();
    std::size_t count() const;

private:
    QString takeOldestLocked();
    void endSessions(const std::vector<QString> &ids);

    SessionManager &m_sessions;
    const std::chrono::seconds m_idleTime;
    const int m_maxSessions;
    Clock m_clock;
    mutable std::mutex m_mutex;
    std::map<QString, std::chrono::steady_clock::time_point> m_lastUse;
};

} // namespace zelkor::rpc::soap
