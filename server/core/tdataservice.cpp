// DataService on the server: contract types in, the core's data behaviour out.
#include "server/core/tdataservice.h"

#include "contract/dataparameters.h"

namespace zelkor::server {

QString TDataService::GetSchema(const QString &aFilter)
{
    return m_logic.getSchema(context(), aFilter);
}

rpc::BinaryStream TDataService::GetData(const contract::StringArray &aTableNameArray,
                                        const contract::TableRequestInfoArray &aTableRequestInfoArray)
{
    return m_logic.getData(context(), contract::DataParameters::namesFromContract(aTableNameArray),
                           contract::DataParameters::requestsFromContract(aTableRequestInfoArray));
}

QByteArray TDataService::UpdateData(const QByteArray &aDelta)
{
    return m_logic.updateData(context(), aDelta);
}

qint32 TDataService::ExecuteCommand(const QString &aCommandName, const contract::DataParameterArray &aParameterArray)
{
    return m_logic.onAccount(context(), [&](data::DataService &s) {
        return s.executeCommand(aCommandName, contract::DataParameters::fromContract(aParameterArray));
    });
}

qint32 TDataService::ExecuteCommandEx(const QString &aCommandName, const contract::DataParameterArray &aInputParameters,
                                      contract::DataParameterArray &aOutputParameters)
{
    data::DataParameterList outputs;
    const int result = m_logic.executeCommandEx(context(), aCommandName, contract::DataParameters::fromContract(aInputParameters),
                                                outputs);
    aOutputParameters = contract::DataParameters::toContract(outputs);
    return result;
}

QString TDataService::GetTableSchema(const contract::StringArray &aTableNameArray)
{
    return m_logic.onAccount(context(), [&](data::DataService &s) {
        return s.getTableSchema(contract::DataParameters::namesFromContract(aTableNameArray));
    });
}

QString TDataService::GetCommandSchema(const contract::StringArray &aCommandNameArray)
{
    return m_logic.onAccount(context(), [&](data::DataService &s) {
        return s.getCommandSchema(contract::DataParameters::namesFromContract(aCommandNameArray));
    });
}

rpc::BinaryStream TDataService::SQLGetData(const QString &aSQLText, const bool &, const qint32 &aMaxRecords)
{
    // Every table of the stream carries its fields: aIncludeSchema changes nothing.
    return m_logic.sqlGetData(context(), aSQLText, aMaxRecords);
}

QByteArray TDataService::SQLGetDataEx(const QString &aSQLText, const bool &aIncludeSchema, const qint32 &aMaxRecords,
                                      const QString &aDynamicWhereXML)
{
    return m_logic.onAccount(context(), [&](data::DataService &s) {
        return s.sqlGetDataEx(aSQLText, aIncludeSchema, aMaxRecords, aDynamicWhereXML);
    });
}

qint32 TDataService::SQLExecuteCommand(const QString &aSQLText)
{
    return m_logic.sqlExecuteCommand(context(), aSQLText);
}

qint32 TDataService::SQLExecuteCommandEx(const QString &aSQLText, const QString &aDynamicWhereXML)
{
    return m_logic.onAccount(context(), [&](data::DataService &s) {
        return s.sqlExecuteCommandEx(aSQLText, aDynamicWhereXML);
    });
}

QString TDataService::GetDatasetScripts(const QString &DatasetNames)
{
    return m_logic.onAccount(context(), [&](data::DataService &s) { return s.getDatasetScripts(DatasetNames); });
}

void TDataService::RegisterForDataChangeNotification(const QString &)
{
    // Changes reach the clients as onDataTableChange events.
}

void TDataService::UnregisterForDataChangeNotification(const QString &)
{
}

void TDataService::WebInsertClient(const QString &aAccountName, const QString &aClientInfos, QString &aResult)
{
    aResult = m_logic.webInsertClient(aAccountName, aClientInfos);
}

void TDataService::mbInsertClient(const QString &aSessionId, const QString &aClientInfos, QString &aResult)
{
    aResult = m_logic.mbInsertClient(aSessionId, aClientInfos);
}

void TDataService::WebQueryClient(const QString &aAccountName, const QString &aClientWhere, QString &aClientData)
{
    aClientData = m_logic.webQueryClient(aAccountName, aClientWhere);
}

void TDataService::mbQueryClient(const QString &aSessionId, const QString &aClientWhere, QString &aClientData)
{
    aClientData = m_logic.mbQueryClient(aSessionId, aClientWhere);
}

} // namespace zelkor::server
