// TServerEvents_Invoker: every declared event to the handler.
#include "contract/tserverevents_invoker.h"

#include "contract/operations.h"

namespace zelkor::contract {

void TServerEvents_Invoker::attach(rpc::EventReceiver &receiver, IServerEvents &handler)
{
    ZELKOR_SERVER_EVENTS(ZELKOR_INVOKE_EVENT)
    receiver.activate<ServerEvents>();
}

} // namespace zelkor::contract
