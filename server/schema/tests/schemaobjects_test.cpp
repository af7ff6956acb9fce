// A new account holds every table, column, key, generator and view of the
// checked-in list, and the rows every account starts with.
#include "server/schema/tests/testaccount.h"

#include "common/pinyin.h"
#include "testing/testpaths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

namespace schemaobjects_test {

using schema_testing::TestAccount;

// Field type, sub-type, character length, precision and scale of the catalog
// as the list writes them.
QString typeName(int type, int subType, int length, int precision, int scale)
{
    // Sub-types 1 and 2 mark a number stored as a scaled integer; 0, which the query also gives
    // for a null sub-type, is the plain integer type. The catalog keeps the scale negative, so
    // type 16 with sub-type 1, precision 15 and scale -2 becomes NUMERIC(15,2).
    const bool exact = subType == 1 || subType == 2;
    if ((type == 7 || type == 8 || type == 16) && exact) {
        return QStringLiteral("%1(%2,%3)")
            .arg(subType == 1 ? QStringLiteral("NUMERIC") : QStringLiteral("DECIMAL"))
            .arg(precision).arg(-scale);
    }
    // The length is a count of characters, so a column for 20 characters reads VARCHAR(20) however
    // many bytes its character set needs. A type without a case still gives a line, TYPE23 for 23,
    // so it takes part in the comparison instead of vanishing.
    switch (type) {
    case 7: return QStringLiteral("SMALLINT");
    case 8: return QStringLiteral("INTEGER");
    case 16: return QStringLiteral("BIGINT");
    case 27: return QStringLiteral("DOUBLE PRECISION");
    case 35: return QStringLiteral("TIMESTAMP");
    case 12: return QStringLiteral("DATE");
    case 13: return QStringLiteral("TIME");
    case 37: return QStringLiteral("VARCHAR(%1)").arg(length);
    case 14: return QStringLiteral("CHAR(%1)").arg(length);
    case 261: return QStringLiteral("BLOB");
    default: return QStringLiteral("TYPE%1").arg(type);
    }
}

// Turns three catalog queries into lines in the format of the list: a heading for each table or
// view, its columns by position, the key after the last column of its table, and the generators at
// the end. Tables come before views, both sorted by name. The test compares this order too, so a
// changed ORDER BY here needs the same change in the list.
QStringList catalogLines(const TestAccount &account)
{
    QStringList lines;
    // Each row travels as one string of nine parts. COALESCE is needed because a single null
    // operand makes the whole concatenation null, and TRIM because catalog names are padded with
    // blanks. The last part takes the column's own null flag first and then that of its domain, so
    // a column over a NOT NULL domain counts as required.
    const QStringList columns = account.rows(QStringLiteral(
        "SELECT TRIM(IIF(R.RDB$VIEW_BLR IS NULL, 'table', 'view')) || '|' || TRIM(RF.RDB$RELATION_NAME) || '|' "
        "|| TRIM(RF.RDB$FIELD_NAME) || '|' || F.RDB$FIELD_TYPE || '|' || COALESCE(F.RDB$FIELD_SUB_TYPE, 0) "
        "|| '|' || COALESCE(F.RDB$CHARACTER_LENGTH, 0) || '|' || COALESCE(F.RDB$FIELD_PRECISION, 0) "
        "|| '|' || COALESCE(F.RDB$FIELD_SCALE, 0) || '|' || COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0) "
        "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
        "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 "
        "ORDER BY IIF(R.RDB$VIEW_BLR IS NULL, 0, 1), RF.RDB$RELATION_NAME, RF.RDB$FIELD_POSITION"));
    // The inner select sorts the segments by position so that LIST joins them in key order: a key
    // on A, then B must read A,B. LIST yields a blob, which the cast turns into ordinary text.
    const QStringList keys = account.rows(QStringLiteral(
        "SELECT TRIM(C.RDB$RELATION_NAME) || '|' || CAST(LIST(TRIM(S.RDB$FIELD_NAME), ',') AS VARCHAR(500)) "
        "FROM RDB$RELATION_CONSTRAINTS C JOIN (SELECT RDB$INDEX_NAME, RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS "
        "ORDER BY RDB$INDEX_NAME, RDB$FIELD_POSITION) S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
        "WHERE C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' GROUP BY C.RDB$RELATION_NAME"));
    QHash<QString, QString> keyOf;
    for (const QString &k : keys)
        keyOf.insert(k.section(QLatin1Char('|'), 0, 0), k.section(QLatin1Char('|'), 1));

    QString current;
    for (const QString &row : columns) {
        const QStringList f = row.split(QLatin1Char('|'));
        // A row with another number of parts becomes a line of its own, which the comparison then
        // reports with its text; without this check the indexes below could run past the end of f.
        if (f.size() != 9) {
            lines << QStringLiteral("unreadable catalog row: ") + row;
            continue;
        }
        const bool isView = f[0] == QStringLiteral("view");
        // Rows arrive grouped by relation, so a new name means the previous one is complete and
        // its key line is due before the next heading. On the first row current is still empty and
        // there is nothing to close.
        if (f[1] != current) {
            if (!current.isEmpty() && keyOf.contains(current))
                lines << QStringLiteral("key %1 %2").arg(current, keyOf.value(current));
            current = f[1];
            lines << f[0] + QLatin1Char(' ') + current;
        }
        const QString type = typeName(f[3].toInt(), f[4].toInt(), f[5].toInt(), f[6].toInt(), f[7].toInt());
        // For a view the flag is ignored, since the query can pick it up from the domain behind
        // the view's column.
        const bool required = !isView && f[8] == QStringLiteral("1");
        lines << QStringLiteral("column %1.%2 %3%4").arg(current, f[2], type,
                                                        required ? QStringLiteral(" not null") : QString());
    }
    // The loop writes a key line when the name changes, which does not happen after the last
    // relation, so that one is closed here. With no rows at all, current is empty and matches no
    // key.
    if (keyOf.contains(current))
        lines << QStringLiteral("key %1 %2").arg(current, keyOf.value(current));
    const QStringList generators = account.rows(QStringLiteral(
        "SELECT 'generator ' || TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS "
        "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY RDB$GENERATOR_NAME"));
    return lines + generators;
}

QStringList expectedLines()
{
    QFile file(zelkor::testing::sourcePath(QStringLiteral("server/schema/tests/expected_schema.txt")));
    // This single line cannot pass for a schema: the test wants more than 800 lines and stops at
    // that check.
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("expected_schema.txt not readable")};
    QStringList lines;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // Trimming also removes the carriage return of a file saved with Windows line ends. A '#'
        // opens a comment in the first column only; an indented one is kept as an expected line.
        if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1Char('#')))
            lines << line.trimmed();
    }
    return lines;
}

