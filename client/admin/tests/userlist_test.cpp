// The employee list and the boss view against the real server: the
// department subtree, the quick search, the departed filter and "查询(R)",
// deletion with its checks, the drill-down of both windows to every target,
// and the boss view's buttons and mass message.
#include "client/admin/employeewindows.h"
#include "client/admin/tests/employeetesting.h"
#include "client/admin/tfrm_laoban.h"
#include "client/admin/tfrm_workinfo.h"
#include "client/admin/tfrmuserinfo.h"
#include "client/admin/tfrmuserlist.h"
#include "client/framework/mainwindow/tabhost.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/uitesting.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datatreelist.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace userlist_test {

using admin_testing::Rows;
using employee_testing::Employee;
using employee_testing::LogInAdmin;
using employee_testing::OtherWindows;
using employee_testing::SeedDept;
using employee_testing::SeedEmployees;
using employee_testing::StandIn;
using zelkor::client::DM;
using zelkor::client::FormRegistry;
using zelkor::client::TFrm_LaoBan;
using zelkor::client::TFrm_WorkInfo;
using zelkor::client::TFrmUserInfo;
using zelkor::client::TFrmUserList;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalDriver;
using zelkor::client::testing::NoticeShown;
using zelkor::client::testing::TypeText;

// Runs the employee list and the boss view through their real widgets on seeded data, then
// compares the rows, the stored counts and the dialogs or windows that came up. Both windows show
// the one table DM->dtUserList, so the helpers read names from it and move its current row, and a
// test picks its row after opening the window. A test logs in after its first seeding and then
// opens the window. Whatever records dialogs or opened windows has to exist before the action that
// brings them up.
template <typename W>
std::unique_ptr<W> openTab(const QString &className, int viewMode = 0)
{
    zelkor::client::RegisterEmployeeWindows();
    zelkor::client::WindowRequest request;
    request.viewMode = viewMode;
    std::unique_ptr<QWidget> tab(FormRegistry::CreateTab(className, request));
    std::unique_ptr<W> list(qobject_cast<W *>(tab.release()));
    EXPECT_NE(list, nullptr);
    // The returned unique_ptr owns the window. With delete-on-close left on, a test that closes
    // the window would have it destroyed twice.
    list->setAttribute(Qt::WA_DeleteOnClose, false);
    list->show();
    // Runs the events queued by showing the window, so that callers start from a settled list.
    QApplication::processEvents();
    return list;
}

// The names the list shows, in order.
QStringList shownNames()
{
    // Takes the names from the shared table, not from the grid's cells, so the result reflects the
    // filter and the order of the data itself.
    QStringList names;
    for (int r = 0; r < DM->dtUserList->rowCount(); ++r)
        names << DM->dtUserList->value(r, DM->dtUserList->fieldIndex(QStringLiteral("USERNAME"))).toString();
    return names;
}

