// The build step: the template is made from the SQL folder, and a broken
// script stops it with the script's name and line and leaves no file behind.
#include "server/schema/templatebuilder.h"

#include "platform/db/attachment.h"
#include "platform/db/resultset.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include "testing/testpaths.h"

#include <gtest/gtest.h>

#include <firebird/Interface.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace templatebuilder_test {

using zelkor::schema::TemplateBuilder;

// A copy of the SQL folder whose views script ends with the given text.
bool copySources(const QString &to, const QByteArray &appendToViews)
{
    // The sources are found through the test helper, not the working directory, and are only read
    // here; changes go to the copies.
    const QDir from(zelkor::testing::sourcePath(QStringLiteral("server/schema/sql")));
    // The upgrade list is not one of the ordered scripts, so its name is added here; the tests
    // below append their own marks to the copied list.
    for (const QString &name : TemplateBuilder::scriptOrder() + QStringList{TemplateBuilder::upgradeList()}) {
        // QFile::copy never overwrites, so the target folder must exist and hold none of these
        // names yet; a second call on the same folder would answer false.
        if (!QFile::copy(from.filePath(name), QDir(to).filePath(name)))
            return false;
    }
    QFile views(QDir(to).filePath(QStringLiteral("views.sql")));
    // Append keeps the copied script whole and puts the new text after its last statement.
    if (!views.open(QIODevice::Append))
        return false;
    // An empty text leaves the script as it was. The file is closed when views goes out of scope,
    // so the text is on disk before the caller starts a build.
    views.write(appendToViews);
    return true;
}

