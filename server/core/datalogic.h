#pragma once
// DataLogic: what the data service does on the server's core. Every table,
// SQL and command request runs on a pooled connection of the caller's account
// (the session names it, never the request) after checking that the account
// is still the session's and usable. A saved delta of an announced dataset
// (USERINFO, DATADICTINFO, CLIENTINFO, USERLIST, SMSINFO) sends
// onDataTableChange to every registered client after the commit, the saving
// one included; a failed save sends nothing.
//
// The four web and mobile customer calls are here too: the web ones answer
// only while the settings enable web calls, the mobile ones only sessions that
// the mobile login made, and the mobile search is limited to the customers of
// the session's own operator.

#include "platform/data/dataparameter.h"
#include "platform/data/dataservice.h"
#include "platform/db/connectionpool.h"
#include "platform/rpc/binarystream.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zelkor::rpc {
class CallContext;
class Session;
}

namespace zelkor::server {

class ServerCore;

class DataLogic
{
public:
    explicit DataLogic(ServerCore &core) : m_core(core) {}

    // The table stream of the datasets (or of a raw SELECT), produced while it
    // is sent: the account is checked and a pooled connection taken now; the
    // producer keeps that connection until its last chunk is out (or it fails,
    // or the client is gone) and overlaps fetching with compressing and sending.
    rpc::BinaryStream getData(rpc::CallContext &context, const QStringList &tableNames,
                              const QList<data::TableRequest> &requests);
    QByteArray updateData(rpc::CallContext &context, const QByteArray &delta);
    rpc::BinaryStream sqlGetData(rpc::CallContext &context, const QString &sql, int maxRecords);
    int sqlExecuteCommand(rpc::CallContext &context, const QString &sql);
    int executeCommandEx(rpc::CallContext &context, const QString &name, const data::DataParameterList &inputs,
                         data::DataParameterList &outputs);
    QString getSchema(rpc::CallContext &context, const QString &filter);
    // Runs fn(data::DataService&) on a pooled connection of the caller's account.
    template <typename Fn>
    auto onAccount(rpc::CallContext &context, Fn &&fn)
    {
        db::PooledConnection connection = connectionFor(context);
        data::DataService service(dataSchema(), *connection);
        return fn(service);
    }

    QString webInsertClient(const QString &accountName, const QString &clientJson);
    QString mbInsertClient(const QString &sessionId, const QString &clientJson);
    QString webQueryClient(const QString &accountName, const QString &whereJson);
    QString mbQueryClient(const QString &sessionId, const QString &whereJson);

private:
    const data::Schema &dataSchema() const;
    // A pooled connection of the caller's account; throws the refusal otherwise.
    db::PooledConnection connectionFor(rpc::CallContext &context) const;
    // Connection name -> the account's own connection facts, or a result code.
    struct Target;
    Target webTarget(const QString &accountName) const;
    Target mobileTarget(const QString &sessionId) const;
    void keepAlive(const rpc::Session &session) const;
    Target targetOf(const QString &connName) const;

    ServerCore &m_core;
};

} // namespace zelkor::server
