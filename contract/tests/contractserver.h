#pragma once
// The demonstration server of the contract tests: small implementations of the
// four service interfaces bound through the contract's invokers, served over
// the binary channel and the SOAP port on free loopback ports.

#include "contract/operations.h"
#include "contract/serviceinvokers.h"
#include "contract/servicelibrary.h"
#include "platform/rpc/clientchannel.h"
#include "platform/rpc/eventrepository.h"
#include "platform/rpc/rpcserver.h"
#include "platform/rpc/sessionmanager.h"
#include "platform/rpc/soap/soapendpoint.h"

#include <atomic>
#include <memory>

namespace zelkor::contract::testing {

// A service of the tests only: every structure and array of the contract in
// and back out, so that each crosses the wire both ways.
using EchoTypes = rpc::Operation<"EchoTypes", rpc::OperationFlag::None, NoResult,
                                 In<"AAccount", TAccountInfoType>, In<"AOper", TOperInfoType>,
                                 In<"AAccounts", AccountInfoArrType>, In<"AOpers", OperinfoArrType>,
                                 In<"ANames", StringArrayType>, In<"AParameter", DataParameterType>,
                                 In<"AParameters", DataParameterArrayType>, In<"ARequest", TableRequestInfoType>,
                                 In<"ARequests", TableRequestInfoArrayType>,
                                 Out<"BAccount", TAccountInfoType>, Out<"BOper", TOperInfoType>,
                                 Out<"BAccounts", AccountInfoArrType>, Out<"BOpers", OperinfoArrType>,
                                 Out<"BNames", StringArrayType>, Out<"BParameter", DataParameterType>,
                                 Out<"BParameters", DataParameterArrayType>, Out<"BRequest", TableRequestInfoType>,
                                 Out<"BRequests", TableRequestInfoArrayType>>;
using ContractEcho = rpc::Service<"ContractEcho", EchoTypes>;

// Counters of the test implementations (all services of one test).
struct Counters {
    std::atomic<int> loginObjects {0};
    std::atomic<int> rfcObjects {0};
    std::atomic<int> calls {0};
    std::atomic<int> downloadsInside {0};
    std::atomic<int> downloadsWanted {0};  // DownloadBlock waits until this many are inside at once
};

class ContractServer
{
public:
    ContractServer();
    ~ContractServer();

    std::unique_ptr<rpc::ClientChannel> channel() const;

    Counters counters;
    std::unique_ptr<rpc::ServiceLibrary> library = makeServiceLibrary();
    rpc::SessionManager sessions;
    rpc::EventRepository events {sessions, library->name()};
    rpc::Dispatcher dispatcher {*library};
    rpc::PooledFactory *rfcPool = nullptr;
    std::unique_ptr<rpc::RpcServer> server;
    std::unique_ptr<rpc::soap::SoapEndpoint> soap;
    quint16 port = 0;
    quint16 soapPort = 0;
};

} // namespace zelkor::contract::testing
