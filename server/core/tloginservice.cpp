// LoginService on the server: contract types in, the core's login behaviour out.
#include "server/core/tloginservice.h"

namespace zelkor::server {

bool TLoginService::LoginEx(const QString &)
{
    return false;  // the platform's string login is not used by this system
}

void TLoginService::Logout()
{
    m_logic.logout(context());
}

void TLoginService::Login(const QString &AAccountName, const qint32 &AOperID, const QString &AOperPWD,
                          const QString &AVersion, contract::TOperInfo &AOperInfo, bool &ALoginSuccess)
{
    OperatorInfo info;
    m_logic.login(context(), AAccountName, AOperID, AOperPWD, AVersion, info, ALoginSuccess);
    AOperInfo = contract::TOperInfo{info.sessionId, info.operId, info.operNo, info.operName, info.operPym,
                                    info.operPwd, info.isUse, info.deptId, info.deptName, info.logMsg};
}

bool TLoginService::GetAccountList(contract::AccountInfoArr &AAccountInfos)
{
    std::vector<AccountEntry> accounts;
    const bool any = m_logic.getAccountList(accounts);
    AAccountInfos = contract::AccountInfoArr();
    for (const AccountEntry &e : accounts)
        AAccountInfos.push_back(contract::TAccountInfo{e.connName, e.accountName, e.dbConnType, e.dbVer});
    return any;
}

bool TLoginService::GetAccountDBInfo(const QString &AAccountName, QString &DBType, QString &DBServer,
                                     QString &UserName, QString &Password, QString &DataBase)
{
    return m_logic.getAccountDBInfo(context(), AAccountName, DBType, DBServer, UserName, Password, DataBase);
}

bool TLoginService::CheckConnect(const QString &AAccountName, QString &AMsg)
{
    return m_logic.checkConnect(AAccountName, AMsg);
}

bool TLoginService::GetClientCount(const QString &AAccountName, const QString &ASessionID, qint32 &ACount)
{
    int count = 0;
    const bool any = m_logic.getClientCount(AAccountName, ASessionID, count);
    ACount = count;
    return any;
}

void TLoginService::ClientChange(const QString &ASessionID, const QString &AClientID)
{
    m_logic.clientChange(context(), ASessionID, AClientID);
}

QByteArray TLoginService::GetUserList(const QString &AKey, const QString &AAccountName, QString &AMsg)
{
    return m_logic.getUserList(AKey, AAccountName, AMsg);
}

void TLoginService::mbGetAccountList(QString &aAccountInfos)
{
    aAccountInfos = m_logic.mbGetAccountList();
}

void TLoginService::mbLogin(const QString &aAccountName, const QString &aUserName, const QString &aPassword,
                            QString &aOperInfo)
{
    aOperInfo = m_logic.mbLogin(context(), aAccountName, aUserName, aPassword);
}

void TLoginService::mbLogout(const QString &aSessionId)
{
    m_logic.mbLogout(context(), aSessionId);
}

bool TLoginService::GetUserOnLine(const QString &, const QString &, const QString &AID, QString &AMsg,
                                  QString &Aseeion)
{
    return m_logic.getUserOnLine(context(), AID, AMsg, Aseeion);
}

void TLoginService::OnSendMessageNow(const QString &AMsgType, const QString &ASessionID, const QString &AMsg)
{
    m_logic.onSendMessageNow(context(), AMsgType, ASessionID, AMsg);
}

void TLoginService::SendWeiXinMessage(const QString &, const QString &, const QString &)
{
    // The enterprise messages are sent by the client itself.
}

} // namespace zelkor::server
