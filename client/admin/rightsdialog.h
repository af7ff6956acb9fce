#pragma once
// RightsDialog: the frame of the role and operator dialogs. Their own pages
// sit in a tab control, the work items of the role or operator are the last
// page, "保存(&S)" and "取消(&E)" stand below; a rights check list comes with
// "全选" and "全不选". Saving posts the work row being edited first, so a row
// that names no known work stops the save before anything is written.

#include "client/admin/adminform.h"

#include <functional>

class QHBoxLayout;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace zelkor::client {

class RightCheckList;
class WorkItemsPage;

class RightsDialog : public AdminForm
{
    Q_OBJECT
public:
    // False when something was refused or failed (the user was told).
    virtual bool SaveClick() = 0;
    // Fills the rights check list with every right.
    void LoadRightList();

    QTabWidget *PageControl = nullptr;
    QPushButton *btnSelectAll = nullptr;
    QPushButton *btnSelectNone = nullptr;
    WorkItemsPage *WorkPage = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    RightsDialog(const QString &objectName, const QString &caption, QWidget *parent);

    // The rights check list of a page; "全选" and "全不选" go to the right of the row.
    RightCheckList *NewRightList(QWidget *page, QHBoxLayout *ticks);
    // The work page as the last tab (the arguments are WorkItemsPage's), the
    // tab control and the buttons into the layout.
    void FinishPages(QVBoxLayout *layout, const QString &logicalName, const QString &ownerField,
                     const QString &paramName, const QString &deleteQuestion);
    // Posts the work row, then save ("0" or what went wrong, shown when
    // showReason); tells "<noun> 数据保存完成！" or "... 数据保存失败！".
    bool SaveObject(const QString &noun, const std::function<QString()> &save, bool showReason);

private:
    RightCheckList *m_rights = nullptr;
};

} // namespace zelkor::client
