#pragma once
// ILoginService: the server's side of LoginService, one pure virtual per
// declared operation (in parameters by const reference, outs by reference).
// The server core implements it; TLoginService_Invoker binds it to the dispatcher.

#include "contract/operations.h"
#include "platform/rpc/serviceobject.h"

namespace zelkor::contract {

class ILoginService : public rpc::ServiceObject
{
public:
    virtual bool LoginEx(const QString &aLoginString) = 0;
    virtual void Logout() = 0;
    virtual void Login(const QString &AAccountName, const qint32 &AOperID, const QString &AOperPWD,
                       const QString &AVersion, TOperInfo &AOperInfo, bool &ALoginSuccess) = 0;
    virtual bool GetAccountList(AccountInfoArr &AAccountInfos) = 0;
    virtual bool GetAccountDBInfo(const QString &AAccountName, QString &DBType, QString &DBServer, QString &UserName,
                                  QString &Password, QString &DataBase) = 0;
    virtual bool CheckConnect(const QString &AAccountName, QString &AMsg) = 0;
    virtual bool GetClientCount(const QString &AAccountName, const QString &ASessionID, qint32 &ACount) = 0;
    virtual void ClientChange(const QString &ASessionID, const QString &AClientID) = 0;
    virtual QByteArray GetUserList(const QString &AKey, const QString &AAccountName, QString &AMsg) = 0;
    virtual void mbGetAccountList(QString &aAccountInfos) = 0;
    virtual void mbLogin(const QString &aAccountName, const QString &aUserName, const QString &aPassword,
                         QString &aOperInfo) = 0;
    virtual void mbLogout(const QString &aSessionId) = 0;
    virtual bool GetUserOnLine(const QString &AKey, const QString &AAccountName, const QString &AID, QString &AMsg,
                               QString &Aseeion) = 0;
    virtual void OnSendMessageNow(const QString &AMsgType, const QString &ASessionID, const QString &AMsg) = 0;
    virtual void SendWeiXinMessage(const QString &fsUserID, const QString &SendInfo, const QString &MsgType) = 0;
};

} // namespace zelkor::contract
