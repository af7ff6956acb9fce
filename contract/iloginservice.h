#pragma once
// ILoginService: the server's side of LoginService, one pure virtual per
// declared operation (operations.h), in parameters by const reference, outs
// by reference. The server core implements it; TLoginService_Invoker binds it
// to the dispatcher.

#include "contract/operations.h"
#include "platform/rpc/serviceobject.h"

namespace zelkor::contract {

class ILoginService : public rpc::ServiceObject
{
public:
    ZELKOR_LOGIN_OPERATIONS(ZELKOR_PURE_VIRTUAL)
};

} // namespace zelkor::contract
