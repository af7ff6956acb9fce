// The employee centre over the real server: the tree by view rights (quoted
// department names included), menu control and empty groups, picking an
// employee narrowing the embedded modules, lists moving between a tab and
// the centre, and a name two persons share opening nothing.
#include "client/work/tests/worktesting.h"
#include "client/work/approvalwindows.h"
#include "client/work/tfrm_membercenter.h"
#include "client/work/tfrm_plat.h"
#include "client/work/workbenchwindows.h"
#include "client/work/workwindows.h"

#include "client/customers/customerwindows.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/forms/tzkrdatalist.h"
#include "client/framework/mainwindow/tabhost.h"
#include "client/framework/mainwindow/tfrmmainform.h"
#include "client/framework/registry/formregistry.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modalboxanswerer.h"
#include "platform/data/memtable.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <memory>

namespace membercenter_test {

using zelkor::client::DM;
using zelkor::client::TFrm_MemberCenter;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalBoxAnswerer;

// The tree as "parent/child" paths in order.
QStringList paths(const QTreeWidget *tree)
{
    QStringList out;
    // The lambda calls itself, so it is held in a named std::function and captured by reference.
    // Each item is written before its children, and a top-level item has an empty prefix and so no
    // leading slash: 所有部门 holding 销售部 gives "所有部门", then "所有部门/销售部".
    std::function<void(const QTreeWidgetItem *, const QString &)> walk = [&](const QTreeWidgetItem *item,
                                                                             const QString &prefix) {
        const QString path = prefix.isEmpty() ? item->text(0) : prefix + QLatin1Char('/') + item->text(0);
        out << path;
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), path);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), QString());
    return out;
}

// Finds a node by its exact text at any depth, or answers null when there is none. Where a text
// occurs more than once, as 孙七 does under two departments, the first match is taken, so a caller
// cannot choose between them.
QTreeWidgetItem *findNode(QTreeWidget *tree, const QString &text)
{
    // Without MatchRecursive findItems looks at the top-level items alone and would miss the
    // persons, who hang below departments.
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Seeds a small company for the tests: 销售部 (5) with O'Neil组 (6) below it, operator 2 placed in
// 销售部, and four more employees spread over both departments. Login is left to each test, because
// the rights it grants have to be in the database first.
class MemberCenter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(f.ok());
        f.execOnAccount(QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME, DEPTPARENT) VALUES (5, 'D5', '销售部', 0)"));
        // The doubled quote is SQL escaping, so the stored name is O'Neil组. DEPTPARENT 5 puts it
        // below 销售部, which gives the tree a second level and any query built from the name an
        // apostrophe to cope with.
        f.execOnAccount(QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME, DEPTPARENT) VALUES (6, 'D6', 'O''Neil组', 5)"));
        f.execOnAccount(QStringLiteral("UPDATE USERINFO SET USERDEPT = 5, USERSTATE = 1 WHERE USERID = 2"));
        employee(4, "王五", 6, 1);
        employee(5, "赵六", 5, 2);   // left the company
        employee(7, "孙七", 5, 1);
        employee(8, "孙七", 6, 1);   // a second 孙七
        // One arg() call replaces every %1, so id 4 gives operator 4 with number and name 'E4'.
        for (int id : {4, 5, 7, 8})
            f.execOnAccount(QStringLiteral("INSERT INTO OPERINFO (OPERID, OPERNO, OPERNAME, ISUSE) VALUES (%1, 'E%1', 'E%1', 1)").arg(id));
    }
    // Adds one person to USERINFO; the id also makes the number, so 4 becomes 'E4'. State 1 is
    // used for present staff and 2 for 赵六, who has left. Department 0 stands for none, as no
    // DEPTINFO row has that id.
    void employee(int id, const char *name, int dept, int state)
    {
        f.execOnAccount(QStringLiteral("INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERSTATE, USERTYPE, USERDEPT) "
                                       "VALUES (%1, 'E%1', '%2', %3, 1, %4)")
                            .arg(id)
                            .arg(QString::fromUtf8(name))
                            .arg(state)
                            .arg(dept));
    }
    // Adds one right to those the operator already has; nothing is replaced, so a test that wants
    // a fresh set deletes the OPERRIGHT rows itself. The tests call it before the login that is to
    // work with the right.
    void grant(int oper, const char *right)
    {
        f.execOnAccount(QStringLiteral("INSERT INTO OPERRIGHT (OPERID, RIGHTCODE) VALUES (%1, '%2')").arg(oper).arg(QLatin1String(right)));
    }
    // Registers the windows behind the centre's modules and the main window's tabs. It has to run
    // before a test creates either of them, while its order relative to the login does not matter
    // to these tests.
    void registerModules()
    {
        zelkor::client::RegisterWorkWindows();
        zelkor::client::RegisterApprovalWindows();
        zelkor::client::RegisterCustomerWindows();
        zelkor::client::RegisterWorkbenchWindows();
    }

    void TearDown() override
    {
        // The module windows outlive the centre; they go before the fixture's data module.
        TFrm_MemberCenter::FreeLooseModuleWindows();
        // The workbench is a single shared instance that a centre embeds without owning, so it is
        // deleted here by hand.
        delete zelkor::client::Tfrm_Plat::Instance();
    }

    // As a member it is destroyed with the test object, after TearDown has returned, so the
    // windows deleted there still find their data module alive.
    ClientFixture f;
};

