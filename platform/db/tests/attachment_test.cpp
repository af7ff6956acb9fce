// Attachments, transactions, statements with parameters of every type, blobs and errors
// on real embedded databases.
#include "platform/db/attachment.h"
#include "platform/db/tests/tempdatabase.h"

#include <gtest/gtest.h>

namespace attachment_test {

using zelkor::db::Attachment;
using zelkor::db::DbError;
using zelkor::db::ParameterError;
using zelkor::db::SqlType;
using zelkor::db::Transaction;
using zelkor::db::testsupport::TempDatabase;

// Exercises the database layer against real engines: nearly every test makes its own temporary
// database, creates its tables, opens an attachment and works through prepared statements inside
// explicit transactions. Values are bound through the typed setters or as QVariant, then read back
// through a cursor or the statement's output row and compared. Failure tests catch the thrown
// error and look at its fields, not just its type. The tests share only this table definition and
// one select list; the last test handles connection texts alone and needs no database.
const char *const kAllTypes =
    "create table ALLTYPES (ID integer not null primary key, S smallint, I integer, B bigint,"
    " N numeric(15,2), D4 decimal(9,4), F float, DP double precision, DT date, TM time, TS timestamp,"
    " C char(10), V varchar(50), BO boolean, BT blob sub_type text, BB blob sub_type binary,"
    " OC varchar(8) character set octets)";

// Leaves ID out, so each result column sits one below its parameter in a full insert: N is
// parameter 4 there but column 3 here.
QString selectAll()
{
    return QStringLiteral("select S, I, B, N, D4, F, DP, DT, TM, TS, C, V, BO, BT, BB, OC from ALLTYPES where ID = ?");
}

// Writes and commits in one transaction and reads in another, so the values compared are stored
// ones. Most are chosen at a limit or where a careless conversion would show.
TEST(Attachment, TypedParametersRoundTripEveryType)
{
    TempDatabase db;
    db.exec({kAllTypes});
    Attachment a = db.open();
    // The explicit length keeps the leading zero byte, which would otherwise end the string at
    // once, and takes in the terminating zero as well: nine written bytes plus one make 10.
    const QByteArray binary("\x00\x01\xfe\xff zero", 10);
    // Four characters of three UTF-8 bytes each, 20000 times, make 240000 bytes, while a segment
    // holds at most 65535.
    const QString longText = QString::fromUtf8("客户备注").repeated(20000);  // beyond one blob segment
    {
        Transaction t = a.begin();
        auto insert = a.prepare(t, QStringLiteral("insert into ALLTYPES values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                                QStringLiteral("insert"));
        auto &p = insert.params();
        // Asserted, not just expected, because the fixed indexes below are only valid with 17
        // parameters.
        ASSERT_EQ(p.count(), 17);
        p.setInt64(0, 1);
        p.setInt64(1, -32768);
        p.setInt64(2, 2147483647);
        // This is 2^53 + 1, the first positive integer a double cannot hold; a conversion by way
        // of double would come back as ...992.
        p.setInt64(3, 9007199254740993LL);
        p.setText(4, QStringLiteral("-1234567.89"));
        // The column keeps four decimals, so 3.14159 must come back as 3.1416, rounded and not
        // truncated.
        p.setDouble(5, 3.14159);
        p.setDouble(6, 1.5);
        p.setDouble(7, 1e-300);
        p.setDate(8, QDate(2024, 3, 5));
        p.setTime(9, QTime(14, 30, 15, 250));
        // A moment before 1970, so a conversion that counts from the Unix epoch has to cope with
        // negative values.
        p.setDateTime(10, QDateTime(QDate(1900, 1, 1), QTime(0, 0, 1)));
        p.setText(11, QStringLiteral("华东"));
        p.setText(12, QStringLiteral("上海市浦东新区 O'Neil"));
        p.setBool(13, true);
        p.setText(14, longText);
        p.setBytes(15, binary);
        p.setBytes(16, QByteArray("\x01\x02", 2));
        EXPECT_EQ(insert.execute(t), 1u);
        t.commit();
    }
    Transaction t = a.begin();
    auto select = a.prepare(t, selectAll(), QStringLiteral("select"));
    select.params().setInt64(0, 1);
    auto rs = select.openCursor(t);
    ASSERT_TRUE(rs.fetch());
    const auto row = rs.row();
    EXPECT_EQ(row.column(0).type, SqlType::Short);
    EXPECT_EQ(row.integer(0), -32768);
    EXPECT_EQ(row.integer(1), 2147483647);
    EXPECT_EQ(row.integer(2), 9007199254740993LL);
    EXPECT_EQ(row.column(3).scale, -2);
    EXPECT_EQ(row.text(3), QStringLiteral("-1234567.89"));
    EXPECT_EQ(row.text(4), QStringLiteral("3.1416"));
    EXPECT_FLOAT_EQ(float(row.number(5)), 1.5f);
    EXPECT_DOUBLE_EQ(row.number(6), 1e-300);
    EXPECT_EQ(row.date(7), QDate(2024, 3, 5));
    EXPECT_EQ(row.time(8), QTime(14, 30, 15, 250));
    EXPECT_EQ(row.dateTime(9), QDateTime(QDate(1900, 1, 1), QTime(0, 0, 1)));
    EXPECT_EQ(row.text(10), QStringLiteral("华东"));  // CHAR comes back without its padding
    EXPECT_EQ(row.column(10).characters(), 10u);
    EXPECT_EQ(row.text(11), QStringLiteral("上海市浦东新区 O'Neil"));
    EXPECT_TRUE(row.boolean(12));
    // The row itself holds only a blob's id, so blob contents are read through the result set,
    // which has the attachment and transaction for it.
    EXPECT_EQ(rs.value(13).toString(), longText);
    EXPECT_EQ(rs.readBlob(14), binary);
    EXPECT_EQ(rs.value(15).toByteArray(), QByteArray("\x01\x02", 2));
    EXPECT_FALSE(rs.fetch());
}

// Only ID is given a value, so the other 16 columns of the row are NULL and one loop can check
// them all, blobs included.
TEST(Attachment, NullsInEveryTypeAndTheNullParameter)
{
    TempDatabase db;
    db.exec({kAllTypes});
    Attachment a = db.open();
    Transaction t = a.begin();
    auto insert = a.prepare(t, QStringLiteral("insert into ALLTYPES (ID) values (?)"), QStringLiteral("insert"));
    insert.params().setValue(0, 7);
    insert.execute(t);
    auto select = a.prepare(t, selectAll(), QStringLiteral("select"));
    select.params().setInt64(0, 7);
    auto rs = select.openCursor(t);
    ASSERT_TRUE(rs.fetch());
    for (int i = 0; i < rs.row().count(); ++i) {
        EXPECT_TRUE(rs.row().isNull(i)) << i;
        EXPECT_FALSE(rs.value(i).isValid()) << i;
        // For a NULL, visit() must pass nullptr_t whatever the column's declared type; the lambda
        // answers from the static type of its argument alone.
        EXPECT_TRUE(rs.row().visit(i, [](auto v) { return std::is_same_v<decltype(v), std::nullptr_t>; })) << i;
    }
    rs.close();
    // Nothing in "? is null" gives the parameter a type, so it is described as SqlType::Null.
    // Bound to null, the condition holds and the single row with ID 7 is counted.
    auto isNull = a.prepare(t, QStringLiteral("select count(*) from ALLTYPES where ? is null and ID = 7"),
                            QStringLiteral("null parameter"));
    EXPECT_EQ(isNull.params().info(0).type, SqlType::Null);
    isNull.params().setNull(0);
    auto counted = isNull.openCursor(t);
    ASSERT_TRUE(counted.fetch());
    EXPECT_EQ(counted.row().integer(0), 1);
}

// The data service binds values it only knows as text or QVariant: each converts by
// the parameter's declared type.
TEST(Attachment, UntypedValuesConvertByDeclaredType)
{
    TempDatabase db;
    db.exec({kAllTypes});
    Attachment a = db.open();
    Transaction t = a.begin();
    auto insert = a.prepare(t, QStringLiteral("insert into ALLTYPES (ID, S, B, N, DP, DT, TM, TS, V, BO, BT) "
                                              "values (?,?,?,?,?,?,?,?,?,?,?)"),
                            QStringLiteral("untyped insert"));
    // In the order of the insert's columns. The blanks around 12 must be ignored, and the bigint
    // is the lowest possible, which a parser that reads the digits first and negates afterwards
    // would overflow on. The plain integers 12345 and 42 go the other way, from number to text,
    // into a varchar and a text blob.
    const QVariant values[] = {
        QStringLiteral("3"), QStringLiteral(" 12 "), QStringLiteral("-9223372036854775808"),
        QStringLiteral("0.125"),  // rounds half away from zero to 0.13
        QStringLiteral("2.5e3"), QStringLiteral("2024/02/29"), QStringLiteral("08:15:00"),
        QStringLiteral("2024-03-05 14:30:00"), 12345, QStringLiteral("true"), 42,
    };
    for (int i = 0; i < int(std::size(values)); ++i)
        insert.params().setValue(i, values[i]);
    insert.execute(t);
    auto select = a.prepare(t, QStringLiteral("select S, B, N, DP, DT, TM, TS, V, BO, BT from ALLTYPES where ID = ?"),
                            QStringLiteral("select"));
    // The key is bound as text as well, so the row is found only if the condition's parameter
    // converts to integer.
    select.params().setValue(0, QStringLiteral("3"));
    auto rs = select.openCursor(t);
    ASSERT_TRUE(rs.fetch());
    const auto r = rs.row();
    EXPECT_EQ(r.integer(0), 12);
    EXPECT_EQ(r.text(1), QStringLiteral("-9223372036854775808"));
    EXPECT_EQ(r.text(2), QStringLiteral("0.13"));
    EXPECT_DOUBLE_EQ(r.number(3), 2500.0);
    EXPECT_EQ(r.date(4), QDate(2024, 2, 29));
    EXPECT_EQ(r.time(5), QTime(8, 15));
    EXPECT_EQ(r.dateTime(6), QDateTime(QDate(2024, 3, 5), QTime(14, 30)));
    EXPECT_EQ(r.text(7), QStringLiteral("12345"));
    EXPECT_TRUE(r.boolean(8));
    EXPECT_EQ(rs.value(9).toString(), QStringLiteral("42"));
}

// Blank text bound to an integer or date becomes NULL, while a varchar keeps an empty text as a
// value of its own.
TEST(Attachment, EmptyTextIsNullForNonTextParameters)
{
    TempDatabase db;
    db.exec({kAllTypes});
    Attachment a = db.open();
    Transaction t = a.begin();
    auto insert = a.prepare(t, QStringLiteral("insert into ALLTYPES (ID, I, DT, V) values (1, ?, ?, ?)"),
                            QStringLiteral("insert"));
    // The first value is a null QString, the second a single blank and the third an empty but
    // non-null QString, so the three kinds of "nothing" are covered.
    insert.params().setValue(0, QString());
    insert.params().setValue(1, QStringLiteral(" "));
    insert.params().setValue(2, QString(""));
    insert.execute(t);
    auto select = a.prepare(t, QStringLiteral("select I, DT, V from ALLTYPES"), QStringLiteral("select"));
    auto rs = select.openCursor(t);
    ASSERT_TRUE(rs.fetch());
    EXPECT_TRUE(rs.row().isNull(0));
    EXPECT_TRUE(rs.row().isNull(1));
    EXPECT_FALSE(rs.row().isNull(2));  // text stays an empty text
    // Qt treats null and empty strings as equal here, so the isNull() check above is what proves
    // that the column is not NULL.
    EXPECT_EQ(rs.row().text(2), QString());
}

TEST(Attachment, BadParameterValuesAreRefusedNamingTheParameter)
{
    TempDatabase db;
    db.exec({kAllTypes});
    Attachment a = db.open();
    Transaction t = a.begin();
    auto insert = a.prepare(t, QStringLiteral("insert into ALLTYPES (ID, S, N, DT, TM, V, BO, OC) values (1,?,?,?,?,?,?,?)"),
                            QStringLiteral("保存客户"));
    auto &p = insert.params();
    // The good case first: every value fits.
    p.setValue(0, 1);
    p.setValue(1, QStringLiteral("1.5"));
    p.setValue(2, QStringLiteral("2024-01-31"));
    p.setValue(3, QStringLiteral("23:59:59"));
    // 50 characters take 150 bytes in UTF-8, yet must fit varchar(50): the limit counts
    // characters.
    p.setValue(4, QStringLiteral("好").repeated(50));
    p.setValue(5, QStringLiteral("false"));
    p.setValue(6, QByteArray(8, 'x'));
    EXPECT_EQ(insert.execute(t), 1u);

    // Each failure says which parameter and why; a text too long gives both lengths in characters.
    using Reason = ParameterError::Reason;
    // WrongValue cases leave limit and length at 0. 51 characters are 153 bytes, still within the
    // 200 that 50 UTF-8 characters may need, so only counting characters catches that case. 40000
    // is past smallint's 32767, and twenty nines exceed even 64 bits.
    const struct { const char *name; int index; QVariant value; Reason reason; int limit, length; } cases[] = {
        {"smallint overflow", 0, 40000, Reason::WrongValue, 0, 0},
        {"numeric text", 1, QStringLiteral("12a"), Reason::WrongValue, 0, 0},
        {"numeric overflow", 1, QStringLiteral("99999999999999999999"), Reason::WrongValue, 0, 0},
        {"date", 2, QStringLiteral("2024-02-30"), Reason::WrongValue, 0, 0},
        {"time", 3, QStringLiteral("25:00"), Reason::WrongValue, 0, 0},
        {"text too long", 4, QStringLiteral("好").repeated(51), Reason::TooLong, 50, 51},
        {"text far too long", 4, QStringLiteral("好").repeated(300), Reason::TooLong, 50, 300},
        {"boolean", 5, QStringLiteral("maybe"), Reason::WrongValue, 0, 0},
        {"octets too long", 6, QByteArray(9, 'x'), Reason::TooLong, 8, 9},
    };
    for (const auto &c : cases) {
        try {
            // The refusal must come while binding, before anything is sent to the engine; no case
            // here reaches execute().
            p.setValue(c.index, c.value);
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << c.name << " accepted";
        } catch (const ParameterError &e) {
            EXPECT_EQ(e.purpose(), QStringLiteral("保存客户")) << c.name;
            // The message counts parameters from 1 for the reader, while index() counts from 0.
            EXPECT_TRUE(e.message().contains(QStringLiteral("参数 %1").arg(c.index + 1))) << c.name << ": "
                                                                                       << e.what();
            EXPECT_EQ(e.index(), c.index) << c.name;
            EXPECT_EQ(e.reason(), c.reason) << c.name;
            EXPECT_EQ(e.limit, c.limit) << c.name;
            EXPECT_EQ(e.length, c.length) << c.name;
        }
    }
    try {
        // The seven parameters have indexes 0 to 6, so 7 is the first one past the end and the
        // message calls it parameter 8.
        p.setValue(7, 1);
        ADD_FAILURE() << "a parameter past the last was accepted";
    } catch (const DbError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("参数 8"))) << e.what();
    }
}

TEST(Attachment, ChineseTextRoundTripsInUtf8)
{
    TempDatabase db;
    db.exec({"create table T (NAME varchar(20), NOTE blob sub_type text)"});
    Attachment a = db.open();
    // Six characters but seven UTF-16 units, because the fourth needs a surrogate pair.
    const QString name = QStringLiteral("张三丰𠀀客户");  // includes a character outside the BMP
    {
        Transaction t = a.begin();
        auto insert = a.prepare(t, QStringLiteral("insert into T values (?, ?)"), QStringLiteral("insert"));
        insert.params().setText(0, name);
        insert.params().setText(1, name);
        insert.execute(t);
        // Here the Chinese text travels inside the SQL itself, not as a parameter, so the encoding
        // of the statement text is covered too.
        a.execute(t, QStringLiteral("insert into T values ('直接写入的文字', null)"), QStringLiteral("literal"));
        t.commit();
    }
    Transaction t = a.begin();
    auto select = a.prepare(t, QStringLiteral("select NAME, NOTE, char_length(NAME) from T order by NAME"),
                            QStringLiteral("select"));
    auto rs = select.openCursor(t);
    QStringList names;
    while (rs.fetch()) {
        names << rs.row().text(0);
        if (!rs.row().isNull(1)) {
            EXPECT_EQ(rs.value(1).toString(), name);
        }
        // char_length() counts code points, so the text is measured in UCS-4: QString::size()
        // would give 7 for the first name where the engine says 6.
        EXPECT_EQ(rs.row().integer(2), rs.row().text(0).toUcs4().size());
    }
    // The order follows the code points of the first characters, U+5F20 before U+76F4.
    EXPECT_EQ(names, (QStringList{QStringLiteral("张三丰𠀀客户"), QStringLiteral("直接写入的文字")}));
}

// Inserts one row for each way a transaction can end: commit, leaving the scope, explicit
// rollback, and an exception passing through. Only the committed row may remain.
TEST(Attachment, TransactionsCommitAndRollBack)
{
    TempDatabase db;
    db.exec({"create table T (ID integer)"});
    Attachment a = db.open();
    {
        Transaction t = a.begin();
        a.execute(t, QStringLiteral("insert into T values (1)"), QStringLiteral("insert"));
        t.commit();
        EXPECT_FALSE(t.isActive());
    }
    {
        Transaction t = a.begin();
        a.execute(t, QStringLiteral("insert into T values (2)"), QStringLiteral("insert"));
        // leaves the scope without commit: rolled back
    }
    {
        Transaction t = a.begin();
        a.execute(t, QStringLiteral("insert into T values (3)"), QStringLiteral("insert"));
        t.rollback();
    }
    try {
        Transaction t = a.begin();
        a.execute(t, QStringLiteral("insert into T values (4)"), QStringLiteral("insert"));
        // Unwinding destroys the transaction before the handler runs, so its insert is already
        // undone when the catch block is entered.
        throw std::runtime_error("request failed");
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "request failed");
    }
    // A second attachment sees only what was really committed, independent of any state the first
    // one holds.
    Attachment other = db.open();
    Transaction t = other.begin();
    // list() joins all IDs into one blob text, so a single comparison shows both that 1 is there
    // and that 2, 3 and 4 are not; a surviving 2 would give "1,2".
    auto select = other.prepare(t, QStringLiteral("select list(ID) from T"), QStringLiteral("select"));
    auto rs = select.openCursor(t);
    ASSERT_TRUE(rs.fetch());
    EXPECT_EQ(rs.value(0).toString(), QStringLiteral("1"));
}

