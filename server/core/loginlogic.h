#pragma once
// LoginLogic: what the login service does, on the server's core: the account
// list, the connection check, the operator list, the desktop login and the web
// and mobile login with their refusal texts and codes, logout, the online
// lookup and the relayed messages. The service object of the contract calls
// these with its call context; a refusal ends the caller's session.
//
// Beyond the plain rules: GetAccountDBInfo never gives out the database
// password and needs a logged-in session; ClientChange, GetUserOnLine and
// OnSendMessageNow need a logged-in session and stay inside the caller's
// account (ClientChange and OnSendMessageNow refuse an anonymous caller with an
// error); mbLogin checks the password before it ends the operator's other
// sessions, and ends only sessions of the same account; mbGetAccountList is
// written with the JSON library, so any account name gives valid JSON.

#include "contract/constants.h"
#include "server/core/accountregistry.h"
#include "server/core/servercore.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace zelkor::rpc {
class CallContext;
}

namespace zelkor::server {

struct OperatorInfo {
    QString sessionId;
    int operId = 0;
    QString operNo;
    QString operName;
    QString operPym;
    QString operPwd;
    int isUse = 0;
    int deptId = 0;
    QString deptName;
    QString logMsg;
};

class LoginLogic
{
public:
    explicit LoginLogic(ServerCore &core) : m_core(core) {}

    // The fixed key the client sends with GetUserList.
    static QString userListKey() { return contract::AKey; }
    // The refusal of a call that needs a logged-in session.
    static QString notLoggedIn() { return QStringLiteral("会话不存在或未登录，请重新登录！"); }

    void logout(rpc::CallContext &context);
    void login(rpc::CallContext &context, const QString &accountName, int operId, const QString &password,
               const QString &version, OperatorInfo &info, bool &success);
    bool getAccountList(std::vector<AccountEntry> &accounts);
    bool getAccountDBInfo(rpc::CallContext &context, const QString &accountName, QString &dbType, QString &dbServer,
                          QString &userName, QString &password, QString &database);
    bool checkConnect(const QString &accountName, QString &message);
    bool getClientCount(const QString &accountName, const QString &sessionId, int &count);
    void clientChange(rpc::CallContext &context, const QString &sessionId, const QString &clientId);
    QByteArray getUserList(const QString &key, const QString &accountName, QString &message);
    QString mbGetAccountList();
    QString mbLogin(rpc::CallContext &context, const QString &accountName, const QString &userName,
                    const QString &password);
    void mbLogout(rpc::CallContext &context, const QString &sessionId);
    bool getUserOnLine(rpc::CallContext &context, const QString &operNo, QString &message, QString &sessionId);
    void onSendMessageNow(rpc::CallContext &context, const QString &msgType, const QString &sessionId,
                          const QString &message);

    // One operator as the login reads it.
    struct OperatorRow;

private:
    // Account name -> connection name, or the refusal as "" / "-100".
    QString connectionOf(const QString &accountName) const;
    void storeSession(rpc::CallContext &context, const OperatorRow &row, const QString &connName,
                      const QString &accountName, const QString &clientType);
    // The caller's account, when its session is logged in and the account usable.
    std::optional<ServerCore::SessionAccount> callerAccount(rpc::CallContext &context) const;
    // The same, refusing the call with notLoggedIn() when there is none.
    ServerCore::SessionAccount requireCallerAccount(rpc::CallContext &context) const;

    ServerCore &m_core;
};

} // namespace zelkor::server
