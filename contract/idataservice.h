#pragma once
// IDataService: the server's side of DataService: the data-access operations
// and the four web and mobile customer calls.

#include "contract/idataabstractservice.h"

namespace zelkor::contract {

class IDataService : public IDataAbstractService
{
public:
    ZELKOR_DATA_OPERATIONS(ZELKOR_PURE_VIRTUAL)
};

} // namespace zelkor::contract
