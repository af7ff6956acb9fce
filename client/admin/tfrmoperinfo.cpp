// The operator dialog.
#include "client/admin/tfrmoperinfo.h"

#include "client/admin/adminsql.h"
#include "client/admin/rightchecklist.h"
#include "client/admin/workitemspage.h"
#include "client/framework/data/actionguard.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/data/tuserdata.h"
#include "client/framework/dialogs/saveconflict.h"
#include "client/framework/pickers/tfrmfinduserinfo.h"
#include "common/messagebox.h"
#include "common/scrambler.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelkor::client {

namespace {

// What a new operator logs in with, and where he changes it: the box of
// the first save says it, since the dialog has no password field.
QString newOperatorPasswordText(const QString &storedPassword)
{
    // No value from UnscrambleText and an empty value take the same branch, so the text names an
    // initial password only when there is one to show.
    const std::optional<QString> password = UnscrambleText(storedPassword);
    if (!password || password->isEmpty())
        return QStringLiteral("\n\n新操作员没有密码，登录时密码留空。\n登录后可在“系统管理”›“修改密码”中设置自己的密码。");
    return QStringLiteral("\n\n新操作员的初始密码为“%1”，请告知本人。\n登录后可在“系统管理”›“修改密码”中修改。")
        .arg(*password);
}

} // namespace

// The dialog works on the caller's object through this pointer and does not own it, so oper must
// outlive the dialog. ShowOperator and ReadOperator use it without a null test, so it must point
// to an object.
TFrmOperInfo::TFrmOperInfo(TOperData *oper, bool adding, QWidget *parent)
    : RightsDialog(QStringLiteral("TFrmOperInfo"), QStringLiteral("操作员信息管理"), parent), m_oper(oper), m_adding(adding)
{
    buildUi();
}

void TFrmOperInfo::buildUi()
{
    resize(660, 520);
    auto *layout = new QVBoxLayout(this);

    auto *general = new QWidget(PageControl);
    auto *form = new QFormLayout(general);
    Lb_OperID = NewNamed<QLabel>("Lb_OperID", general);
    cxOperNo = NewNamed<QLineEdit>("cxOperNo", general);
    btnSelectUser = NewNamed<QPushButton>("btnSelectUser", QStringLiteral("选择用户"), general);
    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(cxOperNo);
    numberRow->addWidget(btnSelectUser);
    cxOperName = NewNamed<QLineEdit>("cxOperName", general);
    cxOperPYM = NewNamed<QLineEdit>("cxOperPYM", general);
    cxIsUse = NewNamed<QCheckBox>("cxIsUse", QStringLiteral("启用帐户"), general);
    form->addRow(QStringLiteral("操作员ID"), Lb_OperID);
    form->addRow(QStringLiteral("操作员编号"), numberRow);
    form->addRow(QStringLiteral("操作员姓名"), cxOperName);
    form->addRow(QStringLiteral("助  记  码"), cxOperPYM);
    form->addRow(QString(), cxIsUse);
    PageControl->addTab(general, QStringLiteral("  常规  "));

    LVRoleInfo = NewNamed<RightCheckList>("LVRoleInfo", PageControl);
    LVRoleInfo->setHeaderLabels({QStringLiteral("角色ID"), QStringLiteral("角色名称"), QStringLiteral("描述")});
    PageControl->addTab(LVRoleInfo, QStringLiteral("  角色  "));

    auto *rights = new QWidget(PageControl);
    auto *rightsLayout = new QVBoxLayout(rights);
    auto *ticks = new QHBoxLayout;
    LVRightInfo = NewRightList(rights, ticks);
    LVRightInfo->setObjectName(QStringLiteral("LVRightInfo"));
    rightsLayout->addWidget(LVRightInfo);
    rightsLayout->addLayout(ticks);
    PageControl->addTab(rights, QStringLiteral("  权限  "));
    FinishPages(layout, QStringLiteral("OPERWORK"), QStringLiteral("OPERID"), QStringLiteral("ID"),
                QStringLiteral("您确认要删除当前信息吗？"));
    connect(btnSelectUser, &QPushButton::clicked, this, Guarded(this, &TFrmOperInfo::SelectUserClick));
}

