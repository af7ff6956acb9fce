#pragma once
// Builds the template account database EModel.fmd from the SQL sources of
// server/schema/sql: a new embedded database (UTF8) on which the table,
// generator, view, procedure, seed and region scripts run in that order. The
// template then carries the upgrade scripts that upgrades.sql lists, which
// bring the changed objects of procedures.sql to accounts made before.

#include <QString>
#include <QStringList>

namespace zelkor::schema {

class TemplateBuilder
{
public:
    // The scripts of the sql folder in the order they must run.
    static QStringList scriptOrder();
    // The list of upgrade scripts in the sql folder (not run itself).
    static QString upgradeList();

    // Makes outputFile from the scripts of sqlFolder. The file appears under
    // its name only when every statement ran; an existing file is replaced.
    // On failure *error (when given) names the script, line and statement.
    static bool build(const QString &sqlFolder, const QString &outputFile, QString *error = nullptr);
};

} // namespace zelkor::schema
