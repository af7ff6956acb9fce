#pragma once
// The named connection definitions of a process, one pool each (the server
// keeps one per usable account). Definitions change on one thread while worker
// threads acquire connections by name: a lookup never sees a half-changed set,
// and a pool whose definition was removed or replaced closes its connections as
// their borrowers give them back.

#include "platform/db/connectionpool.h"

#include <QStringList>

#include <map>
#include <memory>
#include <shared_mutex>

namespace zelkor::db {

class ConnectionManager
{
public:
    explicit ConnectionManager(PoolOptions poolOptions = {});

    // Adds or replaces a definition; an unchanged definition keeps its pool.
    void define(const QString &name, const ConnectionParams &params);
    bool remove(const QString &name);
    bool contains(const QString &name) const;
    QStringList names() const;

    // A connection of the named definition; a DbError when there is no such definition.
    PooledConnection acquire(const QString &name) const;
    std::shared_ptr<ConnectionPool> pool(const QString &name) const;
    // Closes every pooled connection of every definition (borrowed ones on return).
    void clearAll();

private:
    PoolOptions m_poolOptions;
    mutable std::shared_mutex m_mutex;
    std::map<QString, std::shared_ptr<ConnectionPool>> m_pools;
};

} // namespace zelkor::db