// Logs the same operator in once per set of rights and compares the whole tree. With 9017 all
// departments hang below one root and 赵六, who left, is missing; with 9018 the operator's own
// department is the root, 赵六 is listed and the sub-department O'Neil组 is not; with neither the
// tree is hidden.
TEST_F(MemberCenter, TheTreeFollowsTheViewRights)
{
    const struct { const char *name; QList<const char *> rights; bool treeShown; QStringList tree; } cases[] = {
        {"all departments", {"9017"}, true,
         {QStringLiteral("所有部门"), QStringLiteral("所有部门/销售部"), QStringLiteral("所有部门/销售部/O'Neil组"),
          QStringLiteral("所有部门/销售部/O'Neil组/王五"), QStringLiteral("所有部门/销售部/O'Neil组/孙七"),
          QStringLiteral("所有部门/销售部/张三"), QStringLiteral("所有部门/销售部/孙七")}},
        {"own department, the departed included", {"9018"}, true,
         {QStringLiteral("销售部"), QStringLiteral("销售部/张三"), QStringLiteral("销售部/赵六"), QStringLiteral("销售部/孙七")}},
        {"no tree", {}, false, {}},
    };
    registerModules();
    for (const auto &c : cases) {
        // Rights would otherwise pile up from case to case: the second would still hold 9017, and
        // the last would not be without rights.
        f.execOnAccount(QStringLiteral("DELETE FROM OPERRIGHT WHERE OPERID = 2"));
        for (const char *right : c.rights)
            grant(2, right);
        ASSERT_TRUE(f.LogIn(2, QStringLiteral("secret")));
        TFrm_MemberCenter centre;
        // A child widget reports isVisible() as false until its window is shown, so the centre
        // must be shown before the tree's visibility means anything.
        centre.show();
        EXPECT_EQ(centre.TreeView->isVisible(), c.treeShown) << c.name;
        if (c.treeShown) {
            QStringList tree = paths(centre.TreeView);
            QStringList expected = c.tree;
            // Both lists are sorted, so the test fixes which nodes exist and under which parent,
            // but not the order of siblings.
            std::sort(tree.begin(), tree.end());
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(tree, expected) << c.name;
        }
        // It opens with the workbench embedded.
        EXPECT_EQ(centre.CurrentModule(), 5009) << c.name;
        EXPECT_EQ(centre.CurrentWindow(), zelkor::client::Tfrm_Plat::Instance()) << c.name;
    }
}

