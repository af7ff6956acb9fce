#pragma once
// CallContext: what a service object knows about the call it serves: the
// caller's session (always the session of the caller's own connection), the
// caller's address, the request's write id, and the server's sessions and
// event repository.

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
    // The write id the request carried (docs/protocol.md § Write ids); empty
    // without one, and for every operation not declared AppliedOnce.
    const QString &writeId() const { return m_writeId; }
    void setWriteId(QString writeId) { m_writeId = std::move(writeId); }
    // SHA-256 of the request's bytes after its write id: the operation, its
    // subject and its body. Empty without a write id.
    const QByteArray &writeDigest() const { return m_writeDigest; }
    void setWriteDigest(QByteArray digest) { m_writeDigest = std::move(digest); }
    EventRepository *events() const { return m_events; }

    // Logout: ends the caller's session (and its event registrations); the
    // connection receives a fresh session for its next calls.
    void endSession();

private:
    std::shared_ptr<Session> m_session;
    QString m_peerAddress;
    QString m_writeId;
    QByteArray m_writeDigest;
    SessionManager *m_sessions;
    EventRepository *m_events;
    std::function<void()> m_endSession;
};

} // namespace zelkor::rpc
