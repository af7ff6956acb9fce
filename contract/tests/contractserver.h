#pragma once
// The demonstration server of the contract tests: small implementations of the
// four service interfaces bound through the contract's invokers, served over
// the binary channel and the SOAP port on free loopback ports.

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
