#pragma once
// The schema of an account database as the data service knows it: datasets
// (logical tables), named commands and master/detail relationships. Built by
// SchemaLoader from the annotated SQL definitions; read-only afterwards, so one
// schema may be shared by every call.

#include "platform/data/fielddef.h"
#include "platform/data/selectanalyzer.h"
#include "platform/data/statementtext.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <optional>

namespace zelkor::data {

struct ParamDef {
    QString name;
    std::optional<FieldDef> type; // nullopt: untyped, converted to the statement's type
    QVariant defaultValue;        // NULL unless given
};

struct DatasetDef {
    enum class Kind { WrittenSql, Generated };

    QString name;
    Kind kind = Kind::WrittenSql;
    QString sql;                  // for Generated: SELECT * FROM table WHERE {Where}
    QString table;                // target table; empty: read-only dataset
    QStringList keyFields;
    QList<std::pair<QString, QString>> generators; // field, generator
    bool announce = false;
    QString announceName;         // the name a change is announced as; empty: the dataset's name
    QList<ParamDef> params;
    QStringList readOnlyFields;
    QList<std::pair<QString, FieldDef>> typeOverrides; // generated kind: field, type
    SelectShape shape;
    QString definition;           // the definition as written
    QString file;
    int line = 0;
    // The engine's text for a read without a WHERE text or conditions, made
    // once when the dataset is added (most reads of a dataset are such reads).
    std::optional<StatementText> unfiltered;

    bool canSave() const { return !table.isEmpty(); }
    // The target-table column a field writes, or empty when it is not written back.
    // For SELECT * over the target table every field writes its own column.
    QString columnOf(const QString &field) const;
    QString generatorOf(const QString &field) const;
    // The SQL that reads a field's column in the statement ("C.CLIENTID"), for
    // a condition on it; empty when the field is computed or not selected.
    QString columnExpression(const QString &field) const;
    bool isKey(const QString &field) const;
    const ParamDef *param(const QString &name) const;
};

struct CommandDef {
    QString name;
    QString procedure;
    QList<ParamDef> inputs;
    QList<ParamDef> outputs;
    QString definition;
    QString file;
    int line = 0;
};

struct RelationshipDef {
    QString name;
    QString master;
    QStringList masterFields;
    QString detail;
    QStringList detailFields;
    QString file;
    int line = 0;
};

class Schema {
public:
    const DatasetDef *dataset(const QString &name) const;
    const CommandDef *command(const QString &name) const;
    // Throws DataError "unknown dataset NAME" / "unknown command NAME".
    const DatasetDef &requireDataset(const QString &name) const;
    const CommandDef &requireCommand(const QString &name) const;

    QList<const DatasetDef *> datasets() const;
    QList<const CommandDef *> commands() const;
    const QList<RelationshipDef> &relationships() const { return m_relationships; }
    QList<RelationshipDef> detailsOf(const QString &master) const;

    // Used by the loader; a name taken already throws DataError.
    void add(DatasetDef dataset);
    void add(CommandDef command);
    void add(RelationshipDef relationship);

private:
    std::map<QString, DatasetDef> m_datasets;  // keyed by upper-case name
    std::map<QString, CommandDef> m_commands;
    QList<RelationshipDef> m_relationships;
};

} // namespace zelkor::data
