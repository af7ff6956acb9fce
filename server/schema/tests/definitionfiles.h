#pragma once
// Reads the annotated-SQL definition files of server/schema just far enough to
// check them against a real account: names, target tables, parameters,
// command inputs and outputs, relationships and the SQL text.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace schema_testing {

struct Definition
{
    enum Kind { Dataset, Command, Relationship };
    Kind kind = Dataset;
    QString name;
    QString table;       // @table
    QString generator;   // the generator of @generator
    QStringList params;  // @param names, in order
    QStringList inputs;  // @in "NAME type"
    QStringList outputs; // @out "NAME type"
    QString sql;         // one line; empty for generated datasets and commands
    QString relation;    // the text after a relationship's name
    QString file;

    // The statement a request runs: {Where} filled as the data service fills
    // it ("(" + text + ")", or "(1=1)" for a blank text); each parameter
    // becomes its SQL literal from values, or a placeholder "?".
    QString statement(const QString &where, const QHash<QString, QString> &values = {}) const;
};

class DefinitionFiles
{
public:
    // Reads every .sql file of the folder in file-name order.
    explicit DefinitionFiles(const QString &folder);

    const QList<Definition> &definitions() const { return m_definitions; }
    QStringList names(Definition::Kind kind) const;
    const Definition *find(Definition::Kind kind, const QString &name) const;

    // Problems met while reading (unknown directives, a definition without SQL).
    const QStringList &problems() const { return m_problems; }

private:
    void readFile(const QString &path);

    QList<Definition> m_definitions;
    QStringList m_problems;
};

} // namespace schema_testing
