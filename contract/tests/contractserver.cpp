// The contract tests' service implementations and server.
#include "contract/tests/contractserver.h"

#include "contract/constants.h"
#include "contract/tserverevents_writer.h"

#include <QThread>

#include <stdexcept>

namespace zelkor::contract::testing {

namespace {

// Answers with fixed or simply derived values, so that the tests can predict them. The counters
// are held by reference and belong to the ContractServer, which must outlive these objects.
class TestLoginService : public ILoginService
{
public:
    // Counting in the constructor shows the tests how many objects the factory made.
    explicit TestLoginService(Counters &c) : m_counters(c) { ++m_counters.loginObjects; }

    bool LoginEx(const QString &s) override { return s == QLatin1String("ok"); }
    void Logout() override { context().endSession(); }
    // Success needs both the trimmed password and the exact version. The session id, name and
    // message are filled in either way, but the operator id only on success: operator 12 with a
    // wrong password gets 0.
    void Login(const QString &account, const qint32 &operId, const QString &pwd, const QString &version,
               TOperInfo &info, bool &success) override
    {
        ++m_counters.calls;
        success = pwd.trimmed() == QLatin1String("1") && version == QLatin1String("1.0.0");
        info.SessionID = context().sessionId();
        info.OperID = success ? operId : 0;
        info.OperName = account;
        info.LogMsg = success ? QStringLiteral("登录成功！") : QStringLiteral("操作员密码不正确，请重新输入！");
    }
    bool GetAccountList(AccountInfoArr &accounts) override
    {
        // Add appends without clearing, so the count of 2 that the tests expect relies on the
        // array arriving empty.
        accounts.Add(TAccountInfo{QStringLiteral("Conn1"), QStringLiteral("演示账套"), QStringLiteral("Firebird"), QStringLiteral("1.117")});
        accounts.Add(TAccountInfo{QStringLiteral("Conn2"), QStringLiteral("第二账套"), QStringLiteral("Firebird"), QStringLiteral("1.117")});
        return accounts.Count() > 0;
    }
    bool GetAccountDBInfo(const QString &account, QString &type, QString &server, QString &user, QString &password,
                          QString &database) override
    {
        // Letter case is ignored. An unknown account returns before any out is written, which the
        // tests use to check that outs are cleared beforehand.
        if (account.compare(QStringLiteral("演示账套"), Qt::CaseInsensitive) != 0)
            return false;
        type = QStringLiteral("Firebird");
        server = QStringLiteral("localhost");
        user = QStringLiteral("SYSDBA");
        password = QStringLiteral("masterkey");
        database = QStringLiteral("Conn1");
        return true;
    }
    bool CheckConnect(const QString &, QString &msg) override
    {
        msg = QStringLiteral("连接的账套无效或不存在！");
        return false;
    }
    bool GetClientCount(const QString &, const QString &, qint32 &count) override
    {
        count = 0;
        return false;
    }
    void ClientChange(const QString &session, const QString &client) override
    {
        ++m_counters.calls;
        // The event hub comes from the context of the call being served, so the writer is made on
        // the spot and not kept in the object.
        TServerEvents_Writer(*context().events()).onClientChange(kNoSender, session, client);
    }
    QByteArray GetUserList(const QString &key, const QString &, QString &msg) override
    {
        // Both cases return empty bytes, so msg alone tells a refused key from an accepted one.
        if (key != AKey)
            msg = QStringLiteral("校验密钥不正确，无法获取用户列表！");
        return {};
    }
    void mbGetAccountList(QString &json) override { json = QStringLiteral("[{\"accountName\":\"演示账套\"},{\"accountName\":\"第二账套\"}]"); }
    void mbLogin(const QString &, const QString &, const QString &, QString &answer) override { answer = QStringLiteral("1"); }
    void mbLogout(const QString &) override {}
    bool GetUserOnLine(const QString &, const QString &, const QString &, QString &, QString &) override { return false; }
    void OnSendMessageNow(const QString &type, const QString &session, const QString &msg) override
    {
        TServerEvents_Writer(*context().events()).onSendMsg(kNoSender, type, session, msg);
    }
    void SendWeiXinMessage(const QString &, const QString &, const QString &) override {}

private:
    Counters &m_counters;
};

// Implements the data-access operations once for two services, with Base choosing the interface to
// override. Answers are built from the arguments and not from a database, so a test can work out
// what to expect.
template <typename Base>
class TestDataAccess : public Base
{
public:
    QString GetSchema(const QString &filter) override { return QStringLiteral("schema:") + filter; }
    // Describes what arrived, so the test can check every field crossed the wire.
    rpc::BinaryStream GetData(const StringArray &names, const TableRequestInfoArray &infos) override
    {
        QStringList parts;
        for (const auto &n : names)
            parts << n;
        for (const auto &info : infos) {
            QStringList params;
            // A null value turns into an empty text, so such a parameter shows as its name and '='
            // alone.
            for (const auto &p : info.Parameters)
                params << p.Name + QLatin1Char('=') + p.Value.toString();
            // The bool prints as 1 or 0: filter "X = 1" with schema, limit 10 and A=1 becomes "X =
            // 1/1/10/A=1".
            parts << QStringLiteral("%1/%2/%3/%4").arg(info.UserFilter).arg(info.IncludeSchema).arg(info.MaxRecords).arg(params.join(QLatin1Char('&')));
        }
        return parts.join(QLatin1Char('|')).toUtf8();
    }
    QByteArray UpdateData(const QByteArray &delta) override { return delta; }
    qint32 ExecuteCommand(const QString &, const DataParameterArray &params) override { return params.Count(); }
    qint32 ExecuteCommandEx(const QString &name, const DataParameterArray &in, DataParameterArray &out) override
    {
        // Reversing the inputs makes the answer differ from the request, so an echo of the input
        // would be noticed. With no inputs, out holds just the null parameter added below.
        for (int i = in.Count() - 1; i >= 0; --i)
            out.Add(in.Items(i));
        out.Add(DataParameter{name, QVariant()});
        return in.Count();
    }
    QString GetTableSchema(const StringArray &names) override { return QString::number(names.Count()); }
    QString GetCommandSchema(const StringArray &names) override { return QString::number(names.Count()); }
    // Returns the SQL text itself as the data; nothing is executed.
    rpc::BinaryStream SQLGetData(const QString &sql, const bool &, const qint32 &) override { return sql.toUtf8(); }
    QByteArray SQLGetDataEx(const QString &sql, const bool &, const qint32 &, const QString &) override { return sql.toUtf8(); }
    qint32 SQLExecuteCommand(const QString &) override { return 1; }
    qint32 SQLExecuteCommandEx(const QString &, const QString &) override { return 1; }
    QString GetDatasetScripts(const QString &) override { return {}; }
    void RegisterForDataChangeNotification(const QString &) override {}
    void UnregisterForDataChangeNotification(const QString &) override {}
};

class TestDataService : public TestDataAccess<IDataService>
{
public:
    void WebInsertClient(const QString &, const QString &, QString &result) override { result = QStringLiteral("3"); }
    void mbInsertClient(const QString &, const QString &, QString &result) override { result = QStringLiteral("2"); }
    void WebQueryClient(const QString &, const QString &, QString &data) override { data = QStringLiteral("1"); }
    void mbQueryClient(const QString &, const QString &, QString &data) override { data = QStringLiteral("2"); }
};

// Keeps no counters, so its objects appear in none of the totals the tests check.
class TestCommService : public TestDataAccess<ICommService>
{
public:
    void NewMethod(const QString &) override {}
};

// Touches no files. Several objects may run at once on different threads, and they meet through
// the shared counter downloadsInside.
class TestRFCService : public IRFCService
{
public:
    explicit TestRFCService(Counters &c) : m_counters(c) { ++m_counters.rfcObjects; }

