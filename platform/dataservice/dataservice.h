#pragma once
// The data service's operations as a server-side library: every call takes the
// schema and one connection (the caller's account) and answers bytes of the
// table stream or the delta. The RPC layer wires these to the contract's
// operations; events of changed datasets are sent by the caller after the
// commit, from UpdateResult::changedDatasets.

#include "platform/data/dataparameter.h"
#include "platform/dataservice/appliedwrite.h"
#include "platform/dataservice/businessprocessor.h"
#include "platform/data/schema.h"
#include "platform/data/tablestream.h"

#include "platform/db/attachment.h"

#include <QByteArray>
#include <QStringList>

#include <optional>

namespace zelkor::data {

struct UpdateResult {
    QByteArray processedDelta;
    QStringList changedDatasets;  // none for a repeat of a write id
};

class DataService {
public:
    DataService(const Schema &schema, db::Attachment &connection);
    // Seconds a write (a statement, a command, a delta) waits for a row another
    // transaction holds before the engine reports the conflict.
    void setLockTimeoutSeconds(int seconds) { m_lockTimeoutSeconds = seconds; }
    // The write id the next writes came with (appliedwrite.h): a statement,
    // a command and a delta then claim it in their transaction and keep their
    // answer with it, and a repeat of it answers the first application's
    // answer without applying anything. nullopt: as without one.
    void setAppliedWrite(std::optional<AppliedWrite> write) { m_appliedWrite = std::move(write); }

    // Rows of the named datasets, one request per name, in one read-only
    // snapshot. The streaming form hands each chunk to the sink as it is written.
    QByteArray getData(const QStringList &tableNames, const QList<TableRequest> &requests);
    void getData(const QStringList &tableNames, const QList<TableRequest> &requests, TableStreamWriter::Sink sink);

    // Rows of a raw SELECT; fields as the statement describes them.
    QByteArray sqlGetData(const QString &sql, bool includeSchema, int maxRecords);
    void sqlGetData(const QString &sql, int maxRecords, TableStreamWriter::Sink sink);
    // A raw statement in its own transaction; answers the rows affected. What
    // the engine refuses by its codes (a user exception, a key, a NOT NULL
    // column) throws a RefusalError here and in the commands (enginerefusal.h).
    int sqlExecuteCommand(const QString &sql);

    // Runs a named command. Inputs are matched to the command's inputs by name
    // ignoring case; a name that is one of the command's outputs is not an
    // input (callers send their outputs with empty values); any other unknown
    // name is an error. Outputs come back in declared order.
    int executeCommandEx(const QString &name, const DataParameterList &inputs, DataParameterList *outputs);
    int executeCommand(const QString &name, const DataParameterList &inputs);
    // The command's inputs in declared order, as bound (exposed for tests).
    static QList<QVariant> matchCommandInputs(const CommandDef &command, const DataParameterList &inputs);

    // Applies a delta in one transaction. Throws DataError when the delta is
    // malformed or a row fails (the message names the dataset, the row and the
    // reason), a RefusalError when the row was refused for a reason the caller
    // can act on, a ConcurrentChangeError when another user's transaction held
    // the row; nothing is written then. rowCheck, when given, may refuse a
    // row inside the transaction (see BusinessProcessor::RowCheck).
    UpdateResult updateData(const QByteArray &delta, const BusinessProcessor::RowCheck &rowCheck = {});
    // The same for a delta the caller has decoded already.
    // With the rows as they arrived (DeltaCodec::decode), a row stored as it
    // arrived is answered with its own bytes.
    UpdateResult updateData(const QList<DatasetDelta> &deltas, const BusinessProcessor::RowCheck &rowCheck = {},
                            const ArrivedRows *arrived = nullptr);

    // Schema texts: the definitions as written.
    QString getSchema(const QString &filter) const;
    QString getTableSchema(const QStringList &names) const;
    QString getCommandSchema(const QStringList &names) const;
    QString getDatasetScripts(const QString &names) const;

    // Structured-XML WHERE is not offered: both throw DataError.
    QByteArray sqlGetDataEx(const QString &sql, bool includeSchema, int maxRecords, const QString &dynamicWhereXml);
    int sqlExecuteCommandEx(const QString &sql, const QString &dynamicWhereXml);
    // Change notification goes through the server's own events: accepted, no effect.
    void registerForDataChangeNotification(const QString &tableName);
    void unregisterForDataChangeNotification(const QString &tableName);

private:
    db::TransactionOptions writeOptions() const;
    // The earlier answer of the write id, or nullopt once the id is claimed (or without one).
    std::optional<QByteArray> earlierAnswer(db::Transaction &transaction);
    void recordAnswer(db::Transaction &transaction, const QByteArray &answer);

    const Schema &m_schema;
    db::Attachment &m_connection;
    int m_lockTimeoutSeconds = db::TransactionOptions{}.lockTimeoutSeconds;
    std::optional<AppliedWrite> m_appliedWrite;
};

} // namespace zelkor::data
