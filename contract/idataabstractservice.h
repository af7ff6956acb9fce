#pragma once
// IDataAbstractService: the server's side of the data-access operations that
// DataService and CommService share, one pure virtual per declared operation.

#include "contract/operations.h"
#include "platform/rpc/serviceobject.h"

namespace zelkor::contract {

class IDataAbstractService : public rpc::ServiceObject
{
public:
    ZELKOR_DATA_ACCESS_OPERATIONS(ZELKOR_PURE_VIRTUAL)
};

} // namespace zelkor::contract
