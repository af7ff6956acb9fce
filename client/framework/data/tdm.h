#pragma once
// TDM: the client's one data module (the global DM). It holds the remote side
// of the client: the channel to the application server, the cached proxies of
// the login, data and file-transfer services, the data adapters, the memory
// tables named dt + table that cache or carry the account's tables, the shared
// colours and edit masks, and the sink of the server's events with the
// table-changed flags.
//
// Calls are synchronous and run no event loop: events the server pushes while
// a call waits stay queued on the user-interface thread and are handled in
// order once the call has returned. The module also decides when the client
// counts as disconnected (a lost connection or time-out while logged in, the
// server closing, this session cut off, a session the server no longer knows)
// and keeps the daily log of the server's other exceptions. It never
// reconnects by itself: a change of operator logs in again.

#include "contract/iserverevents.h"
#include "contract/tdataservice_proxy.h"
#include "contract/tloginservice_proxy.h"
#include "contract/toperinfo.h"
#include "contract/trfcservice_proxy.h"
#include "platform/data/memtable.h"
#include "platform/rpc/clientchannel.h"
#include "platform/rpc/eventreceiver.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QSqlDatabase>

#include <atomic>
#include <functional>
#include <memory>

namespace zelkor::client {

class RemoteDataAdapter;

// Colours and edit masks that grids and editors of every window share; the
// start-up overwrites them from the system parameters.
struct TDMStyles {
    QColor editFocused;                          // cxEditStyle, focused editor
    QColor oddRow = QColor(Qt::red);             // cxStyleOddColumn
    QColor evenRow = QColor(Qt::green);          // cxStyleEvenColumn (lime)
    QColor selectedRow = QColor(Qt::yellow);     // cxStyleSelColumn
    QColor background;                           // cxStyleBackGroudColumn
    QColor readOnly;                             // cxStyleReadonly
    QColor scheduler = QColor(0xD3, 0xFE, 0xFC); // cxStyleSizeColumn ($FCFED3)
    // Edit masks by their repository names, e.g. "cxEditRepositoryMaskYearPlan".
    QHash<QString, QString> masks;
};

class TDM : public QObject, public contract::IServerEvents
{
    Q_OBJECT
public:
    explicit TDM(QObject *parent = nullptr);
    ~TDM() override;

    // The waits of the channel: 10000 ms while the login dialog is open,
    // 100000 ms after a successful login; requests wait 600000 ms.
    static constexpr int kLoginWaitMs = 10000;
    static constexpr int kSessionWaitMs = 100000;
    static constexpr int kRequestTimeoutMs = 600000;

    // The channel. SetServer points it at a server (a change closes the
    // current connection); the next call connects.
    rpc::ClientChannel &TcpChannel() { return *m_channel; }
    void SetServer(const QString &host, quint16 port);
    QString Host() const;
    quint16 Port() const;
    void SetWaits(int milliseconds);
    void ActivateChannel();    // connects now (throws RpcError)
    void DeactivateChannel();  // closes the connection
    bool ChannelActive() const;
    // Every write (change set, command, statement) sent from the
    // user-interface thread carries a write id of its own; writes of other
    // threads (file transfers) carry none. The hook hears of each such write
    // as it is sent (registered by the client context: logagain.h's
    // NoteWriteSent).
    void SetWriteSentHook(std::function<void()> hook);
    // After a login: the writes whose answers a lost connection left in doubt
    // are sent again (the same id, the same bytes) before anything else, and
    // their answers go to the tables that sent them. Only a login of the
    // operator who sent them, on the same server and account, settles them;
    // any other login drops them unsent. False, after the failure went the
    // usual way, when the connection was lost again meanwhile: what is left
    // stays in doubt and nothing else is sent until a login settles it.
    bool SettleWritesInDoubt(const QString &account, int operId);
    // The answers of the writes the last settling sent: the press that runs
    // again after that login and sends one of them again, byte for byte (a
    // command, a change set of a table the answer could not reach), gets its
    // answer without sending it. Forgotten when that press ends.
    void ForgetSettledWrites() { m_settled.clear(); }
    // Asked when the connection is found lost: whether an action the user
    // started met it, so that its question to log in again comes (the hook
    // notes the loss for that press) and no corner notice stands beside it.
    // Registered by the client context (logagain.h); none: always the notice.
    void SetLossMetByUser(std::function<bool()> lossMetByUser);