// Covers a failure while preparing, one while executing, and the two ways of reaching a database
// file that must fail.
TEST(Attachment, ErrorsCarryPurposeDatasetAndFirebirdMessage)
{
    TempDatabase db;
    db.exec({"create table T (ID integer not null primary key)", "insert into T values (1)"});
    Attachment a = db.open();
    Transaction t = a.begin();
    try {
        a.prepare(t, QStringLiteral("select NOPE from T"), QStringLiteral("读取客户"), QStringLiteral("CLIENTINFO"));
        FAIL() << "prepared";
    } catch (const DbError &e) {
        EXPECT_EQ(e.purpose(), QStringLiteral("读取客户"));
        EXPECT_EQ(e.dataset(), QStringLiteral("CLIENTINFO"));
        EXPECT_TRUE(e.message().contains(QStringLiteral("NOPE"))) << e.what();
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("读取客户（CLIENTINFO）："))) << e.what();
        // -206 is Firebird's SQL code for an unknown column.
        EXPECT_EQ(e.sqlCode(), -206);
    }
    auto insert = a.prepare(t, QStringLiteral("insert into T values (?)"), QStringLiteral("保存"), QStringLiteral("T"));
    insert.params().setInt64(0, 1);
    try {
        insert.execute(t);
        FAIL() << "duplicate accepted";
    } catch (const DbError &e) {
        EXPECT_EQ(e.dataset(), QStringLiteral("T"));
        // The engine's text for a duplicate key speaks of a PRIMARY or UNIQUE KEY constraint, so
        // this shows that its own message came through.
        EXPECT_TRUE(e.message().contains(QStringLiteral("PRIMARY"), Qt::CaseInsensitive)) << e.what();
        // A refused row must not look like a broken connection, or a caller could reconnect for
        // nothing.
        EXPECT_FALSE(e.isConnectionLost());
    }
    // Opening must not create a missing file, and creating must not replace the one that the
    // temporary database already made.
    EXPECT_THROW(Attachment::open(zelkor::db::ConnectionParams::embedded(db.filePath(QStringLiteral("missing.ydb")))),
                 DbError);
    EXPECT_THROW(Attachment::create(db.params()), DbError) << "existing file must not be overwritten";
}

