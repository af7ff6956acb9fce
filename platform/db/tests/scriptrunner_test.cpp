// The DDL script runner: splitting by terminators, procedures and triggers with
// SET TERM, comments and literals, DDL committed as it goes, errors naming the line.
#include "platform/db/attachment.h"
#include "platform/db/scripterror.h"
#include "platform/db/scriptparser.h"
#include "platform/db/scriptrunner.h"
#include "platform/db/tests/tempdatabase.h"
#include "platform/db/transaction.h"

#include <gtest/gtest.h>

#include <QFile>

namespace scriptrunner_test {

using zelkor::db::Attachment;
using zelkor::db::ScriptError;
using zelkor::db::ScriptParser;
using zelkor::db::ScriptRunner;
using zelkor::db::testsupport::TempDatabase;

const char *const kSchema = R"sql(/* Fixture schema: a table, a generator, a procedure and a trigger. */
SET SQL DIALECT 3;
SET NAMES UTF8;

create table CLIENT (
  ID integer not null primary key,
  NAME varchar(50) not null, -- the customer's name; a ';' here ends nothing
  NOTE varchar(100) default 'a;b'
);
create generator GEN_CLIENT;

SET TERM ^ ;
create procedure PR_ADDCLIENT (ANAME varchar(50))
returns (NEWID integer)
as
begin
  NEWID = gen_id(GEN_CLIENT, 1);
  insert into CLIENT (ID, NAME) values (:NEWID, :ANAME);
  suspend;
end^

create trigger CLIENT_BI for CLIENT before insert
as
begin
  /* names are stored trimmed; */
  new.NAME = trim(new.NAME);
end^
SET TERM ; ^

insert into CLIENT (ID, NAME, NOTE) values (100, '  O''Brien ', q'{it's; fine}');
commit work;
insert into CLIENT (ID, NAME) values (101, '王五');
)sql";

TEST(ScriptParser, SplitsStatementsWithTheirLines)
{
    const auto statements = ScriptParser::split(QString::fromUtf8(kSchema), QStringLiteral("schema.sql"));
    QStringList heads;
    QList<int> lines;
    for (const auto &s : statements) {
        // The first two words are enough to recognise a statement; simplified() removes any line
        // break caught with them.
        heads << s.sql.section(QLatin1Char(' '), 0, 1).simplified();
        lines << s.line;
    }
    // The two SET TERM lines are missing from the result: they change the terminator for the
    // parser and are not handed on as statements.
    EXPECT_EQ(heads, (QStringList{"SET SQL", "SET NAMES", "create table", "create generator", "create procedure",
                                  "create trigger", "insert into", "commit work", "insert into"}));
    EXPECT_EQ(lines, (QList<int>{2, 3, 5, 10, 13, 22, 30, 31, 32}));
    // The ^ terminator is cut off, while the semicolons inside the procedure body stay part of the
    // text.
    EXPECT_TRUE(statements[4].sql.endsWith(QStringLiteral("end"))) << statements[4].sql.toStdString();
    EXPECT_TRUE(statements[6].sql.contains(QStringLiteral("q'{it's; fine}')")));
}

TEST(ScriptParser, UnterminatedCommentsAndLiteralsNameTheirLine)
{
    const struct { const char *name; const char *script; int line; } cases[] = {
        {"comment", "select 1 from rdb$database;\n/* open\n\n", 2},
        {"string", "select 1 from rdb$database;\n\ninsert into T values ('x;\n);", 3},
        {"identifier", "select \"A from T;", 1},
        {"q-string", "select q'{x' from T;", 1},
    };
    for (const auto &c : cases) {
        try {
            ScriptParser::split(QString::fromUtf8(c.script), QStringLiteral("bad.sql"));
            // A non-fatal failure lets the remaining cases run.
            ADD_FAILURE() << c.name << " accepted";
        } catch (const ScriptError &e) {
            EXPECT_EQ(e.line(), c.line) << c.name;
            EXPECT_TRUE(e.text().contains(QStringLiteral("bad.sql"))) << c.name;
        }
    }
    // No terminator after the last statement: it still counts.
    EXPECT_EQ(ScriptParser::split(QStringLiteral("select 1 from rdb$database"), QString()).size(), 1u);
}

