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

// One UPDATEINFO row (state 0: to be run) per "-- @upgrade ID VERSION OBJECT" line.
void addUpgradeScripts(db::Attachment &attachment, const QString &sqlFolder)
{
    const QString procedures = readText(QDir(sqlFolder).filePath(QStringLiteral("procedures.sql")));
    static const QRegularExpression line(QStringLiteral("^--\\s*@upgrade\\s+(\\d+)\\s+([0-9.]+)\\s+(\\w+)\\s*$"),
                                         QRegularExpression::MultilineOption);
    db::Transaction t = attachment.begin();
    db::Statement insert = attachment.prepare(
        t,
        QStringLiteral("INSERT INTO UPDATEINFO (ID, VerNum, Note, Content, Type, Tag, State) VALUES (?, ?, ?, ?, 1, 0, 0)"),
        QStringLiteral("store an upgrade script"));
    auto it = line.globalMatch(readText(QDir(sqlFolder).filePath(TemplateBuilder::upgradeList())));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        insert.params().setInt64(0, m.captured(1).toLongLong());
        insert.params().setText(1, m.captured(2));
        insert.params().setText(2, m.captured(3));
        insert.params().setBytes(3, createOrAlter(procedures, m.captured(3)).toUtf8());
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
        db::Attachment attachment = db::Attachment::create(db::ConnectionParams::embedded(partial));
        db::ScriptRunner runner(attachment);
        for (const QString &script : scriptOrder())
            runner.runFile(QDir(sqlFolder).filePath(script));
        addUpgradeScripts(attachment, sqlFolder);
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
