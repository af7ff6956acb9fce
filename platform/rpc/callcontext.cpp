// CallContext accessors.
#include "platform/rpc/callcontext.h"

#include "platform/rpc/session.h"
#include "platform/rpc/sessionmanager.h"

namespace zelkor::rpc {

// Keeps what one call knows of its caller and lets the call end its session. A null session yields
// an empty id.
CallContext::CallContext(std::shared_ptr<Session> session, QString peerAddress, SessionManager *sessions,
                         EventRepository *events, std::function<void()> endSession)
    : m_session(std::move(session)), m_peerAddress(std::move(peerAddress)), m_sessions(sessions),
      m_events(events), m_endSession(std::move(endSession))
{
}

QString CallContext::sessionId() const
{
    return m_session ? m_session->id() : QString();
}

void CallContext::endSession()
{
    // The callback takes precedence over removal through the manager; lacking both, nothing
    // happens.
    if (m_endSession) {
        m_endSession();
    } else if (m_session && m_sessions) {
        m_sessions->remove(m_session->id());
    }
}

} // namespace zelkor::rpc
