// Pooling of attachments per account.
#include "platform/db/connectionpool.h"

#include "platform/db/dblog.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace zelkor::db {

// Lends attachments through a State that the pool and its handles share, so a handle may outlive
// the pool. acquire() reuses the latest idle attachment, opens one while below the limit, or waits
// on `returned`; the end of a handle leads to State::giveBack(), which keeps or closes the
// attachment. The reaper trims the idle queue from its old end. One mutex guards the queue,
// counters, generation and life, while opening, pinging and detaching happen outside it.
struct ConnectionPool::State
{
    struct Idle
    {
        std::unique_ptr<Attachment> attachment;
        PoolOptions::Clock::time_point since;
    };

    ConnectionParams params;
    PoolOptions options;
    mutable std::mutex mutex;
    std::condition_variable returned;  // a connection came back or a slot became free
    std::condition_variable stopReaper;
    std::deque<Idle> idle;             // most recently used at the back
    int inUse = 0;
    // Attachments being opened outside the lock; they count towards maxSize, so parallel openers
    // cannot exceed it.
    int opening = 0;
    std::uint64_t generation = 0;      // bumped by clear(): older connections are closed on return
    // The life of the database its attachments count in (attachment.h): new
    // whenever the pool opens the file while it holds none of it (the engine
    // closed the file meanwhile, and anyone may have put another in its
    // place), and on clear() (a restore over it).
    quint64 life = Attachment::newLife();
    bool stopping = false;

    PoolOptions::Clock::time_point now() const
    {
        return options.clock ? options.clock() : PoolOptions::Clock::now();
    }

    void clear()
    {
        std::deque<Idle> closing;
        {
            std::lock_guard lock(mutex);
            ++generation;
            life = Attachment::newLife();
            closing.swap(idle);
        }
        // Several places may have become free at once, so all waiters look again.
        returned.notify_all();
        // `closing` detaches here, outside the lock.
    }

    void giveBack(std::unique_ptr<Attachment> attachment, std::uint64_t fromGeneration, bool keep)
    {
        std::unique_ptr<Attachment> closing;
        {
            std::lock_guard lock(mutex);
            --inUse;
            // A connection lent at generation 0 fails this test once clear() has made it 1.
            // Appending with the current time keeps the queue ordered by `since`, which
            // closeIdle() relies on.
            if (keep && !stopping && fromGeneration == generation && attachment->isOpen())
                idle.push_back({std::move(attachment), now()});
            else
                closing = std::move(attachment);
        }
        returned.notify_one();
        // `closing` detaches here, outside the lock.
    }
};

ConnectionPool::ConnectionPool(ConnectionParams params, PoolOptions options)
    : m_state(std::make_shared<State>())
{
    m_state->params = std::move(params);
    m_state->options = std::move(options);
    // Started last, because reap() reads the options and the state at once.
    if (m_state->options.backgroundReaper)
        m_reaper = std::thread([this] { reap(); });
}

ConnectionPool::~ConnectionPool()
{
    {
        // Set under the mutex, so the reaper cannot miss it between testing the flag and going to
        // sleep.
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
    }
    m_state->stopReaper.notify_all();
    m_state->returned.notify_all();
    if (m_reaper.joinable())
        m_reaper.join();
    // Closes the idle ones; handles still out keep the State alive, and giveBack() closes theirs
    // because `stopping` is set.
    clear();
}

const ConnectionParams &ConnectionPool::params() const
{
    return m_state->params;
}

void ConnectionPool::reap()
{
    using namespace std::chrono;
    // With the default 120 s a quarter is 30 s, clamped to 10 s, so an attachment may overstay its
    // timeout by about that long. A 40 ms timeout gives 10 ms, raised to 20 ms.
    const auto period = std::clamp<milliseconds>(m_state->options.idleTimeout / 4, milliseconds(20), seconds(10));
    std::unique_lock lock(m_state->mutex);
    while (!m_state->stopping) {
        m_state->stopReaper.wait_for(lock, period, [this] { return m_state->stopping; });
        if (m_state->stopping)
            break;
        // closeIdle() takes this same mutex, which is not recursive.
        lock.unlock();
        closeIdle();
        lock.lock();
    }
}

