#pragma once
// TLoginService: the server's LoginService, one object per call, on the
// core's login behaviour (loginlogic.h).

#include "contract/iloginservice.h"
#include "server/core/loginlogic.h"

namespace zelkor::server {

class TLoginService : public contract::ILoginService
{
public:
    explicit TLoginService(ServerCore &core) : m_logic(core) {}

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

private:
    LoginLogic m_logic;
};

} // namespace zelkor::server
