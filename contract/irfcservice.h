#pragma once
// IRFCService: the server's side of the file-transfer service.

#include "contract/operations.h"
#include "platform/rpc/serviceobject.h"

namespace zelkor::contract {

class IRFCService : public rpc::ServiceObject
{
public:
    ZELKOR_RFC_OPERATIONS(ZELKOR_PURE_VIRTUAL)
};

} // namespace zelkor::contract