// Covers the two ways a tree can lack nodes: a person whose department does not exist gets no node
// while the others keep theirs, and with no departments at all the root stays alone although the
// employees are still in USERINFO.
TEST_F(MemberCenter, AnEmployeeWithoutDepartmentAndAnEmptyTreeOpenNothing)
{
    grant(2, "9017");
    employee(9, "钱九", 0, 1);
    f.execOnAccount(QStringLiteral("INSERT INTO OPERINFO (OPERID, OPERNO, OPERNAME, ISUSE) VALUES (9, 'E9', 'E9', 1)"));
    ASSERT_TRUE(f.LogIn(2, QStringLiteral("secret")));
    registerModules();
    {
        // The inner block ends this centre's life before the departments are deleted, so the
        // second centre builds its tree from nothing.
        TFrm_MemberCenter centre;
        centre.show();
        EXPECT_EQ(findNode(centre.TreeView, QStringLiteral("钱九")), nullptr);
        EXPECT_NE(findNode(centre.TreeView, QStringLiteral("王五")), nullptr);
    }
    f.execOnAccount(QStringLiteral("DELETE FROM DEPTINFO"));
    // The rows were deleted directly in the database, which an already loaded table does not
    // notice. Closing it makes the next centre read the departments again.
    DM->dtDeptInfo->close();
    TFrm_MemberCenter centre;
    centre.show();
    EXPECT_EQ(paths(centre.TreeView), QStringList{QStringLiteral("所有部门")});
    // Clicking the root is no choice of a person: the picked name stays empty and the workbench
    // stays open.
    centre.TreeViewClick(centre.TreeView->topLevelItem(0));
    EXPECT_EQ(centre.PickedName(), QString());
    EXPECT_EQ(centre.CurrentModule(), 5009);
    // The items still work without a picked employee; the picked item is red.
    centre.OpenModule(3002);
    EXPECT_EQ(centre.CurrentModule(), 3002);
    // The red mark has to move with the module: 3002 now carries it, and 5009, current until this
    // point, is back to the ordinary highlight style.
    EXPECT_TRUE(centre.ItemButton(3002)->styleSheet().contains(QStringLiteral("red")));
    EXPECT_TRUE(centre.ItemButton(5009)->styleSheet().contains(QStringLiteral("highlight")));
}

// With the menu parameter set to '0', an action shows according to the operator's rights. 3001 is
// granted and ActOfficeLogList is visible; 2001 is not and ActClientList is hidden. A group left
// without visible items disappears, so three rights leave two groups.
TEST_F(MemberCenter, MenuControlHidesActionsAndEmptyGroups)
{
    f.execOnAccount(QStringLiteral("UPDATE SYSPARAMINFO SET SYSPARAMVALUE = '0' WHERE SYSPARAMNAME = '菜单控制方式'"));
    for (const char *right : {"3001", "3002", "5009"})
        grant(2, right);
    ASSERT_TRUE(f.LogIn(2, QStringLiteral("secret")));
    registerModules();
    TFrm_MemberCenter centre;
    centre.show();
    EXPECT_TRUE(centre.FindAction(QStringLiteral("ActOfficeLogList"))->isVisible());
    EXPECT_FALSE(centre.FindAction(QStringLiteral("ActClientList"))->isVisible());
    QStringList shown;
    for (QGroupBox *group : centre.Groups)
        if (group->isVisibleTo(&centre))
            shown << group->title();
    // Unlike the tree test this compares unsorted, so the order of the groups counts too.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("日常工作"), QStringLiteral("消息提醒")}));
}

