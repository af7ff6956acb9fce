// The client's data module.
#include "client/framework/data/tdm.h"

#include "client/framework/data/clienthome.h"
#include "client/framework/data/errorlog.h"
#include "client/framework/data/readscope.h"
#include "client/framework/data/remotedataadapter.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "contract/constants.h"
#include "contract/tserverevents_invoker.h"

#include <QApplication>
#include <QPalette>
#include <QPointer>
#include <QSqlError>
#include <QStyle>
#include <QStyleFactory>
#include <QThread>
#include <QUuid>

#include <optional>

namespace zelkor::client {

namespace {
const QString kServerClosing = QStringLiteral("应用服务器关闭，连接自动断开！");
const QString kCutOff = QStringLiteral("服务器已强制终止当前连接，系统已离线！");
const QString kConnectionBroken =
    QStringLiteral("与应用服务器的连接异常，部分功能可能无法正常使用，请稍后尝试重新连接！");
// The client never reconnects by itself: the corner notice says how to go on.
const QString kHowToGoOn = QStringLiteral("请点击工具栏上的「更换操作员」重新登录。");

data::FieldDef field(const QString &name, data::FieldType type, quint32 size = 0)
{
    data::FieldDef f;
    f.name = name;
    f.type = type;
    f.size = size;
    return f;
}
} // namespace

// The proxies, the adapter and the event receiver are built on *m_channel. Members are initialised
// in the order the class declares them, not in the order of this list, so m_channel has to stay
// the first of them in the class; that also makes it the last of them to be destroyed.
TDM::TDM(QObject *parent)
    : QObject(parent),
      m_channel(std::make_unique<rpc::ClientChannel>()),
      m_loginService(std::make_unique<contract::TLoginService_Proxy>(*m_channel)),
      m_dataService(std::make_unique<contract::TDataService_Proxy>(*m_channel)),
      m_rfcService(std::make_unique<contract::TRFCService_Proxy>(*m_channel)),
      m_adapter(std::make_unique<client::RemoteDataAdapter>(*m_dataService, *m_channel)),
      m_receiver(std::make_unique<rpc::EventReceiver>(*m_channel, contract::kLibraryName))
{
    // Settings are read as a copy, changed and set back, so a field not named here keeps its
    // value. SetServer and SetWaits work the same way.
    rpc::ChannelSettings settings = m_channel->settings();
    settings.requestTimeoutMs = kRequestTimeoutMs;
    settings.connectTimeoutMs = kSessionWaitMs;
    m_channel->setSettings(settings);
    m_channel->setFailureObserver([this](const rpc::RpcError &error) { observeFailure(error); });
    // Every write of a window carries an id of its own: one whose answer is
    // lost is sent again under it after the login, and the server applies it
    // once. File transfers write from worker threads, outside any press: none.
    m_channel->setWriteIdSource([this](const QString &, const QString &) {
        // An empty id is the answer for a write that carries none: one from a worker thread, or
        // one sent while no application object exists. The sent hook is not told of such a write.
        const QCoreApplication *app = QCoreApplication::instance();
        if (!app || QThread::currentThread() != app->thread())
            return QString();
        if (m_writeSent)
            m_writeSent();
        return QUuid::createUuid().toString(QUuid::WithoutBraces);
    });
    // A settled write that the press running again sends again is answered, not sent.
    m_channel->setReplay([this](const QString &service, const QString &operation, const std::vector<rpc::Value> &inputs)
                             -> std::optional<std::vector<rpc::Value>> {
        const QCoreApplication *app = QCoreApplication::instance();
        if (m_settled.isEmpty() || !app || QThread::currentThread() != app->thread())
            return std::nullopt;
        for (qsizetype i = 0; i < m_settled.size(); ++i) {
            const SettledWrite &write = m_settled[i];
            // A write matches only when service, operation and all inputs are equal. takeAt
            // removes the entry, so each settled answer serves once: if the same command was
            // settled twice, the first two repeats are answered from here and a third is really
            // sent.
            if (write.service == service && write.operation == operation && write.inputs == inputs)
                return m_settled.takeAt(i).answer;
        }
        return std::nullopt;
    });
    // While writes are in doubt only the login goes out.
    m_channel->setServicesBeforeSettling({QStringLiteral("LoginService")});
    // The channel watches its socket between calls too: a server that dies or
    // a connection that breaks is shown at once, not at the next call.
    connect(m_channel.get(), &rpc::ClientChannel::disconnected, this, [this](const QString &) {
        if (m_loggedIn)
            enterDisconnectedState(kConnectionBroken);
    });

    // Tables from localTable have no data source; their rows come from the client itself. The
    // field lists are therefore given here where they are known in advance.
    dtLoginUserList = localTable("dtLoginUserList");
    dtLoginUserList->setFields({field(QStringLiteral("OPERID"), data::FieldType::Integer),
                                field(QStringLiteral("OPERNO"), data::FieldType::Text, 20),
                                field(QStringLiteral("OPERNAME"), data::FieldType::Text, 20)});
    dtLoginUserList->setLogChanges(false);
    dtTemp = sqlTable("dtTemp");
    // The tables sharing this logical name are separate objects, so each can hold its own
    // selection of the same data. Their read scope is one and the same, because it depends on the
    // logical name alone.
    const QString classify = QStringLiteral("CLASSIFYINFO");
    dtDataDictInfo = schemaTable("dtDataDictInfo", QStringLiteral("DATADICTINFO"));
    dtIniDataDict = schemaTable("dtIniDataDict", QStringLiteral("DATADICTINFO"));
    dtClassifyInfo = schemaTable("dtClassifyInfo", classify);
    dtRegionList = schemaTable("dtRegionList", classify);
    dtClientKindList = schemaTable("dtClientKindList", classify);
    dtIndustryKindList = schemaTable("dtIndustryKindList", classify);
    dtClientFromList = schemaTable("dtClientFromList", classify);
    dtOfficeTypeList = schemaTable("dtOfficeTypeList", classify);
    dtDocTypeList = schemaTable("dtDocTypeList", classify);
    dtThesaurusType = schemaTable("dtThesaurusType", classify);
    dtSuggType = schemaTable("dtSuggType", classify);
    dtDeptInfo = schemaTable("dtDeptInfo", QStringLiteral("DEPTINFO"));
    dtUserList = schemaTable("dtUserList", QStringLiteral("USERLIST"));
    dtOperInfo = schemaTable("dtOperInfo", QStringLiteral("OPERINFO"));
    dtUserFlowPhase = schemaTable("dtUserFlowPhase", QStringLiteral("CURUSERFLOWPHASE"), false);
    // This is only a starting value. The module does not put the operator's id here at login, and
    // the same goes for the other USERID parameters set below.
    dtUserFlowPhase->setParam(QStringLiteral("USERID"), -1);
    dtBillCfg = schemaTable("dtBillCfg", QStringLiteral("BILLCONFIG"));
    // It shares the logical name of dtBillCfg but is a local table, with neither the remote
    // adapter nor a read scope attached.
    dtBillCfgLocal = localTable("dtBillCfgLocal");
    dtBillCfgLocal->setLogicalName(QStringLiteral("BILLCONFIG"));
    // The layout engine gives it the fields of BillCfgLocal.dat when its first use opens the file.
    dtReportLocal = localTable("dtReportLocal");
    dtReportLocal->setFields({field(QStringLiteral("FORMNO"), data::FieldType::Text, 20),
                              field(QStringLiteral("DEFAULTID"), data::FieldType::Integer)});
    dtCopy = localTable("dtCopy");
    dtClientInfo = schemaTable("dtClientInfo", QStringLiteral("CLIENTINFO"));
    dtGoSeaApp = schemaTable("dtGoSeaApp", QStringLiteral("GOSEAAPPROVALINFO"));
    dtAnnounceList = schemaTable("dtAnnounceList", QStringLiteral("ANNOUNCELIST"));
    dtWorkPlanList = schemaTable("dtWorkPlanList", QStringLiteral("WORKPLANLIST"));
    dtWorkSummaryList = schemaTable("dtWorkSummaryList", QStringLiteral("WORKSUMMARYLIST"));
    dtOfficeLogList = schemaTable("dtOfficeLogList", QStringLiteral("PR_QUERY_OFFICELOGINFO"));
    dtOfficeLogList->setParam(QStringLiteral("SQLWHERE"), QString());
    dtOfficelogInfo = schemaTable("dtOfficelogInfo", QStringLiteral("OFFICELOGLIST"));
    dtDocMgrList = schemaTable("dtDocMgrList", QStringLiteral("DOCMGRLIST"));
    dtSMSList = schemaTable("dtSMSList", QStringLiteral("SMSLIST"));
    dtThesaurusInfo = schemaTable("dtThesaurusInfo", QStringLiteral("THESAURUSLIST"));
    dtThesaurusList = schemaTable("dtThesaurusList", QStringLiteral("PR_QUERY_THESAURUSINFO"));
    dtThesaurusList->setParam(QStringLiteral("SQLWHERE"), QString());
    dtThesaurusList->setParam(QStringLiteral("USERID"), -1);
    dtSuggList = schemaTable("dtSuggList", QStringLiteral("SUGGESTLIST"));
    dtBugList = schemaTable("dtBugList", QStringLiteral("BUGLIST"));
    dtTaskInfo = schemaTable("dtTaskInfo", QStringLiteral("TASKINFO"));
    // Four tables on one logical name can be open side by side with different rows; closing or
    // refiltering one leaves the other three alone.
    dtTaskList = schemaTable("dtTaskList", QStringLiteral("TASKLIST"));
    dtTaskList1 = schemaTable("dtTaskList1", QStringLiteral("TASKLIST"));
    dtTaskList2 = schemaTable("dtTaskList2", QStringLiteral("TASKLIST"));
    dtTaskList3 = schemaTable("dtTaskList3", QStringLiteral("TASKLIST"));
    dtAlarmList = schemaTable("dtAlarmList", QStringLiteral("PR_GETALARMLIST2"));
    dtAlarmList->setParam(QStringLiteral("USERID"), -1);
    dtAlarmList->setParam(QStringLiteral("FLAG"), 1);
    dtcalllog = schemaTable("dtcalllog", QStringLiteral("CALLLOG"));
    dtQueryCallPhone = schemaTable("dtQueryCallPhone", QStringLiteral("PR_QUERY_CALLPHONE"));
    dtQueryCallPhone->setParam(QStringLiteral("ACALL_PHONE"), QString());

    // The doubled backslashes are C++ escapes: the stored mask has single ones, which mark the
    // hyphens and 至 as fixed text between the digit places.
    m_styles.masks.insert(QStringLiteral("cxEditRepositoryMaskStartEndDate"), QStringLiteral("9999\\-99\\至9999\\-99"));
}

TDM::~TDM()
{
    // The three callbacks capture this and use members declared after m_channel, such as m_settled
    // and m_writeSent, which are destroyed before the channel is. Clearing them first keeps a
    // closing channel from calling into members that no longer exist. A new callback that captures
    // this belongs in this list too.
    m_channel->setFailureObserver({});
    m_channel->setWriteIdSource({});
    m_channel->setReplay({});
    // The name is empty unless AdoDBConn was called. Qt wants no copy of the connection in use
    // when it is removed, so callers must not keep the handle beyond the module's life.
    if (!m_phoneAreaConnection.isEmpty())
        QSqlDatabase::removeDatabase(m_phoneAreaConnection);
}

// Builds a table read by logical name through the remote adapter. The module is the parent and
// owns it, so m_tables holds plain pointers that nobody else may delete. The scope is a callback
// rather than a fixed text, so it can follow a change of operator.
data::MemTable *TDM::schemaTable(const char *component, const QString &logicalName, bool changeLog)
{
    auto *table = new data::MemTable(this);
    table->setObjectName(QLatin1String(component));
    table->setDataSource(m_adapter.get());
    table->setLogicalName(logicalName);
    table->setLogChanges(changeLog);
    // A shared table holds only the rows its logical table's scope lets
    // through for the operator logged in, whichever window reads it.
    table->setReadScope([logicalName] { return ReadScopeCondition(logicalName); });
    m_tables.append(table);
    return table;
}

// Like schemaTable, but with no logical name and no read scope: the statement it carries decides
// its rows. DropRowsOutOfScope passes it over for its empty name.
data::MemTable *TDM::sqlTable(const char *component)
{
    auto *table = new data::MemTable(this);
    table->setObjectName(QLatin1String(component));
    table->setDataSource(m_adapter.get());
    m_tables.append(table);
    return table;
}

data::MemTable *TDM::localTable(const char *component)
{
    auto *table = new data::MemTable(this);
    table->setObjectName(QLatin1String(component));
    m_tables.append(table);
    return table;
}

// Compares the condition each open table was read under with the one that holds now. The hash
// keeps one result per logical name, so the tables on CLASSIFYINFO cost one evaluation together,
// and a failed evaluation is not tried again within the same pass.
void TDM::DropRowsOutOfScope()
{
    QHash<QString, std::optional<QString>> conditions;
    for (data::MemTable *table : std::as_const(m_tables)) {
        const QString name = table->logicalName();
        // A closed table has no rows to drop, and a table without a read scope shows the same rows
        // to every operator.
        if (!table->isOpen() || name.isEmpty() || !HasReadScope(name))
            continue;
        if (!conditions.contains(name)) {
            try {
                conditions.insert(name, ReadScopeCondition(name));
            } catch (const std::exception &) {
                // What the operator may see cannot be told now: nothing is kept.
                conditions.insert(name, std::nullopt);
            }
        }
        // No value and an empty text differ here: no value means the condition could not be found
        // out and the rows go, while an empty condition is a real one and keeps rows that were
        // read under an empty condition.
        const std::optional<QString> &now = conditions[name];
        if (now && *now == table->rowsScope())
            continue;
        // The where text went with the rows: a window's query may hold the
        // visibility of the operator it was built for.
        table->close();
        table->setWhere(QString());
    }
}

// The comparison is case-sensitive, and an unknown name gives null, so callers must test the
// result.
data::MemTable *TDM::Table(const QString &componentName) const
{
    for (data::MemTable *table : m_tables)
        if (table->objectName() == componentName)
            return table;
    return nullptr;
}

// Both accessors return the same adapter, so schema tables and raw-SQL tables go through one data
// service and one channel.
data::DataSource &TDM::RemoteDataAdapter()
{
    return *m_adapter;
}

data::DataSource &TDM::DADataAdapter()
{
    return *m_adapter;
}

void TDM::SetServer(const QString &host, quint16 port)
{
    rpc::ChannelSettings settings = m_channel->settings();
    // Setting the server already in use must not cost the open connection, so nothing is closed
    // when host and port are unchanged.
    if (settings.host == host && settings.port == port)
        return;
    settings.host = host;
    settings.port = port;
    m_channel->close();
    m_channel->setSettings(settings);
}

QString TDM::Host() const
{
    return m_channel->settings().host;
}

quint16 TDM::Port() const
{
    return m_channel->settings().port;
}

// Changes only the wait for a connection; the request time-out stays at the value the constructor
// gave it.
void TDM::SetWaits(int milliseconds)
{
    rpc::ChannelSettings settings = m_channel->settings();
    settings.connectTimeoutMs = milliseconds;
    m_channel->setSettings(settings);
}

void TDM::ActivateChannel()
{
    m_channel->open();
}

void TDM::DeactivateChannel()
{
    m_channel->close();
}

bool TDM::ChannelActive() const
{
    return m_channel->isOpen();
}

void TDM::SetWriteSentHook(std::function<void()> hook)
{
    m_writeSent = std::move(hook);
}

bool TDM::SettleWritesInDoubt(const QString &account, int operId)
{
    // The key has the form host:port/account/operator, so the same operator number on another
    // server or account counts as a different writer.
    const QString writer = QStringLiteral("%1:%2/%3/%4").arg(Host()).arg(Port()).arg(account).arg(operId);
    // The comparison must come before m_writesOf is overwritten. The new writer is recorded even
    // when nothing is in doubt, because a later loss will leave writes that belong to this login.
    // At the first login m_writesOf is empty and never matches.
    const bool same = writer == m_writesOf;
    m_writesOf = writer;
    if (!m_channel->hasWritesInDoubt())
        return true;
    if (!same) {
        // Another operator's (or another account's) writes: not his to send.
        qWarning() << "writes left in doubt by another login are dropped unsent";
        m_channel->dropWritesInDoubt();
        return true;
    }
    // Answers of an earlier settling must not serve the press about to run again. The list then
    // grows answer by answer: if three writes are in doubt and the connection breaks after the
    // first, one answer is kept here and the result is false.
    m_settled.clear();
    try {
        m_channel->settleWritesInDoubt([this](const QString &service, const QString &operation,
                                              const std::vector<rpc::Value> &inputs, const std::vector<rpc::Value> &answer) {
            m_settled.append(SettledWrite{service, operation, inputs, answer});
        });
        return true;
    } catch (const rpc::RpcError &error) {
        // The failure was observed: the disconnected state tells.
        qWarning() << "the writes in doubt could not be settled:" << error.message();
        return false;
    }
}

void TDM::RegisterServerEvents()
{
    // The flag is cleared only after attach has returned. If attach throws, the client still
    // counts as disconnected and connectedStateEntered is not emitted.
    contract::TServerEvents_Invoker::attach(*m_receiver, *this);
    m_disconnected = false;
    emit connectedStateEntered();
}

void TDM::DeactivateServerEvents()
{
    m_receiver->deactivateLocally();
}

bool TDM::ServerEventsActive() const
{
    return m_receiver->isActive(QStringLiteral("ServerEvents"));
}

data::MemTable *TDM::CachedTable(const QString &tableName) const
{
    struct Entry {
        const char *name;
        // A pointer to member lets the static list serve any instance; it is resolved through this
        // at the return.
        data::MemTable *TDM::*table;
    };
    // The names are those the server announces, not always the logical names the tables read:
    // USERINFO leads to dtUserList, which reads USERLIST, and OFFICELOGINFO leads to
    // dtOfficeLogList, not to dtOfficelogInfo. A new cached table needs a row here, or its change
    // events are ignored.
    static const Entry entries[] = {
        {"USERINFO", &TDM::dtUserList},
        {"DATADICTINFO", &TDM::dtDataDictInfo},
        {"CLIENTINFO", &TDM::dtClientInfo},
        {"ANNOUNCEINFO", &TDM::dtAnnounceList},
        {"GOSEAAPPROVALINFO", &TDM::dtGoSeaApp},
        {"WORKPLANINFO", &TDM::dtWorkPlanList},
        {"WORKSUMMARYINFO", &TDM::dtWorkSummaryList},
        {"DOCMGRINFO", &TDM::dtDocMgrList},
        {"OFFICELOGINFO", &TDM::dtOfficeLogList},
        {"SMSINFO", &TDM::dtSMSList},
        {"THESAURUSINFO", &TDM::dtThesaurusList},
        {"DEPTINFO", &TDM::dtDeptInfo},
        {"CLASSIFYINFO", &TDM::dtClassifyInfo},
    };
    for (const Entry &entry : entries) {
        if (tableName == QLatin1String(entry.name))
            return this->*(entry.table);
    }
    return nullptr;
}

void TDM::SetTableChanged(const QString &tableName, bool changed)
{
    // Names outside the cached list are dropped silently, so m_changed never fills with flags that
    // no table answers to. The name must already be in upper case.
    if (CachedTable(tableName))
        m_changed[tableName] = changed;
}

void TDM::enterDisconnectedState(const QString &notice)
{
    // Runs on every call, also when the state was entered before. The hook below is likewise asked
    // before the early return, since a later press may meet the same loss and must get its
    // question.
    DeactivateServerEvents();
    // Met in an action the user started: the question to log in again comes
    // when the action ends and stands alone; a notice with other
    // advice beside it, new or still shown from before, would contradict it.
    const bool questionComes = m_lossMetByUser && m_lossMetByUser();
    if (questionComes)
        withdrawNotices();
    // One notice per loss: the calls that fail after it add nothing the user needs.
    if (m_disconnected)
        return;
    // Set before the signal, so a slot whose own call fails comes back here and stops at the test
    // above instead of showing a second notice.
    m_disconnected = true;
    emit disconnectedStateEntered(notice);
    if (!questionComes)
        ShowMsg(notice + QStringLiteral("\r\n") + kHowToGoOn, 1);
}

void TDM::SetLossMetByUser(std::function<bool()> lossMetByUser)
{
    m_lossMetByUser = std::move(lossMetByUser);
}

void TDM::withdrawNotices()
{
    for (TMsgForm *shown : TMsgForm::LiveNotices()) {
        // The corner notices are known by their last line, so the text shown by
        // enterDisconnectedState must keep ending with kHowToGoOn. Other notices stay.
        if (shown->text().endsWith(kHowToGoOn))
            shown->SendBack();
    }
}

void TDM::onShowdown(const QString &AMsg)
{
    // A blank message means the whole server is closing. Otherwise the message is the id of the
    // session being cut off, and another client's id is ignored.
    if (AMsg.trimmed().isEmpty())
        enterDisconnectedState(kServerClosing);
    else if (AMsg == m_loginOperInfo.SessionID)
        enterDisconnectedState(kCutOff);
}

void TDM::onDataTableChange(const QString &ATableName)
{
    // The server announces the names its schema marks; those of a cached table are flagged.
    const QString name = ATableName.toUpper();
    if (!CachedTable(name))
        return;
    // The flag is set before the signal so that a slot asking TableChanged already gets true. It
    // stays set until SetTableChanged clears it.
    m_changed[name] = true;
    emit tableChanged(name);
}

void TDM::onSendMsg(const QString &AMsgType, const QString &ASessionID, const QString &AMsg)
{
    const QString target = ASessionID.trimmed();
    // An empty session id addresses every client; any other reaches only the client whose login
    // session it names.
    if (!target.isEmpty() && target != m_loginOperInfo.SessionID)
        return;
    if (AMsgType == QLatin1String("1"))
        ShowInfo(AMsg);
    else
        ShowMsg(AMsg, 1);
}

void TDM::onClientChange(const QString &, const QString &)
{
}

void TDM::observeFailure(const rpc::RpcError &error)
{
    if (QThread::currentThread() != thread()) {
        // A file transfer's or a value check's thread: the handlers touch
        // windows, so they run on the UI thread, unless a login came between.
        const unsigned logins = m_logins.load();
        // The error is captured by value because the failed call will be over when this runs. If
        // m_logins was 2 at the failure and a login has made it 3 meanwhile, the failure is
        // dropped. Otherwise observeFailure runs again, now on the module's thread, and takes the
        // switch below.
        QMetaObject::invokeMethod(
            this,
            [this, error, logins] {
                if (logins == m_logins.load())
                    observeFailure(error);
            },
            Qt::QueuedConnection);
        return;
    }
    // The three named kinds concern the connection itself; everything else goes to the handler
    // that writes the error log.
    switch (error.kind()) {
    case rpc::RpcError::Kind::NoConnection:
    case rpc::RpcError::Kind::Timeout:
    case rpc::RpcError::Kind::Protocol:
        TcpChannelException(error);
        break;
    default:
        BinMessageServerException(error);
        break;
    }
}

bool TDM::sessionLostBy(const rpc::RpcError &error) const
{
    if (!m_loggedIn)
        return false;
    if (error.kind() == rpc::RpcError::Kind::SessionNotFound)
        return true;
    // A restarted server answers the channel's next connection with a fresh
    // session that never logged in: it refuses the call with its own words.
    return error.kind() == rpc::RpcError::Kind::ServerError && !onLoginSession();
}

bool TDM::onLoginSession() const
{
    const QString current = m_channel->sessionId();
    // The empty test matters before a login: both ids may be empty then, and two empty ids would
    // compare as equal.
    return !current.isEmpty() && current == m_loginOperInfo.SessionID;
}

bool TDM::FailedForLostConnection(const rpc::RpcError &error) const
{
    // Failures are observed before their exception reaches the caller, so m_disconnected is
    // already set when the caller of the failing call asks this.
    if (!m_disconnected || m_loginOpen)
        return false;
    switch (error.kind()) {
    case rpc::RpcError::Kind::NoConnection:
    case rpc::RpcError::Kind::Timeout:
    case rpc::RpcError::Kind::Protocol:
    case rpc::RpcError::Kind::SessionNotFound:
        return true;
    case rpc::RpcError::Kind::ServerError:
        // On the login session a server error is a genuine refusal of the call, which the caller
        // still has to show; on any other session it comes from the lost login.
        return !onLoginSession();
    default:
        return false;
    }
}

void TDM::TcpChannelException(const rpc::RpcError &error)
{
    if (!m_loggedIn)
        return;
    const QString session = m_loginOperInfo.SessionID;
    // A protocol error counts as a loss only when its text names this session. The empty test is
    // needed because contains with an empty string is true for any text.
    if (error.kind() == rpc::RpcError::Kind::NoConnection || error.kind() == rpc::RpcError::Kind::Timeout ||
        (!session.isEmpty() && error.message().contains(session)))
        enterDisconnectedState(kConnectionBroken);
}

void TDM::BinMessageServerException(const rpc::RpcError &error)
{
    // The log entry is written first, whether or not the session is lost. A failure to write it is
    // only warned about and does not stop the session check.
    if (!AppendErrorLog(ClientHome(), error.message()))
        qWarning("error log: cannot write to %s", qPrintable(ClientHome()));
    // The server no longer knows the session: restarted, or the operator
    // logged in elsewhere. The notice says how to log in again; the
    // platform's own English text stays in the log.
    if (sessionLostBy(error))
        enterDisconnectedState(kConnectionBroken);
}

void TDM::ApplySkin(int style)
{
    QPalette palette;
    switch (style) {
    case 1: {  // Office 2003: soft blue-grey surfaces
        palette = QApplication::style()->standardPalette();
        palette.setColor(QPalette::Window, QColor(0xE3, 0xEF, 0xFF));
        palette.setColor(QPalette::Button, QColor(0xD6, 0xE4, 0xF7));
        palette.setColor(QPalette::Highlight, QColor(0xFF, 0xC0, 0x6F));
        palette.setColor(QPalette::HighlightedText, Qt::black);
        break;
    }
    case 2:  // the standard look
        palette = QApplication::style()->standardPalette();
        break;
    case 3: {  // the "Blue" skin
        palette = QApplication::style()->standardPalette();
        palette.setColor(QPalette::Window, QColor(0xC4, 0xDA, 0xF5));
        palette.setColor(QPalette::Button, QColor(0xB0, 0xCC, 0xF0));
        palette.setColor(QPalette::Base, QColor(0xF4, 0xF8, 0xFE));
        palette.setColor(QPalette::AlternateBase, QColor(0xE2, 0xEC, 0xFA));
        palette.setColor(QPalette::Highlight, QColor(0x3D, 0x7B, 0xD6));
        palette.setColor(QPalette::HighlightedText, Qt::white);
        break;
    }
    default:
        // An unknown number leaves style, palette and m_skin as they were, and skinChanged is not
        // emitted.
        return;
    }
    // create returns null when the style is not available; the current style then stays and only
    // the palette changes. QApplication takes ownership of the new style.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    // Applied after the style, so that the skin's colours are the ones left in force.
    QApplication::setPalette(palette);
    m_skin = style;
    emit skinChanged(style);
}

// A colour that is not valid adds no rule, so the widgets keep the palette's colour there. With
// the defaults of TDMStyles there is no focus rule, and the grid rule gets #ff0000 for rows,
// #00ff00 for alternate rows and #ffff00 for the selection. The background, readOnly and scheduler
// colours are not part of the sheet.
QString TDM::StyleSheet() const
{
    QString sheet;
    if (m_styles.editFocused.isValid())
        sheet += QStringLiteral("QLineEdit:focus, QComboBox:focus, QDateTimeEdit:focus, QSpinBox:focus, "
                                "QDoubleSpinBox:focus, QPlainTextEdit:focus, QTextEdit:focus "
                                "{ background-color: %1; }\n")
                     .arg(m_styles.editFocused.name());
    QString grid;
    if (m_styles.oddRow.isValid())
        grid += QStringLiteral("background-color: %1; ").arg(m_styles.oddRow.name());
    if (m_styles.evenRow.isValid())
        grid += QStringLiteral("alternate-background-color: %1; ").arg(m_styles.evenRow.name());
    if (m_styles.selectedRow.isValid())
        grid += QStringLiteral("selection-background-color: %1; ").arg(m_styles.selectedRow.name());
    if (!grid.isEmpty())
        sheet += QStringLiteral("QTableView, QTreeView { %1}\n").arg(grid);
    return sheet;
}

void TDM::NotifyStylesChanged()
{
    // The cast fails when the program runs without a QApplication; there are no widgets to style
    // then, and only the signal is sent.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        const QString sheet = StyleSheet();
        // Setting a style sheet touches every widget, so an unchanged one is not set again.
        if (sheet != qApp->styleSheet()) {
            // Qt's new application style sheet re-polishes every widget and
            // leaves the ones that inherited a window's font (the forms' 宋体)
            // with the application's default: each keeps the font it showed.
            QList<std::pair<QPointer<QWidget>, QFont>> fonts;
            const QWidgetList widgets = QApplication::allWidgets();
            fonts.reserve(widgets.size());
            for (QWidget *widget : widgets)
                fonts.append({widget, widget->font()});
            qApp->setStyleSheet(sheet);
            for (const auto &[widget, font] : std::as_const(fonts)) {
                // The QPointer is null if the widget was deleted while the sheet was applied.
                // Fonts that did not change are left alone, because setFont would fix them on the
                // widget and stop it from inheriting.
                if (widget && widget->font() != font)
                    widget->setFont(font);
            }
        }
    }
    // Sent even when the sheet is the same, since masks and the colours outside the sheet may have
    // changed.
    emit stylesChanged();
}

QSqlDatabase TDM::AdoDBConn()
{
    if (m_phoneAreaConnection.isEmpty()) {
        // The object's address makes the name unique among living modules, as Qt connection names
        // are shared by the whole process.
        m_phoneAreaConnection = QStringLiteral("PhoneArea-%1").arg(quintptr(this));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_phoneAreaConnection);
        db.setDatabaseName(ClientHome() + QStringLiteral("PhoneArea.dat"));
        // Read-only mode also keeps SQLite from creating an empty database when the file is
        // missing: opening fails instead.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    }
    // The false keeps Qt from opening the connection by itself, so a failure is met and logged
    // below. After a failure the next call tries again, and the handle returned is a closed one,
    // which callers can tell by isOpen.
    QSqlDatabase db = QSqlDatabase::database(m_phoneAreaConnection, false);
    if (!db.isOpen() && !db.open())
        qWarning("phone areas: %s", qPrintable(db.lastError().text()));
    return db;
}

} // namespace zelkor::client
