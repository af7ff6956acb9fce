// The application server's core: start-up, close, cut-off and notices.
#include "server/core/servercore.h"

#include "server/core/clientnumbercheck.h"
#include "server/core/publicpooljob.h"

#include "common/version.h"
#include "contract/servicelibrary.h"
#include "platform/rpc/rpcerror.h"
#include "platform/rpc/session.h"
#include "platform/data/schemaloader.h"
#include "server/core/serverlog.h"

// The schema files are compiled into the library; a static library's resources
// must be registered by name, outside any namespace.
static void registerSchemaResources()
{
    Q_INIT_RESOURCE(datasets);
}

namespace zelkor::server {

namespace {
// Milliseconds: ten minutes between backup checks, thirty between public-pool runs, one minute for
// the starter.
constexpr int kBackupInterval = 600000;
constexpr int kPublicPoolInterval = 1800000;
constexpr int kPublicPoolFirstRun = 60000;
} // namespace

// Members are built in the order the header declares them, not in the order written here:
// m_settings first, since accountListPath comes from it, then the schemas, the first of which
// registers the resources before reading them. m_accountLocks likewise precedes the two objects
// that receive it. Moving a member in the header can therefore hand one object to another before
// it is built.
ServerCore::ServerCore(const QString &homeFolder, QObject *parent)
    : QObject(parent),
      m_settings(ServerSettings::load(homeFolder)),
      m_dataSchema((registerSchemaResources(), data::SchemaLoader::loadDirectory(QStringLiteral(":/schema/datasets")))),
      m_loginSchema(data::SchemaLoader::loadFiles({QStringLiteral(":/schema/login/login.sql")})),
      m_commSchema(data::SchemaLoader::loadFiles({QStringLiteral(":/schema/comm/calllog.sql")})),
      m_accounts(AccountList::load(m_settings.accountListPath)),
      m_administration(m_settings, m_accounts, m_registry),
      m_maintenance(m_settings, m_accounts, m_registry, m_accountLocks),
      m_upgrade(m_settings, m_accounts, m_registry, m_accountLocks),
      m_library(contract::makeServiceLibrary()),
      m_dispatcher(*m_library),
      m_eventRepository(m_sessions, QStringLiteral("ServiceLibrary")),
      m_events(m_eventRepository),
      m_documents(std::make_unique<DocumentStore>(m_settings.docSavePath, m_settings.maxUploadBytes)),
      m_soap(std::make_unique<rpc::soap::SoapEndpoint>(m_dispatcher, m_sessions, &m_eventRepository))
{
    // Two clients may draw the same automatic customer number: the save refuses the second.
    m_rowChecks.add(QStringLiteral("CLIENTINFO"), ClientNumberCheck());
    m_sessions.setCreatedHook([this](const std::shared_ptr<rpc::Session> &s) { m_clients.sessionCreated(s->id()); });
    m_sessions.setDeletedHook([this](const std::shared_ptr<rpc::Session> &s) {
        m_clients.sessionDeleted(s->id());
        m_documents->abandonUploadsOf(s->id());  // an upload cut off leaves no half file
    });
    m_clients.setChangedHook([this] { emit clientsChanged(); });
    m_administration.setClientsCheck([this](const QString &name) { return clientsOn(name); });
    m_maintenance.setClientsCheck([this](const QString &name) { return clientsOn(name); });

    m_backupTimer.setInterval(kBackupInterval);
    m_publicPoolTimer.setInterval(kPublicPoolInterval);
    m_publicPoolStarter.setInterval(kPublicPoolFirstRun);
    connect(&m_backupTimer, &QTimer::timeout, this, &ServerCore::onBackupTimer);
    connect(&m_publicPoolTimer, &QTimer::timeout, this, &ServerCore::onPublicPoolTimer);
    connect(&m_publicPoolStarter, &QTimer::timeout, this, &ServerCore::onPublicPoolStarter);
    // The public-pool run, with or without the window: over a copy of the
    // account list, so that administration may change the list meanwhile.
    connect(this, &ServerCore::publicPoolRunDue, this, [this] {
        // The copy and the job live only for this call. The timer's slot emits the signal in this
        // object's own thread, so the handler runs directly and the job is finished when the emit
        // returns.
        const std::vector<AccountRow> snapshot = m_accounts.rows;
        PublicPoolJob job(m_settings, m_accountLocks);
        job.run(snapshot);
    });
    // Runs from construction on, so the round timer gets started a minute later even when start()
    // is not called.
    m_publicPoolStarter.start();
}

ServerCore::~ServerCore()
{
    // The destructor's body runs before the members are destroyed, so the servers stop while the
    // dispatcher, sessions and event repository they were given still exist.
    stopPorts();
}

QString ServerCore::serverVersion()
{
    return QStringLiteral(ZELKOR_VERSION_TEXT);
}

void ServerCore::start(const StartOptions &options)
{
    m_startProblems.clear();
    auto problem = [this](const QString &text, const QString &detail) {
        m_startProblems << text;
        ServerLog::write(detail.isEmpty() ? text : text + QStringLiteral(" (") + detail + QStringLiteral(")"));
    };
    // The accounts are read and their connections defined before either port
    // accepts: a login that arrives the moment a port opens finds its account.
    QString engineProblem;
    if (m_administration.checkAndConnect(&engineProblem)) {
        ServerLog::write(QStringLiteral("%1 usable account(s)").arg(m_registry.clientAccounts().size()));
        // Accounts the engine refused to open are told with its reasons, not only marked.
        if (!m_administration.unopenedText().isEmpty())
            m_startProblems << m_administration.unopenedText();
    } else {
        m_startProblems << engineProblem;
    }
    // Old write ids go at every start, not only with the job's rounds.
    PublicPoolJob(m_settings, m_accountLocks).forgetWriteIds(m_accounts.rows);
    rpc::ServerSettings rpcSettings;
    rpcSettings.workerThreads = options.workerThreads;
    m_rpcServer = std::make_unique<rpc::RpcServer>(m_dispatcher, m_sessions, &m_eventRepository, rpcSettings);
    // An option of 0 counts as given and overrides the settings. m_tcpPort then takes the number
    // listen() answers, not the one asked for.
    const quint16 tcp = options.tcpPort.value_or(quint16(m_settings.port));
    try {
        m_tcpPort = m_rpcServer->listen(options.listenAddress, tcp);
        ServerLog::write(QStringLiteral(" 服务状态：已启动 (TCP %1)").arg(m_tcpPort));
    } catch (const rpc::RpcError &e) {
        m_tcpPort = 0;
        problem(QStringLiteral("TCP服务端口%1已占用，应用服务器启动失败！").arg(tcp), e.message());
    }
    // The web port is tried whatever became of the TCP port.
    const quint16 web = options.webPort.value_or(quint16(m_settings.webPort));
    try {
        m_webPort = m_soap->listen(options.listenAddress, web);
        ServerLog::write(QStringLiteral(" Web服务：已启动(%1)").arg(m_webPort));
    } catch (const rpc::RpcError &e) {
        m_webPort = 0;
        problem(QStringLiteral("WEB服务端口%1已占用，WEB服务启动失败！").arg(web), e.message());
    }
    if (m_settings.backupTimerEnabled())
        m_backupTimer.start();
    else
        m_backupTimer.stop();
    // Both pool timers begin together here, the starter anew if it was already running. After one
    // minute the starter finds the round timer active and leaves it alone, so the first run comes
    // thirty minutes after start().
    m_publicPoolTimer.start();
    m_publicPoolStarter.start();
}

void ServerCore::closeSequence()
{
    m_registry.clearPools();
    // Must come before removeAll(): an empty target list means every registered session, so with
    // the sessions gone the event would have nobody to go to.
    m_events.showdown(QString());
    m_sessions.removeAll();
    m_backupTimer.stop();
    m_publicPoolTimer.stop();
    m_publicPoolStarter.stop();
    ServerLog::write(QStringLiteral("Corvane closing: every client told, sessions cleared"));
}

void ServerCore::stopPorts()
{
    // m_rpcServer exists only after start(), while the destructor also comes here for a core that
    // was never started.
    if (m_rpcServer)
        m_rpcServer->stop();
    if (m_soap)
        m_soap->stop();
    m_tcpPort = 0;
    m_webPort = 0;
}

bool ServerCore::cutOff(const QString &sessionId)
{
    if (!m_sessions.find(sessionId))
        return false;
    // The session must still be registered when the event is queued, so the notice precedes the
    // removal. Its id goes out both as the message and as the only target.
    m_events.showdown(sessionId, {sessionId});
    return m_sessions.remove(sessionId);
}

int ServerCore::sendNotice(const QString &sessionId, const QString &msgType, const QString &text)
{
    // Text of nothing but blanks is not sent, and 0 is also the answer for an unknown session.
    // Other text goes out untrimmed.
    if (text.trimmed().isEmpty())
        return 0;
    if (sessionId.isEmpty())
        return m_events.sendMsg(msgType, QString(), text);
    if (!m_sessions.find(sessionId))
        return 0;
    return m_events.sendMsg(msgType, sessionId, text, {sessionId});
}

std::optional<ServerCore::SessionAccount> ServerCore::sessionAccount(const rpc::Session *session) const
{
    if (!session)
        return std::nullopt;
    const QString conn = session->value(QStringLiteral("Conn_Name")).toString();
    const QString account = session->value(QStringLiteral("Account_Name")).toString();
    // The registry is asked on each call, so a session whose account has since stopped being
    // current gets none, even though its stored names remain.
    if (conn.isEmpty() || !m_registry.isCurrent(conn, account))
        return std::nullopt;
    return SessionAccount{conn, account};
}

QStringList ServerCore::sessionsOn(const SessionAccount &account) const
{
    // Connection names are never given to another account in one run, so they
    // tell accounts apart even where names differ only in letter case.
    QStringList ids;
    for (const auto &s : m_sessions.sessions()) {
        if (s->value(QStringLiteral("Conn_Name")).toString() == account.connName)
            ids << s->id();
    }
    return ids;
}

bool ServerCore::clientsOn(const QString &accountName) const
{
    for (const ClientRow &row : m_clients.rows()) {
        // Looser than sessionsOn(): " Main " and "MAIN" count as the same account, so the check
        // would sooner report a client too many than miss one.
        if (row.accountName.trimmed().compare(accountName.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Works in stages: the port checks before anything changes, then the settings file, then
// m_settings and the backup timer, and last the account list. A refusal at the last stage leaves
// the saved settings in force.
AdminOutcome ServerCore::saveSettings(const ServerSettings &values, const std::vector<std::pair<QString, bool>> &autoBackup)
{
    using Tell = AdminOutcome::Tell;
    auto portOk = [](int p) { return p >= 1 && p <= 65535; };
    if (!portOk(values.port))
        return AdminOutcome::refused(Tell::Warning, QStringLiteral("TCP网络端口应在1到65535之间！"));
    if (!portOk(values.webPort))
        return AdminOutcome::refused(Tell::Warning, QStringLiteral("WEB网络端口应在1到65535之间！"));
    if (values.port == values.webPort)
        return AdminOutcome::refused(Tell::Warning, QStringLiteral("TCP网络端口与WEB网络端口不能相同！"));
    ServerSettings next = values;
    // The caller's values do not decide these three. The folder, the list's path and the last
    // backup date stay as the server holds them, so a dialog filled before a backup cannot put an
    // older date back.
    next.homeFolder = m_settings.homeFolder;
    next.accountListPath = m_settings.accountListPath;
    next.lastBackupDate = m_settings.lastBackupDate;
    QString error;
    if (!next.save(&error))
        return AdminOutcome::refused(Tell::Warning, QStringLiteral("保存系统参数失败！错误信息如下：\r\n") + error);
    m_settings = next;
    if (m_settings.autoBackupDB == QStringLiteral("True")) {
        // Started only when idle, since start() on a running timer would begin the ten minutes
        // afresh at each save.
        if (!m_backupTimer.isActive())
            m_backupTimer.start();
    } else if (m_backupTimer.isActive()) {
        m_backupTimer.stop();
    }
    if (!autoBackup.empty() && !m_accounts.rows.empty()) {
        for (const auto &[name, on] : autoBackup) {
            for (AccountRow &row : m_accounts.rows) {
                if (row.accountName == name)
                    row.autoBackup = on ? 1 : 0;
            }
        }
        if (!m_accounts.save(m_settings.accountListPath, &error))
            return AdminOutcome::refused(Tell::Warning, QStringLiteral("保存自动备份账套失败！错误信息如下：\r\n") + error);
    }
    return AdminOutcome::done(Tell::None, QString());
}

void ServerCore::onBackupTimer()
{
    // Stopped for the pass and started again after it, so the ten minutes count from its end: a
    // pass of four minutes puts the ticks fourteen minutes apart. The public-pool timer works the
    // same way.
    m_backupTimer.stop();
    if (!m_settings.backupTimerEnabled())
        return;  // stays off until the settings switch it on again
    emit backupCheckDue();
    const AccountMaintenance::ScheduledPass pass = m_maintenance.runScheduledPass();
    if (pass.due)
        emit scheduledBackupDone(pass.notice);
    m_backupTimer.start();
}

void ServerCore::onPublicPoolTimer()
{
    m_publicPoolTimer.stop();
    emit publicPoolRunDue();
    m_publicPoolTimer.start();
}

void ServerCore::onPublicPoolStarter()
{
    // Runs no job itself; it only starts the round timer if that is idle. Without start(), the
    // first run thus comes 1 + 30 = 31 minutes after construction.
    m_publicPoolStarter.stop();
    if (!m_publicPoolTimer.isActive())
        m_publicPoolTimer.start();
}

} // namespace zelkor::server
