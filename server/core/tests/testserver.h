#pragma once
// A running server for the end-to-end tests: a temporary home with accounts
// made from the template, the core started on free loopback ports, and test
// clients that talk to it through the contract's proxies like the desktop
// client does (one channel each, events recorded in order).

#include "testhome.h"

#include "contract/iserverevents.h"
#include "contract/tdataservice_proxy.h"
#include "contract/tloginservice_proxy.h"
#include "contract/trfcservice_proxy.h"
#include "platform/data/tablestream.h"
#include "platform/rpc/clientchannel.h"
#include "platform/rpc/eventreceiver.h"
#include "server/core/servercore.h"

#include <QProcess>
#include <QStringList>

#include <functional>
#include <memory>

namespace zelkor::server::testing {

class TestServer
{
public:
    // Creates the named accounts (each with a second operator 张三, password
    // "secret", and a disabled operator 李四), then starts the core.
    // Accounts listed in outdated get the schema version "1.100" (they need upgrading).
    explicit TestServer(const QStringList &accounts, bool serverMode = false,
                        const std::function<void(ServerSettings &)> &adjust = {}, const QStringList &outdated = {});
    ~TestServer();

    // Stops the core and starts a new one on the same home, as a restarted
    // server process would (new ports: clients connect again); whileStopped
    // runs in between (a file put back by hand).
    void restart(const std::function<void()> &whileStopped = {});
    // The core's ports, stopped, opened again on the given port with the
    // sessions forgotten: the same server back on its address, as after a
    // restart that kept the port (clients log in again).
    void startPortsOn(quint16 tcpPort);

    ServerCore &core() { return *m_core; }
    const QString &home() const { return m_home.path(); }
    bool ok() const { return m_ok; }

    static constexpr int kZhangId = 2;
    static constexpr int kLiId = 3;

private:
    void startCore();
    void stopCore();

    TestHome m_home;
    std::unique_ptr<ServerCore> m_core;
    bool m_ok = false;
};

// One desktop-like client: a channel, the proxies and the events it received.
class TestClient : public contract::IServerEvents
{
public:
    explicit TestClient(quint16 port);
    ~TestClient() override;

    rpc::ClientChannel channel;
    contract::TLoginService_Proxy login {channel};
    contract::TDataService_Proxy data {channel};
    contract::TRFCService_Proxy rfc {channel};

    // Logs in (admin: operator 1 with the empty password) and registers for events.
    bool logIn(const QString &account, int operId = 1, const QString &password = QString());
    // Logs in as admin to a server program this test started, as soon as it
    // takes logins (it opens its port once it has started, however long that
    // takes on a loaded machine); false when the program ended first.
    bool logInOnceServing(const QProcess &program, const QString &account);
    QString sessionId() const { return m_sessionId; }

    // Events as "name|value|value".
    QStringList events;
    // Waits (processing events) until pred holds; false after the wait a
    // loaded machine needs (testing/eventwait.h).
    bool waitFor(const std::function<bool()> &pred);
    bool waitForEvent(const QString &event);

    // A raw SELECT read into a table.
    data::DataTable select(const QString &sql);

    void onShowdown(const QString &AMsg) override;
    void onDataTableChange(const QString &ATableName) override;
    void onSendMsg(const QString &AMsgType, const QString &ASessionID, const QString &AMsg) override;
    void onClientChange(const QString &ASessionID, const QString &AClientID) override;

private:
    std::unique_ptr<rpc::EventReceiver> m_receiver;
    QString m_sessionId;
};

} // namespace zelkor::server::testing
