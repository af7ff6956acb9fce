#pragma once
// The invokers: each binds one service's implementation to the dispatcher,
// operation by operation from its declaration, with its factory: a new object
// per call for LoginService, DataService and CommService; a pool of four
// (more made while all four are busy) for the file-transfer service.
//
//   auto library = makeServiceLibrary();
//   rpc::Dispatcher dispatcher(*library);
//   TLoginService_Invoker::bind(dispatcher, [] { return std::make_unique<TLoginService>(); });

#include "contract/icommservice.h"
#include "contract/idataservice.h"
#include "contract/iloginservice.h"
#include "contract/irfcservice.h"
#include "platform/rpc/dispatcher.h"

#include <functional>
#include <memory>

namespace zelkor::contract {

template <typename Interface>
using ServiceCreator = std::function<std::unique_ptr<Interface>()>;

// Objects of the file-transfer pool.
inline constexpr int kRFCPoolSize = 4;

struct TLoginService_Invoker {
    static void bind(rpc::Dispatcher &dispatcher, ServiceCreator<ILoginService> create);
};

struct TDataService_Invoker {
    static void bind(rpc::Dispatcher &dispatcher, ServiceCreator<IDataService> create);
};

struct TCommService_Invoker {
    static void bind(rpc::Dispatcher &dispatcher, ServiceCreator<ICommService> create);
};

struct TRFCService_Invoker {
    // Returns the pool (its counters tell how many objects it made).
    static rpc::PooledFactory &bind(rpc::Dispatcher &dispatcher, ServiceCreator<IRFCService> create);
};

} // namespace zelkor::contract