// Answers the lines that do not occur in others, in their own order, one per row of text; empty
// means none. It tests membership, not number: A, A against A reports nothing. The test calls it
// in both directions, because one direction alone would not notice additional lines on the other
// side.
QString missingFrom(const QStringList &lines, const QStringList &others)
{
    const QSet<QString> have(others.begin(), others.end());
    QStringList missing;
    for (const QString &line : lines) {
        if (!have.contains(line))
            missing << line;
    }
    return missing.join(QLatin1Char('\n'));
}

TEST(SchemaObjects, NewAccountMatchesTheCheckedInList)
{
    TestAccount account;
    ASSERT_TRUE(account.ok()) << account.error().toStdString();
    const QStringList expected = expectedLines();
    const QStringList actual = catalogLines(account);
    // Stops here when the list is unreadable or cut short, before the comparison reports nearly
    // the whole schema as unexpected.
    ASSERT_GT(expected.size(), 800);
    const QString missing = missingFrom(expected, actual);
    const QString unexpected = missingFrom(actual, expected);
    EXPECT_EQ(missing, QString()) << "in the list, not in the database";
    EXPECT_EQ(unexpected, QString()) << "in the database, not in the list";
    // Same lines in the same order: columns stand in table order.
    if (missing.isEmpty() && unexpected.isEmpty()) {
        // Runs only when both sets agree, so one lost column is reported as one line and not as
        // two full lists that are out of step. What remains to be found here is a changed order or
        // a repeated line.
        EXPECT_EQ(actual, expected);
    }
}

