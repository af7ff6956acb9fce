#pragma once
// ICommService: the server's side of CommService.

#include "contract/idataabstractservice.h"

namespace zelkor::contract {

class ICommService : public IDataAbstractService
{
public:
    virtual void NewMethod(const QString &NewParam) = 0;
};

} // namespace zelkor::contract
