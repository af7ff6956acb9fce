// Statements kept per attachment on a real embedded database: reuse by text,
// parameters reset on reuse, least recently used out, and every way they are
// let go so that DDL of the same database is never refused because of them.
#include "platform/db/connectionmanager.h"
#include "platform/db/connectionpool.h"
#include "platform/db/tests/tempdatabase.h"

#include <gtest/gtest.h>

namespace statementcache_test {

using zelkor::db::Attachment;
using zelkor::db::ConnectionManager;
using zelkor::db::ConnectionPool;
using zelkor::db::DbError;
using zelkor::db::PoolOptions;
using zelkor::db::PooledConnection;
using zelkor::db::Statement;
using zelkor::db::TransactionOptions;
using zelkor::db::testsupport::TempDatabase;

const QString kRead = QStringLiteral("select N, S from T where N >= ? order by N");

void makeTable(const TempDatabase &db)
{
    db.exec({"create table T (N integer not null primary key, S varchar(20))",
             "insert into T values (1, 'one')", "insert into T values (2, 'two')"});
}

// Reads T through the kept statement of the attachment; answers the rows read.
int readKept(Attachment &a, int from = 0)
{
    auto t = a.begin();
    const auto s = a.prepareCached(t, kRead, QStringLiteral("read T"));
    s->params().setValue(0, from);
    auto rs = s->openCursor(t);
    int rows = 0;
    while (rs.fetch())
        ++rows;
    rs.close();
    t.commit();
    return rows;
}

// Runs DDL on T from an attachment of its own, as an upgrade script would,
// waiting a second for locks; answers the engine's refusal, empty when the change went through.
QString changeSchema(const TempDatabase &db, const char *ddl, int lockTimeoutSeconds = 1)
{
    try {
        SCOPED_TRACE(ddl);
        Attachment a = db.open();
        TransactionOptions options;
        options.lockTimeoutSeconds = lockTimeoutSeconds;
        auto t = a.begin(options);
        a.execute(t, QString::fromUtf8(ddl), QStringLiteral("change the schema"));
        t.commit();
        return {};
    } catch (const DbError &e) {
        return e.message();
    }
}

TEST(StatementCache, SameTextGivesTheKeptStatementWithParametersReset)
{
    TempDatabase db;
    makeTable(db);
    Attachment a = db.open();
    auto t = a.begin();
    const auto first = a.prepareCached(t, kRead, QStringLiteral("first"));
    first->params().setValue(0, 2);
    const auto again = a.prepareCached(t, kRead, QStringLiteral("again"), QStringLiteral("T"));
    EXPECT_EQ(again.get(), first.get());
    EXPECT_EQ(again->purpose(), QStringLiteral("again"));
    EXPECT_EQ(again->dataset(), QStringLiteral("T"));
    // The value bound by the earlier user is gone: NULL matches no row.
    auto rs = again->openCursor(t);
    EXPECT_FALSE(rs.fetch());
    rs.close();
    EXPECT_EQ(a.cachedStatementCount(), 1);
    // A plain prepare is never the kept one.
    Statement own = a.prepare(t, kRead, QStringLiteral("own"));
    EXPECT_NE(own.handle(), first->handle());
}

TEST(StatementCache, LeastRecentlyUsedGoesWhenFull)
{
    TempDatabase db;
    makeTable(db);
    Attachment a = db.open();
    a.setStatementCacheCapacity(2);
    auto t = a.begin();
    const QString one = QStringLiteral("select 1 from RDB$DATABASE");
    const QString two = QStringLiteral("select 2 from RDB$DATABASE");
    const QString three = QStringLiteral("select 3 from RDB$DATABASE");
    const Statement *oneKept = a.prepareCached(t, one, QStringLiteral("one")).get();
    const Statement *twoKept = a.prepareCached(t, two, QStringLiteral("two")).get();
    EXPECT_EQ(a.prepareCached(t, one, QStringLiteral("one")).get(), oneKept);  // one is now the most recent
    a.prepareCached(t, three, QStringLiteral("three"));
    EXPECT_EQ(a.cachedStatementCount(), 2);
    EXPECT_EQ(a.prepareCached(t, one, QStringLiteral("one")).get(), oneKept);
    // two went out; asking for it prepares it again (and pushes three out).
    const auto twoAgain = a.prepareCached(t, two, QStringLiteral("two"));
    EXPECT_EQ(a.cachedStatementCount(), 2);
    EXPECT_EQ(twoAgain->sql(), two);
    (void)twoKept;
}

TEST(StatementCache, DdlIsNeverKeptAndDropsTheAttachmentsStatements)
{
    TempDatabase db;
    makeTable(db);
    Attachment a = db.open();
    EXPECT_EQ(readKept(a), 2);
    EXPECT_EQ(a.cachedStatementCount(), 1);
    auto t = a.begin();
    a.prepareCached(t, QStringLiteral("create table U (N integer)"), QStringLiteral("ddl"))->execute(t);
    t.commit();
    EXPECT_EQ(a.cachedStatementCount(), 0);
    // The same attachment may change the table it had read with a kept statement.
    EXPECT_EQ(readKept(a), 2);
    auto d = a.begin();
    a.execute(d, QStringLiteral("alter table T drop S"), QStringLiteral("ddl"));
    d.commit();
    auto r = a.begin();
    EXPECT_EQ(a.prepareCached(r, QStringLiteral("select * from T"), QStringLiteral("read"))->columns().size(), 1u);
}

TEST(StatementCache, TransactionOptionsReachTheEngine)
{
    TempDatabase db;
    makeTable(db);
    // Another attachment that has read T keeps the table's lock until the engine asks for it.
    Attachment other = db.open();
    EXPECT_EQ(readKept(other), 2);
    other.dropCachedStatements();
    // Without waiting, the change meets that lock; waiting lets the engine take it back.
    EXPECT_TRUE(changeSchema(db, "drop table T", 0).contains(QStringLiteral("no wait")));
    EXPECT_EQ(changeSchema(db, "drop table T", 1), QString());
    // A read-only snapshot refuses to write.
    db.exec({"create table T (N integer)"});
    TransactionOptions readOnly;
    readOnly.readOnly = true;
    readOnly.isolation = TransactionOptions::Isolation::Snapshot;
    auto r = other.begin(readOnly);
    EXPECT_THROW(other.execute(r, QStringLiteral("insert into T values (1)"), QStringLiteral("write in read-only")), DbError);
}

TEST(StatementCache, KeptStatementsHoldTheirTablesUntilThePoolIsCleared)
{
    TempDatabase db;
    makeTable(db);
    PoolOptions o;
    o.backgroundReaper = false;
    ConnectionPool pool(db.params(), o);
    {
        PooledConnection c1 = pool.acquire();
        PooledConnection c2 = pool.acquire();
        EXPECT_EQ(readKept(*c1), 2);
        EXPECT_EQ(readKept(*c2, 2), 1);
    }
    ASSERT_EQ(pool.idleCount(), 2);
    // The warm caches are what would stand in the way of the change.
    EXPECT_FALSE(changeSchema(db, "drop table T").isEmpty());
    pool.clear();
    EXPECT_EQ(changeSchema(db, "drop table T"), QString());
}

TEST(StatementCache, DdlOnAPooledConnectionClearsTheWholePool)
{
    TempDatabase db;
    makeTable(db);
    PoolOptions o;
    o.backgroundReaper = false;
    ConnectionPool pool(db.params(), o);
    {
        PooledConnection c1 = pool.acquire();
        PooledConnection c2 = pool.acquire();
        readKept(*c1);
        readKept(*c2);
    }
    {
        PooledConnection c = pool.acquire();
        auto t = c->begin();
        c->execute(t, QStringLiteral("alter table T add EXTRA integer"), QStringLiteral("upgrade"));
        t.commit();
        EXPECT_EQ(pool.idleCount(), 0);  // the other warm attachment was closed
    }
    EXPECT_EQ(pool.size(), 0);  // and the one that ran the DDL closed when it came back
    PooledConnection fresh = pool.acquire();
    EXPECT_EQ(fresh->cachedStatementCount(), 0);
    auto t = fresh->begin();
    EXPECT_EQ(fresh->prepareCached(t, QStringLiteral("select * from T"), QStringLiteral("read"))->columns().size(), 3u);
}

TEST(StatementCache, RemovedOrRedefinedAccountsLetTheirStatementsGo)
{
    TempDatabase db;
    makeTable(db);
    ConnectionManager manager;
    const auto warm = [&] {
        PooledConnection c = manager.acquire(QStringLiteral("IBDB1"));
        readKept(*c);
    };
    // Removal (an account disconnected) and replacement of the definition.
    manager.define(QStringLiteral("IBDB1"), db.params());
    warm();
    ASSERT_FALSE(changeSchema(db, "drop table T").isEmpty());
    manager.remove(QStringLiteral("IBDB1"));
    EXPECT_EQ(changeSchema(db, "drop table T"), QString());

    makeTable(db);
    manager.define(QStringLiteral("IBDB1"), db.params());
    warm();
    ASSERT_FALSE(changeSchema(db, "drop table T").isEmpty());
    manager.clearAll();
    EXPECT_EQ(changeSchema(db, "drop table T"), QString());
}

TEST(StatementCache, NoneKeptWhenThePoolKeepsNone)
{
    TempDatabase db;
    makeTable(db);
    PoolOptions o;
    o.backgroundReaper = false;
    o.statementsPerConnection = 0;
    ConnectionPool pool(db.params(), o);
    {
        PooledConnection c = pool.acquire();
        EXPECT_EQ(readKept(*c), 2);
        EXPECT_EQ(c->cachedStatementCount(), 0);
    }
    EXPECT_EQ(changeSchema(db, "drop table T"), QString());
}

} // namespace statementcache_test
