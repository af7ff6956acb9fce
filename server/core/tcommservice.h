/*
 * Declares an implementation of the communication contract that never reaches any data. The
 * schema, table, command and SQL operations all end in one private helper that throws an RpcError,
 * while the notification calls and NewMethod return without effect. The class holds no state, so
 * its calls need no particular order.
 */
#pragma once
// TCommService: the communication service. No client calls it; it has no
// schema of its own set, so every table or command request is refused, and
// NewMethod does nothing.

#include "contract/icommservice.h"

namespace zelkor::server {

// Unlike TDataService it takes no ServerCore, which is why bindServices creates it without
// arguments. An operation that needed an account or a connection would require a constructor
// parameter and a changed factory there.
class TCommService : public contract::ICommService
{
public:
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
    void NewMethod(const QString &NewParam) override;

private:
    // The noreturn mark lets overrides with a return type consist of this call alone; if it could
    // return, they would run off their end without a value.
    [[noreturn]] static void refuse(const char *operation);
};

} // namespace zelkor::server
