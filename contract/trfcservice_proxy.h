#pragma once
// TRFCService_Proxy: the client's typed calls of the file-transfer service, one
// method per declared operation. The transfer threads share one proxy: the
// channel serves several callers at once.
//
// Operations: MakeDir, UploadBlock, DownloadBlock, GetFileSizeCount, DeleteOne.
// They are declared in one place only, contract/operations.h
// (ZELKOR_RFC_OPERATIONS).

#include "contract/operations.h"
#include "platform/rpc/proxy.h"

namespace zelkor::contract {

class TRFCService_Proxy
{
    using Svc = RFCService;
    rpc::Proxy<Svc> m_proxy;

public:
    explicit TRFCService_Proxy(rpc::ClientChannel &channel, const QString &serviceName = Svc::name());
    TRFCService_Proxy(const TRFCService_Proxy &) = delete;
    TRFCService_Proxy &operator=(const TRFCService_Proxy &) = delete;

    ZELKOR_RFC_OPERATIONS(ZELKOR_PROXY_METHOD)
};

} // namespace zelkor::contract
