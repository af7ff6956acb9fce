#pragma once
// TFrmRoleList: the role list ("角色信息维护"), a tab of the main window. It
// owns the role object and hands it to the role dialog.

#include "client/admin/objectlistform.h"
#include "client/admin/troledata.h"

namespace zelkor::client {

class TFrmRoleList : public ObjectListForm
{
    Q_OBJECT
public:
    explicit TFrmRoleList(QWidget *parent = nullptr);

    void LoadRoles();
    void tbAddClick() override;
    void tbModifyClick() override;
    void tbDeleteClick() override;

    TRoleData &Role() { return m_role; }

protected:
    void Reload() override { LoadRoles(); }

private:
    void runDialog();

    TRoleData m_role;
};

} // namespace zelkor::client
