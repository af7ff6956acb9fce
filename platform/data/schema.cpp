// Schema lookups.
#include "platform/data/schema.h"

#include "platform/data/dataerror.h"

#include <QRegularExpression>

namespace zelkor::data {

namespace {

// Answers lookups on the schema and fills its containers. Names compare without regard to case:
// the dataset and command maps are keyed by upper-case name, while fields, parameters, generators
// and relationships are found by a scan. The dataset methods turn a field name into the column to
// write or the SQL to read, both taken from the analyzed select shape, so the shape must be filled
// in before they are called. The pointers and references that lookups return point into the
// schema's own containers and live no longer than it does.
bool containsName(const QStringList &list, const QString &name)
{
    return list.contains(name, Qt::CaseInsensitive);
}

} // namespace

// A read-only entry wins over the select list. For table CLIENT and "SELECT C.NAME AS TITLE FROM
// CLIENT C", the field "title" gives NAME, the column behind the alias.
QString DatasetDef::columnOf(const QString &field) const
{
    if (table.isEmpty() || containsName(readOnlyFields, field))
        return {};
    if (shape.starOnly()) {
        // value(0) gives a default-constructed source when the list is empty, where an index would
        // be out of range.
        const FromSource &source = shape.sources.value(0);
        return !source.procedure && source.name.compare(table, Qt::CaseInsensitive) == 0 ? field : QString();
    }
    for (const SelectItem &item : shape.items) {
        if (item.name.compare(field, Qt::CaseInsensitive) == 0)
            return shape.targetColumn(item, table);
    }
    return {};
}

namespace {

// An identifier as the statement needs it: plain names as written, others quoted.
QString sqlName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    if (plain.match(name).hasMatch())
        return name;
    // Doubling the inner quotes keeps the text one identifier: A"B becomes "A""B".
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

// Unlike columnOf, this ignores the target table and the read-only list, so fields of joined
// tables and of read-only datasets can be used in conditions too.
QString DatasetDef::columnExpression(const QString &field) const
{
    if (shape.starOnly()) {
        // The names of SELECT * are the source's columns, as the engine reports them.
        QString quoted = field.toUpper();
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    for (const SelectItem &item : shape.items) {
        if (item.name.compare(field, Qt::CaseInsensitive) != 0)
            continue;
        if (item.column.isEmpty())
            return {};
        return item.qualifier.isEmpty() ? sqlName(item.column) : sqlName(item.qualifier) + QLatin1Char('.') + sqlName(item.column);
    }
    return {};
}

QString DatasetDef::generatorOf(const QString &field) const
{
    for (const auto &[f, generator] : generators) {
        if (f.compare(field, Qt::CaseInsensitive) == 0)
            return generator;
    }
    return {};
}

bool DatasetDef::isKey(const QString &field) const
{
    return containsName(keyFields, field);
}

const ParamDef *DatasetDef::param(const QString &name) const
{
    for (const ParamDef &p : params) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

const DatasetDef *Schema::dataset(const QString &name) const
{
    const auto it = m_datasets.find(name.toUpper());
    return it == m_datasets.end() ? nullptr : &it->second;
}

const CommandDef *Schema::command(const QString &name) const
{
    const auto it = m_commands.find(name.toUpper());
    return it == m_commands.end() ? nullptr : &it->second;
}

const DatasetDef &Schema::requireDataset(const QString &name) const
{
    const DatasetDef *d = dataset(name);
    if (!d)
        throw DataError(QStringLiteral("unknown dataset %1").arg(name));
    return *d;
}

const CommandDef &Schema::requireCommand(const QString &name) const
{
    const CommandDef *c = command(name);
    if (!c)
        throw DataError(QStringLiteral("unknown command %1").arg(name));
    return *c;
}

// Ordered by upper-case name, the order of the map's keys, not by the order of definition.
QList<const DatasetDef *> Schema::datasets() const
{
    QList<const DatasetDef *> list;
    for (const auto &[key, d] : m_datasets)
        list.append(&d);
    return list;
}

QList<const CommandDef *> Schema::commands() const
{
    QList<const CommandDef *> list;
    for (const auto &[key, c] : m_commands)
        list.append(&c);
    return list;
}

// Returns copies in the order the relationships were added; the list is empty when nothing has
// this master.
QList<RelationshipDef> Schema::detailsOf(const QString &master) const
{
    QList<RelationshipDef> list;
    for (const RelationshipDef &r : m_relationships) {
        if (r.master.compare(master, Qt::CaseInsensitive) == 0)
            list.append(r);
    }
    return list;
}

// The duplicate check comes first, because emplace would silently keep the old entry. The key is a
// string of its own, so moving the dataset afterwards does not disturb it.
void Schema::add(DatasetDef dataset)
{
    const QString key = dataset.name.toUpper();
    if (m_datasets.count(key))
        throw DataError(QStringLiteral("dataset %1 is defined twice").arg(dataset.name));
    try {
        dataset.unfiltered = StatementText::build(dataset.sql, QString());
    } catch (const DataError &) {
        // Left unmade: each read builds the text again and reports what is wrong with it.
        dataset.unfiltered.reset();
    }
    m_datasets.emplace(key, std::move(dataset));
}

void Schema::add(CommandDef command)
{
    const QString key = command.name.toUpper();
    if (m_commands.count(key))
        throw DataError(QStringLiteral("command %1 is defined twice").arg(command.name));
    m_commands.emplace(key, std::move(command));
}

// Relationships sit in a list rather than a map, so uniqueness of the name is checked by a scan.
void Schema::add(RelationshipDef relationship)
{
    for (const RelationshipDef &r : m_relationships) {
        if (r.name.compare(relationship.name, Qt::CaseInsensitive) == 0)
            throw DataError(QStringLiteral("relationship %1 is defined twice").arg(relationship.name));
    }
    m_relationships.append(std::move(relationship));
}

} // namespace zelkor::data
