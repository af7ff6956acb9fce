#pragma once
// IServerEvents: the client's handler of the server's events, one pure virtual
// per declared event (operations.h). The client's data module implements it;
// TServerEvents_Invoker calls it with each event's values, on the receiver's
// thread, in the order the server raised them.
//
// onShowdown: AMsg empty, the server is shutting down; a session id, that
// session was cut off.

#include "contract/operations.h"

namespace zelkor::contract {

class IServerEvents
{
public:
    virtual ~IServerEvents() = default;
    ZELKOR_SERVER_EVENTS(ZELKOR_PURE_VIRTUAL)
};

} // namespace zelkor::contract
