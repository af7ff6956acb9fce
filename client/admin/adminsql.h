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
// is no row, nullopt-like ok=false when the read failed (logged).
QVariant ReadSingleValue(const QString &sql, bool *ok = nullptr);

} // namespace zelkor::client