// Selects the rows of the given ids in the grid. Each locate moves the table's current row, so the
// last id given is the one the table was left on: {1, 51} selects both and makes 51 current. The
// deletion test depends on that order. A missing id ends this helper early, before anything is
// selected.
void selectRowsOf(TFrmUserList *list, const QList<int> &ids)
{
    // The rows first: moving the table moves the grid's selection.
    QList<int> rows;
    for (int id : ids) {
        ASSERT_TRUE(DM->dtUserList->locate({QStringLiteral("USERID")}, {id}));
        rows << DM->dtUserList->currentRow();
    }
    auto *selection = list->cxGrid1DBTableView1->selectionModel();
    // Drops the selection that the locates above left behind, so that exactly the requested rows
    // are selected.
    selection->clearSelection();
    for (int row : rows)
        selection->select(list->cxGrid1DBTableView1->model()->index(row, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Builds a tree three levels deep, 30 over 31 over 32, with 33 beside it as a second top
// department, and puts one employee in each. Choosing 30 must therefore show three names, 31 two
// and 33 one.
TEST(UserList, ADepartmentShowsItsWholeSubtreeAndTheSearchBoxSearchesAll)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    SeedDept(f, 30, QStringLiteral("总部"), 0);
    SeedDept(f, 31, QStringLiteral("销售部"), 30);
    SeedDept(f, 32, QStringLiteral("华东组"), 31);
    SeedDept(f, 33, QStringLiteral("财务部"), 0);
    // The fields are id, number, name, state and department; the fourth value 1 is the state that
    // the ticked departed filter lets through.
    SeedEmployees(f, {{10, QStringLiteral("a"), QStringLiteral("总部甲"), 1, 30},
                      {11, QStringLiteral("b"), QStringLiteral("销售乙"), 1, 31},
                      {12, QStringLiteral("c"), QStringLiteral("华东丙"), 1, 32},
                      {13, QStringLiteral("d"), QStringLiteral("财务丁"), 1, 33}});
    ASSERT_TRUE(LogInAdmin(f));
    auto list = openTab<TFrmUserList>(QStringLiteral("TFrmUserList"));
    EXPECT_EQ(list->windowTitle(), QStringLiteral("人员信息维护"));
    EXPECT_EQ(list->dxBLBAdd->text(), QStringLiteral("增加人员"));
    // Departments seeded with parent 0 hang below this root node, and its key "0" is also what the
    // cases use to ask for everybody.
    ASSERT_NE(list->TreeList->nodeOf(QStringLiteral("0")), nullptr);
    EXPECT_EQ(list->TreeList->nodeOf(QStringLiteral("0"))->text(0), QStringLiteral("部门信息"));

    const struct {
        const char *name;
        QString key;
        QStringList shown;
    } cases[] = {
        {"top department with two levels below", QStringLiteral("30"),
         {QStringLiteral("总部甲"), QStringLiteral("销售乙"), QStringLiteral("华东丙")}},
        {"middle department", QStringLiteral("31"), {QStringLiteral("销售乙"), QStringLiteral("华东丙")}},
        {"leaf", QStringLiteral("33"), {QStringLiteral("财务丁")}},
        {"root: everybody", QStringLiteral("0"),
         {QStringLiteral("管理员"), QStringLiteral("张三"), QStringLiteral("总部甲"), QStringLiteral("销售乙"),
          QStringLiteral("华东丙"), QStringLiteral("财务丁")}},
    };
    // The names are compared as ordered lists, so a wrong order fails too. The root case also
    // expects 管理员 and 张三, who are not among the four employees seeded here.
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        ASSERT_TRUE(list->TreeList->setCurrentKey(each.key));
        QApplication::processEvents();
        EXPECT_EQ(shownNames(), each.shown);
    }
    // The tree stays on 33, which holds only 财务丁. Finding 华东丙 of department 32 from there shows
    // that the search ignores the chosen department.
    ASSERT_TRUE(list->TreeList->setCurrentKey(QStringLiteral("33")));
    list->cx_PYM->setFocus();
    TypeText(list->cx_PYM, QStringLiteral("丙"));
    EXPECT_EQ(shownNames(), QStringList{QStringLiteral("华东丙")}) << "typing searches every department";
}

// The search text matches any part of a field without regard to case: "1234" is found inside
// 13912345678, and "E11" finds the number e11. A quote has to reach the query as data, because
// unescaped it would end the SQL string and break the statement.
TEST(UserList, TheSearchFindsNumberNamePhoneAndMnemonicAndTakesQuotesAsTyped)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    SeedEmployees(f, {{10, QStringLiteral("e10"), QStringLiteral("O'Brien")},
                      {11, QStringLiteral("e11"), QStringLiteral("李四"), 1, 0, QStringLiteral("13912345678")},
                      {12, QStringLiteral("e12"), QStringLiteral("王五")}});
    // Written straight to the table so that the mnemonic is surely in lower case; the search for
    // "WW" then has to ignore case on the stored side as well.
    f.execOnAccount(QStringLiteral("UPDATE USERINFO SET USERPYM = 'ww' WHERE USERID = 12"));
    ASSERT_TRUE(LogInAdmin(f));
    auto list = openTab<TFrmUserList>(QStringLiteral("TFrmUserList"));
    const struct {
        const char *name;
        QString text;
        QStringList shown;
    } cases[] = {
        {"a quote", QStringLiteral("O'B"), {QStringLiteral("O'Brien")}},
        {"number", QStringLiteral("E11"), {QStringLiteral("李四")}},
        {"phone", QStringLiteral("1234"), {QStringLiteral("李四")}},
        {"mnemonic stored in lower case", QStringLiteral("WW"), {QStringLiteral("王五")}},
        {"a percent stays a wildcard", QStringLiteral("e1%"), {QStringLiteral("O'Brien"), QStringLiteral("李四"), QStringLiteral("王五")}},
        {"nothing found", QStringLiteral("不存在'"), {}},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.name);
        // No events are processed before the names are read, so the search has to run within the
        // text change itself. Each case replaces the previous text, and the last one expects an
        // empty list.
        list->cx_PYM->setText(each.text);
        EXPECT_EQ(shownNames(), each.shown);
    }
}

