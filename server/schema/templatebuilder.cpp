// The scripts run on the embedded engine through the database layer's script
// runner, which commits each DDL statement so later ones see its objects.
#include "server/schema/templatebuilder.h"

#include "platform/db/attachment.h"
#include "platform/db/dberror.h"
#include "platform/db/scriptrunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zelkor::schema {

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
