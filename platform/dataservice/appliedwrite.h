#pragma once
// A write sent with a write id is applied once per account (docs/protocol.md
// § Write ids). The id names one request: it is kept in the account's
// APPLIEDWRITE table with the operator who sent it, a digest of the request
// (its operation, subject and body) and what a repeat must answer, in the
// write's own transaction: a write and its id are committed together or not
// at all. A write that failed or was refused rolls its id back with it, so a
// repeat of it is applied afresh.
//
// In the write's transaction, before anything is written, claim() either
// answers the earlier application's answer (the caller applies nothing) or
// refuses an id that named another request or another operator's; record()
// keeps the id and the answer just before the commit. Of two calls with one
// id at once, the second meets the first's key when it records: it is rolled
// back whole (ConcurrentChangeError) and, tried again, answers the first's answer.

#include "platform/data/dataparameter.h"
#include "platform/data/delta.h"

#include "platform/db/attachment.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace zelkor::data {

class AppliedWrite {
public:
    // id: the write id as it arrived (its UTF-8 bytes are compared, nothing
    // padded); digest: SHA-256 of the request's bytes after the id;
    // operatorId: the session's operator.
    AppliedWrite(const QString &id, QByteArray digest, int operatorId);

    // The earlier application's answer; nullopt when the id is new. Throws
    // RefusalError (WriteIdTaken) when the id was used for another request or
    // by another operator.
    std::optional<QByteArray> claim(db::Attachment &connection, db::Transaction &transaction) const;
    // The id with the write's answer; in the same transaction, before its
    // commit. Throws ConcurrentChangeError when a call with the same id
    // committed meanwhile (the engine's error past the lock wait).
    void record(db::Attachment &connection, db::Transaction &transaction, const QByteArray &answer) const;

    // Days an id is remembered; older ones are forgotten when the server
    // starts and at each round of the public-pool job.
    static constexpr int kKeptDays = 7;
    // Forgets the ids applied more than days ago, in a transaction of its own; answers how many.
    static int forgetOlderThan(db::Attachment &connection, int days = kKeptDays);

    // The answer of a command or a statement as the table keeps it: the rows
    // affected and the command's outputs (none for a statement).
    static QByteArray encodeCommandAnswer(int affected, const DataParameterList &outputs);
    static int decodeCommandAnswer(const QByteArray &answer, DataParameterList *outputs);
    // The answer of a change set as the table keeps it: only the values the
    // server made or changed (generated keys, values a column rounded), by
    // dataset, change and field; every value the request carried (a photo's
    // bytes) comes back from the repeat itself, whose bytes are the same.
    static QByteArray encodeDeltaAnswer(const QList<DatasetDelta> &sent, const QList<DatasetDelta> &processed);
    // The processed change set again from the request and what was kept.
    static QList<DatasetDelta> decodeDeltaAnswer(const QList<DatasetDelta> &sent, const QByteArray &kept);

private:
    QByteArray m_key;     // the id's bytes in hex: no two ids share one
    QByteArray m_digest;  // hex
    int m_operatorId = 0;
};

} // namespace zelkor::data
