#pragma once
// IDataAbstractService: the server's side of the fourteen data-access
// operations that DataService and CommService share.

#include "contract/operations.h"
#include "platform/rpc/serviceobject.h"

namespace zelkor::contract {

class IDataAbstractService : public rpc::ServiceObject
{
public:
    virtual QString GetSchema(const QString &aFilter) = 0;
    virtual QByteArray GetData(const StringArray &aTableNameArray, const TableRequestInfoArray &aTableRequestInfoArray) = 0;
    virtual QByteArray UpdateData(const QByteArray &aDelta) = 0;
    virtual qint32 ExecuteCommand(const QString &aCommandName, const DataParameterArray &aParameterArray) = 0;
    virtual qint32 ExecuteCommandEx(const QString &aCommandName, const DataParameterArray &aInputParameters,
                                    DataParameterArray &aOutputParameters) = 0;
    virtual QString GetTableSchema(const StringArray &aTableNameArray) = 0;
    virtual QString GetCommandSchema(const StringArray &aCommandNameArray) = 0;
    virtual QByteArray SQLGetData(const QString &aSQLText, const bool &aIncludeSchema, const qint32 &aMaxRecords) = 0;
    virtual QByteArray SQLGetDataEx(const QString &aSQLText, const bool &aIncludeSchema, const qint32 &aMaxRecords,
                                    const QString &aDynamicWhereXML) = 0;
    virtual qint32 SQLExecuteCommand(const QString &aSQLText) = 0;
    virtual qint32 SQLExecuteCommandEx(const QString &aSQLText, const QString &aDynamicWhereXML) = 0;
    virtual QString GetDatasetScripts(const QString &DatasetNames) = 0;
    virtual void RegisterForDataChangeNotification(const QString &aTableName) = 0;
    virtual void UnregisterForDataChangeNotification(const QString &aTableName) = 0;
};

} // namespace zelkor::contract