TEST(ScriptRunner, RunsSchemaWithProcedureAndTrigger)
{
    TempDatabase db;
    Attachment a = db.open();
    QStringList seen;
    ScriptRunner runner(a);
    // The callback sees every statement, including those the returned count leaves out, so nine
    // heads are collected against a count of six.
    runner.setProgress([&seen](const zelkor::db::ScriptStatement &s) { seen << s.sql.left(6); });
    // The six are the table, the generator, the procedure, the trigger and the two inserts. SET
    // SQL DIALECT, SET NAMES and COMMIT WORK are accepted but not counted.
    EXPECT_EQ(runner.run(QString::fromUtf8(kSchema), QStringLiteral("schema.sql")), 6);
    EXPECT_EQ(seen.size(), 9);

    auto t = a.begin();
    // Selecting from the procedure runs its body up to SUSPEND, so the fetch both inserts the row
    // and returns its id. The script's own inserts use fixed ids and leave the generator alone,
    // hence the first id is 1.
    auto call = a.prepare(t, QStringLiteral("select NEWID from PR_ADDCLIENT(?)"), QStringLiteral("add client"));
    call.params().setText(0, QStringLiteral("  张三  "));
    auto rs = call.openCursor(t);
    ASSERT_TRUE(rs.fetch());
    EXPECT_EQ(rs.row().integer(0), 1);
    rs.close();
    // The same transaction is used on purpose: the row added by the procedure is not committed and
    // would be invisible to another one.
    auto select = a.prepare(t, QStringLiteral("select ID, NAME, NOTE from CLIENT order by ID"), QStringLiteral("read"));
    auto rows = select.openCursor(t);
    QStringList got;
    while (rows.fetch())
        got << rows.row().text(0) + QLatin1Char('|') + rows.row().text(1) + QLatin1Char('|') + rows.row().text(2);
    // The trigger trimmed the blanks around both 张三 and O'Brien, which shows it was in force
    // before the script's first insert. Rows 1 and 101 give no NOTE and take the default 'a;b'.
    EXPECT_EQ(got, (QStringList{QStringLiteral("1|张三|a;b"), QStringLiteral("100|O'Brien|it's; fine"),
                                QStringLiteral("101|王五|a;b")}));
}

TEST(ScriptRunner, FailingStatementNamesItsLineAndKeepsCommittedDdl)
{
    TempDatabase db;
    Attachment a = db.open();
    const QString script = QStringLiteral(
        "create table A (ID integer);\n"
        "insert into A values (1);\n"
        "\n"
        "create table B (\n"
        "  ID integer,\n"
        "  BAD nosuchtype);\n"
        "create table C (ID integer);\n");
    try {
        ScriptRunner(a).run(script, QStringLiteral("upgrade.sql"));
        FAIL() << "bad script ran";
    } catch (const ScriptError &e) {
        EXPECT_EQ(e.line(), 4);
        EXPECT_EQ(e.scriptName(), QStringLiteral("upgrade.sql"));
        EXPECT_TRUE(e.statement().startsWith(QStringLiteral("create table B")));
        EXPECT_TRUE(e.text().contains(QStringLiteral("upgrade.sql 第 4 行"))) << e.what();
        // The engine folds unquoted names to upper case in its messages, so the comparison ignores
        // case.
        EXPECT_TRUE(e.message().contains(QStringLiteral("NOSUCHTYPE"), Qt::CaseInsensitive)) << e.what();
    }
    auto t = a.begin();
    // The statement could not even be prepared if table A did not exist, so a successful fetch
    // already proves that its DDL was committed. The second count looks for B and C by their
    // stored upper-case names.
    auto s = a.prepare(t, QStringLiteral("select (select count(*) from A), (select count(*) from rdb$relations "
                                         "where rdb$relation_name in ('B', 'C')) from rdb$database"),
                       QStringLiteral("check"));
    auto rs = s.openCursor(t);
    ASSERT_TRUE(rs.fetch());
    // Table A was committed as its DDL ran; the insert waited for the next DDL, which failed.
    EXPECT_EQ(rs.row().integer(0), 0);
    EXPECT_EQ(rs.row().integer(1), 0) << "nothing after the failing statement ran";
}

TEST(ScriptRunner, DataAfterTheLastDdlRollsBackOnError)
{
    TempDatabase db;
    Attachment a = db.open();
    const QString script = QStringLiteral("create table A (ID integer primary key);\n"
                                          "insert into A values (1);\n"
                                          "insert into A values (1);\n");
    try {
        ScriptRunner(a).run(script, QStringLiteral("seed.sql"));
        FAIL() << "duplicate accepted";
    } catch (const ScriptError &e) {
        EXPECT_EQ(e.line(), 3);
    }
    auto t = a.begin();
    auto s = a.prepare(t, QStringLiteral("select count(*) from A"), QStringLiteral("check"));
    auto rs = s.openCursor(t);
    ASSERT_TRUE(rs.fetch());
    EXPECT_EQ(rs.row().integer(0), 0);
}

