#pragma once
// TCommService_Proxy: the client's typed calls of CommService.

#include "contract/tdataabstractservice_proxy.h"

namespace zelkor::contract {

class TCommService_Proxy : public TDataAbstractService_Proxy<CommService>
{
public:
    using TDataAbstractService_Proxy::TDataAbstractService_Proxy;

    void NewMethod(const QString &NewParam) { m_proxy.call<comm::NewMethod>(NewParam); }
};

} // namespace zelkor::contract
