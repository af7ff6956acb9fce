#pragma once
// TServerEvents_Invoker: connects the client's event receiver to its
// IServerEvents handler, one declared event at a time. The handler must live
// as long as the receiver delivers events.

#include "contract/iserverevents.h"
#include "platform/rpc/eventreceiver.h"

namespace zelkor::contract {

struct TServerEvents_Invoker {
    // Binds the four events and registers the session for the ServerEvents sink.
    static void attach(rpc::EventReceiver &receiver, IServerEvents &handler);
};

} // namespace zelkor::contract
