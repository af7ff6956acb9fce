// DataService on the server: the contract's data operations on the caller's
// account, and the web and mobile customer calls.
#include "server/core/tdataservice.h"

#include "contract/dataparameters.h"
#include "platform/data/dataerror.h"
#include "platform/data/delta.h"
#include "platform/db/dberror.h"
#include "platform/dataservice/chunkpipe.h"
#include "platform/rpc/callcontext.h"
#include "platform/rpc/rpcerror.h"
#include "platform/rpc/session.h"
#include "server/core/accountdatabase.h"
#include "server/core/clientnumbercheck.h"
#include "server/core/servercore.h"
#include "server/core/serverlog.h"
#include "server/core/sessionvalues.h"

#include <QFileInfo>
#include <QUuid>

#include <mutex>
#include <optional>

namespace zelkor::server {

struct TDataService::Target {
    QString code;  // empty: the account can be opened with params
    db::ConnectionParams params;
    std::shared_ptr<rpc::Session> session;
};

const data::Schema &TDataService::dataSchema() const
{
    return m_core.dataSchema();
}

int TDataService::rowWaitSeconds() const
{
    return m_core.settings().rowWaitSeconds;
}

db::PooledConnection TDataService::connectionFor() const
{
    const auto account = m_core.sessionAccount(context().session().get());
    if (!account)
        throw rpc::RpcError(rpc::RpcError::Kind::ServerError,
                            QStringLiteral("没有可用的数据库连接：会话未登录，或其账套已不可用，请重新登录！"));
    return m_core.registry().acquire(account->connName);
}

namespace {
const QString kConcurrentChange = QStringLiteral("该记录正被他人修改，请稍后重试！");

// The one place where a write's refusal becomes the wire's: kind Refused with
// the refusal's code, facts and stored row; the message keeps the server's
// words, which the log keeps too.
[[noreturn]] void refuse(const data::RefusalError &e)
{
    ServerLog::write(QStringLiteral("a write was refused (%1): ").arg(e.code()) + e.message());
    throw rpc::RpcError(e.message(), rpc::Refusal{e.code(), e.facts(), e.row()});
}

[[noreturn]] void refuseConcurrentChange(const QString &engineText)
{
    ServerLog::write(QStringLiteral("a write met another user's change of the same row: ") + engineText);
    refuse(data::RefusalError(kConcurrentChange, data::refusal::kRowLocked, {}));
}
} // namespace

std::optional<data::AppliedWrite> TDataService::appliedWrite() const
{
    const QString &id = context().writeId();
    if (id.isEmpty())
        return std::nullopt;
    const rpc::Session *session = context().session().get();
    const int operatorId = session ? session->value(SessionValue::kUserId).toString().toInt() : 0;
    return data::AppliedWrite(id, context().writeDigest(), operatorId);
}

template <typename Fn>
auto TDataService::onAccountWriting(const std::optional<data::AppliedWrite> &write, Fn &&fn)
{
    // The failed attempt was rolled back whole, its write id with it, so sending it again is safe.
    for (int attempt = 1;; ++attempt) {
        try {
            return onAccount([&](data::DataService &s) {
                s.setAppliedWrite(write);
                return fn(s);
            });
        } catch (const data::RefusalError &e) {
            refuse(e);
        } catch (const db::DbError &e) {
            if (!e.isConcurrentChange())
                throw;
            if (attempt > 1 || !e.isUpdateConflict())
                refuseConcurrentChange(e.text());
        } catch (const data::ConcurrentChangeError &e) {
            if (attempt > 1 || !e.holderEnded())
                refuseConcurrentChange(e.message());
        }
    }
}

namespace {
// A producer that runs the fetch on its own connection through a ChunkPipe.
template <typename Fetch>
rpc::BinaryStream producedOn(db::PooledConnection connection, const data::Schema &schema, Fetch fetch)
{
    // The producer runs after the call returned, when the answer is sent: it owns the connection.
    auto held = std::make_shared<db::PooledConnection>(std::move(connection));
    return rpc::BinaryStream::produced([held, &schema, fetch = std::move(fetch)](const rpc::BinaryChunkSink &sink) {
        data::DataService service(schema, **held);
        data::ChunkPipe::run([&](const data::ChunkPipe::Sink &pipe) { fetch(service, pipe); }, sink);
    });
}
} // namespace

QString TDataService::GetSchema(const QString &aFilter)
{
    return onAccount([&](data::DataService &s) { return s.getSchema(aFilter); });
}

rpc::BinaryStream TDataService::GetData(const contract::StringArray &aTableNameArray,
                                        const contract::TableRequestInfoArray &aTableRequestInfoArray)
{
    return producedOn(connectionFor(), dataSchema(),
                      [names = contract::DataParameters::namesFromContract(aTableNameArray),
                       requests = contract::DataParameters::requestsFromContract(aTableRequestInfoArray)](
                          data::DataService &service, const data::ChunkPipe::Sink &pipe) {
                          service.getData(names, requests, pipe);
                      });
}

QByteArray TDataService::UpdateData(const QByteArray &aDelta)
{
    // Decoded once: the row checks read it to choose the lock, the save applies
    // it, and rows stored as they arrived are answered with their own bytes.
    data::ArrivedRows arrived;
    const QList<data::DatasetDelta> deltas = data::DeltaCodec::decode(aDelta, arrived);
    // Saves that meet a row check (customer numbers) run under the account's
    // customer lock, the one the web and mobile inserts take.
    const data::RowChecks &checks = m_core.rowChecks();
    std::shared_ptr<std::mutex> checkLock;
    if (checks.meets(dataSchema(), deltas)) {
        if (const auto account = m_core.sessionAccount(context().session().get())) {
            const Target target = targetOf(account->connName);
            if (target.code.isEmpty())
                checkLock = m_core.webCalls().accountLock(target.params.database);
        }
    }
    std::unique_lock<std::mutex> held;
    if (checkLock)
        held = std::unique_lock<std::mutex>(*checkLock);
    const data::UpdateResult result = onAccountWriting(appliedWrite(),
                                                       [&](data::DataService &s) {
        return s.updateData(deltas, checkLock ? checks.dispatcher() : data::BusinessProcessor::RowCheck(), &arrived);
    });
    if (held)
        held.unlock();
    // updateData has committed when it returns, and its connection is back in
    // the pool; a failure threw before this point. A repeat changed nothing.
    for (const QString &name : result.changedDatasets)
        m_core.events().dataTableChange(name);
    return result.processedDelta;
}

qint32 TDataService::ExecuteCommand(const QString &aCommandName, const contract::DataParameterArray &aParameterArray)
{
    return onAccountWriting(appliedWrite(),
                            [&](data::DataService &s) {
        return s.executeCommand(aCommandName, contract::DataParameters::fromContract(aParameterArray));
    });
}

qint32 TDataService::ExecuteCommandEx(const QString &aCommandName, const contract::DataParameterArray &aInputParameters,
                                      contract::DataParameterArray &aOutputParameters)
{
    // The next customer number is the server's own rule, not a stored procedure.
    if (aCommandName.compare(NextClientNumberCommand(), Qt::CaseInsensitive) == 0) {
        db::PooledConnection connection = connectionFor();
        db::Transaction t = connection->begin();
        const QString number = NextClientNumber(*connection, t);
        t.commit();
        aOutputParameters = contract::DataParameters::toContract({{QStringLiteral("CLIENTNO"), number}});
        return 0;
    }
    data::DataParameterList outputs;
    const int result = onAccountWriting(appliedWrite(),
                                        [&](data::DataService &s) {
        return s.executeCommandEx(aCommandName, contract::DataParameters::fromContract(aInputParameters), &outputs);
    });
    aOutputParameters = contract::DataParameters::toContract(outputs);
    return result;
}

QString TDataService::GetTableSchema(const contract::StringArray &aTableNameArray)
{
    return onAccount([&](data::DataService &s) {
        return s.getTableSchema(contract::DataParameters::namesFromContract(aTableNameArray));
    });
}

QString TDataService::GetCommandSchema(const contract::StringArray &aCommandNameArray)
{
    return onAccount([&](data::DataService &s) {
        return s.getCommandSchema(contract::DataParameters::namesFromContract(aCommandNameArray));
    });
}

rpc::BinaryStream TDataService::SQLGetData(const QString &aSQLText, const bool &, const qint32 &aMaxRecords)
{
    // Every table of the stream carries its fields: aIncludeSchema changes nothing.
    return producedOn(connectionFor(), dataSchema(),
                      [sql = aSQLText, maxRecords = int(aMaxRecords)](data::DataService &service,
                                                                      const data::ChunkPipe::Sink &pipe) {
                          service.sqlGetData(sql, maxRecords, pipe);
                      });
}

QByteArray TDataService::SQLGetDataEx(const QString &aSQLText, const bool &aIncludeSchema, const qint32 &aMaxRecords,
                                      const QString &aDynamicWhereXML)
{
    return onAccount([&](data::DataService &s) {
        return s.sqlGetDataEx(aSQLText, aIncludeSchema, aMaxRecords, aDynamicWhereXML);
    });
}

qint32 TDataService::SQLExecuteCommand(const QString &aSQLText)
{
    return onAccountWriting(appliedWrite(),
                            [&](data::DataService &s) { return s.sqlExecuteCommand(aSQLText); });
}

qint32 TDataService::SQLExecuteCommandEx(const QString &aSQLText, const QString &aDynamicWhereXML)
{
    return onAccount([&](data::DataService &s) { return s.sqlExecuteCommandEx(aSQLText, aDynamicWhereXML); });
}

QString TDataService::GetDatasetScripts(const QString &DatasetNames)
{
    return onAccount([&](data::DataService &s) { return s.getDatasetScripts(DatasetNames); });
}

void TDataService::RegisterForDataChangeNotification(const QString &)
{
    // Changes reach the clients as onDataTableChange events.
}

void TDataService::UnregisterForDataChangeNotification(const QString &)
{
}

TDataService::Target TDataService::targetOf(const QString &connName) const
{
    if (connName.isEmpty())
        return {WebClientCalls::accountUnusable(), {}, {}};
    if (connName == AccountRegistry::upgradeMarker())
        return {WebClientCalls::needsUpgrade(), {}, {}};
    const auto definition = m_core.registry().definition(connName);
    if (!definition || m_core.settings().isSqlServer() || !QFileInfo::exists(definition->database))
        return {WebClientCalls::accountUnusable(), {}, {}};
    return {QString(), AccountDatabase::paramsFor(m_core.settings(), definition->database), {}};
}

TDataService::Target TDataService::webTarget(const QString &accountName) const
{
    if (!m_core.settings().enableWebCalls) {
        ServerLog::write(QStringLiteral("a web customer call for account “%1” was refused: web calls are off "
                                        "(EnableWebCalls=1 in [SysParm] of Corvane.ini switches them on)")
                             .arg(accountName));
        return {WebClientCalls::accountUnusable(), {}, {}};
    }
    return targetOf(m_core.registry().getConnName(accountName));
}

void TDataService::keepAlive(const rpc::Session &session) const
{
    // A SOAP session expires after its idle time, counted from its last use.
    // The mobile calls name their session in a parameter rather than in the
    // SOAP header, so each one counts as a use here; sessions of a TCP
    // connection never expire and are left alone.
    if (session.isConnected())
        return;
    rpc::soap::SoapSessions &soapSessions = m_core.soap().sessions();
    soapSessions.release(soapSessions.acquire(session.id()));
}

TDataService::Target TDataService::mobileTarget(const QString &sessionId) const
{
    if (QUuid::fromString(sessionId.trimmed()).isNull())
        throw rpc::RpcError(rpc::RpcError::Kind::ServerError, QStringLiteral("“%1”不是有效的会话标识").arg(sessionId));
    const auto session = m_core.sessions().find(QUuid::fromString(sessionId.trimmed()).toString(QUuid::WithBraces).toUpper());
    // Only sessions that the web and mobile login made.
    if (!session || session->value(SessionValue::kClientType).toString() != SessionValue::kMobile)
        return {WebClientCalls::noSession(), {}, {}};
    keepAlive(*session);
    const QString conn = session->value(SessionValue::kConnName).toString();
    if (!m_core.registry().isCurrent(conn, session->value(SessionValue::kAccountName).toString()))
        return {WebClientCalls::accountUnusable(), {}, {}};
    Target t = targetOf(conn);
    t.session = session;
    return t;
}

void TDataService::WebInsertClient(const QString &aAccountName, const QString &aClientInfos, QString &aResult)
{
    const Target t = webTarget(aAccountName);
    aResult = t.code.isEmpty() ? m_core.webCalls().insertClient(t.params, aClientInfos) : t.code;
}

void TDataService::mbInsertClient(const QString &aSessionId, const QString &aClientInfos, QString &aResult)
{
    const Target t = mobileTarget(aSessionId);
    aResult = t.code.isEmpty() ? m_core.webCalls().insertClient(t.params, aClientInfos) : t.code;
}

void TDataService::WebQueryClient(const QString &aAccountName, const QString &aClientWhere, QString &aClientData)
{
    const Target t = webTarget(aAccountName);
    aClientData = t.code.isEmpty() ? m_core.webCalls().queryClient(t.params, aClientWhere, std::nullopt) : t.code;
}

void TDataService::mbQueryClient(const QString &aSessionId, const QString &aClientWhere, QString &aClientData)
{
    const Target t = mobileTarget(aSessionId);
    if (!t.code.isEmpty()) {
        aClientData = t.code;
        return;
    }
    // The session's own operator, not the userid the caller's JSON names.
    const int owner = t.session->value(SessionValue::kUserId).toString().toInt();
    aClientData = m_core.webCalls().queryClient(t.params, aClientWhere, owner);
}

} // namespace zelkor::server