// Follows a picked name into each kind of module. The workbench does not change, customers and
// office logs get a filter on their table, and plans and summaries get the name in their search
// box. The pick is tried both before a module is opened and while it is already showing.
TEST_F(MemberCenter, PickingAnEmployeeNarrowsTheModules)
{
    grant(2, "9017");
    for (const char *right : {"9001", "9002", "9003"})
        grant(2, right);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // One customer for each of two owners: 31 belongs to 王五 (4) and 32 to 张三 (2), so a filter on
    // either name leaves exactly one row.
    for (const auto &[id, owner] : {std::pair{31, 4}, std::pair{32, 2}})
        f.execOnAccount(QStringLiteral("INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CREATEUSER, CREATEDATE) "
                                       "VALUES (%1, 'C%1', '客户%1', 'K%1', %2, '%3 09:00:00')")
                            .arg(id)
                            .arg(owner)
                            .arg(today));
    ASSERT_TRUE(f.LogIn(2, QStringLiteral("secret")));
    const QString now = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 10:00:00");
    // Two logs for 张三 and one for 王五: a count of 2 further down proves the filter, since without
    // it there would be 3. The values are SQL fragments, so texts and times bring their own quotes
    // and numbers do not.
    for (int user : {2, 2, 4})
        zelkor::client::work::testing::SeedLog(f, {{"USERID", QString::number(user)}, {"SUBJECT", "'记录'"},
                                                    {"PROCSTATE", "1"}, {"CREATETIME", "'" + now + "'"},
                                                    {"STARTTIME", "'" + now + "'"}, {"ENDTIME", "'" + now + "'"}});
    registerModules();
    TFrm_MemberCenter centre;
    centre.show();

    // The workbench is only shown again.
    zelkor::client::Tfrm_Plat *plat = zelkor::client::Tfrm_Plat::Instance();
    centre.TreeViewClick(findNode(centre.TreeView, QStringLiteral("王五")));
    EXPECT_EQ(centre.CurrentWindow(), plat);
    EXPECT_EQ(centre.PickedName(), QStringLiteral("王五"));

    // Picked while the workbench is still showing, so the customer list has to take over an
    // earlier pick when it opens.
    centre.TreeViewClick(findNode(centre.TreeView, QStringLiteral("张三")));
    centre.OpenModule(2001);
    // Filters are compared as exact text, spaces included: this one starts with a blank, while the
    // office log filter below has its blank before the equals sign.
    EXPECT_EQ(DM->dtClientInfo->filter(), QStringLiteral(" username = '张三'"));
    QStringList ids;
    for (int row = 0; row < DM->dtClientInfo->rowCount(); ++row)
        ids << DM->dtClientInfo->value(row, DM->dtClientInfo->fieldIndex(QStringLiteral("CLIENTID"))).toString();
    EXPECT_EQ(ids, QStringList{QStringLiteral("32")});

    centre.OpenModule(3001);
    // Here the order is reversed: the log list is already open when the name is clicked, and the
    // click itself must set the filter.
    centre.TreeViewClick(findNode(centre.TreeView, QStringLiteral("张三")));
    EXPECT_EQ(DM->dtOfficeLogList->filter(), QStringLiteral("username ='张三'"));
    EXPECT_EQ(DM->dtOfficeLogList->rowCount(), 2);

    for (int module : {3002, 3003}) {
        centre.OpenModule(module);
        // The box is looked up once and read again after each click, so the picks must change the
        // text in the list already open rather than bring up a new window.
        auto *find = centre.CurrentWindow()->findChild<QLineEdit *>(QStringLiteral("cxFastFind"));
        ASSERT_NE(find, nullptr) << module;
        EXPECT_EQ(find->text(), QStringLiteral("张三")) << module;
        centre.TreeViewClick(findNode(centre.TreeView, QStringLiteral("王五")));
        EXPECT_EQ(find->text(), QStringLiteral("王五")) << module;
        // Leaves 张三 in the box. After the last round the summary list (3003) is current with that
        // name, which is what the checks after the loop start from.
        centre.TreeViewClick(findNode(centre.TreeView, QStringLiteral("张三")));
    }

    // Two persons named 孙七: nothing opens, the summary list keeps 张三.
    centre.TreeViewClick(findNode(centre.TreeView, QStringLiteral("孙七")));
    EXPECT_EQ(centre.CurrentWindow()->findChild<QLineEdit *>(QStringLiteral("cxFastFind"))->text(), QStringLiteral("张三"));
    // A department name matches no person: nothing opens either.
    centre.TreeViewClick(findNode(centre.TreeView, QStringLiteral("O'Neil组")));
    EXPECT_EQ(centre.CurrentWindow()->findChild<QLineEdit *>(QStringLiteral("cxFastFind"))->text(), QStringLiteral("张三"));
    // The filters belong to the data module's tables, not to the windows that show them, so they
    // are switched off explicitly.
    DM->dtClientInfo->setFiltered(false);
    DM->dtOfficeLogList->setFiltered(false);
}