    // Cached proxies: every login-service call and every file transfer goes through these.
    contract::TLoginService_Proxy &LoginService() { return *m_loginService; }
    contract::TDataService_Proxy &DataService() { return *m_dataService; }
    contract::TRFCService_Proxy &RFCService() { return *m_rfcService; }

    // The source of the schema tables and of the raw-SQL tables.
    data::DataSource &RemoteDataAdapter();
    data::DataSource &DADataAdapter();

    // Set by the login dialog after a successful login; channel failures count only then.
    bool LoggedIn() const { return m_loggedIn; }
    void SetLoggedIn(bool loggedIn)
    {
        m_loggedIn = loggedIn;
        if (loggedIn)
            ++m_logins;
    }
    // The out-parameter of the last successful login (session id, operator).
    const contract::TOperInfo &LoginOperInfo() const { return m_loginOperInfo; }
    void SetLoginOperInfo(const contract::TOperInfo &info) { m_loginOperInfo = info; }
    // True after the disconnected state was entered, until the next login.
    bool Disconnected() const { return m_disconnected; }
    // Set by the login dialog while it is open: its calls' failures are its
    // own to tell, none of them is the lost connection (the road back to the
    // server runs through that dialog, never from inside it).
    bool LoginOpen() const { return m_loginOpen; }
    void SetLoginOpen(bool open) { m_loginOpen = open; }

    // Server events: registered at the end of every login.
    void RegisterServerEvents();
    // Stops handling events without asking the server (the connection may be gone).
    void DeactivateServerEvents();
    bool ServerEventsActive() const;

    // The events.
    void onShowdown(const QString &AMsg) override;
    void onDataTableChange(const QString &ATableName) override;
    void onSendMsg(const QString &AMsgType, const QString &ASessionID, const QString &AMsg) override;
    void onClientChange(const QString &ASessionID, const QString &AClientID) override;

    // Handlers of the channel's failures and of the server's exceptions; every
    // failed call passes here (on the user-interface thread) before its
    // exception reaches the caller.
    void TcpChannelException(const rpc::RpcError &error);
    void BinMessageServerException(const rpc::RpcError &error);
    // Whether a failed call failed for the lost connection or session that
    // the disconnected state has told the user about (its notice, or the
    // question to log in again, says how to go on): a broken or refused connection, a session the server no
    // longer knows, or a refusal of the fresh session the channel reconnected
    // with. None while the login dialog is open.
    bool FailedForLostConnection(const rpc::RpcError &error) const;

    // The cached table read from that table (exact, upper case), or null.
    data::MemTable *CachedTable(const QString &tableName) const;
    // The table-changed flags of the cached tables: set when the server
    // announces a change of the table (it announces the datasets its schema
    // marks @announce), cleared when the cached table is read again.
    bool TableChanged(const QString &tableName) const { return m_changed.value(tableName, false); }
    void SetTableChanged(const QString &tableName, bool changed);

    // The look: 1 Office 2003, 2 Windows standard, 3 the "Blue" skin; others change nothing.
    void ApplySkin(int style);
    int Skin() const { return m_skin; }
    TDMStyles &Styles() { return m_styles; }
    const TDMStyles &Styles() const { return m_styles; }
    // Applies changed colours at once (focused editors, grid rows and
    // selection of every window) and announces them and the masks.
    void NotifyStylesChanged();
    // The application style sheet the colours make.
    QString StyleSheet() const;