// States 1, 2 and 0 are seeded once each. The ticked box lets through only state 1, so the
// imported employee with state 0 is hidden along with the departed one.
TEST(UserList, DepartedEmployeesAreHiddenUntilUntickedOrFindShowsEverybody)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    SeedEmployees(f, {{10, QStringLiteral("a"), QStringLiteral("在职甲"), 1},
                      {11, QStringLiteral("b"), QStringLiteral("离职乙"), 2},
                      {12, QStringLiteral("c"), QStringLiteral("导入丙"), 0}});
    ASSERT_TRUE(LogInAdmin(f));
    auto list = openTab<TFrmUserList>(QStringLiteral("TFrmUserList"));
    EXPECT_TRUE(list->cxNoLeave->isChecked());
    EXPECT_EQ(shownNames(), (QStringList{QStringLiteral("管理员"), QStringLiteral("张三"), QStringLiteral("在职甲")}));
    list->cxNoLeave->click();
    // The three seeded here plus 管理员 and 张三 make five; with the box ticked again the states 2 and
    // 0 drop out and three remain.
    EXPECT_EQ(shownNames().size(), 5);
    list->cxNoLeave->click();
    EXPECT_EQ(shownNames().size(), 3);
    // Another client adds an employee: "查询(R)" reads the list again and shows everybody.
    SeedEmployees(f, {{13, QStringLiteral("d"), QStringLiteral("新来丁"), 1}});
    // The second click has just put the filter back, so six names, 离职乙 among them, mean that this
    // action lifts the filter as well as reading the new row.
    list->dxBLBFind->trigger();
    EXPECT_EQ(shownNames().size(), 6);
    EXPECT_TRUE(shownNames().contains(QStringLiteral("离职乙")));
    EXPECT_TRUE(shownNames().contains(QStringLiteral("新来丁")));
}

