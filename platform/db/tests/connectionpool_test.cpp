// Connection pools on a real embedded database: reuse, the limit, idle closing,
// clearing, and worker threads sharing one pool or holding their own attachments.
#include "platform/db/connectionmanager.h"
#include "platform/db/connectionpool.h"
#include "platform/db/tests/tempdatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace connectionpool_test {

using namespace std::chrono_literals;
using zelkor::db::Attachment;
using zelkor::db::ConnectionManager;
using zelkor::db::ConnectionPool;
using zelkor::db::DbError;
using zelkor::db::PoolOptions;
using zelkor::db::PooledConnection;
using zelkor::db::testsupport::TempDatabase;

// A clock the test moves by hand.
struct ManualClock
{
    // Held through a shared pointer, so copies of the clock and the functions from source() all
    // read one count of milliseconds. It is atomic because a pool may read the time on another
    // thread.
    std::shared_ptr<std::atomic<std::int64_t>> ms = std::make_shared<std::atomic<std::int64_t>>(0);
    std::function<PoolOptions::Clock::time_point()> source() const
    {
        // The lambda captures a copy of the pointer, not `this`, so it stays valid even if the
        // pool's options outlive the ManualClock object.
        auto shared = ms;
        return [shared] { return PoolOptions::Clock::time_point(std::chrono::milliseconds(shared->load())); };
    }
    void advance(std::chrono::milliseconds by) { *ms += by.count(); }
};

PoolOptions manualOptions(const ManualClock &clock)
{
    PoolOptions o;
    o.clock = clock.source();
    // With no reaper thread, idle connections are closed when the test calls closeIdle(), so the
    // counts can't change between two checks.
    o.backgroundReaper = false;
    return o;
}

// Opens its own attachment instead of borrowing one, which leaves a pool's counts alone, and sees
// rows that were committed before its transaction began. Table T must exist. A count(*) gives
// exactly one row even for an empty table, so a single fetch is enough.
std::int64_t countRows(const TempDatabase &db)
{
    Attachment a = db.open();
    auto t = a.begin();
    auto s = a.prepare(t, QStringLiteral("select count(*) from T"), QStringLiteral("count"));
    auto rs = s.openCursor(t);
    rs.fetch();
    return rs.row().integer(0);
}

TEST(ConnectionPool, DefaultsAreFiftyConnectionsAndTwoMinutes)
{
    const PoolOptions defaults;
    EXPECT_EQ(defaults.maxSize, 50);
    EXPECT_EQ(defaults.idleTimeout, 120s);
}

TEST(ConnectionPool, ReturnedConnectionIsReused)
{
    TempDatabase db;
    ManualClock clock;
    ConnectionPool pool(db.params(), manualOptions(clock));
    const void *first = nullptr;
    {
        PooledConnection c = pool.acquire();
        // The address is kept for comparison only. It is never dereferenced after the connection
        // has gone back at the end of this block.
        first = c->handle();
        EXPECT_EQ(pool.inUseCount(), 1);
    }
    EXPECT_EQ(pool.idleCount(), 1);
    PooledConnection again = pool.acquire();
    EXPECT_EQ(again->handle(), first);
    EXPECT_EQ(pool.size(), 1);
    // `again` still holds the first connection, so this borrow can't be served from the idle ones
    // and has to open a second attachment.
    PooledConnection second = pool.acquire();
    EXPECT_NE(second->handle(), first);
    EXPECT_EQ(pool.size(), 2);
}