// Checks the character set at three levels: the database default, the declared columns, and a real
// insert. Types 14 and 37 are CHAR and VARCHAR, as in typeName, so blobs are outside the query.
// UNION drops duplicates, hence exactly one row, UTF8, when all agree. The insert writes 100
// characters of three bytes each, 300 bytes, which a column sized in bytes would refuse. Its id 9
// keeps clear of the shipped ids 1 to 3.
TEST(SchemaObjects, TextIsStoredAsUtf8)
{
    TestAccount account;
    ASSERT_TRUE(account.ok()) << account.error().toStdString();
    EXPECT_EQ(account.value(QStringLiteral("SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE")), QStringLiteral("UTF8"));
    // Every text column of every table and procedure result, whatever its size.
    EXPECT_EQ(account.rows(QStringLiteral(
                  "SELECT DISTINCT TRIM(C.RDB$CHARACTER_SET_NAME) FROM RDB$RELATION_FIELDS RF "
                  "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                  "JOIN RDB$CHARACTER_SETS C ON C.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID "
                  "WHERE F.RDB$FIELD_TYPE IN (14, 37) AND COALESCE(RF.RDB$SYSTEM_FLAG, 0) = 0 "
                  "UNION SELECT DISTINCT TRIM(C.RDB$CHARACTER_SET_NAME) FROM RDB$PROCEDURE_PARAMETERS P "
                  "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = P.RDB$FIELD_SOURCE "
                  "JOIN RDB$CHARACTER_SETS C ON C.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID "
                  "WHERE F.RDB$FIELD_TYPE IN (14, 37) AND COALESCE(P.RDB$SYSTEM_FLAG, 0) = 0")),
              QStringList{QStringLiteral("UTF8")});
    // A Chinese text fills a column to its size in characters.
    EXPECT_EQ(account.exec(QStringLiteral("INSERT INTO DATATYPEINFO (ID, DATANAME) VALUES (9, '%1');")
                               .arg(QString(100, QChar(0x4E2D)))),
              QString());
}

// Follows the administrator from his user row through the operator row with the same id to the
// rights view. The last check asks GEN_ID for a step of 1, which advances the generator and
// returns the new value: 2 shows that it stood at 1, the administrator's id.
TEST(SchemaObjects, AdministratorHoldsEveryRight)
{
    TestAccount account;
    ASSERT_TRUE(account.ok()) << account.error().toStdString();
    EXPECT_EQ(account.value(QStringLiteral(
                  "SELECT USERNO || '|' || USERNAME || '|' || USERTYPE || '|' || USERSTATE FROM USERINFO")),
              QStringLiteral("ADMIN|管理员|1|1"));
    EXPECT_EQ(account.value(QStringLiteral(
                  "SELECT O.OPERID || '|' || O.OPERNO || '|' || O.OPERNAME || '|' || COALESCE(O.OPERPWD, '<null>') "
                  "|| '|' || O.ISUSE FROM OPERINFO O JOIN USERINFO U ON U.USERID = O.OPERID")),
              QStringLiteral("1|ADMIN|管理员||1"));
    // Every catalogue code reaches the administrator through his role, and the
    // rights windows see them all at level 0.
    const QStringList catalogue = account.rows(QStringLiteral("SELECT RIGHTCODE FROM RIGHTINFO WHERE RIGHTLEVEL = 0 ORDER BY RIGHTCODE"));
    // Both queries sort by the code, so the lists can be compared directly. DISTINCT makes this a
    // question of which codes are held, not of how many rows the view returns for one.
    const QStringList held = account.rows(QStringLiteral(
        "SELECT DISTINCT RIGHTCODE FROM V_OPERRIGHT WHERE OPERID = 1 ORDER BY RIGHTCODE"));
    EXPECT_EQ(held, catalogue);
    // Two empty lists would be equal as well, so known codes and the total of 65 pin the catalogue
    // itself.
    for (const char *code : {"1001", "1021", "2002", "5009", "6006", "7006", "9001", "9009", "9011", "9026"})
        EXPECT_TRUE(catalogue.contains(QString::fromLatin1(code))) << code;
    EXPECT_EQ(catalogue.size(), 65);
    EXPECT_EQ(account.value(QStringLiteral("SELECT RIGHTNAME FROM RIGHTINFO WHERE RIGHTCODE = '2002'")),
              QStringLiteral("归海延期审批"));
    // The login list shows the enabled administrator.
    EXPECT_EQ(account.rows(QStringLiteral("SELECT OPERNO FROM OPERINFO WHERE ISUSE = 1")),
              QStringList{QStringLiteral("ADMIN")});
    // New people and roles do not collide with the administrator's ids.
    EXPECT_EQ(account.value(QStringLiteral("SELECT GEN_ID(GEN_USERINFO, 1) FROM RDB$DATABASE")), QStringLiteral("2"));
}

