#pragma once
// CallContext: what a service object knows about the call it serves: the
// caller's session (always the session of the caller's own connection), the
// caller's address, and the server's sessions and event repository.

#include <QString>

#include <functional>
#include <memory>

namespace zelkor::rpc {

class EventRepository;
class Session;
class SessionManager;

class CallContext
{
public:
    CallContext(std::shared_ptr<Session> session, QString peerAddress, SessionManager *sessions,
                EventRepository *events, std::function<void()> endSession = {});

    // Null when the server has ended this connection's session.
    const std::shared_ptr<Session> &session() const { return m_session; }
    QString sessionId() const;
    const QString &peerAddress() const { return m_peerAddress; }
    SessionManager *sessions() const { return m_sessions; }
    EventRepository *events() const { return m_events; }

    // Logout: ends the caller's session (and its event registrations); the
    // connection receives a fresh session for its next calls.
    void endSession();

private:
    std::shared_ptr<Session> m_session;
    QString m_peerAddress;
    SessionManager *m_sessions;
    EventRepository *m_events;
    std::function<void()> m_endSession;
};

} // namespace zelkor::rpc
