// Roles: the role object, the role dialog and the role list against the real server.
#include "client/admin/adminwindows.h"
#include "client/admin/editgrid.h"
#include "client/admin/rightchecklist.h"
#include "client/admin/tests/admintesting.h"
#include "client/admin/tfrmroleinfo.h"
#include "client/admin/tfrmrolelist.h"
#include "client/admin/troledata.h"
#include "client/admin/workitemspage.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/registry/formregistry.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modalboxanswerer.h"
#include "client/framework/testing/modaldriver.h"
#include "platform/data/memtable.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <memory>

namespace roles_test {

using admin_testing::Rows;
using zelkor::client::TFrmRoleInfo;
using zelkor::client::TFrmRoleList;
using zelkor::client::TRoleData;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalBoxAnswerer;
using zelkor::client::testing::ModalDriver;

// The operator that the deletion test links to a role in OPERROLE and whose rights it loads; the
// inserted row and both loads have to name the same id.
constexpr int kZhang = 2;

// An account without roles, two works in the catalogue.
void emptyRoles(ClientFixture &f)
{
    // Rows that refer to a role go before ROLEINFO, so the order also holds where a foreign key
    // ties them to it.
    for (const char *table : {"OPERROLE", "ROLEWORK", "ROLERIGHT", "ROLEINFO"})
        f.execOnAccount(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    // The ids are fixed because a test relies on them: a grid row with the name 拜访客户 must be
    // stored with WORKID 11.
    f.execOnAccount(QStringLiteral("INSERT INTO WORKINFO (WORKID, WORKNAME, WORKLEVEL) VALUES (11, '拜访客户', 1)"));
    f.execOnAccount(QStringLiteral("INSERT INTO WORKINFO (WORKID, WORKNAME, WORKLEVEL) VALUES (12, '电话回访', 1)"));
}

// Reads the table itself and not a TRoleData, so a check sees what was stored. The sorting lets
// callers compare with a plain list whatever order the rows went in.
QStringList rightsOf(int roleId)
{
    return Rows(QStringLiteral("SELECT RIGHTCODE FROM ROLERIGHT WHERE ROLEID = %1 ORDER BY RIGHTCODE").arg(roleId));
}

// The dialog shown (not modal) over a role, its lists loaded.
std::unique_ptr<TFrmRoleInfo> openDialog(TRoleData &role)
{
    // The dialog gets the caller's role by address. Tests declare the role before the dialog:
    // locals are destroyed in reverse order, so the role outlives the window.
    auto dialog = std::make_unique<TFrmRoleInfo>(&role);
    dialog->show();
    return dialog;
}

// Takes one object through insert, load, a first set of rights and a changed set. In the emptied
// ROLEINFO the first role gets id 1; the second, saved from an object of its own, gets 2.
TEST(RoleData, TheFirstRoleGetsOneAndSavingSyncsTheRightsByTheirDifference)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    // A new account already holds role 1, as the list test shows, so the expected id depends on
    // this clearing.
    emptyRoles(f);

    TRoleData role;
    role.ClearRole();
    role.RoleName = QStringLiteral("销售'员");  // a quote saves as typed
    role.Note = QStringLiteral("C:\\路径");
    // SaveRole answers a text, and "0" is success. It also fills in RoleID.
    EXPECT_EQ(role.SaveRole(), QStringLiteral("0"));
    EXPECT_EQ(role.RoleID, 1);
    EXPECT_EQ(Rows(QStringLiteral("SELECT ROLEID, ROLENAME, NOTE FROM ROLEINFO")), QStringList{"1|销售'员|C:\\路径"});
    EXPECT_TRUE(rightsOf(1).isEmpty());

    ASSERT_TRUE(role.LoadRole(1));
    // EditedRights is the whole wanted set, not a list of additions: the next save, with 9001 and
    // 9003, removes 9002 because it is no longer named.
    role.EditedRights = {QStringLiteral("9001"), QStringLiteral("9002")};
    ASSERT_EQ(role.SaveRole(), QStringLiteral("0"));
    ASSERT_TRUE(role.LoadRole(1));
    EXPECT_EQ(role.RightCodes, (QStringList{"9001", "9002"}));
    EXPECT_EQ(role.RightNames.size(), 2);
    // Untick one, tick another: one row goes, one comes, the third stays as it was.
    role.EditedRights = {QStringLiteral("9001"), QStringLiteral("9003")};
    ASSERT_EQ(role.SaveRole(), QStringLiteral("0"));
    EXPECT_EQ(rightsOf(1), (QStringList{"9001", "9003"}));

    // A second new role takes the next id; a role that does not exist is not loaded.
    TRoleData second;
    second.RoleName = QStringLiteral("客服");
    ASSERT_EQ(second.SaveRole(), QStringLiteral("0"));
    EXPECT_EQ(second.RoleID, 2);
    EXPECT_FALSE(second.LoadRole(99));
    EXPECT_EQ(second.RoleID, 2) << "a role that is not found leaves the object as it was";
}

// The id of a deleted role is handed out again, so an OPERROLE row left behind would attach the
// operator to the next role. Here the old role has id 1 and right 3001, the new one takes id 1
// with right 1001, and the operator must end with neither.
TEST(RoleData, DeletingARoleTakesItFromItsOperatorsSoANewRoleWithItsIdGivesThemNothing)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    emptyRoles(f);
    TRoleData role;
    role.RoleName = QStringLiteral("旧角色");
    role.EditedRights = {QStringLiteral("3001")};
    ASSERT_EQ(role.SaveRole(), QStringLiteral("0"));
    // Has to follow SaveRole, which assigns the RoleID used in both rows.
    f.execOnAccount(QStringLiteral("INSERT INTO OPERROLE (OPERID, ROLEID) VALUES (%1, %2)").arg(kZhang).arg(role.RoleID));
    f.execOnAccount(QStringLiteral("INSERT INTO ROLEWORK (ROLEID, WORKID, NUM) VALUES (%1, 11, 2)").arg(role.RoleID));
    zelkor::client::TOperData zhang;
    ASSERT_TRUE(zhang.LoadOperatorRights(kZhang));
    // Shows that the link does grant the right; otherwise the checks for missing rights at the end
    // would also pass for an operator who was never linked.
    ASSERT_TRUE(zhang.RightCodes.contains(QStringLiteral("3001")));

