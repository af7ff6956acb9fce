// Registration of the services with the dispatcher.
#include "server/core/servicebindings.h"

#include "contract/serviceinvokers.h"
#include "server/core/servercore.h"
#include "server/core/tcommservice.h"
#include "server/core/tdataservice.h"
#include "server/core/tloginservice.h"
#include "server/core/trfcservice.h"

namespace zelkor::server {

void bindServices(ServerCore &core)
{
    rpc::Dispatcher &d = core.dispatcher();
    // Operations needing a login answer only sessions whose account is still usable.
    d.setLoginCheck([&core](const rpc::Session *session) {
        return core.sessionAccount(session) ? QString() : TLoginService::notLoggedIn();
    });
    contract::TLoginService_Invoker::bind(d, [&core] { return std::make_unique<TLoginService>(core); });
    contract::TDataService_Invoker::bind(d, [&core] { return std::make_unique<TDataService>(core); });
    contract::TCommService_Invoker::bind(d, [] { return std::make_unique<TCommService>(); });
    contract::TRFCService_Invoker::bind(d, [&core] { return std::make_unique<TRFCService>(core); });
}

} // namespace zelkor::server
