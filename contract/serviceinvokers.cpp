// The invokers: declarations bound to the service interfaces.
#include "contract/serviceinvokers.h"

namespace zelkor::contract {

namespace {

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

// A member of a base interface as a member of Impl, as the binding expects.
template <typename Impl, typename Base, typename R, typename... A>
R (Impl::*memberOf(R (Base::*fn)(A...)))(A...)
{
    return static_cast<R (Impl::*)(A...)>(fn);
}

// The fourteen data-access operations, for DataService and CommService alike.
template <typename Binding, typename Impl>
Binding &bindDataAccess(Binding &binding)
{
    using namespace dataaccess;
    return binding.template implement<GetSchema>(memberOf<Impl>(&Impl::GetSchema))
        .template implement<GetData>(memberOf<Impl>(&Impl::GetData))
        .template implement<UpdateData>(memberOf<Impl>(&Impl::UpdateData))
        .template implement<ExecuteCommand>(memberOf<Impl>(&Impl::ExecuteCommand))
        .template implement<ExecuteCommandEx>(memberOf<Impl>(&Impl::ExecuteCommandEx))
        .template implement<GetTableSchema>(memberOf<Impl>(&Impl::GetTableSchema))
        .template implement<GetCommandSchema>(memberOf<Impl>(&Impl::GetCommandSchema))
        .template implement<SQLGetData>(memberOf<Impl>(&Impl::SQLGetData))
        .template implement<SQLGetDataEx>(memberOf<Impl>(&Impl::SQLGetDataEx))
        .template implement<SQLExecuteCommand>(memberOf<Impl>(&Impl::SQLExecuteCommand))
        .template implement<SQLExecuteCommandEx>(memberOf<Impl>(&Impl::SQLExecuteCommandEx))
        .template implement<GetDatasetScripts>(memberOf<Impl>(&Impl::GetDatasetScripts))
        .template implement<RegisterForDataChangeNotification>(memberOf<Impl>(&Impl::RegisterForDataChangeNotification))
        .template implement<UnregisterForDataChangeNotification>(memberOf<Impl>(&Impl::UnregisterForDataChangeNotification));
}

} // namespace

void TLoginService_Invoker::bind(rpc::Dispatcher &dispatcher, ServiceCreator<ILoginService> create)
{
    using namespace login;
    using I = ILoginService;
    dispatcher.bind<LoginService, I>(perCallOf(std::move(create)))
        .implement<LoginEx>(&I::LoginEx)
        .implement<Logout>(&I::Logout)
        .implement<Login>(&I::Login)
        .implement<GetAccountList>(&I::GetAccountList)
        .implement<GetAccountDBInfo>(&I::GetAccountDBInfo)
        .implement<CheckConnect>(&I::CheckConnect)
        .implement<GetClientCount>(&I::GetClientCount)
        .implement<ClientChange>(&I::ClientChange)
        .implement<GetUserList>(&I::GetUserList)
        .implement<mbGetAccountList>(&I::mbGetAccountList)
        .implement<mbLogin>(&I::mbLogin)
        .implement<mbLogout>(&I::mbLogout)
        .implement<GetUserOnLine>(&I::GetUserOnLine)
        .implement<OnSendMessageNow>(&I::OnSendMessageNow)
        .implement<SendWeiXinMessage>(&I::SendWeiXinMessage);
}

void TDataService_Invoker::bind(rpc::Dispatcher &dispatcher, ServiceCreator<IDataService> create)
{
    using namespace data;
    using I = IDataService;
    auto binding = dispatcher.bind<DataService, I>(perCallOf(std::move(create)));
    bindDataAccess<decltype(binding), I>(binding)
        .implement<WebInsertClient>(&I::WebInsertClient)
        .implement<mbInsertClient>(&I::mbInsertClient)
        .implement<WebQueryClient>(&I::WebQueryClient)
        .implement<mbQueryClient>(&I::mbQueryClient);
}

void TCommService_Invoker::bind(rpc::Dispatcher &dispatcher, ServiceCreator<ICommService> create)
{
    using I = ICommService;
    auto binding = dispatcher.bind<CommService, I>(perCallOf(std::move(create)));
    bindDataAccess<decltype(binding), I>(binding).implement<comm::NewMethod>(&I::NewMethod);
}

rpc::PooledFactory &TRFCService_Invoker::bind(rpc::Dispatcher &dispatcher, ServiceCreator<IRFCService> create)
{
    using namespace rfc;
    using I = IRFCService;
    auto factory = std::make_unique<rpc::PooledFactory>(kRFCPoolSize, asServiceObject(std::move(create)));
    rpc::PooledFactory &pool = *factory;
    dispatcher.bind<RFCService, I>(std::move(factory))
        .implement<MakeDir>(&I::MakeDir)
        .implement<UploadBlock>(&I::UploadBlock)
        .implement<DownloadBlock>(&I::DownloadBlock)
        .implement<GetFileSizeCount>(&I::GetFileSizeCount)
        .implement<DeleteOne>(&I::DeleteOne);
    return pool;
}

} // namespace zelkor::contract
