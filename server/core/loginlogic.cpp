// The login service's behaviour on the server's core.
#include "server/core/loginlogic.h"

#include "common/scrambler.h"
#include "platform/data/dataservice.h"
#include "platform/db/fbstatus.h"
#include "platform/db/resultset.h"
#include "platform/rpc/callcontext.h"
#include "platform/rpc/rpcerror.h"
#include "platform/rpc/session.h"
#include "server/core/servercore.h"
#include "server/core/sessionvalues.h"

#include <nlohmann/json.hpp>

#include <QUuid>

#include <optional>

namespace zelkor::server {

// Checks who logs in and answers the calls around it. Both logins go the same way: account name to
// connection name, operator row from the account's database, checks on that row, then
// storeSession, which fills the session and hands it to the client list. The online lookup and the
// client count read that list, so they depend on what storeSession wrote. Calls that act for a
// logged-in user first turn the session into its account through callerAccount. A login refused by
// one of its checks ends the session, while an exception leaves the session as it was.
struct LoginLogic::OperatorRow {
    int operId = 0;
    QString operNo;
    QString operName;
    QString operPwd;
    QString operPym;
    int isUse = 0;
    std::optional<int> deptId;
    QString deptName;

    // Both sides trimmed; a stored value that does not unscramble matches nothing.
    bool passwordMatches(const QString &typed) const
    {
        const auto plain = UnscrambleText(operPwd.trimmed());
        return plain && plain->trimmed() == typed.trimmed();
    }
};

namespace {
// The column order is a contract with readOperatorRow, which reads by index from 0 (OPERID) to 7
// (DEPTNAME). The left joins keep an operator who has no USERINFO or DEPTINFO row. The text ends
// in a line break so that a WHERE clause can be appended directly.
const QString kOperatorSelect = QStringLiteral(
    "SELECT O.OPERID, O.OPERNO, O.OPERNAME, O.OPERPWD, O.OPERPYM, O.ISUSE, U.USERDEPT, D.DEPTNAME\n"
    "FROM OPERINFO O\n"
    "LEFT JOIN USERINFO U ON O.OPERID = U.USERID\n"
    "LEFT JOIN DEPTINFO D ON U.USERDEPT = D.DEPTID\n");

const QString kAccountInvalid = QStringLiteral("您要连接的账套无效或不存在，请重新选择账套！");
const QString kAccountNeedsUpgrade = QStringLiteral("您要连接的账套需要升级才能使用，请与系统管理员\r\n\r\n联系，在应用服务器上执行升级账套操作！");
const QString kUpgradeShort = QStringLiteral("此账套需升级才能使用，请在应用服务器上升级账套！");

bool isGuid(const QString &text)
{
    // QUuid gives a null id for text it cannot parse. Braces are optional in the input.
    return !QUuid::fromString(text.trimmed()).isNull();
}
} // namespace

QString LoginLogic::connectionOf(const QString &accountName) const
{
    // Callers have to test for both refusals, the empty name and the upgrade marker, before they
    // pass the result to acquire.
    return m_core.registry().getConnName(accountName);
}

void LoginLogic::logout(rpc::CallContext &context)
{
    context.endSession();
}

void LoginLogic::storeSession(rpc::CallContext &context, const OperatorRow &row, const QString &connName,
                              const QString &accountName, const QString &clientType)
{
    // The session is dereferenced without a test, so callers must have made sure that there is
    // one; both logins do so just before.
    rpc::Session &s = *context.session();
    s.setValue(SessionValue::kUserId, QString::number(row.operId));
    s.setValue(SessionValue::kUserNo, row.operNo);
    // The shown name carries the number as well: the name Li with the number 007 becomes Li(007).
    s.setValue(SessionValue::kUserName, row.operName + QStringLiteral("(") + row.operNo + QStringLiteral(")"));
    s.setValue(SessionValue::kConnName, connName);
    s.setValue(SessionValue::kAccountName, accountName);
    s.setValue(SessionValue::kClientType, clientType);
    s.setValue(SessionValue::kLoginIp, context.peerAddress());
    // Comes last, so that the client list is updated from a session that already has all its
    // values.
    m_core.clients().update(s);
}

namespace {
std::optional<LoginLogic::OperatorRow> readOperatorRow(db::Attachment &a, const QString &where, const QVariant &key);
}

void LoginLogic::login(rpc::CallContext &context, const QString &accountName, int operId, const QString &password,
                       const QString &version, OperatorInfo &info, bool &success)
{
    // The outputs are reset first, so every way out before the end leaves success false and no
    // half-filled operator.
    info = OperatorInfo{};
    success = false;
    // The id is 0 as long as no operator has been read; later refusals name the operator that was
    // found.
    auto refuse = [&](int id, const QString &text) {
        info.operId = id;
        info.logMsg = text;
        context.endSession();
    };
    const QString conn = connectionOf(accountName);
    if (conn.isEmpty())
        return refuse(0, kAccountInvalid);
    if (conn == AccountRegistry::upgradeMarker())
        return refuse(0, kAccountNeedsUpgrade);
    // Compared before the database is touched, so a client of another version is turned away
    // without using a connection.
    if (version != ServerCore::serverVersion()) {
        return refuse(0, QStringLiteral("客户端与应用服务器的版本类型或版本号不一致，无法登录！\r\n\r\n客户端版本号：V") + version
                             + QStringLiteral("  服务器端版本号：V") + ServerCore::serverVersion());
    }
    std::optional<OperatorRow> row;
    {
        // The inner block ends the connection's use right after the read, so the checks below do
        // not hold it.
        db::PooledConnection connection = m_core.registry().acquire(conn);
        row = readOperatorRow(*connection, QStringLiteral("WHERE O.OPERID = ?"), operId);
    }
    if (!row)
        return refuse(0, QStringLiteral("操作员不存在！"));
    if (row->isUse == 0)
        return refuse(row->operId, QStringLiteral("您输入的员工状态已被禁用，无法登录系统，请与系统管理员联系！"));
    if (!row->passwordMatches(password))
        return refuse(row->operId, QStringLiteral("操作员密码不正确，请重新输入！"));
    // A missing session is an error and not a refusal: the lines below and storeSession
    // dereference it.
    if (!context.session())
        throw rpc::RpcError(rpc::RpcError::Kind::SessionNotFound, QStringLiteral("会话不存在"));

    info.sessionId = context.session()->id();
    info.operId = row->operId;
    info.operNo = row->operNo;
    info.operName = row->operName;
    info.operPym = row->operPym;
    info.operPwd = row->operPwd;
    info.isUse = row->isUse;
    info.deptId = row->deptId.value_or(0);
    info.deptName = row->deptName;
    info.logMsg = QStringLiteral("登录成功！");
    storeSession(context, *row, conn, accountName, SessionValue::kDesktop);
    // Set only after the session is stored, so an exception on the way cannot leave a reported
    // success.
    success = true;
}

namespace {
// Reads one operator by whatever condition the caller appends: the desktop login passes the id,
// the mobile login the name. The key is bound as a parameter and never becomes part of the SQL
// text. No row gives nullopt, which the callers turn into their own refusal.
std::optional<LoginLogic::OperatorRow> readOperatorRow(db::Attachment &a, const QString &where, const QVariant &key)
{
    db::Transaction t = a.begin(db::TransactionOptions{db::TransactionOptions::Isolation::ReadCommitted, true, 10});
    db::Statement s = a.prepare(t, kOperatorSelect + where, QStringLiteral("read the operator who logs in"),
                                QStringLiteral("CheckLogin"));
    s.params().setValue(0, key);
    db::ResultSet rs = s.openCursor(t);
    if (!rs.fetch())
        return std::nullopt;
    const db::RowView r = rs.row();
    LoginLogic::OperatorRow row;
    row.operId = int(r.integer(0));
    row.operNo = r.text(1);
    row.operName = r.text(2);
    row.operPwd = r.text(3);
    row.operPym = r.text(4);
    // NULL counts as 0, which both logins treat as a disabled operator.
    row.isUse = r.isNull(5) ? 0 : int(r.integer(5));
    // A NULL department stays unset here; the logins report it as 0.
    if (!r.isNull(6))
        row.deptId = int(r.integer(6));
    row.deptName = r.text(7);
    rs.close();
    return row;
}
} // namespace

bool LoginLogic::getAccountList(std::vector<AccountEntry> &accounts)
{
    accounts = m_core.registry().clientAccounts();
    return !accounts.empty();
}

std::optional<ServerCore::SessionAccount> LoginLogic::callerAccount(rpc::CallContext &context) const
{
    return m_core.sessionAccount(context.session().get());
}

// Only the database name differs by account; type, server and user come from the server's
// settings. All outputs are cleared first, so a false result leaves them empty.
bool LoginLogic::getAccountDBInfo(rpc::CallContext &context, const QString &accountName, QString &dbType,
                                  QString &dbServer, QString &userName, QString &password, QString &database)
{
    dbType.clear();
    dbServer.clear();
    userName.clear();
    password.clear();  // never given out
    database.clear();
    if (!callerAccount(context))
        return false;
    for (const AccountEntry &e : m_core.registry().allAccounts()) {
        if (e.accountName.compare(accountName, Qt::CaseInsensitive) != 0)
            continue;
        dbType = m_core.settings().dbType;
        dbServer = m_core.settings().dbServer;
        userName = m_core.settings().dbUser;
        database = e.connName;
        return true;
    }
    return false;
}

// On success the message stays empty. The two name checks come first because neither refusal is a
// connection that could be acquired.
bool LoginLogic::checkConnect(const QString &accountName, QString &message)
{
    message.clear();
    const QString conn = connectionOf(accountName);
    if (conn.isEmpty()) {
        message = QStringLiteral("连接的账套无效或不存在！");
        return false;
    }
    if (conn == AccountRegistry::upgradeMarker()) {
        message = kUpgradeShort;
        return false;
    }
    db::PooledConnection connection = m_core.registry().acquire(conn);
    if (!connection->isOpen()) {
        message = QStringLiteral("账套连接失败，请在应用服务器上检查账套是否有效！");
        return false;
    }
    connection->ping();
    return true;
}

// Counts the account's clients other than the given session and returns whether there are any.
// With three rows for the account, one of them the given session, count is 2 and the result true;
// with that session alone, count is 0 and the result false.
bool LoginLogic::getClientCount(const QString &accountName, const QString &sessionId, int &count)
{
    count = 0;
    for (const ClientRow &r : m_core.clients().rows()) {
        if (r.accountName == accountName && r.sessionId != sessionId)
            ++count;
    }
    return count > 0;
}

ServerCore::SessionAccount LoginLogic::requireCallerAccount(rpc::CallContext &context) const
{
    const auto account = callerAccount(context);
    if (!account)
        throw rpc::RpcError(rpc::RpcError::Kind::ServerError, notLoggedIn());
    return *account;
}

// The receivers come from the caller's own account, not from the session id in the arguments,
// which is only passed on. With no receivers nothing is sent.
void LoginLogic::clientChange(rpc::CallContext &context, const QString &sessionId, const QString &clientId)
{
    const QStringList targets = m_core.sessionsOn(requireCallerAccount(context));
    if (!targets.isEmpty())
        m_core.events().clientChange(sessionId, clientId, targets);
}

// Each refusal returns an empty array with its reason in message, before a connection is acquired;
// message is empty otherwise.
QByteArray LoginLogic::getUserList(const QString &key, const QString &accountName, QString &message)
{
    message.clear();
    if (key != userListKey()) {
        message = QStringLiteral("校验密钥不正确，无法获取用户列表！");
        return {};
    }
    const QString conn = connectionOf(accountName);
    if (conn.isEmpty()) {
        message = QStringLiteral("连接账套无效或不存在，请重新选择账套！");
        return {};
    }
    if (conn == AccountRegistry::upgradeMarker()) {
        message = kUpgradeShort;
        return {};
    }
    db::PooledConnection connection = m_core.registry().acquire(conn);
    data::DataService service(m_core.loginSchema(), *connection);
    return service.getData({QStringLiteral("USERLIST")}, {data::TableRequest{}});
}

QString LoginLogic::mbGetAccountList()
{
    // Written with the JSON library: a quote or backslash in an account name
    // must not break the list for every caller.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const AccountEntry &e : m_core.registry().clientAccounts())
        list.push_back({{"accountName", e.accountName.toStdString()}});
    // An empty list is answered with the text 0 and not with an empty JSON array, so a caller has
    // to tell the two forms apart.
    if (list.empty())
        return QStringLiteral("0");
    return QString::fromStdString(list.dump());
}

// Finds the operator by name, makes no version check and answers with text: a JSON object on
// success, otherwise a code. 1 is an unknown account, 2 an account that needs the upgrade, 4 an
// unknown operator, 5 a disabled one and 6 a wrong password.
QString LoginLogic::mbLogin(rpc::CallContext &context, const QString &accountName, const QString &userName,
                            const QString &password)
{
    auto refuse = [&context](const char *code) {
        context.endSession();
        return QString::fromLatin1(code);
    };
    const QString conn = connectionOf(accountName);
    if (conn.isEmpty())
        return refuse("1");
    if (conn == AccountRegistry::upgradeMarker())
        return refuse("2");
    std::optional<OperatorRow> row;
    {
        db::PooledConnection connection = m_core.registry().acquire(conn);
        // Bound wide: a name longer than the column is simply nobody's.
        row = readOperatorRow(*connection, QStringLiteral("WHERE O.OPERNAME = CAST(? AS VARCHAR(8191))"), userName);
    }
    if (!row)
        return refuse("4");
    if (row->isUse == 0)
        return refuse("5");
    if (!row->passwordMatches(password))
        return refuse("6");
    if (!context.session())
        throw rpc::RpcError(rpc::RpcError::Kind::SessionNotFound, QStringLiteral("会话不存在"));

    // Only now, and only inside this account, the operator's other sessions end.
    const QString operId = QString::number(row->operId);
    for (const auto &s : m_core.sessions().sessions()) {
        // The user id is compared as text because storeSession keeps it as text. The session's own
        // id is left out, or this login would end itself. The client type is not tested, so a
        // desktop session of the same operator ends too.
        if (s->id() != context.session()->id() && s->value(SessionValue::kUserId).toString() == operId
            && s->value(SessionValue::kAccountName).toString().compare(accountName, Qt::CaseInsensitive) == 0)
            m_core.sessions().remove(s->id());
    }
    nlohmann::ordered_json j;
    j["sessionId"] = context.session()->id().toStdString();
    // Numbers are written as JSON strings: operator 7 becomes "7", and a missing department "0".
    j["operId"] = QString::number(row->operId).toStdString();
    j["operNo"] = row->operNo.toStdString();
    j["operName"] = row->operName.toStdString();
    j["operPym"] = row->operPym.toStdString();
    j["operPwd"] = row->operPwd.toStdString();
    j["isUse"] = QString::number(row->isUse).toStdString();
    j["deptId"] = QString::number(row->deptId.value_or(0)).toStdString();
    j["deptName"] = row->deptName.toStdString();
    storeSession(context, *row, conn, accountName, SessionValue::kMobile);
    return QString::fromStdString(j.dump());
}

void LoginLogic::mbLogout(rpc::CallContext &context, const QString &sessionId)
{
    Q_UNUSED(context);
    if (!isGuid(sessionId))
        throw rpc::RpcError(rpc::RpcError::Kind::ServerError, QStringLiteral("“%1”不是有效的会话标识").arg(sessionId));
    // The first lookup uses the braced upper-case form, so ab12... sent without braces is looked
    // up as {AB12...}. If that finds nothing, the id is tried as it was sent.
    const auto session = m_core.sessions().find(QUuid::fromString(sessionId.trimmed()).toString(QUuid::WithBraces).toUpper());
    const auto any = session ? session : m_core.sessions().find(sessionId.trimmed());
    // Only sessions that the web and mobile login made.
    if (!any || any->value(SessionValue::kClientType).toString() != SessionValue::kMobile)
        return;
    m_core.sessions().remove(any->id());
}

// The match is on the connection name as well as the number, since another account can have an
// operator with the same number. The message is only cleared here; the result tells whether a
// session was found.
bool LoginLogic::getUserOnLine(rpc::CallContext &context, const QString &operNo, QString &message, QString &sessionId)
{
    message.clear();
    sessionId.clear();
    const auto account = callerAccount(context);
    if (!account)
        return false;
    for (const ClientRow &r : m_core.clients().rows()) {
        if (r.userNo == operNo && r.connName == account->connName)
            sessionId = r.sessionId;  // the later row wins
    }
    return !sessionId.isEmpty();
}

void LoginLogic::onSendMessageNow(rpc::CallContext &context, const QString &msgType, const QString &sessionId,
                                  const QString &message)
{
    // An anonymous caller is refused by the exception from requireCallerAccount before anything is
    // sent.
    const QStringList targets = m_core.sessionsOn(requireCallerAccount(context));
    if (!targets.isEmpty())
        m_core.events().sendMsg(msgType, sessionId, message, targets);
}

} // namespace zelkor::server
