// `first n` added to SELECT statements, checked on a real database.
#include "platform/db/selectlimit.h"
#include "platform/db/tests/tempdatabase.h"

#include <gtest/gtest.h>

namespace selectlimit_test {

using zelkor::db::SelectLimit;

TEST(SelectLimit, RewritesTheStatementText)
{
    // The limit goes right after the SELECT keyword, before DISTINCT and past leading comments.
    // Zero is a real limit, while a negative number leaves the text alone. A statement with its
    // own FIRST or a WITH clause is wrapped instead, losing its final semicolon, which could not
    // stand inside the parentheses.
    const struct { const char *sql; int n; const char *expected; } cases[] = {
        {"select * from T", 10, "select first 10 * from T"},
        {"SELECT DISTINCT NAME from T", 0, "SELECT first 0 DISTINCT NAME from T"},
        {"-- list\n/* all */ select ID from T", 5, "-- list\n/* all */ select first 5 ID from T"},
        {"select * from T", -1, "select * from T"},
        {"select first 3 * from T;", 2, "select first 2 * from (\nselect first 3 * from T\n)"},
        {"with X as (select ID from T) select * from X", 1,
         "select first 1 * from (\nwith X as (select ID from T) select * from X\n)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SelectLimit::withFirst(QString::fromUtf8(c.sql), c.n), QString::fromUtf8(c.expected)) << c.sql;
}

TEST(SelectLimit, LimitsRowsOnTheEngine)
{
    zelkor::db::testsupport::TempDatabase db;
    // Twenty rows exceed both limits used below. The second query is wrapped, so its inner 15 is
    // cut to 7 by the outer limit.
    db.exec({"create table T (ID integer)", "insert into T select 1 from rdb$types rows 20"});
    zelkor::db::Attachment a = db.open();
    auto t = a.begin();
    for (const char *sql : {"select ID from T", "select first 15 ID from T order by ID"}) {
        auto s = a.prepare(t, SelectLimit::withFirst(QString::fromUtf8(sql), 7), QStringLiteral("limited"));
        auto rs = s.openCursor(t);
        int rows = 0;
        while (rs.fetch())
            ++rows;
        EXPECT_EQ(rows, 7) << sql;
    }
}

} // namespace selectlimit_test
