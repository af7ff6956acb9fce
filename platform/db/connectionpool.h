#pragma once
// The connection pool of one account, shared by the worker threads of the
// server: at most `maxSize` attachments (50 by default), handed out one per
// borrower and returned when the PooledConnection ends; an attachment left idle
// for `idleTimeout` (120 s by default) is closed by a background reaper. A
// borrower that finds every connection in use waits up to `acquireTimeout`,
// then gets a DbError. All members are safe to call from any thread.
//
// clear() closes the idle attachments at once and every borrowed one when it
// comes back: a restore over the account's file first clears its pool.
//
// The attachments share one life of the database (attachment.h) while the
// pool holds any of them, so a read on one and a save on another count in
// the same life; once the pool held none (every one closed idle) or was
// cleared, the file may be another, and the next attachment begins a new life. The
// statements each attachment keeps (see attachment.h) go with it; a DDL
// statement prepared on one of the pool's attachments clears the pool first,
// so no kept statement of another attachment holds its tables.

#include "platform/db/attachment.h"
#include "platform/db/connectionparams.h"

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace zelkor::db {

struct PoolOptions
{
    using Clock = std::chrono::steady_clock;

    int maxSize = 50;
    std::chrono::milliseconds idleTimeout{120000};
    std::chrono::milliseconds acquireTimeout{30000};
    // An idle attachment older than this is pinged before it is handed out again,
    // so a connection a remote server dropped meanwhile is replaced, not returned.
    std::chrono::milliseconds validateAfter{30000};
    // Time source for the idle bookkeeping; tests inject their own.
    std::function<Clock::time_point()> clock;
    // Closes idle attachments without waiting for the next acquire or release.
    bool backgroundReaper = true;
    // Prepared statements each attachment keeps for reuse (0: none).
    int statementsPerConnection = 48;
};

class PooledConnection;

class ConnectionPool
{
public:
    explicit ConnectionPool(ConnectionParams params, PoolOptions options = {});
    ~ConnectionPool();
    ConnectionPool(const ConnectionPool &) = delete;
    ConnectionPool &operator=(const ConnectionPool &) = delete;

    const ConnectionParams &params() const;

    PooledConnection acquire();
    // Closes the attachments idle for at least idleTimeout; answers how many.
    int closeIdle();
    void clear();

    int size() const;  // idle + borrowed
    int idleCount() const;
    int inUseCount() const;

    struct State;

private:
    void reap();

    std::shared_ptr<State> m_state;
    std::thread m_reaper;
};

// A borrowed attachment; goes back to its pool when destroyed.
class PooledConnection
{
public:
    PooledConnection(PooledConnection &&) noexcept = default;
    PooledConnection &operator=(PooledConnection &&other) noexcept;
    ~PooledConnection();

    Attachment &operator*() const { return *m_attachment; }
    Attachment *operator->() const { return m_attachment.get(); }
    // Closes the attachment instead of returning it (after it reported a lost connection).
    void discard();

private:
    friend class ConnectionPool;
    PooledConnection(std::shared_ptr<ConnectionPool::State> state, std::unique_ptr<Attachment> attachment,
                     std::uint64_t generation);
    void giveBack(bool keep) noexcept;

    std::shared_ptr<ConnectionPool::State> m_state;
    std::unique_ptr<Attachment> m_attachment;
    std::uint64_t m_generation = 0;
};

} // namespace zelkor::db
