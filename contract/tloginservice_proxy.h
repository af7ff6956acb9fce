#pragma once
// TLoginService_Proxy: the client's typed calls of LoginService, one method per
// declared operation, with the operation's signature: outs are cleared first,
// ins sent in order, the caller blocked until the result and outs are read.
//
// Operations: LoginEx, Logout, Login, GetAccountList, GetAccountDBInfo,
// CheckConnect, GetClientCount, ClientChange, GetUserList, mbGetAccountList,
// mbLogin, mbLogout, GetUserOnLine, OnSendMessageNow, SendWeiXinMessage.
// They are declared in one place only, contract/operations.h
// (ZELKOR_LOGIN_OPERATIONS); this class is that list expanded.

#include "contract/operations.h"
#include "platform/rpc/proxy.h"

namespace zelkor::contract {

class TLoginService_Proxy
{
    using Svc = LoginService;
    rpc::Proxy<Svc> m_proxy;

public:
    explicit TLoginService_Proxy(rpc::ClientChannel &channel, const QString &serviceName = Svc::name());
    TLoginService_Proxy(const TLoginService_Proxy &) = delete;
    TLoginService_Proxy &operator=(const TLoginService_Proxy &) = delete;

    ZELKOR_LOGIN_OPERATIONS(ZELKOR_PROXY_METHOD)
};

} // namespace zelkor::contract
