// Employees under the department nodes of a tree, from one read.
#include "client/work/departmentemployees.h"

#include "client/framework/data/remotehelpers.h"
#include "platform/data/memtable.h"

#include <QHash>
#include <QTreeWidgetItem>

namespace zelkor::client {

namespace {

// The database compares texts with trailing blanks ignored.
QString comparable(QString name)
{
    // Only the plain blank is cut, and only at the end: "Sales  " becomes "Sales", while leading
    // blanks and tabs still count.
    while (name.endsWith(QLatin1Char(' ')))
        name.chop(1);
    return name;
}

} // namespace

QList<QTreeWidgetItem *> AddEmployeesByDepartmentName(const QList<QTreeWidgetItem *> &departments, const QString &sql)
{
    QList<QTreeWidgetItem *> leaves;
    // Without nodes there is nothing to fill, so the read is spared.
    if (departments.isEmpty())
        return leaves;
    data::MemTable employees;
    // The grouping below needs column 1, so a result with a single column counts as no result.
    if (!OpenTableBySQL(sql, &employees) || employees.fields().size() < 2)
        return leaves;
    QHash<QString, QStringList> byDepartment;
    for (int row = 0; row < employees.rowCount(); ++row) {
        const QVariant department = employees.value(row, 1);
        // A null would turn into an empty text and put the employee under a node with an empty
        // caption.
        if (!department.isNull())
            byDepartment[comparable(department.toString())].append(employees.value(row, 0).toString());
    }
    for (QTreeWidgetItem *node : departments) {
        // Both sides pass through comparable, or "Sales " and "Sales" would not meet. Two nodes
        // with the same caption each get their own leaves.
        const auto found = byDepartment.constFind(comparable(node->text(0)));
        if (found == byDepartment.constEnd())
            continue;
        // The constructor hangs the leaf under its node, which owns it; the list returned only
        // points to it.
        for (const QString &name : *found)
            leaves.append(new QTreeWidgetItem(node, QStringList{name}));
    }
    return leaves;
}

} // namespace zelkor::client
