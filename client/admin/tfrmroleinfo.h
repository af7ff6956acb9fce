#pragma once
// TFrmRoleInfo: the role dialog ("角色信息"): name, note and the rights of a
// role ticked in a check list, and its work items. It edits the role object
// of the role list in place.

#include "client/admin/rightsdialog.h"

class QLabel;
class QLineEdit;

namespace zelkor::client {

class TRoleData;

class TFrmRoleInfo : public RightsDialog
{
    Q_OBJECT
public:
    explicit TFrmRoleInfo(TRoleData *role, QWidget *parent = nullptr);

    void ShowRole();
    void ReadRole();
    // Saves the role, then its work items. False when something was refused or failed (the user was told).
    bool SaveClick() override;

    QLabel *Lb_RoleID = nullptr;
    QLineEdit *cxRoleName = nullptr;
    QLineEdit *cxNote = nullptr;
    RightCheckList *LVRight = nullptr;

protected:
    void FirstShow() override;

private:
    void buildUi();

    TRoleData *m_role;
};

} // namespace zelkor::client
