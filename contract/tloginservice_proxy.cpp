// TLoginService_Proxy: one declared call per method.
#include "contract/tloginservice_proxy.h"

#include "contract/constants.h"

namespace zelkor::contract {

TLoginService_Proxy::TLoginService_Proxy(rpc::ClientChannel &channel, const QString &serviceName)
    : m_proxy(channel, kLibraryName, serviceName)
{
}

bool TLoginService_Proxy::LoginEx(const QString &aLoginString) { return m_proxy.call<login::LoginEx>(aLoginString); }

void TLoginService_Proxy::Logout() { m_proxy.call<login::Logout>(); }

void TLoginService_Proxy::Login(const QString &AAccountName, qint32 AOperID, const QString &AOperPWD,
                                const QString &AVersion, TOperInfo &AOperInfo, bool &ALoginSuccess)
{
    m_proxy.call<login::Login>(AAccountName, AOperID, AOperPWD, AVersion, AOperInfo, ALoginSuccess);
}

bool TLoginService_Proxy::GetAccountList(AccountInfoArr &AAccountInfos)
{
    return m_proxy.call<login::GetAccountList>(AAccountInfos);
}

bool TLoginService_Proxy::GetAccountDBInfo(const QString &AAccountName, QString &DBType, QString &DBServer,
                                           QString &UserName, QString &Password, QString &DataBase)
{
    return m_proxy.call<login::GetAccountDBInfo>(AAccountName, DBType, DBServer, UserName, Password, DataBase);
}

bool TLoginService_Proxy::CheckConnect(const QString &AAccountName, QString &AMsg)
{
    return m_proxy.call<login::CheckConnect>(AAccountName, AMsg);
}

bool TLoginService_Proxy::GetClientCount(const QString &AAccountName, const QString &ASessionID, qint32 &ACount)
{
    return m_proxy.call<login::GetClientCount>(AAccountName, ASessionID, ACount);
}

void TLoginService_Proxy::ClientChange(const QString &ASessionID, const QString &AClientID)
{
    m_proxy.call<login::ClientChange>(ASessionID, AClientID);
}

QByteArray TLoginService_Proxy::GetUserList(const QString &AKey, const QString &AAccountName, QString &AMsg)
{
    return m_proxy.call<login::GetUserList>(AKey, AAccountName, AMsg);
}

void TLoginService_Proxy::mbGetAccountList(QString &aAccountInfos) { m_proxy.call<login::mbGetAccountList>(aAccountInfos); }

void TLoginService_Proxy::mbLogin(const QString &aAccountName, const QString &aUserName, const QString &aPassword,
                                  QString &aOperInfo)
{
    m_proxy.call<login::mbLogin>(aAccountName, aUserName, aPassword, aOperInfo);
}

void TLoginService_Proxy::mbLogout(const QString &aSessionId) { m_proxy.call<login::mbLogout>(aSessionId); }

bool TLoginService_Proxy::GetUserOnLine(const QString &AKey, const QString &AAccountName, const QString &AID,
                                        QString &AMsg, QString &Aseeion)
{
    return m_proxy.call<login::GetUserOnLine>(AKey, AAccountName, AID, AMsg, Aseeion);
}

void TLoginService_Proxy::OnSendMessageNow(const QString &AMsgType, const QString &ASessionID, const QString &AMsg)
{
    m_proxy.call<login::OnSendMessageNow>(AMsgType, ASessionID, AMsg);
}

void TLoginService_Proxy::SendWeiXinMessage(const QString &fsUserID, const QString &SendInfo, const QString &MsgType)
{
    m_proxy.call<login::SendWeiXinMessage>(fsUserID, SendInfo, MsgType);
}

} // namespace zelkor::contract
