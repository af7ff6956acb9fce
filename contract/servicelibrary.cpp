// ServiceLibrary: everything the contract declares, in one registry.
#include "contract/servicelibrary.h"

#include "contract/constants.h"
#include "contract/operations.h"

namespace zelkor::contract {

std::unique_ptr<rpc::ServiceLibrary> makeServiceLibrary()
{
    auto library = std::make_unique<rpc::ServiceLibrary>(kLibraryName);
    library->setAttribute(QStringLiteral("TargetNamespace"), kTargetNamespace);
    library->setAttribute(QStringLiteral("Wsdl"), kWsdl);
    // OperinfoArr is part of the library although no operation carries it.
    TAccountInfoType::declare(*library);
    TOperInfoType::declare(*library);
    AccountInfoArrType::declare(*library);
    OperinfoArrType::declare(*library);
    library->addService<LoginService>();
    library->addService<DataService>();
    library->addService<RFCService>();
    library->addService<CommService>();
    library->addEventSink<ServerEvents>();
    return library;
}

} // namespace zelkor::contract
