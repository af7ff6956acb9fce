#pragma once
// TDataAbstractService_Proxy<Svc>: the client's typed calls of the data-access
// operations, shared by the proxies of DataService and CommService.
//
// Operations: GetSchema, GetData, UpdateData, ExecuteCommand, ExecuteCommandEx,
// GetTableSchema, GetCommandSchema, SQLGetData, SQLGetDataEx,
// SQLExecuteCommand, SQLExecuteCommandEx, GetDatasetScripts,
// RegisterForDataChangeNotification, UnregisterForDataChangeNotification
// (GetData and SQLGetData also as .streamed(sink, ...)). They are declared in
// one place only, contract/operations.h (ZELKOR_DATA_ACCESS_OPERATIONS).

#include "contract/constants.h"
#include "contract/operations.h"
#include "platform/rpc/proxy.h"

namespace zelkor::contract {

template <typename Service>
class TDataAbstractService_Proxy
{
protected:
    using Svc = Service;
    rpc::Proxy<Svc> m_proxy;

public:
    explicit TDataAbstractService_Proxy(rpc::ClientChannel &channel, const QString &serviceName = Svc::name())
        : m_proxy(channel, kLibraryName, serviceName)
    {
    }
    TDataAbstractService_Proxy(const TDataAbstractService_Proxy &) = delete;
    TDataAbstractService_Proxy &operator=(const TDataAbstractService_Proxy &) = delete;

    ZELKOR_DATA_ACCESS_OPERATIONS(ZELKOR_PROXY_METHOD)
};

} // namespace zelkor::contract
