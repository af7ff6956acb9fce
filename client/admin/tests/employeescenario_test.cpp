// A person's day with the employee windows: the administrator imports a
// workbook of employees from the employee list, reads each row's result,
// finds the new employees after "查询(R)", and from 员工界面 looks through
// one employee's plans, customers and tasks.
#include "client/admin/employeewindows.h"
#include "client/admin/tests/employeetesting.h"
#include "client/admin/tfrm_laoban.h"
#include "client/admin/tfrm_workinfo.h"
#include "client/admin/tfrmimportexcel.h"
#include "client/admin/tfrmuserlist.h"
#include "client/framework/testing/modaldriver.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datatreelist.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>

#include <memory>

namespace employeescenario_test {

using employee_testing::LogInAdmin;
using employee_testing::OtherWindows;
using zelkor::client::DM;
using zelkor::client::FormRegistry;
using zelkor::client::TFrm_LaoBan;
using zelkor::client::TFrm_WorkInfo;
using zelkor::client::TFrmImportExcel;
using zelkor::client::TFrmUserList;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalDriver;

// Plays one long session on a single account, where every stage depends on what the one before it
// left. The helper creates a window from the form registry by class name, takes ownership and
// shows it, and the test uses it for the employee list and then the boss view. The import runs as
// a modal window inside the list's own action, with its steps handed to a driver beforehand. Both
// windows work on the shared employee table in DM, so the current record set by a locate carries
// over from one stage to the next.
template <typename W>
std::unique_ptr<W> tab(const QString &className, int viewMode = 0)
{
    zelkor::client::WindowRequest request;
    request.viewMode = viewMode;
    std::unique_ptr<W> window(qobject_cast<W *>(FormRegistry::CreateTab(className, request)));
    EXPECT_NE(window, nullptr);
    // The unique_ptr owns the window. With delete-on-close left on, closing it would free it once
    // and the pointer would free it a second time.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    QApplication::processEvents();
    return window;
}

TEST(EmployeeScenario, AdminImportsEmployeesFindsThemAndLooksThroughOnesWork)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    // These captions are what the matching step compares with the sheet's headings. They go into
    // the account before the login, which opens the shared tables.
    f.execOnAccount(QStringLiteral("INSERT INTO BILLCONFIG (ID, BTYPE, FORMNO, COLUMNNAME, COLUMNCNAME, ISNOTNULL, ISDISPLAY) "
                                   "VALUES (9001, 0, '1012', 'USERNAME', '人员姓名', 1, 1)"));
    f.execOnAccount(QStringLiteral("INSERT INTO BILLCONFIG (ID, BTYPE, FORMNO, COLUMNNAME, COLUMNCNAME, ISNOTNULL, ISDISPLAY) "
                                   "VALUES (9002, 0, '1012', 'DEPTNAME', '部门名称', 0, 1)"));
    ASSERT_TRUE(LogInAdmin(f));
    zelkor::client::RegisterEmployeeWindows();
    OtherWindows others({QStringLiteral("TFrmWorkPlanList"), QStringLiteral("TFrmClientList"), QStringLiteral("TFrm_AllTaskList")}, {});

