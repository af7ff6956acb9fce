#pragma once
// TFrmRoleInfo: the role dialog ("角色信息"): name, note and the rights of a
// role ticked in a check list, and its work items. It edits the role object
// of the role list in place.

#include "common/tzkrform.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace zelkor::client {

class RightCheckList;
class TRoleData;
class WorkItemsPage;

class TFrmRoleInfo : public TZKRForm
{
    Q_OBJECT
public:
    explicit TFrmRoleInfo(TRoleData *role, QWidget *parent = nullptr);
    ~TFrmRoleInfo() override;

    void LoadRightList();
    void ShowRole();
    void ReadRole();
    // Saves the role, then its work items. False when something was refused or failed (the user was told).
    bool SaveClick();

    QTabWidget *PageControl = nullptr;
    QLabel *Lb_RoleID = nullptr;
    QLineEdit *cxRoleName = nullptr;
    QLineEdit *cxNote = nullptr;
    RightCheckList *LVRight = nullptr;
    QPushButton *btnSelectAll = nullptr;
    QPushButton *btnSelectNone = nullptr;
    WorkItemsPage *WorkPage = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();

    TRoleData *m_role;
    bool m_shown = false;
};

// The texts of a dialog that must fit their columns: a warning naming the
// first one that does not ("角色名称 的长度不能超过50个字符！"); false then.
struct TextLimit {
    QString caption;
    QString text;
    int size;
};
bool TextsFit(const QList<TextLimit> &limits);

} // namespace zelkor::client
