#pragma once
// TDataService: the server's DataService, one object per call. Every table,
// SQL and command request runs on a pooled connection of the caller's account
// (the session names it, never the request) after checking that the account
// is still the session's and usable. A saved delta of a dataset the schema
// marks @announce sends onDataTableChange with the announced name to every
// registered client after the commit, the saving one included; a failed save
// sends nothing.
//
// The four web and mobile customer calls are here too: the web ones answer
// only while the settings enable web calls, the mobile ones only sessions that
// the mobile login made, and the mobile search is limited to the customers of
// the session's own operator.
//
// A write (a delta, a command, a raw statement) that meets another user's
// change of the same row at the same moment is sent once more when that user's
// transaction has ended (or the wait for it ran out: the engine reports both
// alike), so it answers by what that user did (a procedure's or a trigger's
// refusal, or success); otherwise it is refused with RowLocked and
// "该记录正被他人修改，请稍后重试！", the engine's words going to the log.
//
// Every refusal of a write (data::RefusalError: a row changed or deleted by
// another user, a number taken, a text too long, a missing value or one of the
// wrong type, a trigger's or procedure's exception, the row lock above) leaves
// here as an RpcError of kind Refused with its code, facts and stored row
// (docs/protocol.md). The server refuses no write for the caller's rights:
// what an operator may change is the client's to ask.
//
// A delta, a command or a statement sent with a write id is applied once: the
// id is kept with the answer in the write's own transaction, and a repeat of
// it answers that answer without applying anything or announcing a change
// (docs/protocol.md § Write ids). GETNEXTCLIENTNO writes nothing and answers
// afresh.

#include "contract/idataservice.h"
#include "platform/dataservice/dataservice.h"
#include "platform/db/connectionpool.h"

namespace zelkor::rpc {
class Session;
}

namespace zelkor::server {

class ServerCore;

class TDataService : public contract::IDataService
{
public:
    explicit TDataService(ServerCore &core) : m_core(core) {}

    QString GetSchema(const QString &aFilter) override;
    // The table stream is produced while it is sent: the account is checked
    // and a pooled connection taken now; the producer keeps that connection
    // until its last chunk is out (or it fails, or the client is gone).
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
    // A pooled connection of the caller's account; throws the refusal otherwise.
    db::PooledConnection connectionFor() const;
    // Runs fn(data::DataService&) on a pooled connection of the caller's account.
    template <typename Fn>
    auto onAccount(Fn &&fn)
    {
        db::PooledConnection connection = connectionFor();
        data::DataService service(dataSchema(), *connection);
        service.setLockTimeoutSeconds(rowWaitSeconds());
        return fn(service);
    }
    // onAccount for writes, with the answer to a concurrent change above and
    // the caller's write id (appliedWrite) given to the data service.
    template <typename Fn>
    auto onAccountWriting(const std::optional<data::AppliedWrite> &write, Fn &&fn);
    // The request's write id with its digest and the session's operator; nullopt without one.
    std::optional<data::AppliedWrite> appliedWrite() const;
    const data::Schema &dataSchema() const;
    int rowWaitSeconds() const;

    // Connection name -> the account's own connection facts, or a result code.
    struct Target;
    Target webTarget(const QString &accountName) const;
    Target mobileTarget(const QString &sessionId) const;
    Target targetOf(const QString &connName) const;
    void keepAlive(const rpc::Session &session) const;

    ServerCore &m_core;
};

} // namespace zelkor::server