// Goes through the refusals first and the successful deletions last, since the later blocks need
// the big department still complete. The stored count is compared after the refusals to show that
// none of them removed a row.
TEST(UserList, DeletionRefusesAdminAndTooManyIdsAndShowsTheServersRefusal)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    SeedDept(f, 40, QStringLiteral("大部门"), 0);
    SeedDept(f, 41, QStringLiteral("小部门"), 0);
    // 399 four-digit ids and two five-digit ones in the big department.
    f.execOnAccount(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1000; BEGIN WHILE (I < 1399) DO BEGIN "
        "INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERSTATE, USERTYPE, USERDEPT) VALUES (:I, 'N' || :I, 'P' || :I, 1, 1, 40); "
        "I = I + 1; END END"));
    SeedEmployees(f, {{10000, QStringLiteral("n10000"), QStringLiteral("P10000"), 1, 40},
                      {10001, QStringLiteral("n10001"), QStringLiteral("P10001"), 1, 40},
                      {50, QStringLiteral("op"), QStringLiteral("操作员戊"), 1, 41},
                      {51, QStringLiteral("x"), QStringLiteral("普通己"), 1, 41}});
    // This row makes employee 50 a system operator, which is the reason for the server's refusal
    // further down.
    f.execOnAccount(QStringLiteral("INSERT INTO OPERINFO (OPERID, OPERNO, OPERNAME, OPERPWD, ISUSE) VALUES (50, 'op', '操作员戊', '', 1)"));
    ASSERT_TRUE(LogInAdmin(f));
    auto list = openTab<TFrmUserList>(QStringLiteral("TFrmUserList"));
    // Asks the database anew on each call instead of counting the shown rows. Contact persons have
    // USERTYPE 2 and are left out of the count.
    const auto stored = [] { return Rows(QStringLiteral("SELECT COUNT(*) FROM USERINFO WHERE USERTYPE = 1")).value(0).toInt(); };
    const int before = stored();

    {
        SCOPED_TRACE("ADMIN current");
        // The root shows everybody, so that ADMIN with id 1 can be located and selected.
        list->TreeList->setCurrentKey(QStringLiteral("0"));
        selectRowsOf(list.get(), {1});
        // The driver has to exist before the action is triggered, because it answers the dialogs
        // that come up meanwhile. Each block makes its own, so messages from one case do not show
        // up in the next.
        ModalDriver<QWidget> driver;
        list->dxBLBDelete->trigger();
        EXPECT_EQ(driver.warnings, QStringList{QStringLiteral("超级用户无法删除！")});
    }
    {
        SCOPED_TRACE("ADMIN selected with another current");
        // With 51 last, the current row is not ADMIN. The check of the current row lets this pass,
        // and ADMIN is only noticed in the selection, after the question about two people has been
        // answered.
        selectRowsOf(list.get(), {1, 51});
        ModalDriver<QWidget> driver;
        list->dxBLBDelete->trigger();
        EXPECT_EQ(driver.questions, QStringList{QStringLiteral("您确定要删除当前选择的2个人员信息吗？")});
        EXPECT_EQ(driver.warnings, QStringList{QStringLiteral("超级用户不能被选择，请重新选择人员！")});
    }
    {
        SCOPED_TRACE("refused by the server's check");
        list->TreeList->setCurrentKey(QStringLiteral("41"));
        selectRowsOf(list.get(), {50});
        ModalDriver<QWidget> driver;
        list->dxBLBDelete->trigger();
        // A single selected employee is named in the question, while several are given as a
        // number.
        EXPECT_EQ(driver.questions, QStringList{QStringLiteral("您确定要删除当前选择的人员信息【操作员戊】吗？")});
        EXPECT_EQ(driver.warnings, QStringList{QStringLiteral("员工“操作员戊”是系统操作员，不能删除！")});
    }
    EXPECT_EQ(stored(), before);
    {
        SCOPED_TRACE("2001 characters of ids");
        list->TreeList->setCurrentKey(QStringLiteral("40"));
        // 399 rows from the block plus the two five-digit ones. The next two cases compute their
        // lengths from these ids.
        ASSERT_EQ(DM->dtUserList->rowCount(), 401);
        QList<int> ids;
        for (int id = 1000; id < 1398; ++id)
            ids << id;
        // 398 four-digit ids make 1592 characters, two five-digit ids 10, and the 399 commas
        // between 400 ids bring the total to 2001, one more than is accepted.
        ids << 10000 << 10001;
        selectRowsOf(list.get(), ids);
        ModalDriver<QWidget> driver;
        list->dxBLBDelete->trigger();
        EXPECT_EQ(driver.warnings, QStringList{QStringLiteral("当前选择的人员数量过多，不能删除，请重新选择！")});
    }
    EXPECT_EQ(stored(), before);
    {
        SCOPED_TRACE("2000 characters of ids");
        QList<int> ids;
        for (int id = 1000; id < 1399; ++id)
            ids << id;
        // 399 four-digit ids make 1596 characters, the five-digit id 5, and 399 commas bring the
        // total to 2000. It is again 400 people, so the limit is on the length of the id text and
        // not on the number of rows.
        ids << 10000;
        selectRowsOf(list.get(), ids);
        ModalDriver<QWidget> driver;
        list->dxBLBDelete->trigger();
        EXPECT_TRUE(driver.warnings.isEmpty()) << driver.warnings.join('|').toStdString();
    }
    // All 400 are gone from the database, and the list has been read again without them; only
    // 10001 was not selected.
    EXPECT_EQ(stored(), before - 400);
    EXPECT_EQ(shownNames(), QStringList{QStringLiteral("P10001")});
    // The one left goes with its contact person.
    f.execOnAccount(QStringLiteral("INSERT INTO USERINFO (USERID, USERNAME, USERTYPE, USERPARENT) VALUES (60, '家属', 2, 10001)"));
    selectRowsOf(list.get(), {10001});
    ModalDriver<QWidget> driver;
    list->dxBLBDelete->trigger();
    // The contact person points to 10001 through USERPARENT and was never selected, so a count of
    // 0 means the deletion took the dependent row too.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM USERINFO WHERE USERID IN (60, 10001)")), QStringList{QStringLiteral("0")});
}

