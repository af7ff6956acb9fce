#pragma once
// TDataAbstractService_Proxy<Svc>: the client's typed calls of the fourteen
// data-access operations, shared by the proxies of DataService and CommService.

#include "contract/constants.h"
#include "contract/operations.h"
#include "platform/rpc/proxy.h"

namespace zelkor::contract {

template <typename Svc>
class TDataAbstractService_Proxy
{
public:
    explicit TDataAbstractService_Proxy(rpc::ClientChannel &channel, const QString &serviceName = Svc::name())
        : m_proxy(channel, kLibraryName, serviceName)
    {
    }

    QString GetSchema(const QString &aFilter) { return m_proxy.template call<dataaccess::GetSchema>(aFilter); }
    QByteArray GetData(const StringArray &aTableNameArray, const TableRequestInfoArray &aTableRequestInfoArray)
    {
        return m_proxy.template call<dataaccess::GetData>(aTableNameArray, aTableRequestInfoArray);
    }
    QByteArray UpdateData(const QByteArray &aDelta) { return m_proxy.template call<dataaccess::UpdateData>(aDelta); }
    qint32 ExecuteCommand(const QString &aCommandName, const DataParameterArray &aParameterArray)
    {
        return m_proxy.template call<dataaccess::ExecuteCommand>(aCommandName, aParameterArray);
    }
    qint32 ExecuteCommandEx(const QString &aCommandName, const DataParameterArray &aInputParameters,
                            DataParameterArray &aOutputParameters)
    {
        return m_proxy.template call<dataaccess::ExecuteCommandEx>(aCommandName, aInputParameters, aOutputParameters);
    }
    QString GetTableSchema(const StringArray &aTableNameArray)
    {
        return m_proxy.template call<dataaccess::GetTableSchema>(aTableNameArray);
    }
    QString GetCommandSchema(const StringArray &aCommandNameArray)
    {
        return m_proxy.template call<dataaccess::GetCommandSchema>(aCommandNameArray);
    }
    QByteArray SQLGetData(const QString &aSQLText, bool aIncludeSchema, qint32 aMaxRecords)
    {
        return m_proxy.template call<dataaccess::SQLGetData>(aSQLText, aIncludeSchema, aMaxRecords);
    }
    QByteArray SQLGetDataEx(const QString &aSQLText, bool aIncludeSchema, qint32 aMaxRecords,
                            const QString &aDynamicWhereXML)
    {
        return m_proxy.template call<dataaccess::SQLGetDataEx>(aSQLText, aIncludeSchema, aMaxRecords, aDynamicWhereXML);
    }
    qint32 SQLExecuteCommand(const QString &aSQLText)
    {
        return m_proxy.template call<dataaccess::SQLExecuteCommand>(aSQLText);
    }
    qint32 SQLExecuteCommandEx(const QString &aSQLText, const QString &aDynamicWhereXML)
    {
        return m_proxy.template call<dataaccess::SQLExecuteCommandEx>(aSQLText, aDynamicWhereXML);
    }
    QString GetDatasetScripts(const QString &DatasetNames)
    {
        return m_proxy.template call<dataaccess::GetDatasetScripts>(DatasetNames);
    }
    void RegisterForDataChangeNotification(const QString &aTableName)
    {
        m_proxy.template call<dataaccess::RegisterForDataChangeNotification>(aTableName);
    }
    void UnregisterForDataChangeNotification(const QString &aTableName)
    {
        m_proxy.template call<dataaccess::UnregisterForDataChangeNotification>(aTableName);
    }

protected:
    rpc::Proxy<Svc> m_proxy;
};

} // namespace zelkor::contract
