#pragma once
// TDataService_Proxy: the client's typed calls of DataService: the data-access
// operations and the four web and mobile customer calls.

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
