#pragma once
// The client's world for tests: the real server (its core in this process,
// on a free loopback port, with the account "演示帐套" made from the template,
// operators 1 管理员 with the empty password and 2 张三 with "secret"), a
// temporary client home, and a client context (DM, PubVars, OperData and
// LogData) pointed at that server. LogIn does what a successful login does.

#include "testserver.h"

#include "platform/db/connectionparams.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace zelkor::client {
class ClientContext;
}

namespace zelkor::db {
class Attachment;
}

namespace zelkor::client::testing {

class ClientFixture
{
public:
    // extraAccounts: further accounts on the same server (made like the first);
    // adjust changes the server's settings before it starts.
    explicit ClientFixture(const QStringList &extraAccounts = {},
                           const std::function<void(server::ServerSettings &)> &adjust = {});
    ~ClientFixture();
    ClientFixture(const ClientFixture &) = delete;
    ClientFixture &operator=(const ClientFixture &) = delete;

    static QString accountName() { return QStringLiteral("演示帐套"); }

    bool ok() const;
    server::testing::TestServer &server() { return *m_server; }
    quint16 port() const;
    const QString &home() const { return m_homePath; }

    // Logs the operator in on DM's channel, fills OperData and registers the
    // events, as the login dialog and the main window's start-up do.
    bool LogIn(int operId = 1, const QString &password = QString());

    // Runs the event loop until pred holds; false after 10 s.
    static bool waitFor(const std::function<bool()> &pred, int timeoutMs = 10000);
    // How to open the account's database directly (a connection of a test's own).
    db::ConnectionParams accountParams() const;
    // Runs SQL on the account directly (seeding rows of a test); after a
    // schema change the server's pooled connections are let go.
    void execOnAccount(const QString &sql);
    // Runs the statements in order in one transaction: many rows in one commit.
    void execOnAccount(const QStringList &statements);

private:
    std::unique_ptr<server::testing::TestServer> m_server;
    // A connection to the account for the fixture's life, which seeds run on:
    // while no attachment holds the file the engine closes it, and each
    // opening after that (a seed, the server's first connection) costs most
    // of a second.
    std::unique_ptr<db::Attachment> m_seed;
    std::unique_ptr<ClientContext> m_context;
    QTemporaryDir m_home;
    QString m_homePath;
};

} // namespace zelkor::client::testing
