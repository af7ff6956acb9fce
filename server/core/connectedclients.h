#pragma once
// ConnectedClients: the connected-client list, one row per session, kept by
// the session manager's hooks and filled by the logins. Its own lock guards
// every change and walk; the window reads copies.

#include <QDateTime>
#include <QString>

#include <functional>
#include <mutex>
#include <vector>

namespace zelkor::rpc {
class Session;
}

namespace zelkor::server {

struct ClientRow {
    QString sessionId;
    QString userNo;
    QString userName;
    QString connName;
    QString accountName;
    QDateTime loginDate;
    QString loginIp;
    QString useDns;  // never filled
    QString clientType;
};

class ConnectedClients
{
public:
    void sessionCreated(const QString &sessionId);
    void sessionDeleted(const QString &sessionId);
    // Copies the session's login values into its row (appending one when missing).
    void update(const rpc::Session &session);
    void clear();

    std::vector<ClientRow> rows() const;
    std::size_t count() const;

    // Called after every change (the window refreshes its count from it).
    void setChangedHook(std::function<void()> hook);

private:
    void changed();

    mutable std::mutex m_mutex;
    std::vector<ClientRow> m_rows;
    std::function<void()> m_changed;
};

} // namespace zelkor::server