TEST(SchemaObjects, SystemParametersHaveDefaults)
{
    TestAccount account;
    ASSERT_TRUE(account.ok()) << account.error().toStdString();
    // Values are stored as text and compared letter for letter, so "True" and "true" differ. The
    // doubled backslashes are C++ escapes; the stored text has single ones.
    const struct { const char *name; const char *value; } cases[] = {
        {"DBVER", "1.121"},
        {"菜单控制方式", "0"},
        {"客户编码自动生成", "True"},
        {"公告、待办、提醒事宜系统刷新间隔时间", "60"},
        {"启动客户自动归入公海", "False"},
        {"未成交客户归入公海方式", "0"},
        {"未成交客户直接归入公司公海天数", "30"},
        {"未成交客户首先归入部门公海天数", "30"},
        {"未成交客户归入部门公海此后归入公司公海天数", "30"},
        {"编辑框获取输入焦点的颜色", "$00F8E4D8"},
        {"列表奇数行颜色", "$00F0FBFF"},
        {"列表选择行颜色", "$00800000"},
        {"工作周计划主题格式化", "9999\\年99\\月第9\\周工作计划"},
        {"工作日总结主题格式化", "9999\\年99\\月99\\日工作总结"},
        {"Web服务访问Port", "8089"},
        {"登录显示告示栏", "True"},
    };
    QHash<QString, QString> stored;
    // The split is at the first '=', so a value may contain further ones. COALESCE keeps a
    // parameter with a null value in the result as an empty text.
    for (const QString &row : account.rows(QStringLiteral("SELECT SYSPARAMNAME || '=' || COALESCE(SYSPARAMVALUE, '') FROM SYSPARAMINFO")))
        stored.insert(row.section(QLatin1Char('='), 0, 0), row.section(QLatin1Char('='), 1));
    // A parameter that is not stored reads as empty, which equals none of the values above, so its
    // absence fails under its name.
    for (const auto &c : cases)
        EXPECT_EQ(stored.value(QString::fromUtf8(c.name)).toStdString(), c.value) << c.name;
    // The table above names 16 of the 32 parameters; the count notices when one of the others is
    // added or lost.
    EXPECT_EQ(account.value(QStringLiteral("SELECT COUNT(*) FROM SYSPARAMINFO")), QStringLiteral("32"));
}

TEST(SchemaObjects, SeededPinyinCodesAreTheProgramsOwn)
{
    TestAccount account;
    ASSERT_TRUE(account.ok()) << account.error().toStdString();
    // Each pinyin column of a shipped row, against the code the program
    // computes for its text, cut to the 20 characters of the column.
    const char *const sources[] = {
        "SELECT DTVALUE || '|' || COALESCE(DTPYM, '') FROM DATADICTINFO",
        "SELECT USERNAME || '|' || COALESCE(USERPYM, '') FROM USERINFO",
        "SELECT OPERNAME || '|' || COALESCE(OPERPYM, '') FROM OPERINFO",
        "SELECT NAME || '|' || COALESCE(PYM, '') FROM CLASSIFYINFO",
        "SELECT DEPTNAME || '|' || COALESCE(DEPTPYM, '') FROM DEPTINFO",
        "SELECT CLIENTNAME || '|' || COALESCE(CLIENTPYM, '') FROM CLIENTINFO",
    };
    int checked = 0;
    for (const char *select : sources) {
        // A row is text, '|', code, split at the first bar, so the text itself must not contain
        // one.
        for (const QString &row : account.rows(QString::fromLatin1(select))) {
            const QString text = row.section(QLatin1Char('|'), 0, 0);
            const QString stored = row.section(QLatin1Char('|'), 1);
            // A computed code of 25 characters is compared by its first 20, a shorter one in full.
            // A null code was read as empty and matches only if the program computes an empty code
            // too.
            EXPECT_EQ(stored, zelkor::GetPYCode(text).left(20)) << select << ": " << text.toStdString();
            ++checked;
        }
    }
    // The loop passes over a source without rows in silence, so the total proves that enough rows
    // were really compared.
    EXPECT_GT(checked, 120);
    // The program's reading table decides, not the usual reading.
    EXPECT_EQ(account.value(QStringLiteral("SELECT DTPYM FROM DATADICTINFO WHERE DTVALUE = '行政'")), QStringLiteral("HZ"));
}