    qint32 MakeDir(const QString &) override { return 0; }
    qint32 UploadBlock(const QString &, const qint64 &, const QByteArray &, const qint64 &) override { return 0; }
    qint32 DownloadBlock(const QString &name, const qint64 &sequence, QByteArray &data, qint64 &size) override
    {
        // Holds each call until the wanted number are inside at once, so that
        // the pool's objects are all busy together.
        const int inside = ++m_counters.downloadsInside;
        // Checks every 10 ms and gives up after 1000 rounds, about ten seconds, so a call that is
        // never joined by the others still returns.
        for (int i = 0; i < 1000 && m_counters.downloadsInside < m_counters.downloadsWanted; ++i)
            QThread::msleep(10);
        // The count may already be falling when it is read, so the call's own place serves as a
        // lower bound: the fifth one in reports at least 5.
        const int seen = std::max(inside, m_counters.downloadsInside.load());
        // Staying longer than one 10 ms check gives the waiting calls time to wake and see the
        // full count. If this call left at once, a waiter could find 4 inside and go on waiting.
        QThread::msleep(50);
        --m_counters.downloadsInside;
        // Name and sequence together tie the answer to its own request.
        data = name.toUtf8() + QByteArray::number(sequence);
        size = seen;
        return 0;
    }
    qint32 GetFileSizeCount(const QString &, qint64 &size) override
    {
        size = -1;
        return -1;
    }
    qint32 DeleteOne(const QString &) override { return 0; }

private:
    Counters &m_counters;
};

// Copies each input to its matching out, so a difference seen by the client arose on the way. It
// derives straight from rpc::ServiceObject, and ContractServer binds its one operation by hand.
class TestContractEcho : public rpc::ServiceObject
{
public:
    void EchoTypes(const TAccountInfo &account, const TOperInfo &oper, const AccountInfoArr &accounts,
                   const OperinfoArr &opers, const StringArray &names, const DataParameter &parameter,
                   const DataParameterArray &parameters, const TableRequestInfo &request,
                   const TableRequestInfoArray &requests, TAccountInfo &account2, TOperInfo &oper2,
                   AccountInfoArr &accounts2, OperinfoArr &opers2, StringArray &names2, DataParameter &parameter2,
                   DataParameterArray &parameters2, TableRequestInfo &request2, TableRequestInfoArray &requests2)
    {
        account2 = account;
        oper2 = oper;
        accounts2.Assign(accounts);
        opers2.Assign(opers);
        names2.Assign(names);
        parameter2 = parameter;
        parameters2.Assign(parameters);
        request2 = request;
        requests2.Assign(requests);
    }
};

} // namespace

// Binds the echo service and the four contract services before either port listens, so that no
// request can arrive ahead of its service. The TCP server and the SOAP endpoint share the
// dispatcher, sessions and event hub, and so reach the same implementations.
ContractServer::ContractServer()
{
    dispatcher.bind<ContractEcho, TestContractEcho>(rpc::perCall<TestContractEcho>())
        .implement<EchoTypes>(&TestContractEcho::EchoTypes);
    // The factory captures this to reach the counters, so it must not run once the ContractServer
    // is gone.
    TLoginService_Invoker::bind(dispatcher, [this] { return std::make_unique<TestLoginService>(counters); });
    TDataService_Invoker::bind(dispatcher, [] { return std::make_unique<TestDataService>(); });
    TCommService_Invoker::bind(dispatcher, [] { return std::make_unique<TestCommService>(); });
    // Keeps only the address of the pool that bind returns by reference, so that tests can read
    // its counters.
    rfcPool = &TRFCService_Invoker::bind(dispatcher, [this] { return std::make_unique<TestRFCService>(counters); });
    server = std::make_unique<rpc::RpcServer>(dispatcher, sessions, &events);
    // Port 0 lets the system pick a free port, and listen returns the number, which channel() then
    // uses.
    port = server->listen(QStringLiteral("127.0.0.1"), 0);
    soap = std::make_unique<rpc::soap::SoapEndpoint>(dispatcher, sessions, &events);
    soapPort = soap->listen(QStringLiteral("127.0.0.1"), 0);
}

// Stops both endpoints before the members are destroyed, because running requests use the
// dispatcher, the sessions and the counters.
ContractServer::~ContractServer()
{
    soap->stop();
    server->stop();
}

// The caller owns the channel, which is configured but not opened here; the download test calls
// open() itself.
std::unique_ptr<rpc::ClientChannel> ContractServer::channel() const
{
    auto c = std::make_unique<rpc::ClientChannel>();
    rpc::ChannelSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    s.connectTimeoutMs = 10000;
    // Must stay above the ten seconds or so that DownloadBlock can hold a call, or the client
    // would give up first.
    s.requestTimeoutMs = 30000;
    c->setSettings(s);
    return c;
}

} // namespace zelkor::contract::testing
