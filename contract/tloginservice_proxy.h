#pragma once
// TLoginService_Proxy: the client's typed calls of LoginService. Each method
// is one call of its declaration (operations.h): outs cleared first, ins sent
// in order, the caller blocked until the result and outs are read.

#include "contract/operations.h"
#include "platform/rpc/proxy.h"

namespace zelkor::contract {

class TLoginService_Proxy
{
public:
    explicit TLoginService_Proxy(rpc::ClientChannel &channel, const QString &serviceName = LoginService::name());

    bool LoginEx(const QString &aLoginString);
    void Logout();
    void Login(const QString &AAccountName, qint32 AOperID, const QString &AOperPWD, const QString &AVersion,
               TOperInfo &AOperInfo, bool &ALoginSuccess);
    bool GetAccountList(AccountInfoArr &AAccountInfos);
    bool GetAccountDBInfo(const QString &AAccountName, QString &DBType, QString &DBServer, QString &UserName,
                          QString &Password, QString &DataBase);
    bool CheckConnect(const QString &AAccountName, QString &AMsg);
    bool GetClientCount(const QString &AAccountName, const QString &ASessionID, qint32 &ACount);
    void ClientChange(const QString &ASessionID, const QString &AClientID);
    QByteArray GetUserList(const QString &AKey, const QString &AAccountName, QString &AMsg);
    void mbGetAccountList(QString &aAccountInfos);
    void mbLogin(const QString &aAccountName, const QString &aUserName, const QString &aPassword, QString &aOperInfo);
    void mbLogout(const QString &aSessionId);
    bool GetUserOnLine(const QString &AKey, const QString &AAccountName, const QString &AID, QString &AMsg,
                       QString &Aseeion);
    void OnSendMessageNow(const QString &AMsgType, const QString &ASessionID, const QString &AMsg);
    void SendWeiXinMessage(const QString &fsUserID, const QString &SendInfo, const QString &MsgType);

private:
    rpc::Proxy<LoginService> m_proxy;
};

} // namespace zelkor::contract
