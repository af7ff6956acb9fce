// The department tree of a list or picker.
#include "client/framework/forms/departmenttree.h"

#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "platform/data/memtable.h"

namespace zelkor::client {

void FillDepartmentTree(data::MemTable *tree)
{
    const data::ControlsDisabled off(tree);
    data::MemTable *departments = DM->dtDeptInfo;
    try {
        CurrentDepartments();
    } catch (const std::exception &error) {
        // The departments read before, if any, still make the tree.
        ReportFailure(QStringLiteral("读取部门信息"), error, FailureAudience::Log);
    }
    tree->close();
    if (departments->isOpen())
        CloneMemTable(departments, tree);  // every row, whatever filter the cached table has
    if (!tree->isOpen()) {
        // Never read: the root alone, with the fields the tree shows.
        using T = data::FieldType;
        tree->setLogChanges(false);
        tree->setFields({{QStringLiteral("DEPTID"), T::Integer, 0, 0},
                         {QStringLiteral("DEPTPARENT"), T::Integer, 0, 0},
                         {QStringLiteral("DEPTNAME"), T::Text, 100, 0},
                         {QStringLiteral("DEPTPYM"), T::Text, 20, 0},
                         {QStringLiteral("DEPTNO"), T::Text, 20, 0}});
    }
    tree->insert();
    tree->setValue(QStringLiteral("DEPTID"), kDepartmentRootKey.toInt());
    tree->setValue(QStringLiteral("DEPTPARENT"), -1);
    tree->setValue(QStringLiteral("DEPTNAME"), QStringLiteral("部门信息"));
    tree->setValue(QStringLiteral("DEPTPYM"), QStringLiteral("DeptInfo"));
    tree->setValue(QStringLiteral("DEPTNO"), QStringLiteral("DEPTNO"));
    tree->post();
}

} // namespace zelkor::client