void TFrmOperInfo::FirstShow()
{
    NameFields({{QStringLiteral("OPERNO"), cxOperNo},
                {QStringLiteral("OPERNAME"), cxOperName},
                {QStringLiteral("OPERPYM"), cxOperPYM},
                {QStringLiteral("ISUSE"), cxIsUse}});
    // Both loads run whatever the first returns, so one failure does not keep the other tab from
    // being filled. They come before ShowOperator, which sets the ticks in these two lists.
    const bool rights = LoadRightList();
    const bool roles = LoadRoleList();
    ShowOperator();
    // Ticks over a list that could not be read would take the operator's roles or rights away.
    if (!rights || !roles || !m_oper->Readable()) {
        CouldNotRead(QStringLiteral("操作员"));
        return;
    }
    // For a new operator no employee is picked yet, so the page opens with the id the object holds
    // now; the chosen id reaches it through Prepare in SaveClick.
    if (!WorkPage->Open(m_oper->OperID))
        CouldNotRead(QString());  // told already
}

bool TFrmOperInfo::LoadRoleList()
{
    return LVRoleInfo->Load(QStringLiteral(" Select * From RoleInfo Order By ROLEID "),
                     {QStringLiteral("ROLEID"), QStringLiteral("ROLENAME"), QStringLiteral("NOTE")});
}

void TFrmOperInfo::ShowOperator()
{
    // A new operator has no id until an employee is picked.
    Lb_OperID->setText(m_oper->OperID == -1 ? QString() : QString::number(m_oper->OperID));
    cxOperNo->setText(m_oper->OperNo);
    cxOperName->setText(m_oper->OperName);
    cxOperPYM->setText(m_oper->OperPYM);
    // Only 1 ticks the box. ReadOperator writes back 1 or 0, so a stored 2 would show as unticked
    // and be saved as 0.
    cxIsUse->setChecked(m_oper->IsUse == 1);
    LVRightInfo->SetTicked(m_oper->DirectRights);
    LVRoleInfo->SetTicked(m_oper->RoleIDs);
}

void TFrmOperInfo::ReadOperator()
{
    // The label is where a picked employee's id is kept until the save. An empty label reads as 0,
    // not as the -1 that ShowOperator hid, and SaveClick refuses an id of 0 or less for a new
    // operator before this runs.
    m_oper->OperID = Lb_OperID->text().toInt();
    m_oper->OperNo = cxOperNo->text();
    m_oper->OperName = cxOperName->text();
    m_oper->OperPYM = cxOperPYM->text();
    m_oper->IsUse = cxIsUse->isChecked() ? 1 : 0;
    // The ticks go into EditedRights and EditedRoles, apart from the DirectRights and RoleIDs that
    // ShowOperator displays, so reading the dialog does not overwrite those two sets.
    m_oper->EditedRights = LVRightInfo->Ticked();
    m_oper->EditedRoles = LVRoleInfo->Ticked();
}

bool TFrmOperInfo::isOperator(int id) const
{
    bool read = false;
    const QVariant found = ReadSingleValue(QStringLiteral("Select OperID From OperInfo Where OperID = %1").arg(id), &read);
    // A failed read answers true, so an employee whose state is unknown is refused. After a good
    // read, no row or a null gives false and a found id gives true.
    return !read || (found.isValid() && !found.isNull());
}

