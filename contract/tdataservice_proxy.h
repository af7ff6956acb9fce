#pragma once
// TDataService_Proxy: the client's typed calls of DataService.
//
// Operations: the fourteen data-access ones (tdataabstractservice_proxy.h),
// then WebInsertClient, mbInsertClient, WebQueryClient, mbQueryClient. They are
// declared in one place only, contract/operations.h
// (ZELKOR_DATA_ACCESS_OPERATIONS, ZELKOR_DATA_OPERATIONS).

#include "contract/tdataabstractservice_proxy.h"

#include <memory>

namespace zelkor::contract {

class TDataService_Proxy : public TDataAbstractService_Proxy<DataService>
{
public:
    using TDataAbstractService_Proxy::TDataAbstractService_Proxy;

    ZELKOR_DATA_OPERATIONS(ZELKOR_PROXY_METHOD)
};

// CoDataService: makes a DataService proxy on a channel (the raw-SQL helpers use it).
struct CoDataService {
    static std::unique_ptr<TDataService_Proxy> Create(rpc::ClientChannel &channel)
    {
        return std::make_unique<TDataService_Proxy>(channel);
    }
};

} // namespace zelkor::contract