// Builds from unchanged sources, then opens the result as a database and checks two things in it:
// the version the seed wrote, and the full list of stored upgrade scripts.
TEST(TemplateBuilder, BuildsAnAccountFromTheSources)
{
    QTemporaryDir dir;
    ASSERT_TRUE(copySources(dir.path(), QByteArray()));
    // Nothing here creates the "out" folder, so a passing build also shows that build() makes the
    // folder of its target.
    const QString out = dir.filePath(QStringLiteral("out/EModel.fmd"));
    QString error;
    ASSERT_TRUE(TemplateBuilder::build(dir.path(), out, &error)) << error.toStdString();
    // The finished file must stand alone, with no partial file beside it.
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral(".part")));

    // The database objects are declared after dir, so they are destroyed before it and the file is
    // closed when the temporary folder is removed.
    auto attachment = zelkor::db::Attachment::open(zelkor::db::ConnectionParams::embedded(out));
    auto transaction = attachment.begin();
    auto statement = attachment.prepare(transaction,
        QStringLiteral("SELECT SYSPARAMVALUE FROM SYSPARAMINFO WHERE SYSPARAMNAME = 'DBVER'"), QStringLiteral("version"));
    auto cursor = statement.openCursor(transaction);
    ASSERT_TRUE(cursor.fetch());
    // Compared as text, so it must be changed together with the DBVER row whenever the seeded
    // version is raised.
    EXPECT_EQ(cursor.row().text(0).toStdString(), "1.121");
    cursor.close();

    // The upgrade scripts: each changed object's current definition, to be run on older accounts.
    auto scripts = attachment.prepare(transaction, QStringLiteral("SELECT ID, VerNum, State, Content FROM UPDATEINFO ORDER BY ID"),
                                      QStringLiteral("upgrade scripts"));
    // The second query runs in the same transaction as the first, which stays open to the end of
    // the test.
    auto rows = scripts.openCursor(transaction);
    QStringList found;
    while (rows.fetch()) {
        // The first statement line of the script, past its terminator switch.
        QString first;
        // Columns count from 0, so blob 3 is Content. A body that opens with a SET TERM line and a
        // blank line is passed over up to its CREATE line.
        for (const QString &line : QString::fromUtf8(rows.readBlob(3)).split(QLatin1Char('\n'))) {
            if (!line.trimmed().isEmpty() && !line.startsWith(QStringLiteral("SET TERM"))) {
                first = line;
                break;
            }
        }
        // Fields 0 to 4 are the first five words: "CREATE OR ALTER TRIGGER TR_BUGINFO_AD" keeps
        // the object's name and drops what follows on the line. A shorter line such as "EXECUTE
        // BLOCK AS" stays whole.
        found << QStringLiteral("%1 %2 %3 ").arg(rows.row().text(0), rows.row().text(1), rows.row().text(2))
                     + first.section(QLatin1Char(' '), 0, 4);
    }
    // The whole list is compared, so a step that is missing, added or moved fails the test, and a
    // new upgrade step needs its line here. IDs sort as numbers, 1183 before 11804. An object may
    // come more than once: TR_BUGINFO_AD is stored as 11956 and again as 12003. VerNum reads with
    // four decimals, so 1.121 shows as 1.1210.
    EXPECT_EQ(found, (QStringList{QStringLiteral("1181 1.1180 0 CREATE OR ALTER EXCEPTION E_APPLICATION_STEP"),
                                  QStringLiteral("1182 1.1180 0 CREATE OR ALTER PROCEDURE PR_AFTERGOSEAAPPAPPLY"),
                                  QStringLiteral("1183 1.1180 0 CREATE OR ALTER TRIGGER TR_GOSEAAPPROVALINFO_BU"),
                                  QStringLiteral("11804 1.1180 0 CREATE OR ALTER EXCEPTION E_WORK_FIXED"),
                                  QStringLiteral("11805 1.1180 0 CREATE OR ALTER PROCEDURE PR_AFTERWORKAPPLY"),
                                  QStringLiteral("11806 1.1180 0 CREATE OR ALTER PROCEDURE PR_WORKITEMCHANGED"),
                                  QStringLiteral("11807 1.1180 0 CREATE OR ALTER TRIGGER TR_WORKPLANINFO_BUD"),
                                  QStringLiteral("11808 1.1180 0 CREATE OR ALTER TRIGGER TR_WORKPLANINFO_AD"),
                                  QStringLiteral("11809 1.1180 0 CREATE OR ALTER TRIGGER TR_WORKSUMMARYINFO_BUD"),
                                  QStringLiteral("11810 1.1180 0 CREATE OR ALTER TRIGGER TR_WORKSUMMARYINFO_AD"),
                                  QStringLiteral("11811 1.1180 0 CREATE OR ALTER TRIGGER TR_WORKDETAILINFO_BIUD"),
                                  QStringLiteral("11812 1.1180 0 CREATE OR ALTER TRIGGER TR_WORKDETAILINFOOLD_BIUD"),
                                  QStringLiteral("11901 1.1190 0 EXECUTE BLOCK AS"),
                                  QStringLiteral("11902 1.1190 0 EXECUTE BLOCK AS"),
                                  QStringLiteral("11903 1.1190 0 CREATE OR ALTER PROCEDURE PR_QUERY_CLIENTINFO"),
                                  QStringLiteral("11904 1.1190 0 CREATE OR ALTER TRIGGER TR_CLIENTINFO_NODEPT"),
                                  QStringLiteral("11905 1.1190 0 CREATE OR ALTER PROCEDURE PR_HANDOVERCLIENTINFO"),
                                  QStringLiteral("11906 1.1190 0 UPDATE CLIENTINFO SET CLIENTDEPT ="),
                                  QStringLiteral("11951 1.1190 0 CREATE OR ALTER TRIGGER TR_WORKPLANINFO_AD"),
                                  QStringLiteral("11952 1.1190 0 CREATE OR ALTER TRIGGER TR_WORKSUMMARYINFO_AD"),
                                  QStringLiteral("11953 1.1190 0 CREATE OR ALTER TRIGGER TR_OFFICELOGINFO_AD"),
                                  QStringLiteral("11954 1.1190 0 CREATE OR ALTER TRIGGER TR_DOCMGRINFO_AD"),
                                  QStringLiteral("11955 1.1190 0 CREATE OR ALTER TRIGGER TR_THESAURUSINFO_AD"),
                                  QStringLiteral("11956 1.1190 0 CREATE OR ALTER TRIGGER TR_BUGINFO_AD"),
                                  QStringLiteral("11957 1.1190 0 CREATE OR ALTER TRIGGER TR_SUGGESTINFO_AD"),
                                  QStringLiteral("11958 1.1190 0 CREATE OR ALTER TRIGGER TR_SMSINFO_AD"),
                                  QStringLiteral("11959 1.1190 0 CREATE OR ALTER TRIGGER TR_IMPORTSCHEME_AD"),
                                  QStringLiteral("11960 1.1190 0 CREATE OR ALTER TRIGGER TR_FLOWINFO_AD"),
                                  QStringLiteral("11961 1.1190 0 CREATE OR ALTER TRIGGER TR_CLIENTINFO_AD"),
                                  QStringLiteral("11962 1.1190 0 CREATE OR ALTER TRIGGER TR_USERINFO_AD"),
                                  QStringLiteral("11963 1.1190 0 CREATE OR ALTER PROCEDURE PR_AFTERGOSEAAPPAPPLY"),
                                  QStringLiteral("11964 1.1190 0 EXECUTE BLOCK AS"),
                                  QStringLiteral("12001 1.1200 0 EXECUTE BLOCK AS"),
                                  QStringLiteral("12002 1.1200 0 EXECUTE BLOCK AS"),
                                  QStringLiteral("12003 1.1200 0 CREATE OR ALTER TRIGGER TR_BUGINFO_AD"),
                                  QStringLiteral("12004 1.1200 0 DELETE FROM OFFICELOGINFO O WHERE"),
                                  QStringLiteral("12101 1.1210 0 EXECUTE BLOCK AS"),
                                  QStringLiteral("12102 1.1210 0 EXECUTE BLOCK AS")}));
}

