// Field aliases and row access of a report data set.
#include "platform/report/reportdataset.h"

#include "platform/data/memtable.h"

namespace zelkor::report {

// Answers a report's questions about one data set: which fields it offers, which table column a
// caption means, and what a cell holds. Captions and names resolve through fields(), so a field
// left out of a nonempty alias list cannot be found by fieldIndex(). A missing table gives no
// rows, index -1 and invalid values instead of an error.
ReportDataSet::ReportDataSet(const QString &name_, data::MemTable *table_) : name(name_), table(table_) {}

bool ReportDataSet::matches(const QString &nameOrAlias) const
{
    const QString wanted = nameOrAlias.trimmed();
    return wanted.compare(name, Qt::CaseInsensitive) == 0
           || (!aliasName.isEmpty() && wanted.compare(aliasName, Qt::CaseInsensitive) == 0);
}

QList<ReportField> ReportDataSet::fields() const
{
    QList<ReportField> offered;
    if (fieldAliases.isEmpty() && !aliased) {
        if (table)
            for (const data::FieldDef &field : table->fields())
                offered.append({field.name, field.name});
        return offered;
    }
    for (const QString &line : fieldAliases) {
        // Split at the first '=', so a caption may contain another. "NO" is its own caption; "NO="
        // has a blank one and is dropped.
        const qsizetype eq = line.indexOf(u'=');
        const QString field = (eq < 0 ? line : line.left(eq)).trimmed();
        const QString caption = eq < 0 ? field : line.mid(eq + 1).trimmed();
        if (!field.isEmpty() && !caption.isEmpty())
            offered.append({field, caption});
    }
    return offered;
}

int ReportDataSet::fieldIndex(const QString &captionOrName) const
{
    if (!table)
        return -1;
    const QString wanted = captionOrName.trimmed();
    const QList<ReportField> offered = fields();
    // Captions go first over the whole list: with "A=B" and "B=C", asking for B gives field A.
    for (const ReportField &field : offered)
        if (field.caption.compare(wanted, Qt::CaseInsensitive) == 0)
            return table->fieldIndex(field.name);
    for (const ReportField &field : offered)
        if (field.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return table->fieldIndex(field.name);
    return -1;
}

int ReportDataSet::rowCount() const
{
    return table && table->isOpen() ? table->rowCount() : 0;
}

QVariant ReportDataSet::value(int row, int field) const
{
    // rowCount() is 0 for a closed table, so the row check refuses that case as well.
    if (!table || field < 0 || row < 0 || row >= rowCount())
        return QVariant();
    return table->value(row, field);
}

const ReportDataSet *findDataSet(const ReportDataSets &sets, const QString &nameOrAlias)
{
    for (const ReportDataSet &set : sets)
        if (set.matches(nameOrAlias))
            return &set;
    return nullptr;
}

} // namespace zelkor::report