// The card is modal, so the callback given to the driver fills it in while trigger() is still
// running. The checks after the trigger see the list as it is once the card has closed.
TEST(UserList, AddingAndModifyingRunTheCardAndReadTheListAgain)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    SeedEmployees(f, {{10, QStringLiteral("a"), QStringLiteral("甲")}});
    ASSERT_TRUE(LogInAdmin(f));
    auto list = openTab<TFrmUserList>(QStringLiteral("TFrmUserList"));
    {
        ModalDriver<TFrmUserInfo> driver([](TFrmUserInfo *card) {
            EXPECT_EQ(card->Mode, 1);
            card->EdtUSERNAME->setFocus();
            TypeText(card->EdtUSERNAME, QStringLiteral("新员工"));
            card->EdtUSERNO->setFocus();
            // Selects whatever number the card already holds, so that typing replaces it instead
            // of adding to it.
            card->EdtUSERNO->selectAll();
            TypeText(card->EdtUSERNO, QStringLiteral("xyg"));
            card->tbSaveClose->trigger();
            // If saving leaves the card open, it is closed here; otherwise the modal loop would go
            // on and the test would hang.
            if (card->isVisible())
                card->tbClose->trigger();
        });
        list->dxBLBAdd->trigger();
        EXPECT_EQ(driver.windows, 1);
    }
    // Reads the current row: after adding, the list must stand on the new employee.
    EXPECT_EQ(DM->dtUserList->value(QStringLiteral("USERNAME")).toString(), QStringLiteral("新员工"));
    // Modifying works on the current row, which is still the new employee, so the table is moved
    // to 10 first.
    ASSERT_TRUE(DM->dtUserList->locate({QStringLiteral("USERID")}, {10}));
    {
        ModalDriver<TFrmUserInfo> driver([](TFrmUserInfo *card) {
            EXPECT_EQ(card->Mode, 2);
            EXPECT_EQ(card->RecordID, 10);
            card->EdtUSERDUTY->setFocus();
            // The duty is a combo box, so the text is typed into its inner line edit.
            TypeText(card->EdtUSERDUTY->lineEdit(), QStringLiteral("经理"));
            card->tbSaveClose->trigger();
            if (card->isVisible())
                card->tbClose->trigger();
        });
        list->dxBLBModify->trigger();
        EXPECT_EQ(driver.windows, 1);
    }
    // Reading the list again must not lose the place: the row is still 10 and already shows the
    // new duty.
    EXPECT_EQ(DM->dtUserList->value(QStringLiteral("USERID")).toInt(), 10);
    EXPECT_EQ(DM->dtUserList->value(QStringLiteral("USERDUTY")).toString(), QStringLiteral("经理"));
}

// Picks the work content in the picker the drill-down opens.
void drillDown(TFrmUserList *list, const QString &kind)
{
    // Prepared before the click below, which opens the picker and returns only when it has closed.
    ModalDriver<TFrm_WorkInfo> driver([kind](TFrm_WorkInfo *picker) {
        auto *table = picker->cxGrid1DBTableView1->table();
        ASSERT_TRUE(table->locate({QStringLiteral("DTVALUE")}, {kind}));
        // Calls the double-click handler directly; it takes the row that the locate above made
        // current.
        picker->cxGrid1DBTableView1DblClick();
    });
    list->cxGrid1DBTableView1CellClick(QStringLiteral("工作详情"));
    // Exactly one picker must have opened; without this check a click that did nothing would go
    // unnoticed here.
    EXPECT_EQ(driver.windows, 1);
}

