#pragma once
// IDataService: the server's side of DataService: the data-access operations
// and the four web and mobile customer calls.

#include "contract/idataabstractservice.h"

namespace zelkor::contract {

class IDataService : public IDataAbstractService
{
public:
    virtual void WebInsertClient(const QString &aAccountName, const QString &aClientInfos, QString &aResult) = 0;
    virtual void mbInsertClient(const QString &aSessionId, const QString &aClientInfos, QString &aResult) = 0;
    virtual void WebQueryClient(const QString &aAccountName, const QString &aClientWhere, QString &aClientData) = 0;
    virtual void mbQueryClient(const QString &aSessionId, const QString &aClientWhere, QString &aClientData) = 0;
};

} // namespace zelkor::contract
