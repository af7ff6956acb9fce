// The invokers: every declared operation bound to its interface's member.
#include "contract/serviceinvokers.h"

namespace zelkor::contract {

namespace {

// Connects the service interfaces to the dispatcher. Each bind wraps the caller's creator in a
// factory, hands that factory to the dispatcher, then expands the operation lists so that every
// declared operation is tied to its interface member. The login, data and comm services use a
// per-call factory, while the file service uses a pool.
template <typename Interface>
rpc::ServiceFactory::Create asServiceObject(ServiceCreator<Interface> create)
{
    return [create = std::move(create)]() -> std::unique_ptr<rpc::ServiceObject> { return create(); };
}

template <typename Interface>
std::unique_ptr<rpc::ServiceFactory> perCallOf(ServiceCreator<Interface> create)
{
    return std::make_unique<rpc::PerCallFactory>(asServiceObject(std::move(create)));
}

// A member of Impl or of a base interface as a member of Impl, as the binding expects.
template <typename Impl, typename Base, typename R, typename... A>
R (Impl::*memberOf(R (Base::*fn)(A...)))(A...)
{
    // For an inherited operation, &IDataService::GetData has the type of a member of
    // IDataAbstractService, and template deduction would not convert it by itself.
    return static_cast<R (Impl::*)(A...)>(fn);
}

} // namespace

void TLoginService_Invoker::bind(rpc::Dispatcher &dispatcher, ServiceCreator<ILoginService> create)
{
    using I = ILoginService;
    auto binding = dispatcher.bind<LoginService, I>(perCallOf(std::move(create)));
    ZELKOR_LOGIN_OPERATIONS(ZELKOR_BIND_OPERATION)
}

void TDataService_Invoker::bind(rpc::Dispatcher &dispatcher, ServiceCreator<IDataService> create)
{
    using I = IDataService;
    auto binding = dispatcher.bind<DataService, I>(perCallOf(std::move(create)));
    // The shared operations must be bound here as well, since DataService lists them ahead of its
    // own.
    ZELKOR_DATA_ACCESS_OPERATIONS(ZELKOR_BIND_OPERATION)
    ZELKOR_DATA_OPERATIONS(ZELKOR_BIND_OPERATION)
}

void TCommService_Invoker::bind(rpc::Dispatcher &dispatcher, ServiceCreator<ICommService> create)
{
    using I = ICommService;
    auto binding = dispatcher.bind<CommService, I>(perCallOf(std::move(create)));
    ZELKOR_DATA_ACCESS_OPERATIONS(ZELKOR_BIND_OPERATION)
    ZELKOR_COMM_OPERATIONS(ZELKOR_BIND_OPERATION)
}

rpc::PooledFactory &TRFCService_Invoker::bind(rpc::Dispatcher &dispatcher, ServiceCreator<IRFCService> create)
{
    using I = IRFCService;
    auto factory = std::make_unique<rpc::PooledFactory>(kRFCPoolSize, asServiceObject(std::move(create)));
    // Taken before the move below empties factory; the pool object itself stays where it is, so
    // the returned reference holds only while the factory handed to the dispatcher lives.
    rpc::PooledFactory &pool = *factory;
    auto binding = dispatcher.bind<RFCService, I>(std::move(factory));
    ZELKOR_RFC_OPERATIONS(ZELKOR_BIND_OPERATION)
    return pool;
}

} // namespace zelkor::contract