// One list window travels from its tab into the centre and back. The pointer stays the same
// throughout, and the tab count and the visibility of the list's exit button show where it
// currently lives.
TEST_F(MemberCenter, AListMovesFromItsTabIntoTheCentreAndBack)
{
    grant(2, "9017");
    registerModules();
    // The main window logs in through this runner, so InitApplication signs in operator 2 without
    // a login dialog. The runner is static and captures the test object, hence the reset to an
    // empty one at the end.
    zelkor::client::TZKRMainForm::SetLoginRunner([this](QWidget *) { return f.LogIn(2, QStringLiteral("secret")); });
    auto form = std::make_unique<zelkor::client::TFrmMainForm>();
    form->exitWithoutQuestion = true;
    ASSERT_TRUE(form->InitApplication());
    form->show();
    QTabWidget *pages = form->cxPageControl();
    form->OpenTab(QStringLiteral("TFrmWorkPlanList"), QStringLiteral("工作计划"));
    // Taken with the plan list's tab already open, so this number includes it.
    const int before = pages->count();
    // Kept to recognise the window later: the centre, and after it the new tab, must hold this
    // very object and not a second plan list.
    QWidget *plans = zelkor::client::FormRegistry::CreateTab(QStringLiteral("TFrmWorkPlanList"));
    ASSERT_TRUE(zelkor::client::ActivateFormTab(QStringLiteral("TFRMWORKPLANLIST"), pages));

    form->OpenTab(QStringLiteral("TFrm_MemberCenter"), QStringLiteral("员工中心"));
    auto *centre = TFrm_MemberCenter::Instance();
    ASSERT_NE(centre, nullptr);
    centre->OpenModule(3002);
    EXPECT_EQ(centre->CurrentWindow(), plans);
    // The answer false means no tab holds the list any more; embedding it has removed the tab as
    // well.
    EXPECT_FALSE(zelkor::client::ActivateFormTab(QStringLiteral("TFRMWORKPLANLIST"), pages));
    EXPECT_EQ(pages->count(), before) << "the list's tab went, the centre's came";
    auto *list = qobject_cast<zelkor::client::TZKRDataList *>(plans);
    ASSERT_NE(list, nullptr);
    // Inside the centre the list has no exit button, since there is no tab of its own to close.
    EXPECT_FALSE(list->dxBLBExit->isVisible());

    // The main window takes the same list back into a tab of its own.
    form->OpenTab(QStringLiteral("TFrmWorkPlanList"), QStringLiteral("工作计划"));
    EXPECT_TRUE(zelkor::client::ActivateFormTab(QStringLiteral("TFRMWORKPLANLIST"), pages));
    EXPECT_TRUE(pages->currentWidget()->isAncestorOf(plans));
    // The centre's tab took the place of the list's, which kept the count at its old value; the
    // returning list now adds one.
    EXPECT_EQ(pages->count(), before + 1);
    form.reset();
    zelkor::client::TZKRMainForm::SetLoginRunner({});
}

