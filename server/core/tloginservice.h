#pragma once
// TLoginService: the server's LoginService, one object per call: the account
// list, the connection check, the operator list, the desktop login and the web
// and mobile login with their refusal texts and codes, logout, the online
// lookup and the relayed messages. A refused login ends the caller's session
// (on the TCP channel the connection gets a fresh one and its welcome).
//
// Beyond the plain rules: GetAccountDBInfo never gives out the database
// password and needs a logged-in session; ClientChange, GetUserOnLine and
// OnSendMessageNow need a logged-in session and stay inside the caller's
// account (ClientChange and OnSendMessageNow refuse an anonymous caller with an
// error); mbLogin checks the password before it ends the operator's other
// sessions, and ends only sessions of the same account; mbGetAccountList is
// written with the JSON library, so any account name gives valid JSON.

#include "contract/iloginservice.h"
#include "server/core/servercore.h"

#include <optional>

namespace zelkor::server {

class TLoginService : public contract::ILoginService
{
public:
    explicit TLoginService(ServerCore &core) : m_core(core) {}

    // The fixed key the client sends with GetUserList.
    static QString userListKey();
    // The refusal of a call that needs a logged-in session.
    static QString notLoggedIn() { return QStringLiteral("会话不存在或未登录，请重新登录！"); }

    bool LoginEx(const QString &aLoginString) override;
    void Logout() override;
    void Login(const QString &AAccountName, const qint32 &AOperID, const QString &AOperPWD, const QString &AVersion,
               contract::TOperInfo &AOperInfo, bool &ALoginSuccess) override;
    bool GetAccountList(contract::AccountInfoArr &AAccountInfos) override;
    bool GetAccountDBInfo(const QString &AAccountName, QString &DBType, QString &DBServer, QString &UserName,
                          QString &Password, QString &DataBase) override;
    bool CheckConnect(const QString &AAccountName, QString &AMsg) override;
    bool GetClientCount(const QString &AAccountName, const QString &ASessionID, qint32 &ACount) override;
    void ClientChange(const QString &ASessionID, const QString &AClientID) override;
    QByteArray GetUserList(const QString &AKey, const QString &AAccountName, QString &AMsg) override;
    void mbGetAccountList(QString &aAccountInfos) override;
    void mbLogin(const QString &aAccountName, const QString &aUserName, const QString &aPassword,
                 QString &aOperInfo) override;
    void mbLogout(const QString &aSessionId) override;
    bool GetUserOnLine(const QString &AKey, const QString &AAccountName, const QString &AID, QString &AMsg,
                       QString &Aseeion) override;
    void OnSendMessageNow(const QString &AMsgType, const QString &ASessionID, const QString &AMsg) override;
    void SendWeiXinMessage(const QString &fsUserID, const QString &SendInfo, const QString &MsgType) override;

    // One operator as the login reads it.
    struct OperatorRow;

private:
    // Account name -> connection name, or the refusal as "" / "-100".
    QString connectionOf(const QString &accountName) const;
    std::optional<OperatorRow> readOperator(const QString &connName, const QString &where, const QVariant &key) const;
    void storeSession(const OperatorRow &row, const QString &connName, const QString &accountName,
                      const QString &clientType);
    // The caller's account, when its session is logged in and the account usable.
    std::optional<ServerCore::SessionAccount> callerAccount() const;
    // The same, refusing the call with notLoggedIn() when there is none.
    ServerCore::SessionAccount requireCallerAccount() const;

    ServerCore &m_core;
};

} // namespace zelkor::server