TEST(ConnectionPool, LimitMakesBorrowersWaitThenFail)
{
    TempDatabase db;
    ManualClock clock;
    PoolOptions o = manualOptions(clock);
    o.maxSize = 2;
    // The test never advances the manual clock, so it expects these 300 ms to run out in real
    // time.
    o.acquireTimeout = 300ms;
    ConnectionPool pool(db.params(), o);
    auto a = std::make_unique<PooledConnection>(pool.acquire());
    PooledConnection b = pool.acquire();
    try {
        pool.acquire();
        FAIL() << "third connection handed out";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("2"))) << e.what();
    }
    // A waiting borrower gets the connection that comes back.
    o.acquireTimeout = 60s;
    // The 60 s limit is long enough that the waiter below is released by the returned connection
    // and not by running out of time.
    ConnectionPool patient(db.params(), o);
    // The unique_ptr lets the test give this connection back in mid-scope with reset(), while
    // `other` keeps the second place taken.
    auto held = std::make_unique<PooledConnection>(patient.acquire());
    PooledConnection other = patient.acquire();
    const void *heldHandle = (*held)->handle();
    // std::launch::async forces a real thread; a deferred task would make wait_for() answer
    // `deferred` instead of `timeout`. The borrowed connection is a temporary that goes back when
    // the lambda returns, so just the address reaches the future.
    auto waiter = std::async(std::launch::async, [&patient] { return patient.acquire()->handle(); });
    EXPECT_EQ(waiter.wait_for(50ms), std::future_status::timeout);
    held.reset();
    // The same address shows that the waiter received the very connection that was returned, not a
    // newly opened one.
    EXPECT_EQ(waiter.get(), heldHandle);
    EXPECT_LE(patient.size(), 2);
}

TEST(ConnectionPool, IdleConnectionsCloseAfterTheIdleTime)
{
    TempDatabase db;
    ManualClock clock;
    ConnectionPool pool(db.params(), manualOptions(clock));
    {
        // Both are borrowed at the same time to force two attachments. They go idle together with
        // the clock at 0.
        PooledConnection a = pool.acquire();
        PooledConnection b = pool.acquire();
    }
    PooledConnection busy = pool.acquire();  // borrowed connections never count as idle
    EXPECT_EQ(pool.idleCount(), 1);
    // One second short of the default 120 s, so nothing may close yet. The further second below
    // makes it exactly 120 s, which already counts as expired.
    clock.advance(119s);
    EXPECT_EQ(pool.closeIdle(), 0);
    clock.advance(1s);
    EXPECT_EQ(pool.closeIdle(), 1);
    EXPECT_EQ(pool.size(), 1);
    EXPECT_EQ(pool.inUseCount(), 1);
}

