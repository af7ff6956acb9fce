#pragma once
// Applies a delta to the database: per changed row a generated INSERT, UPDATE
// or DELETE of the dataset's target table, for the written-back fields only,
// all in one transaction. Keys come from the dataset's generator; temporary
// (negative) keys of new master rows are passed on to their detail rows along
// the schema's relationships. An UPDATE compares the old value of every column
// it changes, memos and blobs included, and a DELETE every column the delta
// writes (trailing blanks of a text count), so a row changed by someone else
// meanwhile is refused (RowChanged) naming the field, the value now stored and
// carrying the stored row (its joined names as the dataset's statement reads them). Inserted and updated rows come back as stored, every
// written column with blobs and memos (generated keys, column defaults, values
// set by triggers, the other fields another user changed meanwhile), read by
// the statement's own RETURNING. A row the caller can put right is refused
// with a RefusalError (dataerror.h): changed, deleted, a text too long, a
// value of the wrong type or missing, a number taken, a trigger's exception.
// A dataset whose written columns are all key columns holds members of a set
// (the rights of a role): adding a member that is stored already, or taking
// out one that is gone, is what the save wants, not a conflict, so the sets
// two users saved merge.

#include "platform/data/dataerror.h"
#include "platform/data/delta.h"
#include "platform/data/schema.h"
#include "platform/dataservice/appliedwrite.h"

#include "platform/db/attachment.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>

namespace zelkor::data {

struct ApplyOutcome {
    bool applied = false;
    QString error;                     // names dataset, row and reason when !applied
    std::optional<RefusalError> refusal; // the row was refused for a reason the caller can act on
    bool concurrentChange = false;     // the row failed on another transaction's change or lock,
    bool holderEnded = false;          // and that transaction has ended
    QList<DatasetDelta> processed;     // statuses, messages, refreshed values
    QStringList changedDatasets;       // announced datasets that changed, each once
    // For a repeat of a write id (setAppliedWrite): the answer of its first
    // application, encoded, and then nothing was applied now.
    QByteArray answer;
    bool repeated = false;
};

class BusinessProcessor {
public:
    // A check of the server's own on a row about to be inserted or updated,
    // run in the apply's transaction (so it sees the rows written before it);
    // it refuses the row by throwing, which rolls the whole delta back.
    using RowCheck = std::function<void(const DatasetDef &dataset, const FieldList &fields, const DeltaChange &change,
                                        db::Attachment &connection, db::Transaction &transaction)>;

    BusinessProcessor(const Schema &schema, db::Attachment &connection);
    void setRowCheck(RowCheck check) { m_rowCheck = std::move(check); }
    // Seconds the apply waits for a row another transaction holds (the engine's lock timeout).
    void setLockTimeoutSeconds(int seconds) { m_lockTimeoutSeconds = seconds; }
    // The write id the delta came with (appliedwrite.h): claimed in the
    // apply's transaction before the first row, kept with the answer before
    // the commit. Null: applied as without one.
    void setAppliedWrite(const AppliedWrite *write) { m_appliedWrite = write; }
    // The delta's rows as they arrived: the answer kept with a write id
    // answers a row stored as it arrived with its own bytes.
    void setArrivedRows(const ArrivedRows *arrived) { m_arrived = arrived; }

    // One transaction: committed when every row applied, rolled back otherwise.
    // A malformed delta (unknown dataset or field, read-only dataset) throws
    // DataError before anything is written.
    ApplyOutcome apply(const QList<DatasetDelta> &deltas);

private:
    struct Target;

    struct InsertPlan;
    struct UpdatePlan;

    Target describe(const DatasetDelta &delta) const;
    QString failureText(const Target &target, const DeltaChange &change, const QString &reason) const;
    void applyChange(Target &target, DeltaChange &change, db::Transaction &transaction);
    void insertRow(Target &target, DeltaChange &change, db::Transaction &transaction);
    void updateRow(Target &target, DeltaChange &change, db::Transaction &transaction);
    void deleteRow(const Target &target, DeltaChange &change, db::Transaction &transaction);
    const InsertPlan &insertPlan(Target &target, const DeltaChange &change, db::Transaction &transaction);
    const UpdatePlan &updatePlan(Target &target, const DeltaChange &change, db::Transaction &transaction);
    void passMasterKeys(const Target &target, DeltaChange &change) const;
    // Puts the stored values of a row (RETURNING's output, or the values an
    // UPDATE bound) into the change's new values: column r of the row holds
    // field fields[r], a blob's bytes come from blob(r). Answers whether any
    // value differs from the one sent.
    bool takeStored(const Target &target, const db::RowView &row, const QList<int> &fields, DeltaChange &change,
                    const std::function<QByteArray(int)> &blob) const;
    [[noreturn]] void reportConflict(const Target &target, const DeltaChange &change, const QList<int> &compared,
                                     db::Transaction &transaction);
    // Fills the fields that are no column of the table (joined names) from the
    // dataset's own statement for the row's key; leaves them when it cannot.
    void readJoinedFields(const Target &target, Row &stored, db::Transaction &transaction);
    void bind(const Target &target, db::Statement &statement, int parameter, int field, const QVariant &value) const;
    // Whether a row stored at a version older than the delta's read stamp is stored as read.
    bool stampTells(const Target &target, db::Transaction &transaction);
    std::uint64_t execute(const Target &target, db::Statement &statement, db::Transaction &transaction) const;
    db::Statement &statement(db::Transaction &transaction, const QString &sql, const QString &purpose,
                             const QString &dataset);

    const Schema &m_schema;
    db::Attachment &m_connection;
    RowCheck m_rowCheck;
    const AppliedWrite *m_appliedWrite = nullptr;
    const ArrivedRows *m_arrived = nullptr;
    std::pair<qsizetype, qsizetype> m_applying{-1, -1};  // the dataset and change being applied
    int m_lockTimeoutSeconds = db::TransactionOptions{}.lockTimeoutSeconds;
    std::map<QString, std::shared_ptr<db::Statement>> m_statements;  // kept by the connection across requests
    QHash<QString, QHash<QString, QVariant>> m_assignedKeys; // "DATASET.FIELD" -> temporary -> real
};

} // namespace zelkor::data