    // The local phone-area database (PhoneArea.dat in the home folder), opened
    // on first use through Qt's SQLite driver; invalid when it cannot be opened.
    QSqlDatabase AdoDBConn();

    // After a login: the shared tables whose rows were read under another
    // condition than their read scope gives the operator logged in now
    // (readscope.h) let them go, with the where text they were read by,
    // closed until a window reads them again.
    void DropRowsOutOfScope();

    // Every memory table by its component name ("dtClientInfo").
    data::MemTable *Table(const QString &componentName) const;
    const QList<data::MemTable *> &Tables() const { return m_tables; }

    // Memory tables, named as the windows know them.
    data::MemTable *dtLoginUserList, *dtTemp, *dtDataDictInfo, *dtIniDataDict, *dtClassifyInfo, *dtRegionList,
        *dtClientKindList, *dtIndustryKindList, *dtClientFromList, *dtOfficeTypeList, *dtDocTypeList,
        *dtThesaurusType, *dtSuggType, *dtDeptInfo, *dtUserList, *dtOperInfo, *dtUserFlowPhase, *dtBillCfg,
        *dtBillCfgLocal, *dtReportLocal, *dtCopy, *dtClientInfo, *dtGoSeaApp, *dtAnnounceList, *dtWorkPlanList,
        *dtWorkSummaryList, *dtOfficeLogList, *dtOfficelogInfo, *dtDocMgrList, *dtSMSList, *dtThesaurusInfo,
        *dtThesaurusList, *dtSuggList, *dtBugList, *dtTaskInfo, *dtTaskList, *dtTaskList1, *dtTaskList2,
        *dtTaskList3, *dtAlarmList, *dtcalllog, *dtQueryCallPhone;

signals:
    // The disconnected state was entered; notice is the reason the corner
    // notice shows, above the line that says how to log in again.
    void disconnectedStateEntered(const QString &notice);
    // A login registered the events: the client is connected again (or for the first time).
    void connectedStateEntered();
    // A table-changed flag was set by an event.
    void tableChanged(const QString &tableName);
    void stylesChanged();
    void skinChanged(int style);

private:
    data::MemTable *schemaTable(const char *component, const QString &logicalName, bool changeLog = true);
    data::MemTable *sqlTable(const char *component);
    data::MemTable *localTable(const char *component);
    void enterDisconnectedState(const QString &notice);
    // Sends back the corner notices of the disconnected state still shown.
    static void withdrawNotices();
    void observeFailure(const rpc::RpcError &error);
    // The failure says the server no longer knows the session this client logged in with.
    bool sessionLostBy(const rpc::RpcError &error) const;
    // The channel's connection still carries the session of the last login.
    bool onLoginSession() const;

    std::unique_ptr<rpc::ClientChannel> m_channel;
    std::unique_ptr<contract::TLoginService_Proxy> m_loginService;
    std::unique_ptr<contract::TDataService_Proxy> m_dataService;
    std::unique_ptr<contract::TRFCService_Proxy> m_rfcService;
    std::unique_ptr<client::RemoteDataAdapter> m_adapter;
    std::unique_ptr<rpc::EventReceiver> m_receiver;
    std::function<void()> m_writeSent;
    struct SettledWrite {
        QString service, operation;
        std::vector<rpc::Value> inputs, answer;
    };
    QList<SettledWrite> m_settled;
    QString m_writesOf;  // the server, account and operator of the last login
    std::function<bool()> m_lossMetByUser;
    QList<data::MemTable *> m_tables;
    QHash<QString, bool> m_changed;
    contract::TOperInfo m_loginOperInfo;
    TDMStyles m_styles;
    QString m_phoneAreaConnection;
    int m_skin = 0;
    bool m_loggedIn = false;
    // Logins so far: a failure another thread met is told to the UI thread
    // later, and one met before a login that has happened since is the old
    // session's, no news of the connection.
    std::atomic<unsigned> m_logins {0};
    bool m_disconnected = false;
    bool m_loginOpen = false;
};

} // namespace zelkor::client
