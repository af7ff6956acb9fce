#pragma once
// TCommService_Proxy: the client's typed calls of CommService.

#include "contract/tdataabstractservice_proxy.h"

namespace zelkor::contract {

class TCommService_Proxy : public TDataAbstractService_Proxy<CommService>
{
public:
    using TDataAbstractService_Proxy::TDataAbstractService_Proxy;

    ZELKOR_COMM_OPERATIONS(ZELKOR_PROXY_METHOD)
};

} // namespace zelkor::contract
