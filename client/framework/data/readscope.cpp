// The read scopes of the account's tables.
#include "client/framework/data/readscope.h"

#include <QHash>

namespace zelkor::client {

namespace {

// Holds one condition callback per logical table name for the whole process and calls it anew at
// each request.
QHash<QString, ReadScope> &scopes()
{
    static QHash<QString, ReadScope> registered;
    return registered;
}

} // namespace

void RegisterReadScope(const QString &logicalName, ReadScope condition)
{
    // Registering a name again replaces its earlier condition.
    scopes().insert(logicalName, std::move(condition));
}

bool HasReadScope(const QString &logicalName)
{
    return scopes().contains(logicalName);
}

QString ReadScopeCondition(const QString &logicalName)
{
    const auto found = scopes().constFind(logicalName);
    // Calling an empty std::function would throw, so one is answered like an unregistered name.
    return found == scopes().cend() || !*found ? QString() : (*found)();
}

} // namespace zelkor::client
