// Per-account locks of the administration work.
#include "server/core/accountlocks.h"

namespace zelkor::server {

// Maps a trimmed, upper-cased account name to one shared mutex, created on first use. The map's
// own mutex is released before the account's is waited for, so a long job on one account does not
// block others.
std::shared_ptr<std::mutex> AccountLocks::mutexOf(const QString &accountName)
{
    std::lock_guard guard(m_mapMutex);
    std::shared_ptr<std::mutex> &m = m_locks[accountName.trimmed().toUpper()];
    if (!m)
        m = std::make_shared<std::mutex>();
    return m;
}

AccountLocks::Guard AccountLocks::lock(const QString &accountName)
{
    Guard g;
    g.m_mutex = mutexOf(accountName);
    g.m_lock = std::unique_lock<std::mutex>(*g.m_mutex);
    return g;
}

AccountLocks::Guard AccountLocks::tryLock(const QString &accountName)
{
    Guard g;
    g.m_mutex = mutexOf(accountName);
    g.m_lock = std::unique_lock<std::mutex>(*g.m_mutex, std::try_to_lock);
    return g;
}

} // namespace zelkor::server
