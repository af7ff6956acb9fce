#pragma once
// The reads of single values the administration windows check before they
// write. (Statements that must not stop half-way go as one block through
// ExecStatementsAtomically, client/framework/data/remotehelpers.h.)

#include <QString>
#include <QVariant>

namespace zelkor::client {

// The first column of the first row of a SELECT; an invalid value when there
// is no row, ok=false when the read failed (logged). A read the lost
// connection failed inside a person's action asks to log in again and ends
// the action silently (是 runs it again), so no check of the caller speaks
// of a value it never read.
QVariant ReadSingleValue(const QString &sql, bool *ok = nullptr);

} // namespace zelkor::client
