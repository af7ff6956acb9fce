#pragma once
// A write sent with a write id is applied once per account (docs/protocol.md
// § Write ids). The id, bound to the operation and its subject (a command's
// name, a statement), is kept in the account's APPLIEDWRITE table with the
// answer of its first application, in the write's own transaction: a write
// and its id are committed together or not at all. A write that failed or was
// refused rolls its id back with it, so a repeat of it is applied afresh.
//
// In the write's transaction, before anything is written, claim() either
// answers the earlier application's answer (the caller applies nothing) or
// takes the id for this transaction; a second call with the same id then waits
// for the first at its claim and, once the first committed, gets its answer.
// record() stores the answer just before the commit.

#include "platform/data/dataparameter.h"

#include "platform/db/attachment.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace zelkor::data {

class AppliedWrite {
public:
    // operatorId: the session's operator, kept for whoever reads the table.
    AppliedWrite(QString id, QString operation, const QString &subject, int operatorId);

    const QString &id() const { return m_id; }
    const QString &operation() const { return m_operation; }

    // The earlier application's answer; otherwise the id is taken for this
    // transaction and nullopt comes back. Throws the engine's error when
    // another transaction held the id past the lock wait.
    std::optional<QByteArray> claim(db::Attachment &connection, db::Transaction &transaction) const;
    // The write's answer, kept with the claimed id; in the same transaction, before its commit.
    void record(db::Attachment &connection, db::Transaction &transaction, const QByteArray &answer) const;

    // Days an id is remembered; the public-pool job forgets older ones.
    static constexpr int kKeptDays = 7;
    // Forgets the ids applied more than days ago, in a transaction of its own; answers how many.
    static int forgetOlderThan(db::Attachment &connection, int days = kKeptDays);

    // The answer of a command or a statement as the table keeps it: the rows
    // affected and the command's outputs (none for a statement).
    static QByteArray encodeCommandAnswer(int affected, const DataParameterList &outputs);
    static int decodeCommandAnswer(const QByteArray &answer, DataParameterList *outputs);

private:
    std::optional<QByteArray> storedAnswer(db::Attachment &connection, db::Transaction &transaction) const;
    void bindKey(db::Statement &statement, int first) const;

    QString m_id;
    QString m_operation;
    QString m_subjectDigest;  // SHA-1 of the subject, hex: a statement may be long
    int m_operatorId = 0;
};

} // namespace zelkor::data