// Exception messages in Chinese come whole in the connection's UTF-8: also
// when the formatted text is long, and when the engine cuts a message by bytes
// (then the message ends at its last whole character).
TEST(Attachment, ChineseExceptionMessagesArriveWhole)
{
    TempDatabase db;
    db.exec({"create exception E_SHORT '申请已进入审批或已结束，不能修改申请天数和申请理由！'",
             "create exception E_TWO '@1；@2'"});
    const QString part = QStringLiteral("该部门已有员工，不能删除").repeated(28);  // 1008 bytes
    // 340 characters are 1020 bytes. After "a" the text holds 1021 bytes, leaving room for two
    // bytes of the next character; after "ab" it holds 1022, leaving one. Either way 340 whole
    // characters must remain and the broken one must go.
    const QString cut = QStringLiteral("中").repeated(340);  // the engine keeps 1023 bytes of a message
    struct Case {
        const char *what;
        QString raise;
        QString expected;
    };
    // The newlines around the cut texts pin both ends: the message must start right after the
    // engine's "-" and stop after its last whole character.
    const Case cases[] = {
        {"a short message", QStringLiteral("exception E_SHORT"), QStringLiteral("申请已进入审批或已结束，不能修改申请天数和申请理由！")},
        {"a text beyond 2 KiB", QStringLiteral("exception E_TWO using ('%1', '%1')").arg(part), part + QStringLiteral("；") + part},
        {"cut two bytes into a character", QStringLiteral("exception E_SHORT 'a' || s"), QStringLiteral("\n-a") + cut + QStringLiteral("\n")},
        {"cut one byte into a character", QStringLiteral("exception E_SHORT 'ab' || s"), QStringLiteral("\n-ab") + cut + QStringLiteral("\n")},
    };
    Attachment a = db.open();
    for (const Case &c : cases) {
        Transaction t = a.begin();
        // The 600 characters in s are 1800 bytes, well past the engine's limit, so the cases that
        // append s are certain to be cut. The two-argument arg() fills both places in one pass, so
        // inserted text is not searched for markers again.
        const QString block = QStringLiteral("execute block as declare s varchar(2000) character set UTF8 = '%1'; begin %2; end")
                                  .arg(QStringLiteral("中").repeated(600), c.raise);
        try {
            a.execute(t, block, QStringLiteral("删除部门"));
            ADD_FAILURE() << c.what << ": no exception";
        } catch (const DbError &e) {
            EXPECT_TRUE(e.message().contains(c.expected)) << c.what << ": " << e.what();
            // U+FFFD is what Qt's decoder puts in place of broken UTF-8, so finding it would mean
            // half a character got through.
            EXPECT_FALSE(e.message().contains(QChar(0xFFFD))) << c.what << ": " << e.what();
        }
        t.rollback();
    }
}

