// Backup, restore and validation through the in-process service manager while
// the same process keeps attachments and open transactions on the file.
#include "platform/db/attachment.h"
#include "platform/db/connectionpool.h"
#include "platform/db/servicemanager.h"
#include "platform/db/tests/tempdatabase.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

#include <cstdio>

#include <algorithm>

namespace servicemanager_test {

using zelkor::db::Attachment;
using zelkor::db::ConnectionParams;
using zelkor::db::DbError;
using zelkor::db::RestoreOptions;
using zelkor::db::ServiceManager;
using zelkor::db::testsupport::TempDatabase;

// Reads through an attachment of its own, so it sees committed rows only. The objects are declared
// in order of dependence and are destroyed in reverse: cursor, statement, transaction, attachment.
QStringList namesIn(const ConnectionParams &params)
{
    Attachment a = Attachment::open(params);
    auto t = a.begin();
    auto s = a.prepare(t, QStringLiteral("select NAME from T order by ID"), QStringLiteral("read"));
    auto rs = s.openCursor(t);
    QStringList names;
    while (rs.fetch())
        names << rs.row().text(0);
    return names;
}

// Inserts without committing; the caller decides whether and when the row becomes visible to
// others.
void insertName(Attachment &a, zelkor::db::Transaction &t, int id, const QString &name)
{
    auto s = a.prepare(t, QStringLiteral("insert into T values (?, ?)"), QStringLiteral("insert"));
    s.params().setInt64(0, id);
    s.params().setText(1, name);
    s.execute(t);
}

TEST(ServiceManager, BackupRestoreAndValidateWhileAttached)
{
    TempDatabase db;
    db.exec({"create table T (ID integer primary key, NAME varchar(20))"});
    Attachment holder = db.open();
    {
        // Row 1 is committed before the backup and row 2 is not, so the restored copy can show
        // which of them the backup took.
        auto t = holder.begin();
        insertName(holder, t, 1, QStringLiteral("已提交"));
        t.commit();
    }
    auto open = holder.begin();
    insertName(holder, open, 2, QStringLiteral("未提交"));  // stays open during the backup

    ServiceManager services(db.params());
    const QString backup = db.filePath(QStringLiteral("华东公司_2024-03-05_14-30.ybk"));
    QStringList streamed;
    // The callback receives the same lines, in the same order, as the list returned at the end.
    const QStringList lines = services.backup(db.params().path(), backup, [&](const QString &l) { streamed << l; });
    EXPECT_FALSE(lines.isEmpty());
    EXPECT_EQ(streamed, lines);
    EXPECT_GT(QFileInfo(backup).size(), 0);

    // The open transaction's uncommitted row keeps T from being locked for checking.
    const QStringList blocked = services.validate(db.params().path(), {}, 1);
    // A table that could not be locked is listed as unchecked, which is a different answer from
    // damaged: the error test below stays false for the same output.
    EXPECT_EQ(ServiceManager::uncheckedRelations(blocked), QStringList{QStringLiteral("T")});
    EXPECT_FALSE(ServiceManager::hasValidationErrors(blocked)) << blocked.join(QLatin1Char('\n')).toStdString();

    const QString restored = db.filePath(QStringLiteral("restored.ydb"));
    RestoreOptions options;
    options.pageSize = 4096;
    options.pageBuffers = 3000;
    options.useAllSpace = true;
    EXPECT_FALSE(services.restore(backup, restored, options).isEmpty());
    // The backup reads committed data only, so the restored file has the first name alone.
    EXPECT_EQ(namesIn(db.params().withPath(restored)), QStringList{QStringLiteral("已提交")});
    // Committing now adds row 2 to the original database; the backup taken earlier is not
    // affected.
    open.commit();
    EXPECT_EQ(namesIn(db.params()), (QStringList{QStringLiteral("已提交"), QStringLiteral("未提交")}));

    auto reading = holder.begin();  // attached, reading: validation checks every table
    const QStringList validation = services.validate(db.params().path());
    EXPECT_TRUE(validation.join(QLatin1Char('\n')).contains(QStringLiteral("(T) is ok")))
        << validation.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(ServiceManager::uncheckedRelations(validation).isEmpty());
    EXPECT_FALSE(ServiceManager::hasValidationErrors(validation));
}

TEST(ServiceManager, ValidationOutputIsReadForDamage)
{
    // The output is judged as text, so no damaged database is needed. A healthy table has its
    // heading followed by an "is ok" line.
    const QStringList healthy = {QStringLiteral("Validation started"), QStringLiteral("Relation 128 (T)"),
                                 QStringLiteral("Relation 128 (T) is ok"), QStringLiteral("Validation finished")};
    EXPECT_FALSE(ServiceManager::hasValidationErrors(healthy));
    // Table CLIENT has no "is ok" line, but its closing error count shows that it was checked. It
    // must therefore count as damaged and not as unchecked.
    const QStringList damaged = {QStringLiteral("Relation 129 (CLIENT)"),
                                 QStringLiteral("Data page 212 {sequence 0} is confused"),
                                 QStringLiteral("Relation 129 (CLIENT) : 1 ERRORS found")};
    EXPECT_TRUE(ServiceManager::hasValidationErrors(damaged));
    EXPECT_TRUE(ServiceManager::uncheckedRelations(damaged).isEmpty());
}

TEST(ServiceManager, RestoreReplacesAFileOnceItsConnectionsAreClosed)
{
    TempDatabase db;
    db.exec({"create table T (ID integer primary key, NAME varchar(20))", "insert into T values (1, 'before')"});
    ServiceManager services(db.params());
    const QString backup = db.filePath(QStringLiteral("b.ybk"));
    services.backup(db.params().path(), backup);
    // This row is added after the backup, so its absence at the end proves that the file was
    // really replaced.
    db.exec({"insert into T values (2, 'after')"});

    zelkor::db::ConnectionPool pool(db.params());
    {
        // The borrowed connection keeps the database file attached, and the replace option alone
        // must not override that.
        auto borrowed = pool.acquire();
        RestoreOptions replace;
        replace.replace = true;
        EXPECT_THROW(services.restore(backup, db.params().path(), replace), DbError) << "file in use";
    }
    // Leaving the block only returned the connection to the pool, where it stays attached while
    // idle. Clearing the pool closes it, and without this the second restore would meet the same
    // refusal.
    pool.clear();
    RestoreOptions replace;
    replace.replace = true;
    services.restore(backup, db.params().path(), replace);
    EXPECT_EQ(namesIn(db.params()), QStringList{QStringLiteral("before")});
}

TEST(ServiceManager, CreatesAnEmptyDatabase)
{
    TempDatabase db;
    ServiceManager services(db.params());
    const QString path = db.filePath(QStringLiteral("新账套.ydb"));
    zelkor::db::CreateOptions options;
    options.pageSize = 16384;
    services.createDatabase(path, options);
    Attachment a = Attachment::open(db.params().withPath(path));
    auto t = a.begin();
    // Both system tables have a single row, so the join without a condition gives one row. The
    // name is trimmed because the engine pads it with blanks. No character set was given in the
    // options, so UTF8 is the default.
    auto s = a.prepare(t, QStringLiteral("select mon$page_size, trim(rdb$character_set_name) from mon$database, rdb$database"),
                       QStringLiteral("check"));
    auto rs = s.openCursor(t);
    ASSERT_TRUE(rs.fetch());
    EXPECT_EQ(rs.row().integer(0), 16384);
    EXPECT_EQ(rs.row().text(1), QStringLiteral("UTF8"));
    EXPECT_THROW(services.createDatabase(path), DbError) << "an existing file is never overwritten";
}

TEST(ServiceManager, FailuresCarryTheServiceMessage)
{
    TempDatabase db;
    ServiceManager services(db.params());
    {
        // Rows to restore, so that a backup cut in half ends inside them.
        Attachment a = Attachment::open(db.params());
        // The table is committed in a transaction of its own because the engine does not let
        // statements use a new table before that.
        auto ddl = a.begin();
        a.execute(ddl, QStringLiteral("create table T (ID integer, NAME varchar(200))"), QStringLiteral("table"));
        ddl.commit();
        auto t = a.begin();
        // The loop writes 2000 rows, i from 0 to 1999, each padded to 200 characters: about
        // 400,000 characters of names, enough for the middle of the backup to fall among the rows.
        a.execute(t, QStringLiteral("execute block as declare i integer = 0; begin while (i < 2000) do begin "
                                    "insert into T values (:i, lpad(:i, 200, 'x')); i = i + 1; end end"),
                  QStringLiteral("rows"));
        t.commit();
    }
    const QString backup = db.filePath(QStringLiteral("ok.ybk"));
    services.backup(db.params().path(), backup);  // the good case first
    // A backup cut short: the engine's restore ends early without an error of its own.
    const QString cut = db.filePath(QStringLiteral("cut.ybk"));
    {
        // Both files are closed when the block ends, which also flushes the shortened copy before
        // any restore reads it.
        QFile in(backup);
        QFile out(cut);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
        const QByteArray bytes = in.readAll();
        out.write(bytes.left(bytes.size() / 2));
    }

    // The calls are wrapped in lambdas so that each runs inside the try block of the loop and not
    // while the table is built. The restores into new files use different names, so a file left by
    // one case cannot make the next fail for the wrong reason.
    const struct { const char *name; std::function<void()> call; } cases[] = {
        {"backup of a missing database", [&] { services.backup(db.filePath(QStringLiteral("none.ydb")), db.filePath(QStringLiteral("x.ybk"))); }},
        {"backup into a missing folder", [&] { services.backup(db.params().path(), db.filePath(QStringLiteral("no/dir/x.ybk"))); }},
        {"restore of a missing backup", [&] { services.restore(db.filePath(QStringLiteral("none.ybk")), db.filePath(QStringLiteral("r.ydb"))); }},
        {"restore over an existing file", [&] { services.restore(backup, db.params().path()); }},
        {"restore of a file that is no backup", [&] { services.restore(db.params().path(), db.filePath(QStringLiteral("r2.ydb"))); }},
        {"restore of a backup cut short", [&] { services.restore(cut, db.filePath(QStringLiteral("r3.ydb"))); }},
        {"validate a missing database", [&] { services.validate(db.filePath(QStringLiteral("none.ydb"))); }},
    };
    for (const auto &c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.name << ": no error";
        } catch (const DbError &e) {
            // An exception alone is not enough: it must say what the service reported and what was
            // being attempted.
            EXPECT_FALSE(e.message().isEmpty()) << c.name;
            EXPECT_FALSE(e.purpose().isEmpty()) << c.name;
        }
    }
    // A file that is no backup is turned down without leaving a target file behind.
    EXPECT_FALSE(QFileInfo::exists(db.filePath(QStringLiteral("r2.ydb"))));