    EXPECT_EQ(role.DeleteRole(role.RoleID), QStringLiteral("0"));
    TRoleData next;
    next.RoleName = QStringLiteral("新角色");
    next.EditedRights = {QStringLiteral("1001")};
    ASSERT_EQ(next.SaveRole(), QStringLiteral("0"));
    EXPECT_EQ(next.RoleID, role.RoleID) << "the id of the deleted role is taken again";
    // Loaded into the same object, so the load must also drop the 3001 it held before.
    ASSERT_TRUE(zhang.LoadOperatorRights(kZhang));
    EXPECT_FALSE(zhang.RightCodes.contains(QStringLiteral("1001")));
    EXPECT_FALSE(zhang.RightCodes.contains(QStringLiteral("3001")));
    EXPECT_TRUE(Rows(QStringLiteral("SELECT * FROM ROLEWORK")).isEmpty());
}

TEST(RoleInfo, OffersLevelZeroRightsAndSavesANewRoleTwiceAsOneWithItsWorkItems)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    emptyRoles(f);
    // The counterexample: with RIGHTLEVEL 1 it must stay out of the list, while 1002 and 9026 are
    // offered.
    f.execOnAccount(QStringLiteral("INSERT INTO RIGHTINFO (RIGHTCODE, RIGHTNAME, RIGHTLEVEL) VALUES ('8888', '内部', 1)"));

    TRoleData role;
    role.ClearRole();
    auto dialog = openDialog(role);
    const QStringList offered = dialog->LVRight->Codes();
    EXPECT_TRUE(offered.contains(QStringLiteral("1002")));
    EXPECT_TRUE(offered.contains(QStringLiteral("9026")));
    EXPECT_FALSE(offered.contains(QStringLiteral("8888")));
    EXPECT_EQ(dialog->Lb_RoleID->text(), QString()) << "a new role has no id yet";

    // Has to exist before the first SaveClick, since it answers the message boxes that would
    // otherwise wait for a person, and it collects their texts.
    ModalBoxAnswerer answerer;
    // A blank name is refused first.
    EXPECT_FALSE(dialog->SaveClick());
    EXPECT_EQ(answerer.texts(), QStringList{"角色名称 不能为空！"});
    dialog->cxRoleName->setText(QStringLiteral("区域经理"));
    dialog->btnSelectAll->click();
    dialog->btnSelectNone->click();
    dialog->LVRight->SetTicked({QStringLiteral("3001"), QStringLiteral("3002")});
    dialog->WorkPage->AddRow();
    // AddRow opens a row for editing. Column 1 takes the work's name and column 2 its count;
    // saving turns the name into WORKID 11.
    auto *model = dialog->WorkPage->Grid->gridModel();
    ASSERT_TRUE(model->setData(model->index(model->editingRow(), 1), QStringLiteral("拜访客户")));
    ASSERT_TRUE(model->setData(model->index(model->editingRow(), 2), QStringLiteral("5")));
    answerer.boxes.clear();
    ASSERT_TRUE(dialog->SaveClick());
    EXPECT_EQ(answerer.texts(), QStringList{"角色信息 数据保存完成！"});
    EXPECT_EQ(dialog->Lb_RoleID->text(), QStringLiteral("1"));
    // Saving again updates the same role.
    dialog->cxNote->setText(QStringLiteral("第二次"));
    ASSERT_TRUE(dialog->SaveClick());
    // A second insert would show here as another row with id 2.
    EXPECT_EQ(Rows(QStringLiteral("SELECT ROLEID, ROLENAME, NOTE FROM ROLEINFO")), QStringList{"1|区域经理|第二次"});
    EXPECT_EQ(rightsOf(1), (QStringList{"3001", "3002"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT ROLEID, WORKID, NUM FROM ROLEWORK")), QStringList{"1|11|5"});
}

TEST(RoleInfo, RefusesWhatTheDatabaseCouldNotTakeWithAClearMessage)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    emptyRoles(f);
    // An empty work adds no grid row. The long name has 51 characters, one over the limit.
    const struct {
        const char *what;
        QString name;
        QString work;
        QString num;
        const char *warning;
    } cases[] = {
        {"long name", QString(51, QLatin1Char('x')), {}, {}, "角色名称 的长度不能超过50个字符！"},
        {"unknown work", QStringLiteral("甲"), QStringLiteral("不存在的工作"), {}, "工作内容[不存在的工作]不存在，请从列表中选择！"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TRoleData role;
        auto dialog = openDialog(role);
        ModalBoxAnswerer answerer;
        dialog->cxRoleName->setText(c.name);
        if (!c.work.isEmpty()) {
            dialog->WorkPage->AddRow();
            auto *model = dialog->WorkPage->Grid->gridModel();
            ASSERT_TRUE(model->setData(model->index(model->editingRow(), 1), c.work));
        }
        EXPECT_FALSE(dialog->SaveClick());
        EXPECT_EQ(answerer.texts(), QStringList{QString::fromUtf8(c.warning)});
        // In the second case the name is valid, so a role stored before its work items were
        // checked would show up here.
        EXPECT_TRUE(Rows(QStringLiteral("SELECT * FROM ROLEINFO")).isEmpty()) << "nothing was written";
    }
    // Letters in the count are refused in the cell, in Chinese (the data layer's words go to the log).
    TRoleData role;
    auto dialog = openDialog(role);
    ModalBoxAnswerer answerer;
    dialog->WorkPage->AddRow();
    auto *model = dialog->WorkPage->Grid->gridModel();
    EXPECT_FALSE(model->setData(model->index(model->editingRow(), 2), QStringLiteral("12ab")));
    EXPECT_EQ(answerer.texts(), QStringList{"输入的数据无效，请重新输入！"});
}

TEST(RoleList, ListsRolesInFourViewStylesAndModifiesAndDeletesTheSelectedOne)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    zelkor::client::RegisterAdminWindows();
    std::unique_ptr<QWidget> tab(zelkor::client::FormRegistry::CreateTab(QStringLiteral("TFrmRoleList")));
    auto *list = qobject_cast<TFrmRoleList *>(tab.get());
    ASSERT_NE(list, nullptr);
    // The unique_ptr owns the window. With delete-on-close left on, the close() near the end would
    // lead to a second deletion.
    list->setAttribute(Qt::WA_DeleteOnClose, false);
    list->show();
    EXPECT_EQ(list->windowTitle(), QStringLiteral("角色信息维护"));
    // The columns are name, id and note; SelectItem(1, ...) below therefore finds a row by its id.
    EXPECT_EQ(list->ItemTexts(), QStringList{"系统管理员|1|拥有全部权限"});
    for (int style = 0; style < 4; ++style) {
        list->SetViewStyle(style);
        EXPECT_EQ(list->cxListView1->isVisible(), style == 3);
        EXPECT_EQ(list->cxIconView->count(), 1);
    }

    {
        ModalDriver<TFrmRoleInfo> driver;
        list->tbModify->trigger();
        list->tbDelete->trigger();  // nothing selected: nothing happens
        EXPECT_EQ(driver.warnings, QStringList{"请先选择要修改的角色"});
        EXPECT_TRUE(driver.questions.isEmpty());
    }
    f.execOnAccount(QStringLiteral("INSERT INTO ROLEINFO (ROLEID, ROLENAME) VALUES (7, '临时')"));
    list->tbRefresh->trigger();
    ASSERT_TRUE(list->SelectItem(1, QStringLiteral("7")));
    {
        QString shownName;
        ModalDriver<TFrmRoleInfo> driver([&](TFrmRoleInfo *dialog) {
            shownName = dialog->cxRoleName->text();
            // Ends the modal dialog. trigger() returns only after that, so shownName is set when
            // it is checked.
            dialog->btnCancel->click();
        });
        list->tbModify->trigger();
        EXPECT_EQ(shownName, QStringLiteral("临时"));
    }
    // Deleted by another client before 修改: said so, and the list is read again.
    f.execOnAccount(QStringLiteral("DELETE FROM ROLEINFO WHERE ROLEID = 7"));
    {
        ModalDriver<TFrmRoleInfo> driver;
        list->tbModify->trigger();
        EXPECT_EQ(driver.windows, 0);
        EXPECT_EQ(driver.warnings, QStringList{"角色[临时]已不存在或无法读取，请刷新后重试！"});
    }
    // Role 7 has left the list without a press of tbRefresh.
    EXPECT_EQ(list->ItemCount(), 1);
    ASSERT_TRUE(list->SelectItem(1, QStringLiteral("1")));
    {
        ModalDriver<TFrmRoleInfo> driver;
        list->tbDelete->trigger();
        EXPECT_EQ(driver.questions, QStringList{"您确定要删除 角色[系统管理员] 吗？"});
        EXPECT_EQ(driver.warnings, QStringList{"角色 数据删除完成！"});
    }
    EXPECT_EQ(list->ItemCount(), 0);
    // Closing comes before the log is read, because the note about leaving is among those
    // expected.
    list->close();
    const QStringList notes = admin_testing::LogNotes();
    EXPECT_TRUE(notes.contains(QStringLiteral("进入角色信息维护")));
    EXPECT_TRUE(notes.contains(QStringLiteral("退出角色信息维护")));
}

} // namespace roles_test