// Runs one prepared insert twice with new values; the generated ID arrives in the statement's own
// output row, without opening a cursor.
TEST(Attachment, ExecuteProcedureAndReturningGiveOutputRow)
{
    TempDatabase db;
    db.exec({"create table T (ID integer generated by default as identity, NAME varchar(10))"});
    Attachment a = db.open();
    Transaction t = a.begin();
    auto insert = a.prepare(t, QStringLiteral("insert into T (NAME) values (?) returning ID"), QStringLiteral("insert"));
    insert.params().setText(0, QStringLiteral("a"));
    insert.execute(t);
    EXPECT_EQ(insert.output().integer(0), 1);
    insert.params().setText(0, QStringLiteral("b"));
    // The second run overwrites the same output buffer, so a caller that still needs the first ID
    // has to copy it beforehand.
    insert.execute(t);
    EXPECT_EQ(insert.output().integer(0), 2);
    // Firebird reports INSERT ... RETURNING as a procedure call: one output row.
    EXPECT_EQ(insert.kind(), zelkor::db::StatementKind::ExecProcedure);
}

TEST(ConnectionParams, EmbeddedPathsAndServerTexts)
{
    using zelkor::db::ConnectionParams;
    // Despite its name, embedded() also takes server texts. A single drive letter before the colon
    // does not make a host, and a slash before the colon does not decide it either:
    // "relative/a:b.ydb" stays a local path, while a host with a port is a server. The service
    // name gets the server prefix only for remote texts.
    const struct { const char *text; bool remote; const char *server; const char *path; const char *service; } cases[] = {
        {"/srv/Data/crm.ydb", false, "", "/srv/Data/crm.ydb", "service_mgr"},
        {"dbhost:/srv/crm.ydb", true, "dbhost", "/srv/crm.ydb", "dbhost:service_mgr"},
        {"10.0.0.5/3051:/srv/crm.ydb", true, "10.0.0.5/3051", "/srv/crm.ydb", "10.0.0.5/3051:service_mgr"},
        {"C:\\Data\\crm.ydb", false, "", "C:\\Data\\crm.ydb", "service_mgr"},
        {"relative/a:b.ydb", false, "", "relative/a:b.ydb", "service_mgr"},
    };
    for (const auto &c : cases) {
        ConnectionParams p = ConnectionParams::embedded(QString::fromUtf8(c.text));
        EXPECT_EQ(p.isRemote(), c.remote) << c.text;
        EXPECT_EQ(p.server(), QString::fromUtf8(c.server)) << c.text;
        EXPECT_EQ(p.path(), QString::fromUtf8(c.path)) << c.text;
        EXPECT_EQ(p.serviceManager(), QString::fromUtf8(c.service)) << c.text;
    }
    // withPath() replaces only the file part; host and port must survive, or the new path would be
    // looked for on this machine.
    EXPECT_EQ(ConnectionParams::embedded(QStringLiteral("h/3051:/a.ydb")).withPath(QStringLiteral("/b.ydb")).database,
              QStringLiteral("h/3051:/b.ydb"));
}

} // namespace attachment_test
