#pragma once
// The department tree of a list or picker: one root node that stands for
// every department, and below it the departments as the server holds them
// now, each below its parent.

#include <QString>

namespace zelkor::data {
class MemTable;
}

namespace zelkor::client {

// The key of the root node (no department has it).
inline const QString kDepartmentRootKey = QStringLiteral("0");

// Fills tree with the departments of the data module's cached table (read
// again first when the server announced a change of departments) and the
// root row: DEPTID 0, DEPTPARENT -1, DEPTNAME "部门信息". Departments at the
// top (parent 0) hang below the root. A failed read keeps the root alone and
// is logged.
void FillDepartmentTree(data::MemTable *tree);

} // namespace zelkor::client
