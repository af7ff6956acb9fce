// The role list.
#include "client/admin/tfrmrolelist.h"

#include "client/admin/tfrmroleinfo.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "common/messagebox.h"
#include "platform/data/memtable.h"

#include <QStyle>

#include <memory>

namespace zelkor::client {

TFrmRoleList::TFrmRoleList(QWidget *parent)
    : ObjectListForm(QStringLiteral("TFrmRoleList"), QStringLiteral("角色信息维护"), 1002, parent)
{
    AddEditButtons({QStringLiteral("添加角色"), "list-add"}, {QStringLiteral("修改角色"), "document-edit"},
                   {QStringLiteral("删除角色"), "edit-delete"});
    SetColumns({QStringLiteral("角色名称"), QStringLiteral("角色ID"), QStringLiteral("描述")});
}

void TFrmRoleList::LoadRoles()
{
    const QIcon icon = style()->standardIcon(QStyle::SP_DirIcon);
    FillFromQuery(QStringLiteral("Select * From RoleInfo Order By RoleID"), [&](const FieldText &field) {
        return std::pair{QStringList{field("ROLENAME"), field("ROLEID"), field("NOTE")}, icon};
    });
}

void TFrmRoleList::runDialog()
{
    TFrmRoleInfo dialog(&m_role, this);
    // Each save shows the role's line as stored at once (the role object holds it).
    connect(&dialog, &RightsDialog::Saved, this, [this] {
        ShowStoredItem(1, {m_role.RoleName, QString::number(m_role.RoleID), m_role.Note},
                       style()->standardIcon(QStyle::SP_DirIcon));
    });
    dialog.exec();
}

void TFrmRoleList::tbAddClick()
{
    m_role.ClearRole();
    runDialog();
    LoadRoles();
}

void TFrmRoleList::tbModifyClick()
{
    const QStringList selected = SelectedTexts(QStringLiteral("请先选择要修改的角色"));
    if (selected.isEmpty())
        return;
    // A read that fails reaches the action's guard: the lost connection asks to
    // log in again (是 reads again), and no dialog shows what was never read.
    if (!StillThere(m_role.ReadRole(selected[1].toInt()), QStringLiteral("角色[%1]").arg(selected[0])))
        return;
    runDialog();
}

void TFrmRoleList::tbDeleteClick()
{
    const QStringList selected = SelectedTexts();
    if (selected.isEmpty())
        return;
    // The list is read again after a failed delete too.
    if (DeleteObject(QStringLiteral("角色[") + selected[0] + QLatin1Char(']'), QStringLiteral("角色"),
                     [&] { return m_role.DeleteRole(selected[1].toInt()); }) != Deleted::NotAsked)
        LoadRoles();
}

} // namespace zelkor::client
