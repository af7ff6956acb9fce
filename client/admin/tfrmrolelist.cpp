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
    tbAdd = AddToolButton("tbAdd", QStringLiteral("添加角色"), "list-add");
    tbModify = AddToolButton("tbModify", QStringLiteral("修改角色"), "document-edit");
    tbDelete = AddToolButton("tbDelete", QStringLiteral("删除角色"), "edit-delete");
    SetColumns({QStringLiteral("角色名称"), QStringLiteral("角色ID"), QStringLiteral("描述")});
    ConnectAction(tbAdd, this, [this] { tbAddClick(); });
    ConnectAction(tbModify, this, [this] { tbModifyClick(); });
    ConnectAction(tbDelete, this, [this] { tbDeleteClick(); });
}

TFrmRoleList::~TFrmRoleList() = default;

void TFrmRoleList::LoadRoles()
{
    ClearItems();
    data::MemTable table;
    table.setDataSource(&DM->DADataAdapter());
    if (!OpenTableBySQL(QStringLiteral("Select * From RoleInfo Order By RoleID"), &table))
        return;
    const QIcon icon = style()->standardIcon(QStyle::SP_DirIcon);
    for (int row = 0; row < table.rowCount(); ++row) {
        AddItem({table.value(row, table.fieldIndex(QStringLiteral("ROLENAME"))).toString(),
                 table.value(row, table.fieldIndex(QStringLiteral("ROLEID"))).toString(),
                 table.value(row, table.fieldIndex(QStringLiteral("NOTE"))).toString()},
                icon);
    }
}

void TFrmRoleList::runDialog()
{
    TFrmRoleInfo dialog(&m_role, this);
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
    const QStringList selected = SelectedTexts();
    if (selected.isEmpty()) {
        ShowWarning(QStringLiteral("请先选择要修改的角色"));
        return;
    }
    if (!m_role.LoadRole(selected[1].toInt())) {
        // Deleted by another client meanwhile (or not readable): nothing to edit.
        ShowWarning(QStringLiteral("角色[%1]已不存在或无法读取，请刷新后重试！").arg(selected[0]));
        LoadRoles();
        return;
    }
    runDialog();
}

void TFrmRoleList::tbDeleteClick()
{
    const QStringList selected = SelectedTexts();
    if (selected.isEmpty())
        return;
    if (!ShowQuestion(QStringLiteral("您确定要删除 %1 吗？").arg(QStringLiteral("角色[") + selected[0] + QLatin1Char(']'))))
        return;
    const QString result = m_role.DeleteRole(selected[1].toInt());
    if (result != QLatin1String("0"))
        ShowWarning(QStringLiteral("%1 数据删除失败！").arg(QStringLiteral("角色")) + QStringLiteral("\n\r") + result);
    else
        ShowInfo(QStringLiteral("%1 数据删除完成！").arg(QStringLiteral("角色")));
    LoadRoles();
}

} // namespace zelkor::client
