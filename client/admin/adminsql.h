#pragma once
// The administration windows' writes that must not stop half-way: several
// statements sent as one block, which the database runs in one transaction
// (all or nothing), and the reads of single values they need first.

#include <QString>
#include <QStringList>
#include <QVariant>

namespace zelkor::client {

// Runs the statements in one transaction on the server. False on failure
// (logged; nothing of them stays), and for an empty list true without a call.
bool ExecStatementsAtomically(const QStringList &statements);
// The first column of the first row of a SELECT; an invalid value when there
// is no row, ok=false when the read failed (logged). A read the lost
// connection failed inside a person's action asks to log in again and ends
// the action silently (是 runs it again), so no check of the caller speaks
// of a value it never read.
QVariant ReadSingleValue(const QString &sql, bool *ok = nullptr);

} // namespace zelkor::client
