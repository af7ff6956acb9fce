// LoginService on the server: accounts, operators, the logins and their
// refusals, logout, the online lookup and the relayed messages.
#include "server/core/tloginservice.h"

#include "common/scrambler.h"
#include "contract/constants.h"
#include "platform/dataservice/dataservice.h"
#include "platform/db/fbstatus.h"
#include "platform/db/resultset.h"
#include "platform/rpc/callcontext.h"
#include "platform/rpc/rpcerror.h"
#include "platform/rpc/session.h"
#include "server/core/sessionvalues.h"

#include <nlohmann/json.hpp>

#include <QUuid>

#include <algorithm>

namespace zelkor::server {

// One operator as readOperator finds them, joined with their employee and department rows. Both
// logins check it and then hand it to storeSession. deptId stays empty when the operator has no
// employee row or that row names no department, and the logins then report department 0.
struct TLoginService::OperatorRow {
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
// readOperator reads these columns by position, 0 to 7, so a change in their order must be made
// there too. The text ends in a line break because the WHERE clause is appended straight to it.
// The left joins keep an operator who has no employee or department row.
const QString kOperatorSelect = QStringLiteral(
    "SELECT O.OPERID, O.OPERNO, O.OPERNAME, O.OPERPWD, O.OPERPYM, O.ISUSE, U.USERDEPT, D.DEPTNAME\n"
    "FROM OPERINFO O\n"
    "LEFT JOIN USERINFO U ON O.OPERID = U.USERID\n"
    "LEFT JOIN DEPTINFO D ON U.USERDEPT = D.DEPTID\n");

const QString kAccountInvalid = QStringLiteral("您要连接的账套无效或不存在，请重新选择账套！");
const QString kAccountNeedsUpgrade = QStringLiteral("您要连接的账套需要升级才能使用，请与系统管理员\r\n\r\n联系，在应用服务器上执行升级账套操作！");
const QString kUpgradeShort = QStringLiteral("此账套需升级才能使用，请在应用服务器上升级账套！");

// QUuid gives the null id for text it cannot parse, so malformed text is rejected here, and so is
// the id of all zeros.
bool isGuid(const QString &text)
{
    return !QUuid::fromString(text.trimmed()).isNull();
}
} // namespace

QString TLoginService::userListKey()
{
    return contract::AKey;
}

// The answer has three cases: empty for an unknown account, the registry's upgrade marker, or a
// name to acquire a connection with. Callers rule out the first two before they acquire.
QString TLoginService::connectionOf(const QString &accountName) const
{
    return m_core.registry().getConnName(accountName);
}

// The where text must hold one placeholder, to which key is bound at index 0: Login passes an
// operator id, mbLogin a name. No matching row gives nullopt, while a database error leaves as an
// exception.
std::optional<TLoginService::OperatorRow> TLoginService::readOperator(const QString &connName, const QString &where,
                                                                      const QVariant &key) const
{
    // The locals are destroyed in reverse order, so on the early return the cursor and statement
    // go before their transaction, and the pooled connection goes last.
    db::PooledConnection connection = m_core.registry().acquire(connName);
    db::Attachment &a = *connection;
    db::Transaction t = a.begin(db::TransactionOptions{db::TransactionOptions::Isolation::ReadCommitted, true, 10});
    db::Statement s = a.prepare(t, kOperatorSelect + where, QStringLiteral("read the operator who logs in"),
                                QStringLiteral("CheckLogin"));
    s.params().setValue(0, key);
    db::ResultSet rs = s.openCursor(t);
    if (!rs.fetch())
        return std::nullopt;
    const db::RowView r = rs.row();
    OperatorRow row;
    row.operId = int(r.integer(0));
    row.operNo = r.text(1);
    row.operName = r.text(2);
    row.operPwd = r.text(3);
    row.operPym = r.text(4);
    // A NULL here counts as 0, which both logins refuse as a disabled operator.
    row.isUse = r.isNull(5) ? 0 : int(r.integer(5));
    if (!r.isNull(6))
        row.deptId = int(r.integer(6));
    row.deptName = r.text(7);
    rs.close();
    return row;
}

// Writes into the caller's session the values by which later calls know it: mbLogin searches
// sessions by user id and account name, and mbLogout goes by the client type. The session is
// dereferenced unchecked, so a caller must first make sure that there is one, as both logins do.
void TLoginService::storeSession(const OperatorRow &row, const QString &connName, const QString &accountName,
                                 const QString &clientType)
{
    rpc::Session &s = *context().session();
    s.setValue(SessionValue::kUserId, QString::number(row.operId));
    s.setValue(SessionValue::kUserNo, row.operNo);
    // The shown name carries the number: name 张三 with number 001 is stored as 张三(001).
    s.setValue(SessionValue::kUserName, row.operName + QStringLiteral("(") + row.operNo + QStringLiteral(")"));
    s.setValue(SessionValue::kConnName, connName);
    s.setValue(SessionValue::kAccountName, accountName);
    s.setValue(SessionValue::kClientType, clientType);
    s.setValue(SessionValue::kLoginIp, context().peerAddress());
    // Comes after the last setValue, so that the client list is updated from a session with its
    // values complete. GetClientCount and GetUserOnLine read that list.
    m_core.clients().update(s);
}

std::optional<ServerCore::SessionAccount> TLoginService::callerAccount() const
{
    return m_core.sessionAccount(context().session().get());
}

// For calls that make no sense without a login: it throws where callerAccount gives an empty
// optional. GetAccountDBInfo and GetUserOnLine use the optional instead and simply answer false.
ServerCore::SessionAccount TLoginService::requireCallerAccount() const
{
    const auto account = callerAccount();
    if (!account)
        throw rpc::RpcError(rpc::RpcError::Kind::ServerError, notLoggedIn());
    return *account;
}

bool TLoginService::LoginEx(const QString &)
{
    return false;  // the platform's string login is not used by this system
}

void TLoginService::Logout()
{
    context().endSession();
}

// Refusals are not exceptions: the reason goes into AOperInfo.LogMsg, ALoginSuccess stays false
// and the session is ended. The order matters, since the account must be known and usable before
// readOperator can open it. OperID is 0 in refusals made before the operator is found, and the
// operator's id in later ones.
void TLoginService::Login(const QString &AAccountName, const qint32 &AOperID, const QString &AOperPWD,
                          const QString &AVersion, contract::TOperInfo &AOperInfo, bool &ALoginSuccess)
{
    AOperInfo = contract::TOperInfo{};
    ALoginSuccess = false;
    auto refuse = [&](int id, const QString &text) {
        AOperInfo.OperID = id;
        AOperInfo.LogMsg = text;
        context().endSession();
    };
    const QString conn = connectionOf(AAccountName);
    if (conn.isEmpty())
        return refuse(0, kAccountInvalid);
    if (conn == AccountRegistry::upgradeMarker())
        return refuse(0, kAccountNeedsUpgrade);
    // The versions are compared as plain text, so 1.0 and 1.0.0 would count as different. A
    // mismatch is refused before the database is touched.
    if (AVersion != ServerCore::serverVersion()) {
        return refuse(0, QStringLiteral("客户端与应用服务器的版本类型或版本号不一致，无法登录！\r\n\r\n客户端版本号：V") + AVersion
                             + QStringLiteral("  服务器端版本号：V") + ServerCore::serverVersion());
    }
    const std::optional<OperatorRow> row = readOperator(conn, QStringLiteral("WHERE O.OPERID = ?"), AOperID);
    if (!row)
        return refuse(0, QStringLiteral("操作员不存在！"));
    if (row->isUse == 0)
        return refuse(row->operId, QStringLiteral("您输入的员工状态已被禁用，无法登录系统，请与系统管理员联系！"));
    if (!row->passwordMatches(AOperPWD))
        return refuse(row->operId, QStringLiteral("操作员密码不正确，请重新输入！"));
    // Both the session id below and storeSession need a live session, so its absence is an error
    // here and not a refusal.
    if (!context().session())
        throw rpc::RpcError(rpc::RpcError::Kind::SessionNotFound, QStringLiteral("会话不存在"));

    // The values are given by position, so their order must follow the fields of TOperInfo.
    AOperInfo = contract::TOperInfo{context().session()->id(), row->operId, row->operNo, row->operName, row->operPym,
                                    row->operPwd, row->isUse, row->deptId.value_or(0), row->deptName,
                                    QStringLiteral("登录成功！")};
    storeSession(*row, conn, AAccountName, SessionValue::kDesktop);
    ALoginSuccess = true;
}

bool TLoginService::GetAccountList(contract::AccountInfoArr &AAccountInfos)
{
    AAccountInfos = contract::AccountInfoArr();
    for (const AccountEntry &e : m_core.registry().clientAccounts())
        AAccountInfos.push_back(contract::TAccountInfo{e.connName, e.accountName, e.dbConnType, e.dbVer});
    return AAccountInfos.size() > 0;
}

// False means that the caller is not logged in or that no account has this name, and the outputs
// are then empty. DataBase receives the account's connection name; the type, server and user come
// from the settings shared by the whole server.
bool TLoginService::GetAccountDBInfo(const QString &AAccountName, QString &DBType, QString &DBServer,
                                     QString &UserName, QString &Password, QString &DataBase)
{
    DBType.clear();
    DBServer.clear();
    UserName.clear();
    Password.clear();  // never given out
    DataBase.clear();
    if (!callerAccount())
        return false;
    for (const AccountEntry &e : m_core.registry().allAccounts()) {
        if (e.accountName.compare(AAccountName, Qt::CaseInsensitive) != 0)
            continue;
        DBType = m_core.settings().dbType;
        DBServer = m_core.settings().dbServer;
        UserName = m_core.settings().dbUser;
        DataBase = e.connName;
        return true;
    }
    return false;
}

// On false, AMsg says which step failed: finding the account, its need of an upgrade, or opening
// its connection.
bool TLoginService::CheckConnect(const QString &AAccountName, QString &AMsg)
{
    AMsg.clear();
    const QString conn = connectionOf(AAccountName);
    if (conn.isEmpty()) {
        AMsg = QStringLiteral("连接的账套无效或不存在！");
        return false;
    }
    if (conn == AccountRegistry::upgradeMarker()) {
        AMsg = kUpgradeShort;
        return false;
    }
    db::PooledConnection connection = m_core.registry().acquire(conn);
    if (!connection->isOpen()) {
        AMsg = QStringLiteral("账套连接失败，请在应用服务器上检查账套是否有效！");
        return false;
    }
    // No result of the ping is looked at, so only an exception from it keeps the answer from being
    // true.
    connection->ping();
    return true;
}

// Counts the account's sessions other than ASessionID. With three rows for the account, one of
// them the caller's, ACount is 2 and the answer true; with the caller alone it is 0 and false.
bool TLoginService::GetClientCount(const QString &AAccountName, const QString &ASessionID, qint32 &ACount)
{
    ACount = 0;
    for (const ClientRow &r : m_core.clients().rows()) {
        if (r.accountName == AAccountName && r.sessionId != ASessionID)
            ++ACount;
    }
    return ACount > 0;
}

// The caller's own account decides who is told. ASessionID is only passed along in the event and
// does not narrow the targets.
void TLoginService::ClientChange(const QString &ASessionID, const QString &AClientID)
{
    const QStringList targets = m_core.sessionsOn(requireCallerAccount());
    if (!targets.isEmpty())
        m_core.events().clientChange(ASessionID, AClientID, targets);
}

// Each refusal returns empty bytes with the reason in AMsg, so a caller should look at AMsg when
// nothing comes back.
QByteArray TLoginService::GetUserList(const QString &AKey, const QString &AAccountName, QString &AMsg)
{
    AMsg.clear();
    if (AKey != userListKey()) {
        AMsg = QStringLiteral("校验密钥不正确，无法获取用户列表！");
        return {};
    }
    const QString conn = connectionOf(AAccountName);
    if (conn.isEmpty()) {
        AMsg = QStringLiteral("连接账套无效或不存在，请重新选择账套！");
        return {};
    }
    if (conn == AccountRegistry::upgradeMarker()) {
        AMsg = kUpgradeShort;
        return {};
    }
    db::PooledConnection connection = m_core.registry().acquire(conn);
    // The service works on the pooled connection, which is declared first and so outlives it.
    data::DataService service(m_core.loginSchema(), *connection);
    return service.getData({QStringLiteral("USERLIST")}, {data::TableRequest{}});
}

void TLoginService::mbGetAccountList(QString &aAccountInfos)
{
    // Written with the JSON library: a quote or backslash in an account name
    // must not break the list for every caller.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const AccountEntry &e : m_core.registry().clientAccounts())
        list.push_back({{"accountName", e.accountName.toStdString()}});
    // With no accounts the answer is the text 0, not an empty JSON array; otherwise it looks like
    // [{"accountName":"A"}].
    aAccountInfos = list.empty() ? QStringLiteral("0") : QString::fromStdString(list.dump());
}

// The answer shares one string: a JSON object on success, or a bare code on refusal. 1 is an
// unknown account, 2 one that needs an upgrade, 4 an unknown operator, 5 a disabled one and 6 a
// wrong password. Unlike Login, it finds the operator by name and compares no version.
void TLoginService::mbLogin(const QString &aAccountName, const QString &aUserName, const QString &aPassword,
                            QString &aOperInfo)
{
    auto refuse = [&](const char *code) {
        context().endSession();
        aOperInfo = QString::fromLatin1(code);
    };
    const QString conn = connectionOf(aAccountName);
    if (conn.isEmpty())
        return refuse("1");
    if (conn == AccountRegistry::upgradeMarker())
        return refuse("2");
    // Bound wide: a name longer than the column is simply nobody's.
    const std::optional<OperatorRow> row =
        readOperator(conn, QStringLiteral("WHERE O.OPERNAME = CAST(? AS VARCHAR(8191))"), aUserName);
    if (!row)
        return refuse("4");
    if (row->isUse == 0)
        return refuse("5");
    if (!row->passwordMatches(aPassword))
        return refuse("6");
    if (!context().session())
        throw rpc::RpcError(rpc::RpcError::Kind::SessionNotFound, QStringLiteral("会话不存在"));

    // Only now, and only inside this account, the operator's other sessions end.
    const QString ownId = context().session()->id();
    const QString operId = QString::number(row->operId);
    // The account is compared too because operator ids are read from each account's own database:
    // operator 5 elsewhere may be someone else. The client type is not looked at, so a desktop
    // session of this operator ends as well.
    for (const auto &s : m_core.sessions().sessions()) {
        if (s->id() != ownId && s->value(SessionValue::kUserId).toString() == operId
            && s->value(SessionValue::kAccountName).toString().compare(aAccountName, Qt::CaseInsensitive) == 0)
            m_core.sessions().remove(s->id());
    }
    // Numbers are written as JSON strings too, so a missing department arrives as "0" in quotes.
    nlohmann::ordered_json j;
    j["sessionId"] = ownId.toStdString();
    j["operId"] = operId.toStdString();
    j["operNo"] = row->operNo.toStdString();
    j["operName"] = row->operName.toStdString();
    j["operPym"] = row->operPym.toStdString();
    j["operPwd"] = row->operPwd.toStdString();
    j["isUse"] = QString::number(row->isUse).toStdString();
    j["deptId"] = QString::number(row->deptId.value_or(0)).toStdString();
    j["deptName"] = row->deptName.toStdString();
    storeSession(*row, conn, aAccountName, SessionValue::kMobile);
    aOperInfo = QString::fromStdString(j.dump());
}

// Text that is no GUID throws, but a well-formed id that matches no session, or one of another
// client type, is ignored silently.
void TLoginService::mbLogout(const QString &aSessionId)
{
    if (!isGuid(aSessionId))
        throw rpc::RpcError(rpc::RpcError::Kind::ServerError, QStringLiteral("“%1”不是有效的会话标识").arg(aSessionId));
    // The id is first looked up in braces and upper case, so ab12… without braces becomes {AB12…};
    // the next line falls back to the text as sent, only trimmed.
    const auto session = m_core.sessions().find(QUuid::fromString(aSessionId.trimmed()).toString(QUuid::WithBraces).toUpper());
    const auto any = session ? session : m_core.sessions().find(aSessionId.trimmed());
    // Only sessions that the web and mobile login made.
    if (!any || any->value(SessionValue::kClientType).toString() != SessionValue::kMobile)
        return;
    m_core.sessions().remove(any->id());
}

// AID is compared with the operator number, not the operator id, and only among clients on the
// caller's own connection. AMsg is always left empty, even when the caller is not logged in.
bool TLoginService::GetUserOnLine(const QString &, const QString &, const QString &AID, QString &AMsg,
                                  QString &Aseeion)
{
    AMsg.clear();
    Aseeion.clear();
    const auto account = callerAccount();
    if (!account)
        return false;
    for (const ClientRow &r : m_core.clients().rows()) {
        if (r.userNo == AID && r.connName == account->connName)
            Aseeion = r.sessionId;  // the later row wins
    }
    return !Aseeion.isEmpty();
}

// The choice starts from the sessions of the caller's account, so naming a session of another
// account leaves no target and nothing is sent, without an error.
void TLoginService::OnSendMessageNow(const QString &AMsgType, const QString &ASessionID, const QString &AMsg)
{
    QStringList targets = m_core.sessionsOn(requireCallerAccount());
    // A message for one session goes to that session only: the others of the
    // account never see it. An empty session id reaches the whole account.
    const QString target = ASessionID.trimmed();
    if (!target.isEmpty()) {
        const auto named = std::find_if(targets.cbegin(), targets.cend(), [&](const QString &session) {
            return session.compare(target, Qt::CaseInsensitive) == 0;
        });
        // The list's own spelling of the id is kept as the target, since the match ignored case.
        targets = named == targets.cend() ? QStringList() : QStringList{*named};
    }
    if (!targets.isEmpty())
        m_core.events().sendMsg(AMsgType, ASessionID, AMsg, targets);
}

void TLoginService::SendWeiXinMessage(const QString &, const QString &, const QString &)
{
    // The enterprise messages are sent by the client itself.
}

} // namespace zelkor::server
