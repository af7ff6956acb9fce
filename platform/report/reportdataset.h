#pragma once
// A report data set: a memory table (or none) under a name ("RMDBDataSet1"),
// an alias the designer and expressions use, and a field-alias list of
// "FIELD=Caption" lines. An empty list offers every field under its own
// name; a non-empty list offers only the fields it lists, under their
// captions. A detail data set names its master and the fields that join them.
// Data sets without a table (the user's company, say) offer their fixed
// aliases and print empty.

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace zelkor::data {
class MemTable;
}

namespace zelkor::report {

struct ReportField {
    QString name;     // the table's field name
    QString caption;  // what the designer shows and expressions may name
};

class ReportDataSet
{
public:
    ReportDataSet() = default;
    ReportDataSet(const QString &name, data::MemTable *table);

    QString name;
    QString aliasName;        // empty: the name
    QStringList fieldAliases;
    bool aliased = false;     // the list holds: an empty one then offers nothing
    QPointer<data::MemTable> table;
    QString masterName;       // alias or name of the master data set
    QStringList masterFields, detailFields;

    QString displayName() const { return aliasName.isEmpty() ? name : aliasName; }
    bool matches(const QString &nameOrAlias) const;
    // The fields offered, in the alias list's order (or the table's).
    QList<ReportField> fields() const;
    // The table's field index of a caption or field name offered; -1 when none.
    int fieldIndex(const QString &captionOrName) const;
    int rowCount() const;
    QVariant value(int row, int field) const;
};

using ReportDataSets = QList<ReportDataSet>;

const ReportDataSet *findDataSet(const ReportDataSets &sets, const QString &nameOrAlias);

} // namespace zelkor::report