TEST(ConnectionPool, ReaperClosesIdleConnectionsByItself)
{
    TempDatabase db;
    PoolOptions o;
    o.idleTimeout = 50ms;
    ConnectionPool pool(db.params(), o);
    // The returned temporary dies at the end of this statement, so the connection is opened and
    // goes idle at once.
    pool.acquire();
    EXPECT_EQ(pool.size(), 1);
    // Polls for up to 1000 × 10 ms = 10 s but leaves as soon as the pool is empty, so a slow
    // machine does not fail the test and a fast one does not wait.
    for (int i = 0; i < 1000 && pool.size() > 0; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(pool.size(), 0);
}

TEST(ConnectionPool, ClearClosesIdleNowAndBorrowedOnReturn)
{
    TempDatabase db;
    ManualClock clock;
    ConnectionPool pool(db.params(), manualOptions(clock));
    // Leaves one idle connection behind. The next acquire takes that one, which is why the size is
    // still 1 inside the block.
    pool.acquire();
    {
        PooledConnection borrowed = pool.acquire();
        EXPECT_EQ(pool.size(), 1);
        pool.clear();
        EXPECT_EQ(pool.idleCount(), 0);
        EXPECT_EQ(pool.inUseCount(), 1);
        borrowed->ping();  // still usable by its borrower
    }
    // The borrowed connection was returned after clear(), so it is closed instead of joining the
    // idle ones. The pool itself stays usable, as the next borrow shows.
    EXPECT_EQ(pool.size(), 0);
    PooledConnection fresh = pool.acquire();
    fresh->ping();
}

// Transaction numbers of one life of the database mean nothing in another:
// the attachments a pool holds together count in one life (a read on one, a
// save on another), and once it held none (the engine closed the file, which
// anyone may then replace) or was cleared, the next begins a new one. An
// attachment of no pool has a life of its own.
TEST(ConnectionPool, AttachmentsShareTheDatabasesLifeWhileThePoolHoldsTheFile)
{
    TempDatabase db;
    ManualClock clock;
    ConnectionPool pool(db.params(), manualOptions(clock));
    qint64 first = 0;
    {
        // Two borrows at once give two separate attachments, so equal identities can't come from
        // comparing a connection with itself.
        PooledConnection a = pool.acquire();
        PooledConnection b = pool.acquire();
        first = a->databaseIdentity();
        EXPECT_EQ(b->databaseIdentity(), first);
    }
    EXPECT_EQ(pool.acquire()->databaseIdentity(), first);  // taken from the idle ones
    clock.advance(120s);
    // The clock stands at exactly the default idle time, so both connections close and the pool
    // holds none. This is an ASSERT because the new life expected below depends on it.
    ASSERT_EQ(pool.closeIdle(), 2);
    PooledConnection reopened = pool.acquire();
    const qint64 second = reopened->databaseIdentity();
    EXPECT_NE(second, first);
    EXPECT_EQ(pool.acquire()->databaseIdentity(), second);  // opened beside the held one
    // `reopened` is still borrowed here, so the pool is not empty. The changed identity afterwards
    // therefore comes from clear() and not from the last attachment closing.
    pool.clear();
    EXPECT_NE(pool.acquire()->databaseIdentity(), second);

    Attachment own = db.open();
    EXPECT_NE(own.databaseIdentity(), db.open().databaseIdentity());
}

TEST(ConnectionPool, DiscardedConnectionIsNotReused)
{
    TempDatabase db;
    ManualClock clock;
    ConnectionPool pool(db.params(), manualOptions(clock));
    PooledConnection c = pool.acquire();
    c.discard();
    // `c` is still in scope, so the connection leaves the pool's count at discard() and not when
    // the borrower is destroyed.
    EXPECT_EQ(pool.size(), 0);
}

// current_connection is Firebird's number for the attachment that runs the query, the same number
// that mon$attachment_id holds, so the result can be passed to killAttachment(). The system table
// rdb$database has a single row, hence one fetch.
std::int64_t attachmentId(Attachment &a)
{
    auto t = a.begin();
    auto s = a.prepare(t, QStringLiteral("select current_connection from rdb$database"), QStringLiteral("id"));
    auto rs = s.openCursor(t);
    rs.fetch();
    return rs.row().integer(0);
}

// Ends an attachment from another one, as an administrator (or a server restart) would.
void killAttachment(const TempDatabase &db, std::int64_t id)
{
    Attachment admin = db.open();
    auto t = admin.begin();
    auto s = admin.prepare(t, QStringLiteral("delete from mon$attachments where mon$attachment_id = ?"),
                           QStringLiteral("kill"));
    s.params().setInt64(0, id);
    // Exactly one deleted row proves that the id belonged to a live attachment. With 0 the tests
    // that follow would be checking a connection nobody had ended.
    EXPECT_EQ(s.execute(t), 1u);
    t.commit();
}

TEST(ConnectionPool, ConnectionLostWhileIdleIsReplaced)
{
    TempDatabase db;
    ManualClock clock;
    ConnectionPool pool(db.params(), manualOptions(clock));
    std::int64_t killed = 0;
    {
        PooledConnection c = pool.acquire();
        killed = attachmentId(*c);
    }
    killAttachment(db, killed);
    // 31 s is also well below the 120 s idle time, so the dead connection is still in the pool and
    // has to be noticed at the moment of borrowing.
    clock.advance(31s);  // idle long enough to be checked before reuse
    PooledConnection c = pool.acquire();
    EXPECT_NE(attachmentId(*c), killed);
    // The replacement takes the lost connection's place in the count, otherwise this would be 2.
    EXPECT_EQ(pool.size(), 1);
}

TEST(ConnectionPool, LostConnectionIsReportedAsSuch)
{
    TempDatabase db;
    Attachment a = db.open();
    killAttachment(db, attachmentId(a));
    try {
        // The attachment was ended from outside, so its owner learns of it from the next request
        // it makes.
        a.ping();
        FAIL() << "killed attachment still answers";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.isConnectionLost()) << e.what() << " code " << e.gdsCode();
    }
}

