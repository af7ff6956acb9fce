// TDataService_Proxy: the service's own calls.
#include "contract/tdataservice_proxy.h"

namespace zelkor::contract {

void TDataService_Proxy::WebInsertClient(const QString &aAccountName, const QString &aClientInfos, QString &aResult)
{
    // Both inputs are QString, so swapping them would still compile; keep the order of the
    // declaration.
    m_proxy.call<data::WebInsertClient>(aAccountName, aClientInfos, aResult);
}

void TDataService_Proxy::mbInsertClient(const QString &aSessionId, const QString &aClientInfos, QString &aResult)
{
    // Takes a session id where WebInsertClient takes an account name. The C++ signatures are the
    // same, so the template argument alone tells the two apart.
    m_proxy.call<data::mbInsertClient>(aSessionId, aClientInfos, aResult);
}

void TDataService_Proxy::WebQueryClient(const QString &aAccountName, const QString &aClientWhere, QString &aClientData)
{
    m_proxy.call<data::WebQueryClient>(aAccountName, aClientWhere, aClientData);
}

void TDataService_Proxy::mbQueryClient(const QString &aSessionId, const QString &aClientWhere, QString &aClientData)
{
    m_proxy.call<data::mbQueryClient>(aSessionId, aClientWhere, aClientData);
}

} // namespace zelkor::contract
