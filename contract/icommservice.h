#pragma once
// ICommService: the server's side of CommService.

#include "contract/idataabstractservice.h"

namespace zelkor::contract {

class ICommService : public IDataAbstractService
{
public:
    ZELKOR_COMM_OPERATIONS(ZELKOR_PURE_VIRTUAL)
};

} // namespace zelkor::contract
