#pragma once
// Read scopes: which rows of an account's table the operator logged in may
// see, as a WHERE condition that the module owning the rule registers once
// (the customers module registers the customer visibility for CLIENTINFO).
//
// The data module's shared tables keep to the scope of their logical table at
// every read, whoever reads them: a list's query, a card that opens the list's
// table, a walk that reads it again after another client's change, a save
// that reads what is stored. The windows' where texts only narrow what the
// scope lets through; none can widen it, and a table nobody has queried yet
// holds no other rows when a card opens it. A login lets go of the rows the
// shared tables hold under a condition that no longer holds (another
// operator's, or rights and grants that changed since), so the next window
// never shows what the operator before was allowed to see.

#include <QString>

#include <functional>

namespace zelkor::client {

// The condition for the operator logged in now (asked at each read; it may
// read the server, and throws when it cannot tell); empty: every row.
using ReadScope = std::function<QString()>;

// The rule of a logical table (exact name), for the rest of the run.
void RegisterReadScope(const QString &logicalName, ReadScope condition);
bool HasReadScope(const QString &logicalName);
// The registered rule's condition now; empty when none is registered.
QString ReadScopeCondition(const QString &logicalName);

} // namespace zelkor::client