// Builds the picker without showing it, so its table has to be filled by construction alone. The
// comparison covers the order of the entries as well as their texts.
TEST(UserList, ThePickerListsTheSevenWorkContents)
{
    ClientFixture f;
    ASSERT_TRUE(LogInAdmin(f));
    TFrm_WorkInfo picker;
    QStringList values;
    auto *table = picker.cxGrid1DBTableView1->table();
    for (int r = 0; r < table->rowCount(); ++r)
        values << table->value(r, table->fieldIndex(QStringLiteral("DTVALUE"))).toString();
    EXPECT_EQ(values, (QStringList{QStringLiteral("工作计划"), QStringLiteral("工作总结"), QStringLiteral("客户情况"),
                                   QStringLiteral("待办事件"), QStringLiteral("短消息"), QStringLiteral("提醒事件"),
                                   QStringLiteral("任务情况")}));
    EXPECT_EQ(picker.windowTitle(), QStringLiteral("工作内容"));
}

TEST(UserList, BothWindowsDrillDownToEveryTarget)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    SeedEmployees(f, {{10, QStringLiteral("a"), QStringLiteral("甲")}});
    ASSERT_TRUE(LogInAdmin(f));
    const struct {
        QString kind, window;
        bool tab;
        QString extraKey;
        QVariant extraValue;  // what the window is asked for
        bool mutedInBossView;  // the boss view hides the list's editing buttons
    } cases[] = {
        {QStringLiteral("工作计划"), QStringLiteral("TFrmWorkPlanList"), true, QStringLiteral("FindText"), QStringLiteral("甲"), true},
        {QStringLiteral("工作总结"), QStringLiteral("TFrmWorkSummaryList"), true, QStringLiteral("FindText"), QStringLiteral("甲"), true},
        {QStringLiteral("客户情况"), QStringLiteral("TFrmClientList"), true, QStringLiteral("FilterByUserName"), QStringLiteral("甲"), true},
        {QStringLiteral("任务情况"), QStringLiteral("TFrm_AllTaskList"), true, QStringLiteral("extraWhere"), QStringLiteral(" And  ownerid = 10"), false},
        {QStringLiteral("待办事件"), QStringLiteral("TFrm_ForTodo"), false, QStringLiteral("userId"), 10, false},
        {QStringLiteral("短消息"), QStringLiteral("TFrm_UserSMS"), false, QStringLiteral("userId"), 10, false},
        {QStringLiteral("提醒事件"), QStringLiteral("TFrm_Reminder"), false, QStringLiteral("userId"), QVariant(), false},
    };
    for (const bool boss : {false, true}) {
        for (const auto &each : cases) {
            SCOPED_TRACE((each.kind + (boss ? QStringLiteral(" from the boss view") : QString())).toStdString());
            // The target is registered either as a tab or as a separate window. A new recorder for
            // each round starts with no recorded openings and no tab left from the round before.
            OtherWindows others(each.tab ? QStringList{each.window} : QStringList{},
                                each.tab ? QStringList{} : QStringList{each.window});
            std::unique_ptr<TFrmUserList> list =
                boss ? std::unique_ptr<TFrmUserList>(openTab<TFrm_LaoBan>(QStringLiteral("TFrm_LaoBan"), 2))
                     : openTab<TFrmUserList>(QStringLiteral("TFrmUserList"));
            list->TreeList->setCurrentKey(QStringLiteral("0"));
            // The drill-down is about the current employee, so the name 甲 and the id 10 in the
            // expected requests come from this row.
            ASSERT_TRUE(DM->dtUserList->locate({QStringLiteral("USERID")}, {10}));
            drillDown(list.get(), each.kind);
            // Stops the test here if nothing was opened, because the lines below read the first
            // entry.
            ASSERT_EQ(others.opened.size(), 1);
            EXPECT_EQ(others.opened[0].first, each.window);
            const auto &request = others.opened[0].second;
            // The reminder expects an invalid value, which is what a lookup gives for an absent
            // key, so its request carries no user id. The task filter is compared as exact text,
            // including its two spaces.
            EXPECT_EQ(request.extra.value(each.extraKey), each.extraValue);
            // An absent key reads as false, so the plain list may simply leave it out.
            EXPECT_EQ(request.extra.value(QStringLiteral("HideEditButtons")).toBool(), boss && each.mutedInBossView);
            if (each.tab) {
                // One page is there from the start, so two means that the target added exactly
                // one.
                EXPECT_EQ(others.pages.count(), 2) << "shown in a new tab";
                // Again while the tab is open: only activated; the boss view searches the plans or summaries again.
                others.pages.setCurrentIndex(0);
                drillDown(list.get(), each.kind);
                EXPECT_EQ(others.opened.size(), 1);
                EXPECT_EQ(others.pages.currentIndex(), 1);
                // The page is only a sheet; the window that records the searches sits inside it.
                auto *standIn = qobject_cast<StandIn *>(
                    static_cast<zelkor::client::TMycxTabSheet *>(others.pages.widget(1))->ControlForm());
                ASSERT_NE(standIn, nullptr);
                // Only the plans and summaries are asked for by FindText. Their first opening
                // carries the name in the request and records no search, so the single entry comes
                // from the second drill-down.
                const bool searched = boss && each.extraKey == QLatin1String("FindText");
                EXPECT_EQ(standIn->searches, searched ? QStringList{QStringLiteral("甲")} : QStringList{});
            }
        }
    }
}