bool TFrmOperInfo::TakeEmployee(int userId, const QString &userNo, const QString &userName, const QString &userPym)
{
    // A new operator for an employee who already is one would overwrite his
    // password with the default and repeat his roles.
    if (m_adding && isOperator(userId)) {
        ShowWarning(QStringLiteral("员工[%1]已是操作员，不能重复添加！").arg(userName));
        return false;
    }
    // Only the widgets change here; m_oper keeps its values until ReadOperator runs in a save, so
    // a pick that is never saved leaves the object as it was.
    Lb_OperID->setText(QString::number(userId));
    cxOperNo->setText(userNo);
    cxOperName->setText(userName);
    cxOperPYM->setText(userPym);
    return true;
}

void TFrmOperInfo::SelectUserClick()
{
    const QPoint below = btnSelectUser->mapToGlobal(QPoint(0, btnSelectUser->height()));
    TUserData user;
    const QString typed = cxOperNo->text().trimmed();
    // The trimmed text of the number field is the search text, and a result of 0 means there was
    // no employee to offer for it.
    if (TFrmFindUserInfo::PickUser(below.x(), below.y(), 1, typed, user) == 0) {
        ShowWarning(typed.isEmpty() ? QStringLiteral("没有可选择的员工！")
                                    : QStringLiteral("没有编号、姓名或助记码含有[%1]的员工！").arg(typed));
        cxOperNo->setFocus();
        cxOperNo->selectAll();
        return;
    }
    if (user.USERID > 0)
        TakeEmployee(user.USERID, user.USERNO, user.USERNAME, user.USERPYM);
}

bool TFrmOperInfo::SaveClick()
{
    if (ReadFailed())
        return SaveObject(QStringLiteral("操作员"), [] {});  // refuses
    // A save whose answer was lost and was settled at the login stored him.
    if (m_oper && !m_oper->IsNew())
        m_adding = false;
    const int id = Lb_OperID->text().toInt();
    if (m_adding && id <= 0) {
        ShowWarning(QStringLiteral("请先点击「选择用户」选择成为操作员的员工！"));
        return false;
    }
    // TakeEmployee made this test when the employee was picked, but another client can have made
    // him an operator since, so it is made again just before the save.
    if (m_adding && isOperator(id)) {
        ShowWarning(QStringLiteral("员工[%1]已是操作员，不能重复添加！").arg(cxOperName->text()));
        return false;
    }
    if (cxOperNo->text().trimmed().isEmpty() || cxOperName->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("%1 不能为空！").arg(cxOperNo->text().trimmed().isEmpty() ? QStringLiteral("操作员编号")
                                                                                      : QStringLiteral("操作员姓名")));
        return false;
    }
    if (!TextsFit({{QStringLiteral("操作员编号"), cxOperNo->text(), 20},
                   {QStringLiteral("操作员姓名"), cxOperName->text(), 20},
                   {QStringLiteral("助记码"), cxOperPYM->text(), 20}}))
        return false;
    // Nothing typed in the dialog reaches m_oper until SaveObject calls this, so a refusal above
    // leaves the object untouched. ReadOperator has to come first: the callback below hands
    // Prepare the OperID just read from the label.
    const auto store = [this] {
        ReadOperator();
        // The operator, his roles, rights and work items in one change set.
        m_oper->SaveRoad = ConflictRoad(SaveContext(this));
        m_oper->StoreOperator([this] {
            // The work items join the save only if Prepare succeeds; otherwise the exception
            // leaves the callback before a table is returned.
            if (!WorkPage->Prepare(m_oper->OperID))
                throw ToldFailure();
            return QList<data::MemTable *>{WorkPage->Table()};
        });
    };
    // Nobody else tells a new operator how to log in.
    const QString told = m_adding ? newOperatorPasswordText(m_oper->OperPWD) : QString();
    if (!SaveObject(QStringLiteral("操作员"), store, told))
        return false;
    // With the flag still set, the next save would find the row just stored through isOperator and
    // refuse it as a duplicate.
    m_adding = false;  // the row exists now: saving again updates it
    ShowOperator();    // as stored, with what the conflict dialog chose
    return true;
}

} // namespace zelkor::client
