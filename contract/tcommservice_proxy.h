#pragma once
// TCommService_Proxy: the client's typed calls of CommService.
//
// Operations: the fourteen data-access ones (tdataabstractservice_proxy.h),
// then NewMethod. They are declared in one place only, contract/operations.h
// (ZELKOR_DATA_ACCESS_OPERATIONS, ZELKOR_COMM_OPERATIONS). The server's
// CommService serves no data: it refuses every table, SQL and command request.

#include "contract/tdataabstractservice_proxy.h"

namespace zelkor::contract {

class TCommService_Proxy : public TDataAbstractService_Proxy<CommService>
{
public:
    using TDataAbstractService_Proxy::TDataAbstractService_Proxy;

    ZELKOR_COMM_OPERATIONS(ZELKOR_PROXY_METHOD)
};

} // namespace zelkor::contract
