// Named pools: definitions changed under an exclusive lock, looked up under a shared one.
#include "platform/db/connectionmanager.h"

#include <mutex>

namespace zelkor::db {

namespace {

// Maps names to shared connection pools. Lookups hold the mutex shared and hand out a shared_ptr,
// so a pool taken out of the map lives until its last holder lets go. define() and remove() change
// the map under the exclusive lock and release the old pool after it.
bool sameParams(const ConnectionParams &a, const ConnectionParams &b)
{
    return a.database == b.database && a.user == b.user && a.password == b.password && a.charset == b.charset
        && a.role == b.role;
}

} // namespace

ConnectionManager::ConnectionManager(PoolOptions poolOptions)
    : m_poolOptions(std::move(poolOptions))
{
}

void ConnectionManager::define(const QString &name, const ConnectionParams &params)
{
    std::shared_ptr<ConnectionPool> replaced;
    std::unique_lock lock(m_mutex);
    auto &slot = m_pools[name];
    // operator[] has just made an empty slot if the name is new, hence the null test before
    // params().
    if (slot && sameParams(slot->params(), params))
        return;
    replaced = std::move(slot);
    slot = std::make_shared<ConnectionPool>(params, m_poolOptions);
    lock.unlock();
    // `replaced` closes its idle connections here, outside the lock.
}

bool ConnectionManager::remove(const QString &name)
{
    // Declared outside the locked block: a pool's destructor joins its reaper thread and detaches
    // idle connections, which would stall every lookup under the lock.
    std::shared_ptr<ConnectionPool> removed;
    {
        std::unique_lock lock(m_mutex);
        auto it = m_pools.find(name);
        if (it == m_pools.end())
            return false;
        removed = std::move(it->second);
        m_pools.erase(it);
    }
    return true;
}

bool ConnectionManager::contains(const QString &name) const
{
    std::shared_lock lock(m_mutex);
    return m_pools.count(name) != 0;
}

QStringList ConnectionManager::names() const
{
    std::shared_lock lock(m_mutex);
    QStringList list;
    for (const auto &entry : m_pools)
        list << entry.first;
    return list;
}

std::shared_ptr<ConnectionPool> ConnectionManager::pool(const QString &name) const
{
    std::shared_lock lock(m_mutex);
    auto it = m_pools.find(name);
    return it == m_pools.end() ? nullptr : it->second;
}

PooledConnection ConnectionManager::acquire(const QString &name) const
{
    // This copy keeps the pool alive while acquire() waits, with the map's lock already released.
    const std::shared_ptr<ConnectionPool> found = pool(name);
    if (!found)
        throw DbError(QStringLiteral("取得数据库连接"), QStringLiteral("没有名为“%1”的数据库连接定义").arg(name));
    return found->acquire();
}

void ConnectionManager::clearAll()
{
    // Shared is enough because the map itself stays unchanged; each pool locks its own state.
    std::shared_lock lock(m_mutex);
    for (const auto &entry : m_pools)
        entry.second->clear();
}

} // namespace zelkor::db