PooledConnection ConnectionPool::acquire()
{
    State &s = *m_state;
    // One deadline for all rounds of the loop, so repeated wake-ups do not extend the wait. It
    // uses the real clock, not the one from the options.
    const auto deadline = std::chrono::steady_clock::now() + s.options.acquireTimeout;
    std::unique_lock lock(s.mutex);
    for (;;) {
        if (s.stopping)
            throw DbError(QStringLiteral("取得数据库连接"), QStringLiteral("连接池已关闭"));
        if (!s.idle.empty()) {
            State::Idle entry = std::move(s.idle.back());
            s.idle.pop_back();
            // Counted before unlocking, so the place stays taken during the ping.
            ++s.inUse;
            const std::uint64_t generation = s.generation;
            const bool validate = s.now() - entry.since >= s.options.validateAfter;
            lock.unlock();
            PooledConnection handle(m_state, std::move(entry.attachment), generation);
            if (!validate)
                return handle;
            try {
                handle->ping();
                return handle;
            } catch (const DbError &) {
                // Must run without the lock, since giving back takes the mutex. The loop then
                // starts over, as others may have changed the counts meanwhile.
                handle.discard();  // gone while idle: open a fresh one instead
            }
            lock.lock();
            continue;
        }
        if (int(s.idle.size()) + s.inUse + s.opening < s.options.maxSize)
            break;
        // A timeout alone is no failure: if a connection or a place became free by then, the loop
        // goes round and takes it.
        if (s.returned.wait_until(lock, deadline) == std::cv_status::timeout && s.idle.empty()
            && s.inUse + s.opening >= s.options.maxSize) {
            throw DbError(QStringLiteral("取得数据库连接"),
                          QStringLiteral("数据库连接已达上限（%1 个），请稍后重试").arg(s.options.maxSize));
        }
    }
    // Tested before `opening` is raised, which would make it false. A second opener running in
    // parallel finds `opening` at 1 and shares the first one's life.
    if (s.idle.empty() && s.inUse == 0 && s.opening == 0)
        s.life = Attachment::newLife();
    ++s.opening;
    // Read before opening: a clear() during the open leaves this connection with an old
    // generation, so it is closed on return.
    const std::uint64_t generation = s.generation;
    const quint64 life = s.life;
    lock.unlock();
    std::unique_ptr<Attachment> attachment;
    try {
        attachment = std::make_unique<Attachment>(Attachment::open(s.params));
        attachment->setLife(life);
        attachment->setStatementCacheCapacity(s.options.statementsPerConnection);
        // A weak pointer, because the State owns idle attachments and a strong one in their hooks
        // would keep both alive in a cycle.
        attachment->setSchemaChangeHook([weak = std::weak_ptr<State>(m_state)] {
            if (const auto state = weak.lock())
                state->clear();
        });
    } catch (...) {
        // Frees the reserved place and wakes one waiter, who may try to open in turn.
        lock.lock();
        --s.opening;
        lock.unlock();
        s.returned.notify_one();
        throw;
    }
    lock.lock();
    --s.opening;
    ++s.inUse;
    return PooledConnection(m_state, std::move(attachment), generation);
}

int ConnectionPool::closeIdle()
{
    std::deque<State::Idle> closing;
    {
        std::lock_guard lock(m_state->mutex);
        const auto now = m_state->now();
        auto &idle = m_state->idle;
        // The front holds the longest idle ones.
        while (!idle.empty() && now - idle.front().since >= m_state->options.idleTimeout) {
            closing.push_back(std::move(idle.front()));
            idle.pop_front();
        }
    }
    return int(closing.size());  // detached as `closing` ends, outside the lock
}

void ConnectionPool::clear()
{
    m_state->clear();
}

int ConnectionPool::size() const
{
    std::lock_guard lock(m_state->mutex);
    return int(m_state->idle.size()) + m_state->inUse;
}

int ConnectionPool::idleCount() const
{
    std::lock_guard lock(m_state->mutex);
    return int(m_state->idle.size());
}

int ConnectionPool::inUseCount() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->inUse;
}

PooledConnection::PooledConnection(std::shared_ptr<ConnectionPool::State> state,
                                   std::unique_ptr<Attachment> attachment, std::uint64_t generation)
    : m_state(std::move(state))
    , m_attachment(std::move(attachment))
    , m_generation(generation)
{
}

PooledConnection &PooledConnection::operator=(PooledConnection &&other) noexcept
{
    if (this != &other) {
        // The attachment held so far goes back to its own pool before the new one moves in.
        giveBack(true);
        m_state = std::move(other.m_state);
        m_attachment = std::move(other.m_attachment);
        m_generation = other.m_generation;
    }
    return *this;
}

PooledConnection::~PooledConnection()
{
    giveBack(true);
}

void PooledConnection::discard()
{
    giveBack(false);
}

void PooledConnection::giveBack(bool keep) noexcept
{
    // True after a move or an earlier giveBack(), so discard() followed by the destructor lowers
    // `inUse` just once.
    if (!m_state || !m_attachment)
        return;
    try {
        m_state->giveBack(std::move(m_attachment), m_generation, keep);
    } catch (...) {
        // Detaching a broken connection failed; nothing more can be done with it.
        logCaught("giving a connection back failed:");
    }
    m_state.reset();
}

} // namespace zelkor::db
