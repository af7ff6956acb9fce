#pragma once
// The employees shown under the department nodes of a tree (the task progress
// view, the employee centre): a node lists the employees of every department
// whose name is its caption. One read of all employees with their
// department's name serves the whole tree, grouped here by that name, instead
// of one read per department; no name enters an SQL text.

#include <QList>
#include <QString>

class QTreeWidgetItem;

namespace zelkor::client {

// Runs sql, whose first column is the employee's name and whose second is his
// department's name, and adds under each of departments the employees of its
// caption's departments, in the order read. Names are compared as the
// database compares them (trailing blanks do not count); an employee without
// a department name is under no node. Answers the leaves added; a read that
// fails (logged) adds none.
QList<QTreeWidgetItem *> AddEmployeesByDepartmentName(const QList<QTreeWidgetItem *> &departments, const QString &sql);

} // namespace zelkor::client
