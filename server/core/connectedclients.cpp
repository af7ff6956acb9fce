// The connected-client list.
#include "server/core/connectedclients.h"

#include "platform/rpc/session.h"

namespace zelkor::server {

// Keeps one row per session behind a mutex and tells a hook about each change. A session's
// creation appends a row with the time, update() fills in the login values, and its deletion
// removes the row. Each changing method releases the lock before it calls changed(), which takes
// the same lock again to copy the hook.
void ConnectedClients::sessionCreated(const QString &sessionId)
{
    {
        std::lock_guard lock(m_mutex);
        m_rows.push_back(ClientRow{sessionId, {}, {}, {}, {}, QDateTime::currentDateTime(), {}, {}, {}});
    }
    changed();
}

void ConnectedClients::sessionDeleted(const QString &sessionId)
{
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_rows, [&](const ClientRow &r) { return r.sessionId == sessionId; });
    }
    changed();
}

void ConnectedClients::update(const rpc::Session &session)
{
    auto text = [&session](const char *name) { return session.value(QLatin1String(name)).toString(); };
    {
        std::lock_guard lock(m_mutex);
        auto it = std::find_if(m_rows.begin(), m_rows.end(), [&](const ClientRow &r) { return r.sessionId == session.id(); });
        // A login can arrive for a session that has no row; the row is then made here, with the
        // current time as its login date.
        if (it == m_rows.end()) {
            m_rows.push_back(ClientRow{session.id(), {}, {}, {}, {}, QDateTime::currentDateTime(), {}, {}, {}});
            // push_back may move the rows and invalidates the end iterator, so the position is
            // taken anew.
            it = std::prev(m_rows.end());
        }
        it->userNo = text("User_No");
        it->userName = text("User_Name");
        it->connName = text("Conn_Name");
        it->accountName = text("Account_Name");
        it->loginIp = text("Login_IP");
        it->clientType = text("ClientType");
    }
    changed();
}

void ConnectedClients::clear()
{
    {
        std::lock_guard lock(m_mutex);
        m_rows.clear();
    }
    changed();
}

// Returns a copy, so the caller can walk it without the lock while sessions come and go.
std::vector<ClientRow> ConnectedClients::rows() const
{
    std::lock_guard lock(m_mutex);
    return m_rows;
}

std::size_t ConnectedClients::count() const
{
    std::lock_guard lock(m_mutex);
    return m_rows.size();
}

void ConnectedClients::setChangedHook(std::function<void()> hook)
{
    std::lock_guard lock(m_mutex);
    m_changed = std::move(hook);
}

void ConnectedClients::changed()
{
    // The hook is copied under the lock and called outside it: it may call count() or rows(),
    // which would deadlock on a mutex this thread still held.
    std::function<void()> hook;
    {
        std::lock_guard lock(m_mutex);
        hook = m_changed;
    }
    if (hook)
        hook();
}

} // namespace zelkor::server
