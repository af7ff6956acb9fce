// The role dialog.
#include "client/admin/tfrmroleinfo.h"

#include "client/framework/data/actionguard.h"

#include "client/admin/rightchecklist.h"
#include "client/admin/troledata.h"
#include "client/admin/workitemspage.h"
#include "client/framework/controls/buttonrow.h"
#include "common/messagebox.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zelkor::client {

bool TextsFit(const QList<TextLimit> &limits)
{
    for (const TextLimit &limit : limits) {
        if (limit.text.size() > limit.size) {
            ShowWarning(QStringLiteral("%1 的长度不能超过%2个字符！").arg(limit.caption).arg(limit.size));
            return false;
        }
    }
    return true;
}

TFrmRoleInfo::TFrmRoleInfo(TRoleData *role, QWidget *parent) : TZKRForm(parent), m_role(role)
{
    setObjectName(QStringLiteral("TFrmRoleInfo"));
    setWindowTitle(QStringLiteral("角色信息"));
    setBorderStyle(BorderStyle::Dialog);
    FormCreate();
    buildUi();
}

TFrmRoleInfo::~TFrmRoleInfo() = default;

void TFrmRoleInfo::buildUi()
{
    resize(640, 520);
    auto *layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    auto *general = new QWidget(PageControl);
    auto *form = new QFormLayout;
    Lb_RoleID = new QLabel(general);
    Lb_RoleID->setObjectName(QStringLiteral("Lb_RoleID"));
    cxRoleName = new QLineEdit(general);
    cxRoleName->setObjectName(QStringLiteral("cxRoleName"));
    cxNote = new QLineEdit(general);
    cxNote->setObjectName(QStringLiteral("cxNote"));
    form->addRow(QStringLiteral("角色编码"), Lb_RoleID);
    form->addRow(QStringLiteral("*角色名称"), cxRoleName);
    form->addRow(QStringLiteral("描    述"), cxNote);
    LVRight = new RightCheckList(general);
    LVRight->setObjectName(QStringLiteral("LVRight"));
    LVRight->setHeaderLabels({QStringLiteral("权限编码"), QStringLiteral("权限名称"), QStringLiteral("描述"),
                              QStringLiteral("系统名称")});
    btnSelectAll = new QPushButton(QStringLiteral("全选"), general);
    btnSelectNone = new QPushButton(QStringLiteral("全不选"), general);
    auto *ticks = new QHBoxLayout;
    ticks->addWidget(new QLabel(QStringLiteral("权限明细"), general));
    ticks->addStretch();
    ticks->addWidget(btnSelectAll);
    ticks->addWidget(btnSelectNone);
    auto *generalLayout = new QVBoxLayout(general);
    generalLayout->addLayout(form);
    generalLayout->addLayout(ticks);
    generalLayout->addWidget(LVRight);
    PageControl->addTab(general, QStringLiteral("常规"));
    WorkPage = new WorkItemsPage(QStringLiteral("ROLEWORK"), QStringLiteral("ROLEID"), QStringLiteral("ROLEID"),
                                 QStringLiteral("您确认要删除信息吗？"), PageControl);
    PageControl->addTab(WorkPage, QStringLiteral("工作内容"));
    layout->addWidget(PageControl);

    const QList<QPushButton *> buttons =
        AddButtonRow(layout, this, {{"btnSave", QStringLiteral("保存(&S)")}, {"btnCancel", QStringLiteral("取消(&E)")}});
    btnSave = buttons[0];
    btnCancel = buttons[1];

    connect(btnSelectAll, &QPushButton::clicked, this, [this] { LVRight->TickAll(true); });
    connect(btnSelectNone, &QPushButton::clicked, this, [this] { LVRight->TickAll(false); });
    connect(btnSave, &QPushButton::clicked, this, Guarded([this] { SaveClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmRoleInfo::showEvent(QShowEvent *event)
{
    TZKRForm::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    LoadRightList();
    ShowRole();
    WorkPage->Open(m_role->RoleID);
}

void TFrmRoleInfo::LoadRightList()
{
    LVRight->LoadRights();
}

void TFrmRoleInfo::ShowRole()
{
    Lb_RoleID->setText(QString::number(m_role->RoleID));
    cxRoleName->setText(m_role->RoleName);
    cxNote->setText(m_role->Note);
    LVRight->SetTicked(m_role->RightCodes);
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
    // A work row that names no known work stops the save before anything is written.
    if (!WorkPage->PostRow())
        return false;
    ReadRole();
    if (m_role->SaveRole() != QLatin1String("0")) {
        ShowWarning(QStringLiteral("%1 数据保存失败！").arg(QStringLiteral("角色信息")));
        return false;
    }
    ShowInfo(QStringLiteral("%1 数据保存完成！").arg(QStringLiteral("角色信息")));
    m_role->LoadRole(m_role->RoleID);
    Lb_RoleID->setText(QString::number(m_role->RoleID));
    return WorkPage->Apply(m_role->RoleID);
}

} // namespace zelkor::client