// Checks which parts of the inherited list the boss view hides, then the difference between its
// button, which addresses all selected employees, and the list's message column, which addresses
// one.
TEST(UserList, TheBossViewHidesTheMaintenanceAndSendsOneMessageToTheSelection)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    SeedEmployees(f, {{10, QStringLiteral("a"), QStringLiteral("甲")}, {11, QStringLiteral("b"), QStringLiteral("乙")}});
    ASSERT_TRUE(LogInAdmin(f));
    OtherWindows others({}, {QStringLiteral("TFrmNewsCommInfo")});
    auto boss = openTab<TFrm_LaoBan>(QStringLiteral("TFrm_LaoBan"), 2);
    EXPECT_EQ(boss->windowTitle(), QStringLiteral("员工界面"));
    for (QAction *action : {boss->dxBLBAdd, boss->dxBLBModify, boss->dxBLBDelete, boss->dxBLBBrowser})
        EXPECT_FALSE(action->isVisible()) << action->objectName().toStdString();
    for (QAction *action : {boss->dxBLBFind, boss->dxBBCfg, boss->dxBLBExit})
        EXPECT_TRUE(action->isVisible()) << action->objectName().toStdString();
    // Columns are looked up by field name, so the check does not depend on their position in the
    // grid.
    for (const char *field : {"USERSEX", "USERSTATE", "CONTACTPHONE", "USERQQ", "USEREMAIL", "HOMEADDRESS", "BIRTHDATE",
                              "ENTRYDATE", "DIMISSIONDATE"})
        EXPECT_TRUE(boss->cxGrid1DBTableView1->isColumnHidden(boss->cxGrid1DBTableView1->columnOf(QLatin1String(field)))) << field;
    EXPECT_FALSE(boss->cxGrid1DBTableView1->isColumnHidden(boss->cxGrid1DBTableView1->columnOf(QStringLiteral("USERNAME"))));
    EXPECT_EQ(boss->btnOK->text(), QStringLiteral("群发消息"));

    selectRowsOf(boss.get(), {10, 11});
    boss->btnOK->click();
    ASSERT_EQ(others.opened.size(), 1);
    EXPECT_EQ(others.opened[0].first, QStringLiteral("TFrmNewsCommInfo"));
    EXPECT_EQ(others.opened[0].second.mode, 1);
    // Both selected names arrive in one request, joined by a comma, and the count above shows that
    // one window was opened for the two of them.
    EXPECT_EQ(others.opened[0].second.extra.value(QStringLiteral("receiverName")).toString(), QStringLiteral("甲,乙"));
    // Several rows can be picked by hand only in this mode, and the mass message needs that.
    EXPECT_EQ(boss->cxGrid1DBTableView1->selectionMode(), QAbstractItemView::ExtendedSelection);

    // The list's own message column writes to the current employee.
    auto list = openTab<TFrmUserList>(QStringLiteral("TFrmUserList"));
    // Done after the second window is open, since both windows share the table and its current
    // row. Only 乙 may then be the receiver.
    ASSERT_TRUE(DM->dtUserList->locate({QStringLiteral("USERID")}, {11}));
    list->cxGrid1DBTableView1CellClick(QStringLiteral("发送短消息"));
    ASSERT_EQ(others.opened.size(), 2);
    EXPECT_EQ(others.opened[1].second.extra.value(QStringLiteral("receiverName")).toString(), QStringLiteral("乙"));
}

} // namespace userlist_test
