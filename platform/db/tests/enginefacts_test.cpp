// What the engine says by its codes, read from a real database's status
// vector: a trigger's user exception, a broken key, a NULL into a NOT NULL
// column. Blobs compare in SQL and come back from RETURNING, both of which the
// data service relies on to compare and return every column of a saved row.
#include "platform/db/attachment.h"
#include "platform/db/dberror.h"
#include "platform/db/resultset.h"
#include "platform/db/statement.h"
#include "platform/db/tests/tempdatabase.h"

#include <gtest/gtest.h>

namespace enginefacts_test {

using zelkor::db::Attachment;
using zelkor::db::DbError;
using zelkor::db::Statement;
using zelkor::db::Transaction;
using zelkor::db::testsupport::TempDatabase;

// Row 1 fills every column and supplies the values that later statements collide with; row 2
// leaves all but ID and NAME NULL. The trigger fires on updates only, so these inserts pass it.
// Quotes are doubled inside SQL literals: 'x''y' is stored as x'y.
void setUp(const TempDatabase &db)
{
    db.exec({
        "create table ITEM (ID integer not null primary key, NAME varchar(5) not null, CODE varchar(10),"
        " PARTA integer, PARTB varchar(10), NOTE blob sub_type text, PIC blob sub_type binary,"
        " constraint UQ_ITEM_CODE unique (CODE), constraint UQ_ITEM_PARTS unique (PARTA, PARTB))",
        "create exception E_ITEM_FIXED '条目已固定'",
        "create trigger ITEM_BU for ITEM before update as begin"
        " if (new.NAME = 'fix') then exception E_ITEM_FIXED;"
        " if (new.NAME = 'say') then exception E_ITEM_FIXED '条目''已审核'', 不能修改'; end",
        "insert into ITEM values (1, 'a', 'N1', 7, 'x''y', 'memo one', x'0102')",
        "insert into ITEM (ID, NAME) values (2, 'b')",
    });
}

// Runs one statement in its own transaction; answers the error it raised.
std::optional<DbError> failureOf(Attachment &a, const char *sql)
{
    // Declared outside the try, so the transaction is still alive while the error is caught. A
    // failing statement never reaches commit(), which keeps the two rows as they were for the next
    // case.
    Transaction t = a.begin();
    try {
        // Preparing is inside the try as well, so an error in the SQL itself is also answered. The
        // last argument is the dataset name that the test later expects from dataset().
        Statement s = a.prepare(t, QString::fromUtf8(sql), QStringLiteral("修改条目"), QStringLiteral("ITEMS"));
        s.execute(t);
        t.commit();
        return std::nullopt;
    } catch (const DbError &e) {
        return e;
    }
}

TEST(EngineFacts, UserExceptionsKeyAndNullViolationsAreReadFromTheCodes)
{
    TempDatabase db;
    setUp(db);
    Attachment a = db.open();
    EXPECT_FALSE(failureOf(a, "update ITEM set NAME = 'c' where ID = 2")) << "the good case";

    // An empty field means that the error must not report that kind of fact. Key values are
    // expected as text whatever the column type, so PARTA = 7 gives "7", and the quote in PARTB
    // comes back single, as x'y.
    const struct {
        const char *name;
        const char *sql;
        QString exception, words;
        QString keyTable;
        QStringList keyColumns, keyValues;
        QString nullTable, nullColumn;
    } cases[] = {
        {"declared words", "update ITEM set NAME = 'fix' where ID = 1", "E_ITEM_FIXED", "条目已固定", {}, {}, {}, {}, {}},
        {"words of the raise", "update ITEM set NAME = 'say' where ID = 1", "E_ITEM_FIXED", "条目'已审核', 不能修改",
         {}, {}, {}, {}, {}},
        {"primary key", "insert into ITEM (ID, NAME) values (1, 'd')", {}, {}, "ITEM", {"ID"}, {"1"}, {}, {}},
        {"unique text", "update ITEM set CODE = 'N1' where ID = 2", {}, {}, "ITEM", {"CODE"}, {"N1"}, {}, {}},
        {"two columns", "update ITEM set PARTA = 7, PARTB = 'x''y' where ID = 2", {}, {}, "ITEM", {"PARTA", "PARTB"},
         {"7", "x'y"}, {}, {}},
        {"null", "update ITEM set NAME = null where ID = 2", {}, {}, {}, {}, {}, "ITEM", "NAME"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<DbError> e = failureOf(a, c.sql);
        // Stops here if the statement succeeded, because the lines below dereference the optional.
        ASSERT_TRUE(e);
        EXPECT_EQ(e->dataset(), QStringLiteral("ITEMS"));
        const auto raised = e->userException();
        // Compared in both directions: a broken key must report its key and must also not pass for
        // a user exception or a NULL violation.
        EXPECT_EQ(bool(raised), !c.exception.isEmpty());
        if (raised) {
            EXPECT_EQ(raised->name, c.exception);
            EXPECT_EQ(raised->words, c.words);
        }
        const auto key = e->keyViolation();
        EXPECT_EQ(bool(key), !c.keyTable.isEmpty());
        if (key) {
            EXPECT_EQ(key->table, c.keyTable);
            EXPECT_EQ(key->columns, c.keyColumns);
            EXPECT_EQ(key->values, c.keyValues) << e->message().toStdString();
        }
        const auto null = e->nullViolation();
        EXPECT_EQ(bool(null), !c.nullColumn.isEmpty());
        if (null) {
            EXPECT_EQ(null->table, c.nullTable);
            EXPECT_EQ(null->column, c.nullColumn);
        }
        // The codes survive the caller's own wording.
        const DbError told = e->reworded(QString(), QStringLiteral("条目 #1：") + e->message());
        EXPECT_EQ(told.text(), QStringLiteral("条目 #1：") + e->message());
        EXPECT_EQ(bool(told.userException()), bool(raised));
        EXPECT_EQ(bool(told.keyViolation()), bool(key));
    }
}

// Text and binary blobs, short and beyond one segment, compare by content
// with IS NOT DISTINCT FROM and a blob parameter, NULL included.
TEST(EngineFacts, BlobsCompareByContentInSql)
{
    TempDatabase db;
    setUp(db);
    Attachment a = db.open();
    // 3 characters × 40000 = 120000 characters, or 360000 bytes in UTF-8. Like the 100000 bytes
    // below, that is more than the 65535 a single blob segment can hold.
    const QString longText = QStringLiteral("长备注").repeated(40000);
    const QByteArray longBytes(100000, 'q');
    {
        // Committed in a block of its own, so the comparisons below run in a later transaction and
        // read stored blobs.
        Transaction t = a.begin();
        Statement s = a.prepare(t, QStringLiteral("update ITEM set NOTE = ?, PIC = ? where ID = 2"), QStringLiteral("set"));
        s.params().setValue(0, longText);
        s.params().setValue(1, longBytes);
        ASSERT_EQ(s.execute(t), 1u);
        t.commit();
    }
    // `same` tells whether the row should match. The long values that differ do so only at the
    // very end, which would catch a comparison that stops after the first segment.
    const struct { const char *name; const char *column; int id; QVariant value; bool same; } cases[] = {
        {"text", "NOTE", 1, QStringLiteral("memo one"), true},
        {"other text", "NOTE", 1, QStringLiteral("memo two"), false},
        {"text for NULL", "NOTE", 1, QVariant(), false},
        {"long text", "NOTE", 2, longText, true},
        {"long text one character longer", "NOTE", 2, longText + u'x', false},
        {"binary", "PIC", 1, QByteArray("\x01\x02", 2), true},
        {"other binary", "PIC", 1, QByteArray("\x01\x03", 2), false},
        {"long binary", "PIC", 2, longBytes, true},
        {"long binary, last byte other", "PIC", 2, QByteArray(99999, 'q') + 'r', false},
    };
    Transaction t = a.begin();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A column name can't be a parameter, so it is put into the text, while the id and the
        // value to compare are bound.
        Statement s = a.prepare(t, QStringLiteral("select count(*) from ITEM where ID = ? and %1 is not distinct from ?")
                                       .arg(QString::fromUtf8(c.column)), QStringLiteral("compare"));
        s.params().setValue(0, c.id);
        s.params().setValue(1, c.value);
        auto rs = s.openCursor(t);
        ASSERT_TRUE(rs.fetch());
        // ID picks one row, so the count is 1 or 0 by the blob comparison alone.
        EXPECT_EQ(rs.row().integer(0), c.same ? 1 : 0);
        rs.close();
    }
    // The parameter is never set, and the expected count of 1 needs it to reach the engine as
    // NULL, since CODE is NULL in row 2. With a plain = the comparison would not be true and the
    // count would be 0.
    Statement nulls = a.prepare(t, QStringLiteral("select count(*) from ITEM where ID = 2 and NAME = 'b'"
                                                  " and CODE is not distinct from ?"), QStringLiteral("compare"));
    auto rs = nulls.openCursor(t);
    ASSERT_TRUE(rs.fetch());
    EXPECT_EQ(rs.row().integer(0), 1) << "NULL is not distinct from NULL";
    // `rs` lives until the end of the function, so the cursor is closed by hand while its
    // transaction is still open.
    rs.close();
    t.commit();
}

TEST(EngineFacts, ReturningGivesBlobsAsIdsThatReadInTheTransaction)
{
    TempDatabase db;
    setUp(db);
    Attachment a = db.open();
    Transaction t = a.begin();
    Statement s = a.prepare(t, QStringLiteral("update ITEM set NAME = 'z' where ID = ? returning NOTE, PIC, NAME"),
                            QStringLiteral("update"));
    s.params().setValue(0, 1);
    ASSERT_EQ(s.execute(t), 1u);
    // Output positions follow the RETURNING list: 0 is NOTE, 1 is PIC, 2 is NAME. The row carries
    // blob ids and not contents, so the blobs are read before the commit.
    EXPECT_EQ(QString::fromUtf8(s.readOutputBlob(t, 0)), QStringLiteral("memo one"));
    EXPECT_EQ(s.readOutputBlob(t, 1), QByteArray("\x01\x02", 2));
    // RETURNING gives the values after the update, so this is the new name and not the old 'a'.
    EXPECT_EQ(s.output().text(2), QStringLiteral("z"));
    // The same prepared statement runs again for row 2, and its output now describes that row.
    s.params().setValue(0, 2);
    ASSERT_EQ(s.execute(t), 1u);
    EXPECT_TRUE(s.output().isNull(0));
    // A NULL blob reads as empty bytes, so isNull() is what tells NULL from a blob that is merely
    // empty.
    EXPECT_TRUE(s.readOutputBlob(t, 0).isEmpty());
    t.commit();
}

} // namespace enginefacts_test