TEST(ScriptRunner, RefusesClientCommandsItCannotHonour)
{
    TempDatabase db;
    Attachment a = db.open();
    // Dialect 1 is refused, whereas the fixture schema's SET SQL DIALECT 3 is accepted. The value
    // decides, not the command.
    const char *const refused[] = {"create database '/tmp/x.fdb'", "connect '/tmp/x.fdb'", "set sql dialect 1",
                                   "input other.sql"};
    for (const char *sql : refused) {
        try {
            ScriptRunner(a).run(QString::fromUtf8(sql) + QLatin1Char(';'), QStringLiteral("x.sql"));
            ADD_FAILURE() << sql << " accepted";
        } catch (const ScriptError &e) {
            EXPECT_EQ(e.line(), 1) << sql;
        }
    }
}

// In the caller's transaction a script commits nothing: what ran before a
// failing statement goes with the caller's rollback, DDL included, and a
// script may not commit on its own.
TEST(ScriptRunner, InTheCallersTransactionAFailureLeavesNothing)
{
    TempDatabase db;
    Attachment a = db.open();
    {
        auto t = a.begin();
        const QString script = QStringLiteral("create table A (ID integer);\n"
                                              "create index IX_A on A (ID);\n"
                                              "SET TERM ^ ;\n"
                                              "execute block as begin execute statement 'create table B (ID integer)'; end^\n"
                                              "SET TERM ; ^\n"
                                              "insert into NOSUCHTABLE values (1);\n");
        try {
            ScriptRunner(a).runIn(t, script, QStringLiteral("step"));
            FAIL() << "bad script ran";
        } catch (const ScriptError &e) {
            EXPECT_EQ(e.line(), 6);
        }
        // After the failure the transaction still belongs to the caller, who has to end it.
        t.rollback();
    }
    {
        auto t = a.begin();
        // The commit is refused even though the statement before it succeeded, and table C then
        // goes with the rollback.
        EXPECT_THROW(ScriptRunner(a).runIn(t, QStringLiteral("create table C (ID integer);\ncommit;\n"), QStringLiteral("step")),
                     ScriptError);
        t.rollback();
    }
    {
        // A new transaction checks all three names at once: a count of 0 covers the tables of both
        // failed scripts.
        auto t = a.begin();
        auto s = a.prepare(t, QStringLiteral("select count(*) from rdb$relations where rdb$relation_name in ('A', 'B', 'C')"),
                           QStringLiteral("check"));
        auto rs = s.openCursor(t);
        ASSERT_TRUE(rs.fetch());
        EXPECT_EQ(rs.row().integer(0), 0);
        rs.close();
        t.commit();
    }
    // And a good script is there once the caller commits.
    auto w = a.begin();
    // The count is returned as from run(), but the table becomes visible to others only through
    // the commit that follows.
    EXPECT_EQ(ScriptRunner(a).runIn(w, QStringLiteral("create table A (ID integer);\n"), QStringLiteral("step")), 1);
    w.commit();
    auto r = a.begin();
    auto again = a.prepare(r, QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'A'"), QStringLiteral("check"));
    auto found = again.openCursor(r);
    ASSERT_TRUE(found.fetch());
    EXPECT_EQ(found.row().integer(0), 1);
}

TEST(ScriptRunner, RunsAFile)
{
    TempDatabase db;
    Attachment a = db.open();
    // The script is placed through the temporary database's filePath(), as the missing file below
    // is.
    QFile file(db.filePath(QStringLiteral("small.sql")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("create table A (NAME varchar(10));\ninsert into A values ('中文');\n");
    // Closing flushes the buffered text; without it the runner could open an empty or partial
    // file.
    file.close();
    EXPECT_EQ(ScriptRunner(a).runFile(file.fileName()), 2);
    // A file that cannot be read is reported by exception, not as a run of zero statements.
    EXPECT_THROW(ScriptRunner(a).runFile(db.filePath(QStringLiteral("missing.sql"))), zelkor::db::DbError);
}

} // namespace scriptrunner_test