// The added mark asks for the current definition of a procedure that no script creates. The build
// must fail, name that procedure in its error and leave no output file.
TEST(TemplateBuilder, AnUpgradeOfAnObjectNotDefinedStopsTheBuild)
{
    QTemporaryDir dir;
    ASSERT_TRUE(copySources(dir.path(), QByteArray()));
    // This opens the copy in the temporary folder, so the real list is never touched.
    QFile list(QDir(dir.path()).filePath(TemplateBuilder::upgradeList()));
    ASSERT_TRUE(list.open(QIODevice::Append));
    list.write("-- @upgrade 9999 9.999 PR_NO_SUCH_PROCEDURE\n");
    // QFile buffers what is written, so the list has to be closed before build() reads it by name.
    list.close();
    const QString out = dir.filePath(QStringLiteral("EModel.fmd"));
    QString error;
    EXPECT_FALSE(TemplateBuilder::build(dir.path(), out, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("PR_NO_SUCH_PROCEDURE"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));
}

// Steps of any kind are stored as written; a list whose written order is not
// the order the steps run in, or that goes past the version new accounts
// carry, or a step without its end, stops the build.
TEST(TemplateBuilder, StepsAreStoredAsWrittenAndAListOutOfOrderStopsTheBuild)
{
    struct Case {
        // Shown with a failed check, so the message tells which case it came from.
        const char *name;
        // UTF-8 text put at the end of the real list. Its last step is 12102 at version 1.121, and
        // the ids and versions below are chosen against that.
        const char *appended;
        const char *error;  // empty: the build succeeds
    };
    // Each failing case breaks one rule and keeps the others. 11000 is below 12102 but has a
    // fitting version; 12199 is a good id, but 1.110 is below 1.121; 12201 with 1.122 rises
    // properly but passes the seeded 1.121. The good case, 12199 at 1.121, shows that a step may
    // share the version of the one before. When the list gains steps or the seeded version rises,
    // these numbers must move too.
    const Case cases[] = {
        {"a data step", "-- @step 12199 1.121 测试步骤\nUPDATE CLIENTINFO SET CLIENTDEPT = 0 WHERE 1 = 0;\n-- @end\n", ""},
        {"an id below the one before", "-- @step 11000 1.121 测试\nSELECT 1 FROM RDB$DATABASE;\n-- @end\n", "is not above"},
        {"a version below the one before", "-- @step 12199 1.110 测试\nSELECT 1 FROM RDB$DATABASE;\n-- @end\n", "version 1.110 after"},
        {"past the seeded version", "-- @step 12201 1.122 测试\nSELECT 1 FROM RDB$DATABASE;\n-- @end\n", "seed.sql writes DBVER"},
        {"no end", "-- @step 12199 1.121 测试\nSELECT 1 FROM RDB$DATABASE;\n", "has no -- @end"},
        {"an unknown mark", "-- @stpe 12199 1.121 测试\n", "unknown mark"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case keeps the marks of one case out of the next, and
        // copySources needs a folder without the scripts.
        QTemporaryDir dir;
        ASSERT_TRUE(copySources(dir.path(), QByteArray()));
        QFile list(QDir(dir.path()).filePath(TemplateBuilder::upgradeList()));
        ASSERT_TRUE(list.open(QIODevice::Append));
        list.write(c.appended);
        list.close();
        const QString out = dir.filePath(QStringLiteral("EModel.fmd"));
        QString error;
        // The outcome is kept first, because whether success or failure is right depends on the
        // case.
        const bool built = TemplateBuilder::build(dir.path(), out, &error);
        if (*c.error) {
            EXPECT_FALSE(built);
            // Only a fragment of the message is matched, so its other words may change freely.
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
            EXPECT_FALSE(QFileInfo::exists(out));
            // A refused build has no database to open, so the case ends here.
            continue;
        }
        // A failed ASSERT leaves the whole test function, so the cases after this one would not
        // run.
        ASSERT_TRUE(built) << error.toStdString();
        auto attachment = zelkor::db::Attachment::open(zelkor::db::ConnectionParams::embedded(out));
        auto transaction = attachment.begin();
        auto statement = attachment.prepare(transaction, QStringLiteral("SELECT Note, Content FROM UPDATEINFO WHERE ID = 12199"),
                                            QStringLiteral("the step"));
        auto cursor = statement.openCursor(transaction);
        ASSERT_TRUE(cursor.fetch());
        // The note is the text after the version on the mark's line; this also checks that
        // non-Latin text survives the trip into the database.
        EXPECT_EQ(cursor.row().text(0), QStringLiteral("测试步骤"));
        // The content is what stands between the two marks: neither mark is stored, and the final
        // line break is kept.
        EXPECT_EQ(QString::fromUtf8(cursor.readBlob(1)), QStringLiteral("UPDATE CLIENTINFO SET CLIENTDEPT = 0 WHERE 1 = 0;\n"));
    }
}

// A script the engine refuses must stop the build, with an error naming both the script and the
// unknown column.
TEST(TemplateBuilder, BrokenScriptLeavesNoFile)
{
    QTemporaryDir dir;
    // The leading line break keeps the statement off the script's last line, should that line not
    // be ended.
    ASSERT_TRUE(copySources(dir.path(), "\nCREATE VIEW V_BROKEN AS SELECT NOSUCHCOLUMN FROM CLIENTINFO;\n"));
    const QString out = dir.filePath(QStringLiteral("EModel.fmd"));
    QString error;
    EXPECT_FALSE(TemplateBuilder::build(dir.path(), out, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("views.sql"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("NOSUCHCOLUMN"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));
    // Both names are checked, since a stopped build could leave its output under either one.
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral(".part")));
}

} // namespace templatebuilder_test