TEST(SchemaObjects, LookupTablesAreFilled)
{
    TestAccount account;
    ASSERT_TRUE(account.ok()) << account.error().toStdString();
    EXPECT_EQ(account.rows(QStringLiteral("SELECT ID || ' ' || DATANAME FROM DATATYPEINFO ORDER BY ID")),
              (QStringList{QStringLiteral("1 归海延期申请"), QStringLiteral("2 工作计划"), QStringLiteral("3 工作总结")}));
    // Each dictionary list is numbered from 1 in TAG order, and pinyin codes fit their column.
    EXPECT_EQ(account.rows(QStringLiteral(
                  "SELECT DTVALUE FROM DATADICTINFO WHERE DTTYPE = '任务状态' ORDER BY TAG")),
              (QStringList{QStringLiteral("新建"), QStringLiteral("已分派"), QStringLiteral("进行中"),
                           QStringLiteral("已完成"), QStringLiteral("已关闭")}));
    // Counts the lists that break the numbering, so 0 is the good answer. Tags 1, 2, 4 have a
    // maximum of 4 over 3 rows and would be counted, as would a list that starts at 0.
    EXPECT_EQ(account.value(QStringLiteral(
                  "SELECT COUNT(*) FROM (SELECT DTTYPE FROM DATADICTINFO GROUP BY DTTYPE HAVING MIN(TAG) <> 1 OR MAX(TAG) <> COUNT(*))")),
              QStringLiteral("0"));
    // A step of 0 reads the generator without moving it. Standing exactly at the highest id, it
    // gives the next new entry the first free one.
    EXPECT_EQ(account.value(QStringLiteral("SELECT GEN_ID(GEN_DATADICTINFO, 0) - MAX(DTID) FROM DATADICTINFO")),
              QStringLiteral("0"));

    // Regions: one country, the provinces below it, every row under an existing parent.
    EXPECT_EQ(account.value(QStringLiteral("SELECT REGNAME FROM REGIONDATA WHERE REGLEVEL = 0")), QStringLiteral("中国"));
    EXPECT_EQ(account.value(QStringLiteral("SELECT COUNT(*) FROM REGIONDATA WHERE REGLEVEL = 1")), QStringLiteral("34"));
    // The parent must stand exactly one level higher: a level 2 row hung directly under the
    // country is counted, as is one whose PARENTID leads nowhere. Level 0 is left out because
    // nothing stands above it.
    EXPECT_EQ(account.value(QStringLiteral(
                  "SELECT COUNT(*) FROM REGIONDATA R WHERE R.REGLEVEL > 0 AND NOT EXISTS "
                  "(SELECT 1 FROM REGIONDATA P WHERE P.ID = R.PARENTID AND P.REGLEVEL = R.REGLEVEL - 1)")),
              QStringLiteral("0"));
    EXPECT_EQ(account.value(QStringLiteral(
                  "SELECT P.REGNAME || '/' || C.REGNAME FROM REGIONDATA C JOIN REGIONDATA P ON P.ID = C.PARENTID "
                  "WHERE C.REGNAME = '海淀区'")),
              QStringLiteral("市辖区/海淀区"));
    EXPECT_EQ(account.value(QStringLiteral("SELECT COUNT(*) FROM REGIONDATA WHERE AGENCYID <> 0")), QStringLiteral("0"));
}

} // namespace schemaobjects_test
