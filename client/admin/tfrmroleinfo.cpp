// The role dialog.
#include "client/admin/tfrmroleinfo.h"

#include "client/admin/rightchecklist.h"
#include "client/admin/troledata.h"
#include "client/admin/workitemspage.h"
#include "common/messagebox.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zelkor::client {

TFrmRoleInfo::TFrmRoleInfo(TRoleData *role, QWidget *parent)
    : RightsDialog(QStringLiteral("TFrmRoleInfo"), QStringLiteral("角色信息"), parent), m_role(role)
{
    buildUi();
}

void TFrmRoleInfo::buildUi()
{
    resize(640, 520);
    auto *layout = new QVBoxLayout(this);
    auto *general = new QWidget(PageControl);
    auto *form = new QFormLayout;
    Lb_RoleID = NewNamed<QLabel>("Lb_RoleID", general);
    cxRoleName = NewNamed<QLineEdit>("cxRoleName", general);
    cxNote = NewNamed<QLineEdit>("cxNote", general);
    form->addRow(QStringLiteral("角色编码"), Lb_RoleID);
    form->addRow(QStringLiteral("*角色名称"), cxRoleName);
    form->addRow(QStringLiteral("描    述"), cxNote);
    auto *ticks = new QHBoxLayout;
    ticks->addWidget(new QLabel(QStringLiteral("权限明细"), general));
    LVRight = NewRightList(general, ticks);
    LVRight->setObjectName(QStringLiteral("LVRight"));
    auto *generalLayout = new QVBoxLayout(general);
    generalLayout->addLayout(form);
    generalLayout->addLayout(ticks);
    generalLayout->addWidget(LVRight);
    PageControl->addTab(general, QStringLiteral("常规"));
    FinishPages(layout, QStringLiteral("ROLEWORK"), QStringLiteral("ROLEID"), QStringLiteral("ROLEID"),
                QStringLiteral("您确认要删除信息吗？"));
}

void TFrmRoleInfo::FirstShow()
{
    LoadRightList();
    ShowRole();
    WorkPage->Open(m_role->RoleID);
}

void TFrmRoleInfo::ShowRole()
{
    Lb_RoleID->setText(QString::number(m_role->RoleID));
    cxRoleName->setText(m_role->RoleName);
    cxNote->setText(m_role->Note);
    LVRight->SetTicked(m_role->RightCodes);
    KeepRead({{QStringLiteral("ROLENAME"), cxRoleName}, {QStringLiteral("NOTE"), cxNote}});
}

void TFrmRoleInfo::ReadRole()
{
    m_role->RoleID = Lb_RoleID->text().toInt();
    m_role->RoleName = cxRoleName->text();
    m_role->Note = cxNote->text();
    m_role->EditedRights = LVRight->Ticked();
}

bool TFrmRoleInfo::SaveClick()
{
    if (cxRoleName->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("%1 不能为空！").arg(QStringLiteral("角色名称")));
        cxRoleName->setFocus();
        return false;
    }
    if (!TextsFit({{QStringLiteral("角色名称"), cxRoleName->text(), 50}, {QStringLiteral("描述"), cxNote->text(), 200}}))
        return false;
    const int id = Lb_RoleID->text().toInt();
    if (id > 0 && !TakeOthersChanges(QStringLiteral("ROLEINFO"), QStringLiteral("ROLEID"), id, QStringLiteral("角色")))
        return false;
    if (!SaveObject(QStringLiteral("角色信息"), [this] { ReadRole(); return m_role->SaveRole(); }, false))
        return false;
    KeepRead({{QStringLiteral("ROLENAME"), cxRoleName}, {QStringLiteral("NOTE"), cxNote}});
    m_role->LoadRole(m_role->RoleID);
    Lb_RoleID->setText(QString::number(m_role->RoleID));
    return WorkPage->Apply(m_role->RoleID);
}

} // namespace zelkor::client
