#pragma once
// TDataService: the server's DataService, one object per call: the data
// operations on the caller's account and the web and mobile customer calls
// (datalogic.h).

#include "contract/idataservice.h"
#include "server/core/datalogic.h"

namespace zelkor::server {

class TDataService : public contract::IDataService
{
public:
    explicit TDataService(ServerCore &core) : m_logic(core) {}

    QString GetSchema(const QString &aFilter) override;
    rpc::BinaryStream GetData(const contract::StringArray &aTableNameArray,
                              const contract::TableRequestInfoArray &aTableRequestInfoArray) override;
    QByteArray UpdateData(const QByteArray &aDelta) override;
    qint32 ExecuteCommand(const QString &aCommandName, const contract::DataParameterArray &aParameterArray) override;
    qint32 ExecuteCommandEx(const QString &aCommandName, const contract::DataParameterArray &aInputParameters,
                            contract::DataParameterArray &aOutputParameters) override;
    QString GetTableSchema(const contract::StringArray &aTableNameArray) override;
    QString GetCommandSchema(const contract::StringArray &aCommandNameArray) override;
    rpc::BinaryStream SQLGetData(const QString &aSQLText, const bool &aIncludeSchema, const qint32 &aMaxRecords) override;
    QByteArray SQLGetDataEx(const QString &aSQLText, const bool &aIncludeSchema, const qint32 &aMaxRecords,
                            const QString &aDynamicWhereXML) override;
    qint32 SQLExecuteCommand(const QString &aSQLText) override;
    qint32 SQLExecuteCommandEx(const QString &aSQLText, const QString &aDynamicWhereXML) override;
    QString GetDatasetScripts(const QString &DatasetNames) override;
    void RegisterForDataChangeNotification(const QString &aTableName) override;
    void UnregisterForDataChangeNotification(const QString &aTableName) override;

    void WebInsertClient(const QString &aAccountName, const QString &aClientInfos, QString &aResult) override;
    void mbInsertClient(const QString &aSessionId, const QString &aClientInfos, QString &aResult) override;
    void WebQueryClient(const QString &aAccountName, const QString &aClientWhere, QString &aClientData) override;
    void mbQueryClient(const QString &aSessionId, const QString &aClientWhere, QString &aClientData) override;

private:
    DataLogic m_logic;
};

} // namespace zelkor::server
