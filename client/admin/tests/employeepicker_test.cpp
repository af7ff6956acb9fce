// The employee picker as the operator card opens it, and the departments of
// one session, against the real server: the picker opens on the root of its
// department tree and lists every employee there, a click and 选择 take the
// employee of any department, and a department made on the department card
// shows at once in the picker and in the employee list's tree.
#include "client/admin/adminwindows.h"
#include "client/admin/employeewindows.h"
#include "client/admin/tests/employeetesting.h"
#include "client/admin/tfrmdeptinfo.h"
#include "client/admin/tfrmdeptlist.h"
#include "client/admin/tfrmoperinfo.h"
#include "client/admin/tfrmoperlist.h"
#include "client/admin/tfrmuserlist.h"
#include "client/framework/pickers/tfrmfinduserinfo.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/uitesting.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datatreelist.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <functional>
#include <memory>

namespace employeepicker_test {

using zelkor::client::testing::ColumnTexts;

using admin_testing::Rows;
using employee_testing::Employee;
using employee_testing::LogInAdmin;
using employee_testing::SeedDept;
using employee_testing::SeedEmployees;
using zelkor::client::DM;
using zelkor::client::FormRegistry;
using zelkor::client::TFrmDeptInfo;
using zelkor::client::TFrmDeptList;
using zelkor::client::TFrmFindUserInfo;
using zelkor::client::TFrmOperInfo;
using zelkor::client::TFrmOperList;
using zelkor::client::TFrmUserList;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalDriver;
using zelkor::client::testing::TypeText;

template <typename W>
std::unique_ptr<W> openTab(const QString &className)
{
    zelkor::client::RegisterAdminWindows();
    zelkor::client::RegisterEmployeeWindows();
    std::unique_ptr<QWidget> tab(FormRegistry::CreateTab(className));
    std::unique_ptr<W> window(qobject_cast<W *>(tab.release()));
    EXPECT_NE(window, nullptr);
    if (window) {
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
        QApplication::processEvents();
    }
    return window;
}

// Clicks the grid's row that shows the text in the field's column.
void clickRow(zelkor::widgets::DataGrid *grid, const QString &field, const QString &text)
{
    const int row = int(ColumnTexts(grid, field).indexOf(text));
    ASSERT_GE(row, 0) << text.toStdString();
    const QRect cell = grid->visualRect(grid->model()->index(row, grid->columnOf(field)));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

// The department names a tree shows, every level.
QStringList treeNames(zelkor::widgets::DataTreeList *tree)
{
    QStringList names;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        names << (*it)->text(0);
    return names;
}

// What the operator card's 选择用户 brought: the picker as it opened, and the card after it.
struct PickOutcome {
    int pickers = 0;
    QString openedOn;        // the tree's focused key when the picker showed
    QStringList listed;      // the employees it listed then
    QStringList departments; // the departments of its tree
    QString cardId, cardName;
};

// 增加 on the operator list, 选择用户 on the card; choose runs on the picker.
PickOutcome pickOnNewOperator(TFrmOperList *list, const std::function<void(TFrmFindUserInfo *)> &choose,
                              bool save)
{
    PickOutcome outcome;
    ModalDriver<TFrmFindUserInfo> pickerDriver([&](TFrmFindUserInfo *picker) {
        ++outcome.pickers;
        outcome.openedOn = picker->TreeList->currentKey();
        outcome.listed = ColumnTexts(picker->cxGrid1DBTableView1, QStringLiteral("USERNAME"));
        outcome.departments = treeNames(picker->TreeList);
        choose(picker);
    });
    ModalDriver<TFrmOperInfo> cardDriver([&](TFrmOperInfo *card) {
        QTest::mouseClick(card->btnSelectUser, Qt::LeftButton);
        outcome.cardId = card->Lb_OperID->text();
        outcome.cardName = card->cxOperName->text();
        if (save)
            QTest::mouseClick(card->btnSave, Qt::LeftButton);
        QTest::mouseClick(card->btnCancel, Qt::LeftButton);
    });
    list->tbAdd->trigger();
    EXPECT_EQ(cardDriver.windows, 1);
    return outcome;
}

TEST(EmployeePicker, OpensOnTheRootListingEveryEmployeeAndTakesTheOneClickedInAnyDepartment)
{
    struct Dept {
        int id;
        const char *name;
    };
    const struct {
        const char *name;
        QList<Dept> depts;
        QList<Employee> employees;
    } cases[] = {
        {"one department without employees",
         {{40, "销售部"}},
         {{10, QStringLiteral("W010"), QStringLiteral("王五")}, {11, QStringLiteral("Z011"), QStringLiteral("赵六")}}},
        {"one department with one employee",
         {{40, "销售部"}},
         {{10, QStringLiteral("W010"), QStringLiteral("王五"), 1, 40}, {11, QStringLiteral("Z011"), QStringLiteral("赵六")}}},
        {"the employee in the second of two departments",
         {{40, "销售部"}, {41, "市场部"}},
         {{10, QStringLiteral("W010"), QStringLiteral("王五"), 1, 40},
          {12, QStringLiteral("S012"), QStringLiteral("孙七"), 1, 40},
          {11, QStringLiteral("Z011"), QStringLiteral("赵六"), 1, 41}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ClientFixture f;
        ASSERT_TRUE(f.ok());
        for (const Dept &d : c.depts)
            SeedDept(f, d.id, QString::fromUtf8(d.name), 0);
        SeedEmployees(f, c.employees);
        ASSERT_TRUE(LogInAdmin(f));
        auto list = openTab<TFrmOperList>(QStringLiteral("TFrmOperList"));
        ASSERT_NE(list, nullptr);

        const PickOutcome picked = pickOnNewOperator(
            list.get(),
            [](TFrmFindUserInfo *picker) {
                clickRow(picker->cxGrid1DBTableView1, QStringLiteral("USERNAME"), QStringLiteral("赵六"));
                QTest::mouseClick(picker->btnSelect, Qt::LeftButton);
            },
            true);
        EXPECT_EQ(picked.pickers, 1) << "several employees: the picker asks";
        EXPECT_EQ(picked.openedOn, QStringLiteral("0")) << "the picker opens on the root";
        QStringList everybody{QStringLiteral("管理员"), QStringLiteral("张三")};
        for (const Employee &e : c.employees)
            everybody << e.name;
        everybody.sort();
        QStringList listed = picked.listed;
        listed.sort();
        EXPECT_EQ(listed, everybody);
        EXPECT_EQ(picked.cardId, QStringLiteral("11"));
        EXPECT_EQ(picked.cardName, QStringLiteral("赵六"));
        EXPECT_EQ(Rows(QStringLiteral("SELECT OPERNO, OPERNAME FROM OPERINFO WHERE OPERID = 11")),
                  QStringList{QStringLiteral("Z011|赵六")});
    }
}

TEST(EmployeePicker, ADepartmentMadeOnTheCardShowsInThePickerAndTheEmployeeListAtOnce)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    SeedDept(f, 40, QStringLiteral("销售部"), 0);
    SeedEmployees(f, {{10, QStringLiteral("W010"), QStringLiteral("王五"), 1, 40}});
    ASSERT_TRUE(LogInAdmin(f));
    // The employee list is open in its tab before the department is made.
    auto users = openTab<TFrmUserList>(QStringLiteral("TFrmUserList"));
    ASSERT_NE(users, nullptr);
    EXPECT_FALSE(treeNames(users->TreeList).contains(QStringLiteral("研发部")));
    users->hide();

    auto depts = openTab<TFrmDeptList>(QStringLiteral("TFrmDeptList"));
    ASSERT_NE(depts, nullptr);
    ModalDriver<TFrmDeptInfo> deptDriver([](TFrmDeptInfo *card) {
        card->cxName->setFocus();
        TypeText(card->cxName, QStringLiteral("研发部"));
        card->tbSave->trigger();
    });
    depts->tbAdd->trigger();
    ASSERT_EQ(deptDriver.windows, 1);
    ASSERT_EQ(Rows(QStringLiteral("SELECT DEPTNAME FROM DEPTINFO WHERE DEPTNAME = '研发部'")).size(), 1);
    // The server announces the saved department; the client takes the notice.
    EXPECT_TRUE(ClientFixture::waitFor([] { return DM->TableChanged(QStringLiteral("DEPTINFO")); }));
    depts->hide();

    auto opers = openTab<TFrmOperList>(QStringLiteral("TFrmOperList"));
    ASSERT_NE(opers, nullptr);
    const PickOutcome picked = pickOnNewOperator(
        opers.get(), [](TFrmFindUserInfo *picker) { QTest::mouseClick(picker->btnCancel, Qt::LeftButton); }, false);
    EXPECT_EQ(picked.pickers, 1);
    EXPECT_TRUE(picked.departments.contains(QStringLiteral("研发部"))) << picked.departments.join('|').toStdString();
    opers->hide();

    // Back on the employee list's tab, and in a list opened now.
    users->show();
    QApplication::processEvents();
    EXPECT_TRUE(treeNames(users->TreeList).contains(QStringLiteral("研发部")));
    auto later = openTab<TFrmUserList>(QStringLiteral("TFrmUserList"));
    ASSERT_NE(later, nullptr);
    EXPECT_TRUE(treeNames(later->TreeList).contains(QStringLiteral("研发部")));
}

} // namespace employeepicker_test
