#pragma once
// ServerCore: the application server without its window. It owns the
// settings, the account list and its connection definitions, the sessions and
// the connected-client list, the event repository, the TCP server of the
// binary channel, the document store and the web calls, and the timers of the
// main thread (scheduled backup check, public-pool job).
//
// Life: construct (reads Corvane.ini and AccountSet.xml from the home folder),
// start() (opens the ports, checks the database engine, connects the usable
// accounts, arms the timers), then closeSequence() and, after a short wait,
// stopPorts() when the server ends.

#include "platform/data/schema.h"
#include "platform/dataservice/rowchecks.h"
#include "platform/rpc/dispatcher.h"
#include "platform/rpc/eventrepository.h"
#include "platform/rpc/rpcserver.h"
#include "platform/rpc/servicelibrary.h"
#include "platform/rpc/soap/soapendpoint.h"
#include "platform/rpc/sessionmanager.h"
#include "server/core/accountadministration.h"
#include "server/core/accountlist.h"
#include "server/core/accountlocks.h"
#include "server/core/accountmaintenance.h"
#include "server/core/accountupgrade.h"
#include "server/core/accountregistry.h"
#include "server/core/connectedclients.h"
#include "server/core/documentstore.h"
#include "server/core/serverevents.h"
#include "server/core/serversettings.h"
#include "server/core/webclientcalls.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>

namespace zelkor::server {

struct StartOptions {
    // Address the ports listen on; the tests use 127.0.0.1.
    QString listenAddress = QStringLiteral("0.0.0.0");
    // Ports that override the settings (0: a free port), for tests.
    std::optional<quint16> tcpPort;
    std::optional<quint16> webPort;
    int workerThreads = 8;
};

class ServerCore : public QObject
{
    Q_OBJECT
public:
    explicit ServerCore(const QString &homeFolder, QObject *parent = nullptr);
    ~ServerCore() override;

    // The version a client must send to log in: major.minor.release.
    static QString serverVersion();

    // The start-up: ports, engine check, connections, timers. A port that is
    // taken is logged and the rest goes on (as the window's start-up does).
    void start(const StartOptions &options = {});
    // The close sequence: pools cleared, onShowdown("") to every client,
    // sessions cleared, timers stopped. The ports stay open so that the
    // events reach the clients; stopPorts() ends them (after the wait).
    void closeSequence();
    void stopPorts();
    // Cuts one session off: onShowdown with its id to it, then the session ends.
    bool cutOff(const QString &sessionId);
    // A notice from the server's operator: to one session, or (empty id) to all.
    int sendNotice(const QString &sessionId, const QString &msgType, const QString &text);

    // The account name, connection name of a logged-in session whose account
    // is still usable; none otherwise (every account-bound call checks this).
    struct SessionAccount {
        QString connName;
        QString accountName;
    };
    std::optional<SessionAccount> sessionAccount(const rpc::Session *session) const;
    // The ids of the sessions logged into the same account, by its connection
    // definition (events that stay inside the account).
    QStringList sessionsOn(const SessionAccount &account) const;

    // What went wrong in the last start(), in the words the window shows as
    // warnings (a port taken, the database engine unusable); empty when all went well.
    const QStringList &startProblems() const { return m_startProblems; }

    quint16 tcpPort() const { return m_tcpPort; }
    quint16 webPort() const { return m_webPort; }
    bool tcpRunning() const { return m_tcpPort != 0; }

    ServerSettings &settings() { return m_settings; }
    const ServerSettings &settings() const { return m_settings; }
    AccountList &accounts() { return m_accounts; }
    AccountRegistry &registry() { return m_registry; }
    const AccountRegistry &registry() const { return m_registry; }
    AccountAdministration &administration() { return m_administration; }
    AccountMaintenance &maintenance() { return m_maintenance; }
    AccountUpgrade &upgrade() { return m_upgrade; }
    // One lock per account for the work on its file outside the data service.
    AccountLocks &accountLocks() { return m_accountLocks; }
    // Whether a client is logged into the named account (case ignored).
    bool clientsOn(const QString &accountName) const;

    // The settings dialog's save: ports checked (1 to 65535, TCP and web
    // different), Corvane.ini written, the backup timer switched at once and
    // each account's automatic-backup flag stored (name -> flag). A failure
    // answers its text; nothing is swallowed.
    AdminOutcome saveSettings(const ServerSettings &values, const std::vector<std::pair<QString, bool>> &autoBackup);
    rpc::ServiceLibrary &library() { return *m_library; }
    rpc::Dispatcher &dispatcher() { return m_dispatcher; }
    rpc::SessionManager &sessions() { return m_sessions; }
    rpc::EventRepository &eventRepository() { return m_eventRepository; }
    ServerEvents &events() { return m_events; }
    ConnectedClients &clients() { return m_clients; }
    DocumentStore &documents() { return *m_documents; }
    WebClientCalls &webCalls() { return m_webCalls; }
    // The data service's datasets and commands, and the login and call-log schemas (read-only, shared).
    const data::Schema &dataSchema() const { return m_dataSchema; }
    const data::Schema &loginSchema() const { return m_loginSchema; }
    const data::Schema &commSchema() const { return m_commSchema; }
    // The server's own checks of saved rows, by the table they guard.
    const data::RowChecks &rowChecks() const { return m_rowChecks; }

    QTimer &backupTimer() { return m_backupTimer; }
    QTimer &publicPoolTimer() { return m_publicPoolTimer; }
    QTimer &publicPoolStarter() { return m_publicPoolStarter; }

    rpc::soap::SoapEndpoint &soap() { return *m_soap; }

signals:
    // The timers' jobs (the scheduled backup, the public-pool run).
    void backupCheckDue();
    // A scheduled backup pass ran: its corner notice.
    void scheduledBackupDone(const QString &notice);
    void publicPoolRunDue();
    void clientsChanged();

private:
    void onBackupTimer();
    void onPublicPoolTimer();
    void onPublicPoolStarter();

    ServerSettings m_settings;
    data::Schema m_dataSchema;
    data::Schema m_loginSchema;
    data::Schema m_commSchema;
    data::RowChecks m_rowChecks;
    AccountList m_accounts;
    AccountRegistry m_registry;
    AccountAdministration m_administration;
    AccountLocks m_accountLocks;
    AccountMaintenance m_maintenance;
    AccountUpgrade m_upgrade;
    std::unique_ptr<rpc::ServiceLibrary> m_library;
    rpc::Dispatcher m_dispatcher;
    rpc::SessionManager m_sessions;
    rpc::EventRepository m_eventRepository;
    ServerEvents m_events;
    ConnectedClients m_clients;
    std::unique_ptr<DocumentStore> m_documents;
    WebClientCalls m_webCalls;
    std::unique_ptr<rpc::RpcServer> m_rpcServer;
    std::unique_ptr<rpc::soap::SoapEndpoint> m_soap;
    quint16 m_tcpPort = 0;
    quint16 m_webPort = 0;
    QStringList m_startProblems;

    QTimer m_backupTimer;
    QTimer m_publicPoolTimer;
    QTimer m_publicPoolStarter;
};

} // namespace zelkor::server
