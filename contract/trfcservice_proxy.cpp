// TRFCService_Proxy: bound to the channel under the library's name.
#include "contract/trfcservice_proxy.h"

#include "contract/constants.h"

namespace zelkor::contract {

TRFCService_Proxy::TRFCService_Proxy(rpc::ClientChannel &channel, const QString &serviceName)
    : m_proxy(channel, kLibraryName, serviceName)
{
}

} // namespace zelkor::contract
