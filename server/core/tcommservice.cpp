// The communication service: a data service without a schema.
#include "server/core/tcommservice.h"

#include "platform/rpc/rpcerror.h"

namespace zelkor::server {

// Turns the operation's name into the error the caller receives, for example "CommService.GetData:
// the service has no schema". Each override passes its own name, so a renamed or copied method
// needs its string changed too.
void TCommService::refuse(const char *operation)
{
    throw rpc::RpcError(rpc::RpcError::Kind::ServerError,
                        QStringLiteral("CommService.%1: the service has no schema").arg(QLatin1String(operation)));
}

// The parameters are unnamed because no request is looked at: valid and invalid input are refused
// alike, before any work is done.
QString TCommService::GetSchema(const QString &) { refuse("GetSchema"); }
rpc::BinaryStream TCommService::GetData(const contract::StringArray &, const contract::TableRequestInfoArray &) { refuse("GetData"); }
QByteArray TCommService::UpdateData(const QByteArray &) { refuse("UpdateData"); }
qint32 TCommService::ExecuteCommand(const QString &, const contract::DataParameterArray &) { refuse("ExecuteCommand"); }
qint32 TCommService::ExecuteCommandEx(const QString &, const contract::DataParameterArray &, contract::DataParameterArray &)
{
    // The throw comes before anything is assigned, so the output parameters stay as the caller
    // passed them.
    refuse("ExecuteCommandEx");
}
QString TCommService::GetTableSchema(const contract::StringArray &) { refuse("GetTableSchema"); }
QString TCommService::GetCommandSchema(const contract::StringArray &) { refuse("GetCommandSchema"); }
rpc::BinaryStream TCommService::SQLGetData(const QString &, const bool &, const qint32 &) { refuse("SQLGetData"); }
QByteArray TCommService::SQLGetDataEx(const QString &, const bool &, const qint32 &, const QString &) { refuse("SQLGetDataEx"); }
qint32 TCommService::SQLExecuteCommand(const QString &) { refuse("SQLExecuteCommand"); }
qint32 TCommService::SQLExecuteCommandEx(const QString &, const QString &) { refuse("SQLExecuteCommandEx"); }
QString TCommService::GetDatasetScripts(const QString &) { refuse("GetDatasetScripts"); }
// These last three return normally instead of refusing, so a caller sees success although nothing
// is registered, removed or done.
void TCommService::RegisterForDataChangeNotification(const QString &) {}
void TCommService::UnregisterForDataChangeNotification(const QString &) {}
void TCommService::NewMethod(const QString &) {}

} // namespace zelkor::server
