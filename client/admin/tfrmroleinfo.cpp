// The role dialog.
#include "client/admin/tfrmroleinfo.h"

#include "client/admin/rightchecklist.h"
#include "client/admin/troledata.h"
#include "client/admin/workitemspage.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/dialogs/saveconflict.h"
#include "common/messagebox.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zelkor::client {

// Edits one role: its name, its note, its ticked rights and its work items. FirstShow fills the
// list of rights and then the editors from the role object; SaveClick checks the texts, copies the
// editors back into that object and stores the role together with its work items. The object
// belongs to the caller and has to outlive the dialog, which keeps only a pointer to it.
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
    NameFields({{QStringLiteral("ROLENAME"), cxRoleName}, {QStringLiteral("NOTE"), cxNote}});
    // The list is filled before ShowRole, which ticks the role's codes in it.
    const bool rights = LoadRightList();
    ShowRole();
    // Ticks over a list that could not be read would take the role's rights away.
    if (!rights || !m_role->Readable()) {
        CouldNotRead(QStringLiteral("角色信息"));
        return;
    }
    if (!WorkPage->Open(m_role->RoleID))
        CouldNotRead(QString());  // told already
}

void TFrmRoleInfo::ShowRole()
{
    // A new role has no id until its first save.
    Lb_RoleID->setText(m_role->RoleID == -1 ? QString() : QString::number(m_role->RoleID));
    cxRoleName->setText(m_role->RoleName);
    cxNote->setText(m_role->Note);
    LVRight->SetTicked(m_role->RightCodes);
}

void TFrmRoleInfo::ReadRole()
{
    m_role->RoleName = cxRoleName->text();
    m_role->Note = cxNote->text();
    // The ticks go to EditedRights, while ShowRole ticks from RightCodes, so reading the editors
    // does not overwrite the rights the role object was shown with.
    m_role->EditedRights = LVRight->Ticked();
}

bool TFrmRoleInfo::SaveClick()
{
    // After a failed read an empty name says nothing about the user's input, so this check is
    // skipped and SaveObject decides.
    if (!ReadFailed() && cxRoleName->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("%1 不能为空！").arg(QStringLiteral("角色名称")));
        cxRoleName->setFocus();
        return false;
    }
    // The limits are 50 for the name and 200 for the note. A refusal here leaves the role object
    // untouched, since ReadRole runs only inside the store step below.
    if (!TextsFit({{QStringLiteral("角色名称"), cxRoleName->text(), 50}, {QStringLiteral("描述"), cxNote->text(), 200}}))
        return false;
    const auto store = [this] {
        ReadRole();
        // The role, its rights and its work items in one change set.
        m_role->SaveRoad = ConflictRoad(SaveContext(this));
        // A new role gets its number only while it is being stored, so the work items are prepared
        // in this callback, which receives the number. If Prepare fails, the exception leaves
        // before any table is handed over.
        m_role->StoreRole([this](int id) {
            if (!WorkPage->Prepare(id))
                throw ToldFailure();
            return QList<data::MemTable *>{WorkPage->Table()};
        });
    };
    if (!SaveObject(QStringLiteral("角色信息"), store))
        return false;
    ShowRole();  // as stored, with what the conflict dialog chose
    return true;
}

} // namespace zelkor::client
