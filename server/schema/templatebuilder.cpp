// The scripts run on the embedded engine through the database layer's script
// runner, which commits each DDL statement so later ones see its objects.
#include "server/schema/templatebuilder.h"

#include "platform/db/attachment.h"
#include "platform/db/dberror.h"
#include "platform/db/scriptrunner.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <vector>

namespace zelkor::schema {

namespace {

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw db::DbError(QStringLiteral("read ") + QFileInfo(path).fileName(), QStringLiteral("cannot open ") + path);
    return QString::fromUtf8(file.readAll());
}

// The object's definition in the procedures script (from CREATE to its
// terminator) as a script that makes or replaces it on an existing account.
QString createOrAlter(const QString &procedures, const QString &object)
{
    const QRegularExpression start(
        QStringLiteral("^CREATE\\s+((EXCEPTION|PROCEDURE|TRIGGER|FUNCTION)\\s+%1\\b)").arg(QRegularExpression::escape(object)),
        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch found = start.match(procedures);
    static const QRegularExpression terminator(QStringLiteral("\\^[ \\t]*$"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch end = found.hasMatch() ? terminator.match(procedures, found.capturedEnd()) : QRegularExpressionMatch();
    if (!end.hasMatch())
        throw db::DbError(QStringLiteral("build the upgrade scripts"),
                          QStringLiteral("upgrades.sql names %1, which procedures.sql does not define").arg(object));
    return QStringLiteral("SET TERM ^ ;\nCREATE OR ALTER ")
        + procedures.mid(found.capturedStart(1), end.capturedEnd() - found.capturedStart(1))
        + QStringLiteral("\nSET TERM ; ^\n");
}

struct UpgradeRow {
    qint64 id = 0;
    QString version;
    QString note;
    QString script;
};

[[noreturn]] void badList(int line, const QString &why)
{
    throw db::DbError(QStringLiteral("build the upgrade scripts"),
                      QStringLiteral("upgrades.sql line %1: %2").arg(line).arg(why));
}

// The steps of upgrades.sql in the order they are written. Two forms:
//   -- @upgrade ID VERSION OBJECT      an object of procedures.sql, CREATE OR ALTER
//   -- @step ID VERSION NOTE           the statements up to "-- @end", as written
// Steps run in the order of VerNum, then ID; written order must be that order,
// so that what a reader sees in the file is what an account goes through.
std::vector<UpgradeRow> readUpgradeList(const QString &list, const QString &procedures)
{
    static const QRegularExpression object(QStringLiteral("^--\\s*@upgrade\\s+(\\d+)\\s+([0-9]+\\.[0-9]+)\\s+(\\w+)\\s*$"));
    static const QRegularExpression step(QStringLiteral("^--\\s*@step\\s+(\\d+)\\s+([0-9]+\\.[0-9]+)\\s+(\\S.*)$"));
    static const QRegularExpression end(QStringLiteral("^--\\s*@end\\s*$"));
    static const QRegularExpression anyMark(QStringLiteral("^--\\s*@"));
    std::vector<UpgradeRow> rows;
    const QStringList lines = list.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (!anyMark.match(line).hasMatch())
            continue;
        UpgradeRow row;
        if (const QRegularExpressionMatch m = object.match(line); m.hasMatch()) {
            row = {m.captured(1).toLongLong(), m.captured(2), QStringLiteral("更新数据库对象") + m.captured(3),
                   createOrAlter(procedures, m.captured(3))};
        } else if (const QRegularExpressionMatch m = step.match(line); m.hasMatch()) {
            row = {m.captured(1).toLongLong(), m.captured(2), m.captured(3).trimmed(), QString()};
            const int first = i + 1;
            while (++i < lines.size() && !end.match(lines[i].trimmed()).hasMatch()) {
                if (anyMark.match(lines[i].trimmed()).hasMatch())
                    badList(i + 1, QStringLiteral("step %1 has no -- @end before the next mark").arg(row.id));
            }
            if (i >= lines.size())
                badList(first, QStringLiteral("step %1 has no -- @end").arg(row.id));
            row.script = lines.mid(first, i - first).join(u'\n').trimmed() + u'\n';
            if (row.script.trimmed().isEmpty())
                badList(first, QStringLiteral("step %1 has no statements").arg(row.id));
        } else {
            badList(i + 1, QStringLiteral("unknown mark: ") + line);
        }
        if (!rows.empty()) {
            const UpgradeRow &before = rows.back();
            if (row.version.toDouble() < before.version.toDouble())
                badList(i + 1, QStringLiteral("version %1 after %2").arg(row.version, before.version));
            if (row.id <= before.id)
                badList(i + 1, QStringLiteral("id %1 is not above the id before it (%2)").arg(row.id).arg(before.id));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// The account version a new account starts at.
QString seededVersion(const QString &seed)
{
    static const QRegularExpression dbver(QStringLiteral("'DBVER'\\s*,\\s*'([0-9.]+)'"));
    return dbver.match(seed).captured(1);
}

// The steps of upgrades.sql, checked before anything is built.
std::vector<UpgradeRow> upgradeSteps(const QString &sqlFolder)
{
    const QString procedures = readText(QDir(sqlFolder).filePath(QStringLiteral("procedures.sql")));
    std::vector<UpgradeRow> rows =
        readUpgradeList(readText(QDir(sqlFolder).filePath(TemplateBuilder::upgradeList())), procedures);
    // A step above the version new accounts carry would be run on them again.
    const QString seeded = seededVersion(readText(QDir(sqlFolder).filePath(QStringLiteral("seed.sql"))));
    if (!rows.empty() && rows.back().version.toDouble() > seeded.toDouble())
        throw db::DbError(QStringLiteral("build the upgrade scripts"),
                          QStringLiteral("upgrades.sql reaches version %1, seed.sql writes DBVER %2")
                              .arg(rows.back().version, seeded));
    return rows;
}

// One UPDATEINFO row (state 0: to be run) per step of upgrades.sql.
void addUpgradeScripts(db::Attachment &attachment, const std::vector<UpgradeRow> &rows)
{
    db::Transaction t = attachment.begin();
    db::Statement insert = attachment.prepare(
        t,
        QStringLiteral("INSERT INTO UPDATEINFO (ID, VerNum, Note, Content, Type, Tag, State) VALUES (?, ?, ?, ?, 1, 0, 0)"),
        QStringLiteral("store an upgrade script"));
    for (const UpgradeRow &row : rows) {
        insert.params().setInt64(0, row.id);
        insert.params().setText(1, row.version);
        insert.params().setText(2, row.note.left(300));
        insert.params().setBytes(3, row.script.toUtf8());
        insert.execute(t);
    }
    t.commit();
}

} // namespace

QString TemplateBuilder::upgradeList()
{
    return QStringLiteral("upgrades.sql");
}

QStringList TemplateBuilder::scriptOrder()
{
    return {QStringLiteral("tables.sql"), QStringLiteral("generators.sql"), QStringLiteral("views.sql"),
            QStringLiteral("procedures.sql"), QStringLiteral("seed.sql"), QStringLiteral("regiondata.sql")};
}

bool TemplateBuilder::build(const QString &sqlFolder, const QString &outputFile, QString *error)
{
    const QString target = QFileInfo(outputFile).absoluteFilePath();
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    try {
        QDir().mkpath(QFileInfo(target).absolutePath());
        const std::vector<UpgradeRow> steps = upgradeSteps(sqlFolder);
        db::Attachment attachment = db::Attachment::create(db::ConnectionParams::embedded(partial));
        db::ScriptRunner runner(attachment);
        for (const QString &script : scriptOrder())
            runner.runFile(QDir(sqlFolder).filePath(script));
        addUpgradeScripts(attachment, steps);
        attachment.close();
    } catch (const db::DbError &e) {
        QFile::remove(partial);
        if (error)
            *error = e.text();
        return false;
    }
    QFile::remove(target);
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        if (error)
            *error = QStringLiteral("cannot rename %1 to %2").arg(partial, target);
        return false;
    }
    return true;
}

} // namespace zelkor::schema