// A list the centre narrowed to a picked employee and then opened again from
// the menu is the menu's list: its 关闭(Q) is back and the centre's search
// text or filter is gone, so it lists what its operator may see; the centre
// takes it back with its narrowing when its item is clicked again.
TEST_F(MemberCenter, AListOpenedAgainFromTheMenuIsTheMenusList)
{
    // 2001, 3001 and 3002 are also the numbers of the three modules opened below.
    for (const char *right : {"2001", "3001", "3002", "9017", "9001", "9002", "9003"})
        grant(2, right);
    const QString now = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 10:00:00");
    // One plan and one customer for each of operators 2 and 4. For the pair {2, 4} that is plan 2
    // and customer 32, both belonging to 王五, so narrowing to him leaves one of two rows.
    for (const auto &[id, user] : {std::pair{1, 2}, std::pair{2, 4}}) {
        f.execOnAccount(QStringLiteral("INSERT INTO WORKPLANINFO (ID, USERID, CREATEDATE, PLANTYPE, PLANSUBJECT) "
                                       "VALUES (%1, %2, '%3', 2, '计划%1')")
                            .arg(id)
                            .arg(user)
                            .arg(now));
        f.execOnAccount(QStringLiteral("INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CREATEUSER, CREATEDATE) "
                                       "VALUES (%1, 'C%1', '客户%1', 'K%1', %2, '%3')")
                            .arg(30 + id)
                            .arg(user)
                            .arg(now));
    }
    registerModules();
    zelkor::client::TZKRMainForm::SetLoginRunner([this](QWidget *) { return f.LogIn(2, QStringLiteral("secret")); });
    auto form = std::make_unique<zelkor::client::TFrmMainForm>();
    form->exitWithoutQuestion = true;
    ASSERT_TRUE(form->InitApplication());
    form->show();
    for (int user : {2, 4})
        zelkor::client::work::testing::SeedLog(f, {{"USERID", QString::number(user)}, {"SUBJECT", "'记录'"},
                                                    {"PROCSTATE", "1"}, {"CREATETIME", "'" + now + "'"},
                                                    {"STARTTIME", "'" + now + "'"}, {"ENDTIME", "'" + now + "'"}});
    QTabWidget *pages = form->cxPageControl();

    form->FindAction(QStringLiteral("Action1"))->trigger();
    auto *centre = TFrm_MemberCenter::Instance();
    ASSERT_NE(centre, nullptr);
    // Brings the tab that holds the centre to the front. Each round ends on the menu's tab, and
    // behind it every button of the centre would count as invisible, so the check that the exit
    // button is hidden would prove nothing.
    const auto showCentre = [&] {
        for (int i = 0; i < pages->count(); ++i)
            if (pages->widget(i)->isAncestorOf(centre))
                pages->setCurrentIndex(i);
    };
    QTreeWidgetItem *node = findNode(centre->TreeView, QStringLiteral("王五"));
    ASSERT_NE(node, nullptr);
    // A real mouse click needs the node inside the viewport, so it is scrolled there before its
    // rectangle is read.
    centre->TreeView->scrollToItem(node);
    QTest::mouseClick(centre->TreeView->viewport(), Qt::LeftButton, {}, centre->TreeView->visualItemRect(node).center());
    // This pick is made once and holds for all cases and rounds; each later click on an item
    // button has to narrow the list by it again.
    ASSERT_EQ(centre->PickedName(), QStringLiteral("王五"));

    const struct {
        const char *name;
        int module;
        const char *menuAction;
        // A pointer to a member of the data module, so the case table names a table without
        // touching it; DM->*c.table turns it into the actual one.
        zelkor::data::MemTable *zelkor::client::TDM::*table;
        bool searched;  // narrowed by the list's search; else by a local filter on its table
    } cases[] = {
        {"work plans", 3002, "ActWorkPlanList", &zelkor::client::TDM::dtWorkPlanList, true},
        {"office logs", 3001, "ActOfficeLogList", &zelkor::client::TDM::dtOfficeLogList, false},
        {"customers", 2001, "ActClientList", &zelkor::client::TDM::dtClientInfo, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        zelkor::data::MemTable *table = DM->*c.table;
        // The second round starts with the list in the menu's tab, un-narrowed, and so shows that
        // the centre can take it back and narrow it again.
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            showCentre();
            centre->ItemButton(c.module)->click();
            auto *list = qobject_cast<zelkor::client::TZKRDataList *>(centre->CurrentWindow());
            ASSERT_NE(list, nullptr);
            EXPECT_TRUE(centre->Panel2->isAncestorOf(list));
            EXPECT_FALSE(list->dxBLBExit->isVisible());
            // Stays null for the lists narrowed by a filter; it is read only where searched is
            // true.
            auto *find = c.searched ? list->findChild<QLineEdit *>(QStringLiteral("cxFastFind")) : nullptr;
            if (c.searched) {
                ASSERT_NE(find, nullptr);
                EXPECT_EQ(find->text(), QStringLiteral("王五"));
                EXPECT_EQ(table->rowCount(), 1) << "narrowed to 王五";
            } else {
                // The filters of the two tables are spaced differently, so this asks for the name
                // within the text instead of an exact match.
                EXPECT_TRUE(table->filtered() && table->filter().contains(QStringLiteral("王五")))
                    << table->filter().toStdString();
            }

            form->FindAction(QLatin1String(c.menuAction))->trigger();
            ASSERT_TRUE(pages->currentWidget()->isAncestorOf(list)) << "the menu's tab shows the list";
            EXPECT_FALSE(centre->Panel2->isAncestorOf(list));
            EXPECT_TRUE(list->dxBLBExit->isVisible()) << "关闭(Q) is back";
            if (c.searched) {
                // The search box is the same widget that held 王五 before the menu was used, so an
                // empty text means the list was cleared, not replaced.
                EXPECT_EQ(find->text(), QString());
                EXPECT_EQ(table->rowCount(), 2) << "every plan its operator may see";
            } else {
                // What matters is that the filter is switched off; its text may remain on the
                // table.
                EXPECT_FALSE(table->filtered()) << table->filter().toStdString();
            }
        }
    }
    // The main window goes first, with its tabs, and the runner that refers to this test is
    // cleared afterwards.
    form.reset();
    zelkor::client::TZKRMainForm::SetLoginRunner({});
}

} // namespace membercenter_test