TEST(ConnectionPool, WorkerThreadsShareOnePool)
{
    TempDatabase db;
    db.exec({"create table T (ID integer, WORKER integer)"});
    PoolOptions o;
    // Half as many connections as threads, so borrowers have to share and wait for each other.
    o.maxSize = 4;
    ConnectionPool pool(db.params(), o);
    constexpr int kThreads = 8, kRounds = 10;
    std::atomic<int> maxSeen = 0;
    std::vector<std::thread> threads;
    for (int w = 0; w < kThreads; ++w) {
        // `w` is copied because the loop changes it while threads run. The rest is captured by
        // reference, which holds because the threads are joined before these locals go away.
        threads.emplace_back([&, w] {
            for (int r = 0; r < kRounds; ++r) {
                // Locals are destroyed in reverse order, so the statement and the transaction are
                // gone before the connection returns to the pool for another thread.
                PooledConnection c = pool.acquire();
                maxSeen = std::max(maxSeen.load(), pool.size());
                auto t = c->begin();
                auto s = c->prepare(t, QStringLiteral("insert into T values (?, ?)"), QStringLiteral("insert"));
                s.params().setInt64(0, r);
                s.params().setInt64(1, w);
                s.execute(t);
                t.commit();
            }
        });
    }
    for (auto &t : threads)
        t.join();
    // 8 threads × 10 rounds = 80 rows; a lost or doubled insert would change the count.
    EXPECT_EQ(countRows(db), kThreads * kRounds);
    EXPECT_LE(maxSeen.load(), 4);
}

TEST(ConnectionPool, ThreadsWithTheirOwnAttachments)
{
    TempDatabase db;
    db.exec({"create table T (ID integer, NAME varchar(20))"});
    constexpr int kThreads = 6;
    std::vector<std::future<void>> workers;
    for (int w = 0; w < kThreads; ++w) {
        workers.push_back(std::async(std::launch::async, [&db, w] {
            // Opened inside the worker, so no attachment is ever used by two threads.
            Attachment a = db.open();
            for (int r = 0; r < 5; ++r) {
                auto t = a.begin();
                auto s = a.prepare(t, QStringLiteral("insert into T values (?, ?)"), QStringLiteral("insert"));
                s.params().setInt64(0, w);
                s.params().setText(1, QStringLiteral("线程%1").arg(w));
                s.execute(t);
                t.commit();
            }
        }));
    }
    for (auto &w : workers)
        w.get();  // rethrows a worker's DbError
    EXPECT_EQ(countRows(db), kThreads * 5);
}

TEST(ConnectionManager, NamedDefinitions)
{
    TempDatabase first;
    TempDatabase second;
    // One row here and none in the second database, so a count tells which of the two a name leads
    // to.
    first.exec({"create table T (ID integer)", "insert into T values (1)"});
    second.exec({"create table T (ID integer)"});
    ConnectionManager manager;
    manager.define(QStringLiteral("IBDB1"), first.params());
    manager.define(QStringLiteral("IBDB2"), second.params());
    EXPECT_EQ(manager.names(), (QStringList{QStringLiteral("IBDB1"), QStringLiteral("IBDB2")}));
    const auto pool = manager.pool(QStringLiteral("IBDB1"));
    manager.define(QStringLiteral("IBDB1"), first.params());
    EXPECT_EQ(manager.pool(QStringLiteral("IBDB1")), pool) << "an unchanged definition keeps its pool";
    {
        PooledConnection c = manager.acquire(QStringLiteral("IBDB2"));
        auto t = c->begin();
        auto s = c->prepare(t, QStringLiteral("select count(*) from T"), QStringLiteral("count"));
        auto rs = s.openCursor(t);
        ASSERT_TRUE(rs.fetch());
        EXPECT_EQ(rs.row().integer(0), 0);  // the second account's own rows
    }
    // The same name now points to another database, so the old pool must not be used again. The
    // block above has already returned its connection.
    manager.define(QStringLiteral("IBDB2"), first.params());
    {
        PooledConnection c = manager.acquire(QStringLiteral("IBDB2"));
        EXPECT_EQ(c->params().database, first.params().database);
    }
    EXPECT_TRUE(manager.remove(QStringLiteral("IBDB2")));
    EXPECT_FALSE(manager.remove(QStringLiteral("IBDB2")));
    // The name just removed, an empty name, and a defined name in the wrong case: lookup
    // distinguishes upper and lower case.
    for (const QString &missing : {QStringLiteral("IBDB2"), QString(), QStringLiteral("ibdb1")}) {
        try {
            manager.acquire(missing);
            ADD_FAILURE() << missing.toStdString();
        } catch (const DbError &e) {
            EXPECT_TRUE(e.message().contains(missing)) << e.what();
        }
    }
}

} // namespace connectionpool_test
