// The data service's behaviour on the server's core.
#include "server/core/datalogic.h"

#include "platform/data/chunkpipe.h"
#include "platform/data/dataservice.h"
#include "platform/db/fbstatus.h"
#include "platform/rpc/callcontext.h"
#include "platform/rpc/rpcerror.h"
#include "platform/rpc/session.h"
#include "server/core/accountdatabase.h"
#include "server/core/servercore.h"
#include "server/core/serverlog.h"
#include "server/core/sessionvalues.h"

#include <QFileInfo>
#include <QUuid>

#include <optional>

namespace zelkor::server {

// Carries the data service's calls to the database of the account behind the caller. Table, SQL
// and command requests go through connectionFor(), which takes the account from the session and
// borrows a pooled connection; the two stream calls pass that connection on to a producer that
// runs later. The web and mobile customer calls resolve a Target instead: a non-empty code in it
// is the answer to the caller, otherwise webCalls() works with its params. Only mobileTarget()
// fills in the session.
struct DataLogic::Target {
    QString code;  // empty: the account can be opened with params
    db::ConnectionParams params;
    std::shared_ptr<rpc::Session> session;
};

const data::Schema &DataLogic::dataSchema() const
{
    return m_core.dataSchema();
}

db::PooledConnection DataLogic::connectionFor(rpc::CallContext &context) const
{
    // sessionAccount() yields nothing when the session has no usable account; the call is then
    // refused before a connection is taken from the pool.
    const auto account = m_core.sessionAccount(context.session().get());
    if (!account)
        throw rpc::RpcError(rpc::RpcError::Kind::ServerError,
                            QStringLiteral("没有可用的数据库连接：会话未登录，或其账套已不可用，请重新登录！"));
    return m_core.registry().acquire(account->connName);
}

namespace {
// A producer that runs the fetch on its own connection through a ChunkPipe.
template <typename Fetch>
rpc::BinaryStream producedOn(db::PooledConnection connection, const data::Schema &schema, Fetch fetch)
{
    // The producer runs after the call returned, when the answer is sent: it owns the connection.
    auto held = std::make_shared<db::PooledConnection>(std::move(connection));
    // The schema is captured by reference and must outlive the stream; the connection is shared
    // through a pointer, so it returns to the pool when the last copy of the producer is gone.
    return rpc::BinaryStream::produced([held, &schema, fetch = std::move(fetch)](const rpc::BinaryChunkSink &sink) {
        data::DataService service(schema, **held);
        data::ChunkPipe::run([&](const data::ChunkPipe::Sink &pipe) { fetch(service, pipe); }, sink);
    });
}
} // namespace

rpc::BinaryStream DataLogic::getData(rpc::CallContext &context, const QStringList &tableNames,
                                     const QList<data::TableRequest> &requests)
{
    // connectionFor() runs now, so a refusal reaches the caller as an error of the call and not as
    // a broken stream. Names and requests are captured by value because the arguments are gone
    // when the producer runs.
    return producedOn(connectionFor(context), m_core.dataSchema(),
                      [tableNames, requests](data::DataService &service, const data::ChunkPipe::Sink &pipe) {
                          service.getData(tableNames, requests, pipe);
                      });
}

QByteArray DataLogic::updateData(rpc::CallContext &context, const QByteArray &delta)
{
    data::UpdateResult result;
    {
        // The inner block gives the connection back to the pool before the events go out, so
        // telling the clients does not hold it.
        db::PooledConnection connection = connectionFor(context);
        result = data::DataService(m_core.dataSchema(), *connection).updateData(delta);
    }
    // updateData has committed when it returns; a failure threw before this point.
    for (const QString &name : result.changedDatasets)
        m_core.events().dataTableChange(name);
    return result.processedDelta;
}

rpc::BinaryStream DataLogic::sqlGetData(rpc::CallContext &context, const QString &sql, int maxRecords)
{
    // As in getData(), the account is checked now and the statement runs only when the answer is
    // sent; an SQL error therefore shows up while streaming.
    return producedOn(connectionFor(context), m_core.dataSchema(),
                      [sql, maxRecords](data::DataService &service, const data::ChunkPipe::Sink &pipe) {
                          service.sqlGetData(sql, maxRecords, pipe);
                      });
}

int DataLogic::sqlExecuteCommand(rpc::CallContext &context, const QString &sql)
{
    db::PooledConnection connection = connectionFor(context);
    return data::DataService(m_core.dataSchema(), *connection).sqlExecuteCommand(sql);
}

int DataLogic::executeCommandEx(rpc::CallContext &context, const QString &name, const data::DataParameterList &inputs,
                                data::DataParameterList &outputs)
{
    db::PooledConnection connection = connectionFor(context);
    // Cleared only after the connection is there: a refused call leaves the caller's list as it
    // was, and an accepted one starts from an empty list.
    outputs.clear();
    return data::DataService(m_core.dataSchema(), *connection).executeCommandEx(name, inputs, &outputs);
}

QString DataLogic::getSchema(rpc::CallContext &context, const QString &filter)
{
    db::PooledConnection connection = connectionFor(context);
    return data::DataService(m_core.dataSchema(), *connection).getSchema(filter);
}

// Maps a connection name to connection parameters or to a result code, without opening the
// database. The session stays empty here.
DataLogic::Target DataLogic::targetOf(const QString &connName) const
{
    if (connName.isEmpty())
        return {WebClientCalls::accountUnusable(), {}, {}};
    // The registry can answer with a marker in place of a connection name; it must be caught
    // before the lookup so that the caller is told about the upgrade and not about an unusable
    // account.
    if (connName == AccountRegistry::upgradeMarker())
        return {WebClientCalls::needsUpgrade(), {}, {}};
    const auto definition = m_core.registry().definition(connName);
    // An unknown name, a server set to SQL Server and a database file that is not on disk all give
    // the same code. The definition is tested first, as the last test reads through it.
    if (!definition || m_core.settings().isSqlServer() || !QFileInfo::exists(definition->database))
        return {WebClientCalls::accountUnusable(), {}, {}};
    return {QString(), AccountDatabase::paramsFor(m_core.settings(), definition->database), {}};
}

DataLogic::Target DataLogic::webTarget(const QString &accountName) const
{
    // The caller gets the same code as for an unusable account; only the log names the setting.
    if (!m_core.settings().enableWebCalls) {
        ServerLog::write(QStringLiteral("a web customer call for account “%1” was refused: web calls are off "
                                        "(EnableWebCalls=1 in [SysParm] of Corvane.ini switches them on)")
                             .arg(accountName));
        return {WebClientCalls::accountUnusable(), {}, {}};
    }
    return targetOf(m_core.registry().getConnName(accountName));
}

void DataLogic::keepAlive(const rpc::Session &session) const
{
    // A SOAP session expires after its idle time, counted from its last use.
    // The mobile calls name their session in a parameter rather than in the
    // SOAP header, so each one counts as a use here; sessions of a TCP
    // connection never expire and are left alone.
    if (session.isConnected())
        return;
    rpc::soap::SoapSessions &soapSessions = m_core.soap().sessions();
    // Acquire followed by release is what counts as a use. The pair stays together so that the
    // session is not left held.
    soapSessions.release(soapSessions.acquire(session.id()));
}

DataLogic::Target DataLogic::mobileTarget(const QString &sessionId) const
{
    // A text that is not a UUID is an error of the call, whereas a well-formed id without a
    // session is answered with a result code below.
    if (QUuid::fromString(sessionId.trimmed()).isNull())
        throw rpc::RpcError(rpc::RpcError::Kind::ServerError, QStringLiteral("“%1”不是有效的会话标识").arg(sessionId));
    // Parsing and printing again brings each spelling to one form, upper case in braces, so an id
    // sent in lower case or with spaces around it finds its session.
    const auto session = m_core.sessions().find(QUuid::fromString(sessionId.trimmed()).toString(QUuid::WithBraces).toUpper());
    // Only sessions that the web and mobile login made.
    if (!session || session->value(SessionValue::kClientType).toString() != SessionValue::kMobile)
        return {WebClientCalls::noSession(), {}, {}};
    // Placed after the client type test, so only mobile sessions are prolonged, and before the
    // account test, so a call counts as a use even when the account turns out unusable.
    keepAlive(*session);
    const QString conn = session->value(SessionValue::kConnName).toString();
    // The session remembers its login's connection and account names; the pair is checked again on
    // each call because the registry can change while the session lives.
    if (!m_core.registry().isCurrent(conn, session->value(SessionValue::kAccountName).toString()))
        return {WebClientCalls::accountUnusable(), {}, {}};
    Target t = targetOf(conn);
    // Set even when targetOf() returned a code, so callers must test the code and not the session.
    t.session = session;
    return t;
}

QString DataLogic::webInsertClient(const QString &accountName, const QString &clientJson)
{
    const Target t = webTarget(accountName);
    // An insert differs between web and mobile only in how the target is found; a code takes the
    // place of the insert's own answer.
    return t.code.isEmpty() ? m_core.webCalls().insertClient(t.params, clientJson) : t.code;
}

QString DataLogic::mbInsertClient(const QString &sessionId, const QString &clientJson)
{
    const Target t = mobileTarget(sessionId);
    return t.code.isEmpty() ? m_core.webCalls().insertClient(t.params, clientJson) : t.code;
}

QString DataLogic::webQueryClient(const QString &accountName, const QString &whereJson)
{
    const Target t = webTarget(accountName);
    // std::nullopt passes no owner, unlike the mobile search, which passes its operator.
    return t.code.isEmpty() ? m_core.webCalls().queryClient(t.params, whereJson, std::nullopt) : t.code;
}

QString DataLogic::mbQueryClient(const QString &sessionId, const QString &whereJson)
{
    const Target t = mobileTarget(sessionId);
    // The code must be tested before the session is read: in the refusals of mobileTarget() the
    // session is null.
    if (!t.code.isEmpty())
        return t.code;
    // The session's own operator, not the userid the caller's JSON names.
    const int owner = t.session->value(SessionValue::kUserId).toString().toInt();
    return m_core.webCalls().queryClient(t.params, whereJson, owner);
}

} // namespace zelkor::server