    auto list = tab<TFrmUserList>(QStringLiteral("TFrmUserList"));
    QStringList resultsRead;
    {
        // The driver has to exist before the action is triggered: the modal window holds the
        // trigger call until it closes, and this callback does the person's work meanwhile.
        ModalDriver<TFrmImportExcel> driver([&](TFrmImportExcel *window) {
            EXPECT_EQ(window->lbCaption->text(), QStringLiteral("从Excle文件导入人员信息资料"));
            ASSERT_TRUE(window->OpenWorkbook(QStringLiteral(ZELKOR_IMPORT_FIXTURES "/employees.xls")));
            window->btnFieldMatchClick();
            window->btnImport->click();
            // Column 0 of the sheet table holds the result of a row. The texts are copied out here
            // because the window belongs to the list's action and is not available after the
            // trigger returns.
            for (int r = 0; r < window->AdoExcel->rowCount(); ++r)
                resultsRead << window->AdoExcel->value(r, 0).toString();
            EXPECT_EQ(window->cxGrid2DBTableView1->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("导入情况"));
            window->btnClose->click();
        });
        list->dxBBImp->trigger();
        EXPECT_EQ(driver.windows, 1);
        EXPECT_EQ(driver.questions, QStringList{QStringLiteral("确认开始导入EXCEL数据吗？")});
        EXPECT_EQ(driver.warnings, QStringList{QStringLiteral("数据导入成功！共成功导入数据 3条。")});
    }
    EXPECT_EQ(resultsRead.size(), 3);
    // The query selects a single column, so the one text returned is the bare department id, which
    // is also the key the tree is searched with below.
    const QStringList created = admin_testing::Rows(QStringLiteral("SELECT DEPTID FROM DEPTINFO WHERE DEPTNAME = '研发部'"));
    ASSERT_EQ(created.size(), 1);
    EXPECT_NE(list->TreeList->nodeOf(created.first()), nullptr) << "the department the import created is in the tree at once";
    // The list ran "查询(R)" after the import: the new employees, at work, are shown.
    ASSERT_TRUE(DM->dtUserList->locate({QStringLiteral("USERNAME")}, {QStringLiteral("张小明")}));
    // A value read without a row number comes from the current record, which the locate above has
    // put on 张小明.
    const int userId = DM->dtUserList->value(QStringLiteral("USERID")).toInt();
    EXPECT_EQ(DM->dtUserList->value(QStringLiteral("USERSTATE")).toInt(), 1);

    auto boss = tab<TFrm_LaoBan>(QStringLiteral("TFrm_LaoBan"), 2);
    EXPECT_EQ(boss->windowTitle(), QStringLiteral("员工界面"));
    // The hidden maintenance buttons leave no separator at the tool bar's start.
    for (QAction *action : boss->dxToolBar->actions()) {
        // The first visible action decides, and the loop stops there. Hidden actions before it are
        // passed over, and separators further along are allowed.
        if (action->isVisible()) {
            EXPECT_FALSE(action->isSeparator());
            break;
        }
    }
    // "隐藏已离职员工" stays ticked: the imported employees are among those shown.
    ASSERT_TRUE(boss->cxNoLeave->isChecked());
    // Cells are read by row number, which leaves the current record alone. The grid's row r is
    // taken as the table's row r.
    bool shown = false;
    for (int r = 0; r < boss->cxGrid1DBTableView1->model()->rowCount(); ++r)
        shown = shown || DM->dtUserList->value(r, DM->dtUserList->fieldIndex(QStringLiteral("USERID"))).toInt() == userId;
    EXPECT_TRUE(shown) << "the boss view shows the imported employee";
    // The current record goes back to the imported employee before the clicks, because the
    // requests checked below must carry this person's name and id.
    ASSERT_TRUE(DM->dtUserList->locate({QStringLiteral("USERID")}, {userId}));
    // The order of the kinds fixes the order of the recorded requests: plans at 0, customers at 1,
    // tasks at 2.
    for (const QString &kind : {QStringLiteral("工作计划"), QStringLiteral("客户情况"), QStringLiteral("任务情况")}) {
        ModalDriver<TFrm_WorkInfo> driver([&](TFrm_WorkInfo *picker) {
            ASSERT_TRUE(picker->cxGrid1DBTableView1->table()->locate({QStringLiteral("DTVALUE")}, {kind}));
            picker->cxGrid1DBTableView1DblClick();
        });
        boss->cxGrid1DBTableView1CellClick(QStringLiteral("工作详情"));
    }
    ASSERT_EQ(others.opened.size(), 3);
    // The windows receive the employee under different keys. Plans and customers are given the
    // name, while tasks get a piece of SQL with the id, compared to the letter, including its two
    // blanks after "And".
    EXPECT_EQ(others.opened[0].second.extra.value(QStringLiteral("FindText")).toString(), QStringLiteral("张小明"));
    EXPECT_EQ(others.opened[1].second.extra.value(QStringLiteral("FilterByUserName")).toString(), QStringLiteral("张小明"));
    EXPECT_EQ(others.opened[2].second.extra.value(QStringLiteral("extraWhere")).toString(),
              QStringLiteral(" And  ownerid = %1").arg(userId));
    EXPECT_EQ(others.pages.count(), 4) << "the workbench and three tabs";
}

} // namespace employeescenario_test
