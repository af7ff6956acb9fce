#pragma once
// AccountLocks: one lock per account that serialises the work done on its
// database file outside the data service (backup, restore, validation,
// upgrade, the public-pool job). Work on different accounts runs side by side.
// Accounts are keyed by their name, trimmed and ignoring letter case (as logins
// find them).

#include <QString>

#include <map>
#include <memory>
#include <mutex>

namespace zelkor::server {

class AccountLocks
{
public:
    class Guard
    {
    public:
        Guard() = default;
        bool ownsLock() const { return m_lock.owns_lock(); }

    private:
        friend class AccountLocks;
        std::shared_ptr<std::mutex> m_mutex;  // keeps the mutex alive while held
        std::unique_lock<std::mutex> m_lock;
    };

    // Waits for the account's lock.
    Guard lock(const QString &accountName);
    // Takes the lock only when it is free (a scheduled job skips a busy account).
    Guard tryLock(const QString &accountName);

private:
    std::shared_ptr<std::mutex> mutexOf(const QString &accountName);

    std::mutex m_mapMutex;
    std::map<QString, std::shared_ptr<std::mutex>> m_locks;
};

} // namespace zelkor::server
