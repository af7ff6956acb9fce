#pragma once
// TFrmDeptList: the department list ("部门信息维护"), a tab of the main window
// with all departments in a tree over a table of its own (key DEPTID, parent
// DEPTPARENT, top level 0). Departments are added, edited and shown in
// TFrmDeptInfo, which works on the same table.

#include "client/admin/adminform.h"

#include <memory>

class QAction;

namespace zelkor::data {
class MemTable;
}
namespace zelkor::widgets {
class DataTreeList;
}

namespace zelkor::client {

class TFrmDeptList : public AdminForm
{
    Q_OBJECT
public:
    explicit TFrmDeptList(QWidget *parent = nullptr);
    ~TFrmDeptList() override;

    data::MemTable *Table() const { return m_table.get(); }

    void LoadDepts();
    void tbAddClick();
    void tbAddSubClick();
    void tbEditClick();
    void tbViewClick();
    void tbDeleteClick();

    widgets::DataTreeList *cxDBTreeList1 = nullptr;
    QAction *tbAdd = nullptr;
    QAction *tbAddSub = nullptr;
    QAction *tbEdit = nullptr;
    QAction *tbDelete = nullptr;
    QAction *tbView = nullptr;
    QAction *tbRefresh = nullptr;
    QAction *tbExpand = nullptr;
    QAction *tbCollapse = nullptr;
    QAction *tbClose = nullptr;

protected:
    void FirstShow() override { LoadDepts(); }

private:
    void buildUi();
    bool hasRows() const;
    // True when the list has rows; otherwise tells that the action cannot run.
    bool rowsFor(const QString &action) const;
    int currentInt(const char *field) const;
    void openDialog(int mode, int deptId, int parentId);

    std::unique_ptr<data::MemTable> m_table;
};

} // namespace zelkor::client
