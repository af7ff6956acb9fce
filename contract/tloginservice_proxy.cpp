// TLoginService_Proxy: bound to the channel under the library's name.
#include "contract/tloginservice_proxy.h"

#include "contract/constants.h"

namespace zelkor::contract {

TLoginService_Proxy::TLoginService_Proxy(rpc::ClientChannel &channel, const QString &serviceName)
    : m_proxy(channel, kLibraryName, serviceName)
{
}

} // namespace zelkor::contract
