// Reading an account's schema from the system tables, for the upgrade tests.
#include "schemametadata.h"

#include "platform/db/attachment.h"
#include "platform/db/resultset.h"
#include "platform/db/scriptrunner.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "testing/testpaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <set>
#include <stdexcept>

namespace zelkor::server::testing {

namespace {

// Turns a value into text that can be compared between two databases. NULL gets its own mark, so
// it differs from an empty string, and binary content becomes its SHA-1, so a long body fits on a
// line. Blanks at both ends are cut, as system names come padded; a difference in such blanks does
// not show.
QString cell(const db::ResultSet &rs, int i)
{
    const QVariant v = rs.value(i);
    if (v.isNull())
        return QStringLiteral("<null>");
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(QCryptographicHash::hash(v.toByteArray(), QCryptographicHash::Sha1).toHex());
    return v.toString().trimmed();
}

// Runs a query in the caller's transaction and hands over each row as texts in column order, so
// the callbacks address columns by position: changing a select list means changing the indexes in
// its callback. The column count comes from the cursor, so SELECT * works too.
void eachRow(db::Attachment &a, db::Transaction &t, const QString &sql, const std::function<void(const QStringList &)> &f)
{
    db::Statement s = a.prepare(t, sql, QStringLiteral("read the schema"));
    db::ResultSet rs = s.openCursor(t);
    const int n = int(rs.columns().size());
    while (rs.fetch()) {
        QStringList row;
        for (int i = 0; i < n; ++i)
            row << cell(rs, i);
        f(row);
    }
}

QString userRelation(const QString &alias)
{
    // The inner join drops rows of system relations. The flag can be NULL, which COALESCE reads as
    // 0. The fragment has a blank at both ends so it can be appended to a query, and it takes the
    // alias R, which the query must leave free.
    return QStringLiteral(" JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = %1.RDB$RELATION_NAME AND COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 ")
        .arg(alias);
}

// A generated name (RDB$PRIMARY12, INTEG_40, RDB$FOREIGN7) says nothing: the
// object is named by what it is made of instead.
bool generated(const QString &name)
{
    return name.startsWith(QStringLiteral("RDB$")) || name.startsWith(QStringLiteral("INTEG_"));
}

// Expects RDB$FIELDS under the alias F. Columns, domains and procedure parameters share this list,
// so a type is written the same way in all three kinds of line.
const QString kFieldType = QStringLiteral(
    "F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_LENGTH, F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_PRECISION, "
    "F.RDB$FIELD_SCALE, F.RDB$CHARACTER_SET_ID");

} // namespace

// Writes the schema as one line of text per object, so that two accounts can be compared with
// difference(). Names the engine made up are left out or replaced, because they can differ between
// databases with the same structure.
QStringList schemaLines(const db::ConnectionParams &account)
{
    db::Attachment a = db::Attachment::open(account);
    db::Transaction t = a.begin();
    QStringList lines;
    // A relation without view source is a table; cell() has turned that NULL into the mark tested
    // here.
    eachRow(a, t,
            QStringLiteral("SELECT RDB$RELATION_NAME, RDB$VIEW_SOURCE FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
            [&](const QStringList &r) {
                lines << (r[1] == QStringLiteral("<null>") ? QStringLiteral("table %1").arg(r[0])
                                                          : QStringLiteral("view %1: %2").arg(r[0], r[1]));
            });
    // The column's own NULL flag and default go before those of its domain. A domain named by the
    // engine is written as an empty text, since its number can differ, while a named one must
    // match. The column's position is not in the line, so a different column order is no
    // difference.
    eachRow(a, t,
            QStringLiteral("SELECT RF.RDB$RELATION_NAME, RF.RDB$FIELD_NAME, ") + kFieldType
                + QStringLiteral(", COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0), COALESCE(RF.RDB$DEFAULT_SOURCE, F.RDB$DEFAULT_SOURCE), "
                                 "CASE WHEN RF.RDB$FIELD_SOURCE STARTING WITH 'RDB$' THEN '' ELSE RF.RDB$FIELD_SOURCE END, "
                                 "F.RDB$COMPUTED_SOURCE FROM RDB$RELATION_FIELDS RF "
                                 "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE")
                + userRelation(QStringLiteral("RF")),
            [&](const QStringList &r) { lines << QStringLiteral("column %1.%2: %3").arg(r[0], r[1], r.mid(2).join(u' ')); });
    eachRow(a, t,
            QStringLiteral("SELECT F.RDB$FIELD_NAME, ") + kFieldType
                + QStringLiteral(", COALESCE(F.RDB$NULL_FLAG, 0), F.RDB$DEFAULT_SOURCE, F.RDB$VALIDATION_SOURCE FROM RDB$FIELDS F "
                                 "WHERE COALESCE(F.RDB$SYSTEM_FLAG, 0) = 0 AND F.RDB$FIELD_NAME NOT STARTING WITH 'RDB$'"),
            [&](const QStringList &r) { lines << QStringLiteral("domain %1: %2").arg(r[0], r.mid(1).join(u' ')); });

    // Indexes by name, or by what they hold when the engine named them.
    QMap<QString, QStringList> segments;
    // Ordered by position, so an index on (A,B) differs from one on (B,A). System indexes are
    // collected too, but are not listed, as the index query below keeps to user relations.
    eachRow(a, t, QStringLiteral("SELECT RDB$INDEX_NAME, RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS ORDER BY RDB$INDEX_NAME, RDB$FIELD_POSITION"),
            [&](const QStringList &r) { segments[r[0]] << r[1]; });
    // Maps an index name to the name used in the output. An index RDB$PRIMARY12 on CLIENTINFO with
    // the segment CLIENTID becomes CLIENTINFO(CLIENTID); an index with a name of its own keeps it.
    QMap<QString, QString> indexKey;
    // The rows are kept and written in a second pass, because a foreign key can refer to an index
    // that the query returns later, whose output name is not known yet.
    QMap<QString, QStringList> indexRows;
    eachRow(a, t,
            QStringLiteral("SELECT I.RDB$INDEX_NAME, I.RDB$RELATION_NAME, COALESCE(I.RDB$UNIQUE_FLAG, 0), COALESCE(I.RDB$INDEX_TYPE, 0), "
                           "COALESCE(I.RDB$INDEX_INACTIVE, 0), I.RDB$EXPRESSION_SOURCE, COALESCE(I.RDB$FOREIGN_KEY, '') FROM RDB$INDICES I")
                + userRelation(QStringLiteral("I")),
            [&](const QStringList &r) {
                indexKey[r[0]] = generated(r[0]) ? r[1] + u'(' + segments.value(r[0]).join(u',') + u')' : r[0];
                indexRows[r[0]] = r;
            });
    for (auto it = indexRows.cbegin(); it != indexRows.cend(); ++it) {
        const QStringList &r = it.value();
        // An empty text means the index belongs to no foreign key. If the referenced index is not
        // in the map, its raw name is used.
        const QString references = r[6].isEmpty() ? QString() : QStringLiteral(" references ") + indexKey.value(r[6], r[6]);
        lines << QStringLiteral("index %1 on %2(%3): %4%5")
                     .arg(indexKey.value(it.key()), r[1], segments.value(it.key()).join(u','), r.mid(2, 4).join(u' '), references);
    }
    // NOT NULL constraints are left out because the column lines already carry the flag. The
    // update and delete rules come from a LEFT JOIN, so constraints that are not foreign keys stay
    // in the result with empty rules.
    eachRow(a, t,
            QStringLiteral("SELECT RC.RDB$CONSTRAINT_NAME, RC.RDB$CONSTRAINT_TYPE, RC.RDB$RELATION_NAME, COALESCE(RC.RDB$INDEX_NAME, ''), "
                           "COALESCE(RF.RDB$UPDATE_RULE, ''), COALESCE(RF.RDB$DELETE_RULE, '') FROM RDB$RELATION_CONSTRAINTS RC "
                           "LEFT JOIN RDB$REF_CONSTRAINTS RF ON RF.RDB$CONSTRAINT_NAME = RC.RDB$CONSTRAINT_NAME "
                           "WHERE RC.RDB$CONSTRAINT_TYPE <> 'NOT NULL'"),
            [&](const QStringList &r) {
                // For a generated name such as INTEG_40 the line starts with the constraint's
                // type, and its relation and index tell it from the others. This needs indexKey to
                // be filled already.
                const QString name = generated(r[0]) ? QString() : r[0] + u' ';
                lines << QStringLiteral("constraint %1%2 on %3 %4 %5 %6").arg(name, r[1], r[2], indexKey.value(r[3], r[3]), r[4], r[5]);
            });
    // The condition of a CHECK is stored as the source of the triggers that enforce it, so it is
    // reached through RDB$CHECK_CONSTRAINTS. The constraint's name is not part of the line.
    eachRow(a, t,
            QStringLiteral("SELECT DISTINCT RC.RDB$RELATION_NAME, T.RDB$TRIGGER_SOURCE FROM RDB$RELATION_CONSTRAINTS RC "
                           "JOIN RDB$CHECK_CONSTRAINTS CC ON CC.RDB$CONSTRAINT_NAME = RC.RDB$CONSTRAINT_NAME "
                           "JOIN RDB$TRIGGERS T ON T.RDB$TRIGGER_NAME = CC.RDB$TRIGGER_NAME WHERE RC.RDB$CONSTRAINT_TYPE = 'CHECK'"),
            [&](const QStringList &r) { lines << QStringLiteral("check on %1: %2").arg(r[0], r[1]); });
    // Just the name is compared; a generator's current value depends on the data and not on the
    // schema.
    eachRow(a, t, QStringLiteral("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
            [&](const QStringList &r) { lines << QStringLiteral("generator ") + r[0]; });
    eachRow(a, t, QStringLiteral("SELECT RDB$EXCEPTION_NAME, RDB$MESSAGE FROM RDB$EXCEPTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
            [&](const QStringList &r) { lines << QStringLiteral("exception %1: %2").arg(r[0], r[1]); });
    // Bodies by their compiled form: the upgrade clears the procedures' source text.
    eachRow(a, t,
            QStringLiteral("SELECT RDB$PROCEDURE_NAME, RDB$PROCEDURE_BLR FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
            [&](const QStringList &r) { lines << QStringLiteral("procedure %1: body %2").arg(r[0], r[1]); });
    // The parameter's direction and number are in the line, so a changed order of parameters shows
    // as a difference even when the names and types are the same.
    eachRow(a, t,
            QStringLiteral("SELECT P.RDB$PROCEDURE_NAME, P.RDB$PARAMETER_NAME, P.RDB$PARAMETER_TYPE, P.RDB$PARAMETER_NUMBER, ") + kFieldType
                + QStringLiteral(", COALESCE(P.RDB$NULL_FLAG, 0), P.RDB$DEFAULT_SOURCE FROM RDB$PROCEDURE_PARAMETERS P "
                                 "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = P.RDB$FIELD_SOURCE WHERE COALESCE(P.RDB$SYSTEM_FLAG, 0) = 0"),
            [&](const QStringList &r) { lines << QStringLiteral("parameter %1.%2: %3").arg(r[0], r[1], r.mid(2).join(u' ')); });
    eachRow(a, t,
            QStringLiteral("SELECT RDB$FUNCTION_NAME, RDB$FUNCTION_BLR FROM RDB$FUNCTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
            [&](const QStringList &r) { lines << QStringLiteral("function %1: body %2").arg(r[0], r[1]); });
    // Triggers are compared by their source text, so a change of spacing inside it counts, unlike
    // for the procedures above. A trigger without a relation gets an empty name there.
    eachRow(a, t,
            QStringLiteral("SELECT RDB$TRIGGER_NAME, COALESCE(RDB$RELATION_NAME, ''), RDB$TRIGGER_TYPE, RDB$TRIGGER_SEQUENCE, "
                           "COALESCE(RDB$TRIGGER_INACTIVE, 0), RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
            [&](const QStringList &r) { lines << QStringLiteral("trigger %1 on %2: %3").arg(r[0], r[1], r.mid(2).join(u' ')); });
    t.commit();
    // The catalogue queries above give no order, so sorting makes the result the same for equal
    // schemas.
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Reads the content of the tables that the seed scripts fill. The scripts supply just the table
// names; the rows come from the account, so changes made there after seeding show up as well.
QStringList seedRows(const db::ConnectionParams &account)
{
    std::set<QString> tables;
    // With the multiline option ^ matches at the start of every line, so one pass finds the
    // inserts of a whole script. From "insert into DeptInfo (" it captures DeptInfo, which is put
    // in upper case so that different spellings give one table.
    static const QRegularExpression insert(QStringLiteral("^\\s*INSERT\\s+INTO\\s+(\\w+)"),
                                           QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    for (const QString &script : {QStringLiteral("seed.sql"), QStringLiteral("regiondata.sql")}) {
        QFile f(zelkor::testing::sourcePath(QStringLiteral("server/schema/sql/") + script));
        // A script that cannot be opened adds no table names; the tables of the other one are
        // still read.
        if (!f.open(QIODevice::ReadOnly))
            continue;
        auto it = insert.globalMatch(QString::fromUtf8(f.readAll()));
        while (it.hasNext())
            tables.insert(it.next().captured(1).toUpper());
    }
    // The rows of UPDATEINFO take no part in the comparison; rowCounts() leaves this table out as
    // well.
    tables.erase(QStringLiteral("UPDATEINFO"));
    db::Attachment a = db::Attachment::open(account);
    db::Transaction t = a.begin();
    QStringList lines;
    // The table name in front keeps equal rows of two tables apart. SELECT * writes the columns in
    // the table's order, so the same data under another column order gives different lines.
    for (const QString &table : tables)
        eachRow(a, t, QStringLiteral("SELECT * FROM ") + table,
                [&](const QStringList &r) { lines << table + QStringLiteral(": ") + r.join(u'|'); });
    t.commit();
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Compares as sets, so order and repeated lines do not count. From left {a, b} and right {b, c}
// come "- a" and "+ c". A changed object shows up twice, with its old line under "-" and its new
// one under "+"; an empty result means both sides hold the same lines.
QStringList difference(const QStringList &left, const QStringList &right)
{
    QStringList out;
    std::set<QString> l(left.begin(), left.end()), r(right.begin(), right.end());
    for (const QString &line : l)
        if (!r.count(line))
            out << QStringLiteral("- ") + line;
    for (const QString &line : r)
        if (!l.count(line))
            out << QStringLiteral("+ ") + line;
    return out;
}

QString firstReleaseFolder()
{
    return zelkor::testing::sourcePath(QStringLiteral("server/schema/tests/v1117"));
}

void createFirstReleaseAccount(const db::ConnectionParams &account)
{
    // Built once per build beside the template (the build step runs the
    // fixture's scripts, then today's region rows): the scripts' thousands of
    // statements are written through one by one, too slow to run per test.
    if (account.isRemote())
        throw std::runtime_error("the first release's account is copied to an embedded path only");
    const QString built = QFileInfo(QStringLiteral(ZELKOR_SCHEMA_TEMPLATE)).dir().filePath(QStringLiteral("FirstRelease-1.117.ydb"));
    // QFile::copy does not overwrite, so the target file must not exist yet; a copy that fails for
    // this or another reason ends with an exception naming both paths.
    if (!QFile::copy(built, account.database))
        throw std::runtime_error(QStringLiteral("cannot copy %1 to %2").arg(built, account.database).toStdString());
    // QFile::copy also copies the permissions, so a read-only original would give a read-only
    // database. The owner needs write access for the tests to change it.
    QFile::setPermissions(account.database, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                | QFileDevice::ReadOther);
}

// Adds customers 1 to `customers` and, for half that number rounded down, a work plan, an office
// log and an operation log each: 11 customers give 5 of each kind. The ids are fixed, so they must
// still be free in the account.
void fillWithWork(const db::ConnectionParams &account, int customers)
{
    db::Attachment a = db::Attachment::open(account);
    db::Transaction t = a.begin();
    // Prepared once and run again for each customer with new parameters, which saves parsing the
    // same statement many times.
    db::Statement client = a.prepare(
        t,
        QStringLiteral("INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CREATEDATE, CREATEUSER, CLIENTDEPT, "
                       "TELEPHONE, CLIENTSTATE, HANDOVERDATE) VALUES (?, ?, ?, ?, '2025-03-01 09:00:00', ?, ?, ?, '潜在客户', "
                       "'2025-03-01 09:00:00')"),
        QStringLiteral("add a customer"));
    for (int i = 1; i <= customers; ++i) {
        client.params().setInt64(0, i);
        client.params().setText(1, QStringLiteral("KH%1").arg(i, 5, 10, QLatin1Char('0')));
        client.params().setText(2, QStringLiteral("客户%1有限公司").arg(i));
        client.params().setText(3, QStringLiteral("客户%1").arg(i));
        // Every tenth has no department (NULL), every seventh lies in the pool of "department 0".
        const bool pool0 = i % 7 == 0;
        // Customer 7 gets creator -2 and department 0, customer 8 gets 1 and 1. For customer 70
        // both rules apply: the department is NULL, as the test for ten comes first, but the
        // creator is still -2.
        client.params().setInt64(4, pool0 ? -2 : 1);
        if (i % 10 == 0)
            client.params().setValue(5, QVariant());
        else
            client.params().setInt64(5, pool0 ? 0 : 1);
        // The number is stored with a blank at each end, as in " 0571-88000001 ". Texts made by
        // cell() do not show these blanks.
        client.params().setText(6, QStringLiteral(" 0571-8800%1 ").arg(i, 4, 10, QLatin1Char('0')));
        client.execute(t);
    }
    for (int i = 1; i <= customers / 2; ++i) {
        a.execute(t, QStringLiteral("INSERT INTO WORKPLANINFO (ID, USERID, CREATEDATE, PLANTYPE, PLANSUBJECT, STARTTIME, ENDTIME, "
                                    "PLANSTATE) VALUES (%1, 1, '2025-03-02 08:00:00', %2, '第%1周计划', '2025-03-02 08:00:00', "
                                    "'2025-03-08 18:00:00', 0)").arg(i).arg(i % 3),
                  QStringLiteral("add a work plan"));
        // The same number fills each %1, so log 3 belongs to customer 3. That customer exists,
        // because this loop ends at half the number of customers.
        a.execute(t, QStringLiteral("INSERT INTO OFFICELOGINFO (ID, USERID, CLIENTID, CREATETIME, PROCSTATE, LOGTYPE, SUBJECT, "
                                    "STARTTIME, ENDTIME) VALUES (%1, 1, %1, '2025-03-03 10:00:00', 0, '拜访', '拜访客户%1', "
                                    "'2025-03-03 10:00:00', '2025-03-03 11:00:00')").arg(i),
                  QStringLiteral("add an office log"));
        a.execute(t, QStringLiteral("INSERT INTO OPERLOGINFO (LOGID, OPERID, OPERTIME, OPERDEV, OPERNOTE) VALUES "
                                    "(%1, 1, '2025-03-03 10:00:00', '127.0.0.1', '修改客户%1')").arg(i),
                  QStringLiteral("add an operation log"));
    }
    t.commit();
}

void fillWithFirstReleaseRows(const db::ConnectionParams &account)
{
    db::Attachment a = db::Attachment::open(account);
    // The script's statements run through the runner, so no transaction is opened here. The tables
    // and columns named in the script must already exist in the account.
    db::ScriptRunner(a).runFile(QDir(firstReleaseFolder()).filePath(QStringLiteral("rows.sql")));
    a.close();
}

QStringList rowCounts(const db::ConnectionParams &account)
{
    db::Attachment a = db::Attachment::open(account);
    db::Transaction t = a.begin();
    QStringList tables;
    // The names are gathered before the counting starts, so one cursor is finished before the next
    // is opened. Views are left out by their source, and ORDER BY gives a fixed order without a
    // later sort.
    eachRow(a, t,
            QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                           "AND RDB$VIEW_SOURCE IS NULL AND RDB$RELATION_NAME <> 'UPDATEINFO' ORDER BY 1"),
            [&](const QStringList &r) { tables << r[0]; });
    QStringList lines;
    // An empty table is listed too, as its name and 0, so a table that lost its rows can be told
    // from one that is gone.
    for (const QString &table : tables)
        eachRow(a, t, QStringLiteral("SELECT COUNT(*) FROM ") + table,
                [&](const QStringList &r) { lines << table + u' ' + r[0]; });
    t.commit();
    return lines;
}

// The lines keep the order of the query, without the sort used in seedRows(). A caller that
// compares two results needs an ORDER BY in the select. The values go through cell(), so NULL
// reads <null> and outer blanks are cut.
QStringList rowsOf(const db::ConnectionParams &account, const QString &select)
{
    db::Attachment a = db::Attachment::open(account);
    db::Transaction t = a.begin();
    QStringList lines;
    eachRow(a, t, select, [&](const QStringList &r) { lines << r.join(u'|'); });
    t.commit();
    return lines;
}

} // namespace zelkor::server::testing