    // The cut backup fails without touching this process's standard input:
    // the engine's own reader would ask there for the next volume and, given
    // a line, read on from whatever descriptor 0 is.
    int pipeEnds[2];
    // A pipe takes the place of standard input, so any byte consumed by the restore can be noticed
    // afterwards.
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const QByteArray typed("\nsomeone typed this\n");
    // The 20 bytes fit in the pipe's buffer, so the write cannot block without a reader. The
    // leading line break would serve as an empty answer to a prompt. The writing end is closed
    // next, so that a reader who finds the pipe empty meets its end instead of waiting forever.
    ASSERT_EQ(::write(pipeEnds[1], typed.constData(), size_t(typed.size())), ssize_t(typed.size()));
    ::close(pipeEnds[1]);
    // The real descriptor is kept aside and put back before the last check, so later tests get
    // their own standard input again.
    const int savedStdin = ::dup(0);
    ::dup2(pipeEnds[0], 0);
    ::close(pipeEnds[0]);
    std::clearerr(stdin);  // an end met earlier in this process would stop a read before it starts
    // A non-fatal check is needed here: a fatal one would leave the function with the pipe still
    // in place as standard input.
    EXPECT_THROW(services.restore(cut, db.filePath(QStringLiteral("r4.ydb"))), DbError);
    char left[64] = {};
    // Reading the descriptor directly bypasses the C library's buffer. Had the restore read
    // through that buffer, the bytes would be gone from the pipe and this would return 0. The
    // 64-byte array has room for all 20.
    const ssize_t unread = ::read(0, left, sizeof left);
    ::dup2(savedStdin, 0);
    ::close(savedStdin);
    // A failed read gives -1, which is raised to 0 so that it compares as empty text. A negative
    // size would make QByteArray measure the array as a C string instead.
    EXPECT_EQ(QByteArray(left, int(std::max<ssize_t>(unread, 0))), typed);
}

} // namespace servicemanager_test
