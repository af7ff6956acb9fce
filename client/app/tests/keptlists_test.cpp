// The lists with a read of their own kind, while the server is away: the call
// log, the department tree, the task lists after a card, the document
// categories of a list opened through the question, the plan picker of a
// work summary, and the customer list's selection. 否 keeps the rows shown
// with the note that they may be old; after the same operator logged in
// again the window reads anew and stays on the rows the person had chosen.
#include "pellardfixture.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/mainwindow/tfrmmainform.h"
#include "client/framework/testing/uitesting.h"
#include "client/work/tfrmfindworkplan.h"
#include "client/work/tfrmworksummaryinfo.h"
#include "common/tzkrform.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datatreelist.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace keptlists_test {

using zelkor::TZKRForm;
using zelkor::client::DM;
using zelkor::data::MemTable;
using zelkor::widgets::DataGrid;
using zelkor::widgets::DataTreeList;
using namespace zelkor::client::testing;

const QString kNote = QStringLiteral("未连接，数据可能不是最新的");

QString today(const char *time = "09:00:00")
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd ")) + QLatin1String(time);
}

// Whether the grid says its rows may be old (the note below the rows).
bool saysOld(const DataGrid *grid)
{
    return grid->footerNote().contains(kNote);
}

// Whether the tree says its rows may be old.
bool saysOld(const DataTreeList *tree)
{
    for (const QLabel *label : tree->findChildren<QLabel *>())
        if (label->isVisible() && label->text().contains(kNote))
            return true;
    return false;
}

// A click on a row as a person clicks (Ctrl adds the row to the chosen ones).
void clickRow(DataGrid *grid, int row, Qt::KeyboardModifiers modifiers = {})
{
    int column = 0;
    while (column < grid->model()->columnCount() && grid->isColumnHidden(column))
        ++column;
    const QModelIndex at = grid->model()->index(row, column);
    grid->scrollTo(at);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, grid->visualRect(at).center());
}

QVariant currentValue(const DataGrid *grid, const QString &field)
{
    const MemTable *rows = grid->table();
    return rows && rows->isOpen() && rows->currentRow() >= 0 ? rows->value(field) : QVariant();
}

// The values of field in the rows the grid shows chosen, top to bottom.
QVariantList chosenValues(const DataGrid *grid, const QString &field)
{
    QVariantList values;
    const MemTable *rows = grid->table();
    QModelIndexList chosen = grid->selectionModel()->selectedRows();
    std::sort(chosen.begin(), chosen.end());
    for (const QModelIndex &index : chosen)
        values << rows->value(index.row(), rows->fieldIndex(field));
    return values;
}

QList<int> columnWidths(const DataGrid *grid)
{
    QList<int> widths;
    for (int c = 0; c < grid->horizontalHeader()->count(); ++c)
        widths << grid->horizontalHeader()->sectionSize(c);
    return widths;
}

// ---------------------------------------------------------------- the customer list's selection

void customers(ClientFixture &f)
{
    for (int id = 10; id <= 16; ++id)
        f.execOnAccount(QStringLiteral("INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CLIENTSTATE, CREATEUSER, CREATEDATE) "
                                       "VALUES (%1, '0000000000%1', '客户%1', '客户%1', '潜在客户', 1, '%2')")
                            .arg(id)
                            .arg(today()));
}

struct Answer {
    const char *name;
    bool yes;
};
const Answer kAnswers[] = {{"Yes", true}, {"No", false}};

class CustomerSelection : public ::testing::TestWithParam<int>
{
};

// Three customers chosen, the third of them current; the server restarts, 查询
// asks; 是 (the 查询 runs again after the login) or 否 and a login later (the
// list reads again): the same customers are chosen, the same one current,
// whatever row they stand on now; one deleted meanwhile is simply not chosen.
TEST_P(CustomerSelection, AReadAfterTheLoginStaysOnTheChosenCustomers)
{
    const Answer &answer = kAnswers[GetParam()];
    PellardFixture f(&customers);
    ASSERT_TRUE(f.ok());
    QWidget *list = f.OpenTab(QStringLiteral("TFrmClientList"));
    ASSERT_NE(list, nullptr);
    QAction *query = OwnAction(list, QStringLiteral("查询"));
    ASSERT_NE(query, nullptr);
    Press(query);
    auto *grid = list->findChild<DataGrid *>(QStringLiteral("cxGrid1DBTableView1"));
    ASSERT_TRUE(grid && grid->table() && grid->table()->rowCount() == 7);
    const QString key = QStringLiteral("CLIENTID");
    clickRow(grid, 1);
    clickRow(grid, 4, Qt::ControlModifier);
    clickRow(grid, 2, Qt::ControlModifier);
    const QVariant current = currentValue(grid, key);
    QVariantList chosen = chosenValues(grid, key);
    ASSERT_EQ(chosen.size(), 3);
    ASSERT_NE(grid->table()->currentRow(), 0);
    const QVariant gone = chosen.takeFirst();
    f.RestartServer();
    // Rows move while the server is away: two new customers stand first, one chosen is deleted.
    f.client().execOnAccount(QStringLiteral("INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CLIENTSTATE, CREATEUSER, CREATEDATE) "
                                            "VALUES (5, '000000000005', '客户5', '客户5', '潜在客户', 1, '%1')").arg(today()));
    f.client().execOnAccount(QStringLiteral("INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CLIENTSTATE, CREATEUSER, CREATEDATE) "
                                            "VALUES (6, '000000000006', '客户6', '客户6', '潜在客户', 1, '%1')").arg(today()));
    f.client().execOnAccount(QStringLiteral("DELETE FROM CLIENTINFO WHERE CLIENTID = %1").arg(gone.toInt()));
    {
        ToldUser told;
        told.AnswerLogInAgain(answer.yes);
        Press(query);
        ASSERT_EQ(told.logInQuestions().size(), 1) << told.texts().join(QStringLiteral(" | ")).toStdString();
    }
    if (!answer.yes) {
        // The rows kept, on the customers chosen.
        EXPECT_TRUE(saysOld(grid));
        EXPECT_EQ(grid->table()->rowCount(), 7);
        EXPECT_EQ(currentValue(grid, key), current);
        EXPECT_EQ(chosenValues(grid, key).size(), 3);
        ASSERT_TRUE(f.LogInAgain());
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->table()->rowCount() == 8 && !saysOld(grid); }, 5000))
        << grid->table()->rowCount();
    EXPECT_EQ(currentValue(grid, key), current);
    EXPECT_EQ(chosenValues(grid, key), chosen);
}

INSTANTIATE_TEST_SUITE_P(Answers, CustomerSelection, ::testing::Range(0, int(std::size(kAnswers))),
                         [](const ::testing::TestParamInfo<int> &info) { return std::string(kAnswers[info.param].name); });

// ---------------------------------------------------------------- the call log

void calls(ClientFixture &f)
{
    for (int id = 1; id <= 3; ++id)
        f.execOnAccount(QStringLiteral("INSERT INTO CALLLOG (ID, CALL_TYPE, CALL_PHONE, CALL_DATE, LINKNAME) "
                                       "VALUES (%1, 2, '1380000000%1', '%2', '来电%1')")
                            .arg(id)
                            .arg(today(id == 1 ? "09:00:00" : id == 2 ? "10:00:00" : "11:00:00")));
}

// 查询 without the server, 否: the calls stay with the note, the count says
// three; after the login again the log reads anew (a call written meanwhile
// shows) and the call chosen stays current.
TEST(KeptLists, TheCallLogKeepsItsCallsAndReadsAgainAfterTheLogin)
{
    PellardFixture f(&calls);
    ASSERT_TRUE(f.ok());
    QWidget *log = f.OpenTab(QStringLiteral("TFrmCalllogmanage"));
    ASSERT_NE(log, nullptr);
    auto *grid = log->findChild<DataGrid *>(QStringLiteral("cxGrid1"));
    ASSERT_TRUE(grid && grid->table() && grid->table()->rowCount() == 3);
    auto *query = log->findChild<QAbstractButton *>(QStringLiteral("btnQuery"));
    ASSERT_NE(query, nullptr);
    clickRow(grid, 1);
    const QVariant current = currentValue(grid, QStringLiteral("ID"));
    const QList<int> widths = columnWidths(grid);
    f.StopServer();
    {
        ToldUser told;
        Press(query);
        ASSERT_EQ(told.logInQuestions().size(), 1) << told.texts().join(QStringLiteral(" | ")).toStdString();
    }
    EXPECT_EQ(grid->table()->rowCount(), 3);
    EXPECT_TRUE(saysOld(grid)) << grid->footerText(QStringLiteral("CALL_PHONE")).toStdString();
    EXPECT_EQ(grid->footerText(QStringLiteral("CALL_PHONE")), QStringLiteral("共有 3 条"));
    EXPECT_EQ(columnWidths(grid), widths);
    f.client().execOnAccount(QStringLiteral("INSERT INTO CALLLOG (ID, CALL_TYPE, CALL_PHONE, CALL_DATE) VALUES (4, 2, '13900000004', '%1')")
                                 .arg(today("12:00:00")));
    f.StartServer();
    ASSERT_TRUE(f.LogInAgain());
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->table()->rowCount() == 4; }, 5000)) << grid->table()->rowCount();
    EXPECT_FALSE(saysOld(grid));
    EXPECT_EQ(grid->footerText(QStringLiteral("CALL_PHONE")), QStringLiteral("共有 4 条"));
    EXPECT_EQ(currentValue(grid, QStringLiteral("ID")), current);
}

// ---------------------------------------------------------------- the department tree

void departments(ClientFixture &f)
{
    f.execOnAccount(QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME, DEPTPARENT) VALUES (10, 'D10', '销售部', 0)"));
    f.execOnAccount(QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME, DEPTPARENT) VALUES (11, 'D11', '销售一组', 10)"));
    f.execOnAccount(QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME, DEPTPARENT) VALUES (12, 'D12', '财务部', 0)"));
}

// 部门信息 opened from its tab: the window and its tree, read.
void openDepartmentTree(PellardFixture &f, QWidget **window, DataTreeList **tree)
{
    *window = f.OpenTab(QStringLiteral("TFrmDeptList"));
    ASSERT_NE(*window, nullptr);
    *tree = (*window)->findChild<DataTreeList *>(QStringLiteral("cxDBTreeList1"));
    ASSERT_TRUE(*tree && (*tree)->table() && (*tree)->table()->isOpen());
}

// A click on the department's node, as a person chooses it.
void clickDepartment(DataTreeList *tree, const QString &key)
{
    tree->expandAllNodes();
    QTreeWidgetItem *chosen = tree->nodeOf(key);
    ASSERT_NE(chosen, nullptr);
    tree->scrollToItem(chosen);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(chosen).center());
    ASSERT_EQ(tree->currentKey(), key);
}

// 刷新 without the server, 否: the departments stay with the note; after the
// login again the tree reads anew and the department chosen stays current.
TEST(KeptLists, TheDepartmentTreeKeepsItsDepartmentsAndReadsAgainAfterTheLogin)
{
    PellardFixture f(&departments);
    ASSERT_TRUE(f.ok());
    QWidget *window = nullptr;
    DataTreeList *tree = nullptr;
    ASSERT_NO_FATAL_FAILURE(openDepartmentTree(f, &window, &tree));
    const int departmentsBefore = tree->table()->rowCount();
    ASSERT_GE(departmentsBefore, 3);
    auto *refresh = window->findChild<QAction *>(QStringLiteral("tbRefresh"));
    ASSERT_NE(refresh, nullptr);
    ASSERT_NO_FATAL_FAILURE(clickDepartment(tree, QStringLiteral("11")));
    f.StopServer();
    {
        ToldUser told;
        Press(refresh);
        ASSERT_EQ(told.logInQuestions().size(), 1) << told.texts().join(QStringLiteral(" | ")).toStdString();
    }
    EXPECT_EQ(tree->table()->isOpen() ? tree->table()->rowCount() : -1, departmentsBefore);
    EXPECT_NE(tree->nodeOf(QStringLiteral("12")), nullptr);
    EXPECT_EQ(tree->currentKey(), QStringLiteral("11"));
    EXPECT_TRUE(saysOld(tree));
    f.client().execOnAccount(QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME, DEPTPARENT) VALUES (13, 'D13', '客服部', 0)"));
    f.StartServer();
    ASSERT_TRUE(f.LogInAgain());
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->nodeOf(QStringLiteral("13")); }, 5000));
    EXPECT_FALSE(saysOld(tree));
    EXPECT_EQ(tree->currentKey(), QStringLiteral("11"));
}

// The server restarts while another operator adds a department; 删除 of the
// department chosen asks, 是 logs in and the delete runs again: the tree
// reads its departments after it (the one added shows, the one deleted is
// gone) and no longer says they are old. What the delete wrote into the
// tree's rows is no read of them.
TEST(KeptLists, TheDepartmentTreeReadsAgainAfterADeleteThatLoggedIn)
{
    PellardFixture f(&departments);
    ASSERT_TRUE(f.ok());
    QWidget *window = nullptr;
    DataTreeList *tree = nullptr;
    ASSERT_NO_FATAL_FAILURE(openDepartmentTree(f, &window, &tree));
    auto *remove = window->findChild<QAction *>(QStringLiteral("tbDelete"));
    ASSERT_NE(remove, nullptr);
    ASSERT_NO_FATAL_FAILURE(clickDepartment(tree, QStringLiteral("12")));
    f.client().execOnAccount(QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME, DEPTPARENT) VALUES (13, 'D13', '客服部', 0)"));
    f.RestartServer();
    // Not logged in, the tree says its departments may be old.
    ASSERT_TRUE(QTest::qWaitFor([&] { return saysOld(tree); }, 5000));
    {
        ToldUser told(true);
        told.AnswerLogInAgain(true);
        Press(remove);
        EXPECT_EQ(told.logInQuestions().size(), 1) << told.texts().join(QStringLiteral(" | ")).toStdString();
        ASSERT_FALSE(DM->Disconnected());
        EXPECT_EQ(KeysOf(f.client(), QStringLiteral("SELECT DEPTID FROM DEPTINFO WHERE DEPTID IN (10, 11, 12, 13) ORDER BY 1")),
                  QList<int>({10, 11, 13}));
        EXPECT_TRUE(QTest::qWaitFor([&] { return tree->nodeOf(QStringLiteral("13")) && !saysOld(tree); }, 10000))
            << tree->table()->rowCount();
    }
    EXPECT_EQ(tree->nodeOf(QStringLiteral("12")), nullptr);
    EXPECT_NE(tree->nodeOf(QStringLiteral("11")), nullptr);
    EXPECT_FALSE(saysOld(tree));
}

// ---------------------------------------------------------------- the task lists after a card

void tasks(ClientFixture &f)
{
    for (int i = 0; i < 3; ++i)
        f.execOnAccount(QStringLiteral("INSERT INTO TASKINFO (TASKID, TASKSUBJECT, TASKTYPE, TASKTYPENAME, CREATERID, OWNERID, IS_VALID, CREATETIME) "
                                       "VALUES (GEN_ID(GEN_TASKINFO_ID, 1), '任务%1', 1, '开发', 1, 1, 1, '%2')")
                            .arg(i)
                            .arg(today()));
}

// A task's card closed while the server is away (its list reads again and
// cannot), 否: the list keeps its tasks, the footer counts them with the note;
// after the login again the list reads anew: the tasks added meanwhile show,
// and the task chosen stays current.
TEST(KeptLists, ATaskListKeepsItsTasksAfterACardAndReadsAgainAfterTheLogin)
{
    PellardFixture f(&tasks);
    ASSERT_TRUE(f.ok());
    QWidget *list = f.OpenTab(QStringLiteral("TFrm_TaskList"));
    ASSERT_NE(list, nullptr);
    auto *grid = list->findChild<DataGrid *>(QStringLiteral("cxGrid1DBTableView1"));
    ASSERT_TRUE(grid && grid->table() && grid->table()->rowCount() == 3);
    clickRow(grid, 1);
    const QVariant current = currentValue(grid, QStringLiteral("TASKID"));
    const QList<int> widths = columnWidths(grid);
    QAction *modify = OwnAction(list, QStringLiteral("修改"));
    ASSERT_NE(modify, nullptr);
    int cards = 0;
    {
        ToldUser told(false, [&](QDialog *card) {
            ++cards;
            f.StopServer();
            card->reject();
        });
        Press(modify);
        EXPECT_EQ(cards, 1);
        EXPECT_LE(told.logInQuestions().size(), 1) << told.texts().join(QStringLiteral(" | ")).toStdString();
    }
    EXPECT_EQ(grid->table()->rowCount(), 3);
    EXPECT_EQ(grid->footerText(QStringLiteral("TASKID")), QStringLiteral("3"));
    EXPECT_TRUE(saysOld(grid));
    EXPECT_EQ(columnWidths(grid), widths);
    for (int i = 0; i < 50; ++i)
        f.client().execOnAccount(QStringLiteral("INSERT INTO TASKINFO (TASKID, TASKSUBJECT, TASKTYPE, TASKTYPENAME, CREATERID, OWNERID, IS_VALID, CREATETIME) "
                                                "VALUES (GEN_ID(GEN_TASKINFO_ID, 1), '新任务%1', 1, '开发', 1, 1, 1, '%2')")
                                     .arg(i)
                                     .arg(today()));
    f.StartServer();
    ASSERT_TRUE(f.LogInAgain());
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->table()->rowCount() == 53; }, 5000)) << grid->table()->rowCount();
    EXPECT_FALSE(saysOld(grid));
    EXPECT_EQ(grid->footerText(QStringLiteral("TASKID")), QStringLiteral("53"));
    EXPECT_EQ(currentValue(grid, QStringLiteral("TASKID")), current);
}

// ---------------------------------------------------------------- the document categories

void documentKinds(ClientFixture &f)
{
    f.execOnAccount(QStringLiteral("INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, NAME) VALUES ('文档类别', '001', '合同')"));
    f.execOnAccount(QStringLiteral("INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, PARENTCODE, NAME) VALUES ('文档类别', '001001', '001', '销售合同')"));
    f.execOnAccount(QStringLiteral("INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, NAME) VALUES ('文档类别', '002', '说明书')"));
}

// 文档管理 chosen from the menu while the session is gone: the question, 是,
// the login; the list shows every document category (not the root alone).
TEST(KeptLists, TheDocumentListOpenedThroughTheQuestionShowsItsCategories)
{
    PellardFixture f(&documentKinds);
    ASSERT_TRUE(f.ok());
    auto *open = f.mainForm().findChild<QAction *>(QStringLiteral("ActDocMgrList"));
    ASSERT_NE(open, nullptr);
    f.RestartServer();
    {
        ToldUser told;
        told.AnswerLogInAgain(true);
        open->trigger();
        EXPECT_LE(told.logInQuestions().size(), 1) << told.texts().join(QStringLiteral(" | ")).toStdString();
    }
    ASSERT_TRUE(DM->LoggedIn() && !DM->Disconnected());
    auto *tree = f.mainForm().findChild<DataTreeList *>(QStringLiteral("TreeList"));
    ASSERT_TRUE(tree && tree->table());
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->nodeOf(QStringLiteral("001001")); }, 5000))
        << tree->table()->rowCount();
    EXPECT_NE(tree->nodeOf(QStringLiteral("002")), nullptr);
    EXPECT_FALSE(saysOld(tree));
}

// A category tree without the server: the categories stay (from what the
// client holds) with the note; after the login again it reads anew.
TEST(KeptLists, TheDocumentCategoriesStayWithoutTheServerAndReadAgainAfterTheLogin)
{
    PellardFixture f(&documentKinds);
    ASSERT_TRUE(f.ok());
    QWidget *list = f.OpenTab(QStringLiteral("TFrmDocMgrList"));
    ASSERT_NE(list, nullptr);
    auto *tree = list->findChild<DataTreeList *>(QStringLiteral("TreeList"));
    ASSERT_TRUE(tree && tree->nodeOf(QStringLiteral("001001")));
    f.StopServer();
    // Another client's new category is announced: the tree reads again and cannot.
    f.client().execOnAccount(QStringLiteral("INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, NAME) VALUES ('文档类别', '003', '图纸')"));
    {
        ToldUser told;
        QAction *query = OwnAction(list, QStringLiteral("查询"));
        ASSERT_NE(query, nullptr);
        Press(query);
        EXPECT_EQ(told.logInQuestions().size(), 1) << told.texts().join(QStringLiteral(" | ")).toStdString();
    }
    EXPECT_NE(tree->nodeOf(QStringLiteral("001001")), nullptr);
    EXPECT_TRUE(saysOld(tree));
    f.StartServer();
    ASSERT_TRUE(f.LogInAgain());
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->nodeOf(QStringLiteral("003")); }, 5000));
    EXPECT_FALSE(saysOld(tree));
}

// ---------------------------------------------------------------- the plan picker

void plans(ClientFixture &f)
{
    const char *subjects[] = {"甲计划", "乙计划", "丙计划"};
    for (int i = 0; i < 3; ++i)
        f.execOnAccount(QStringLiteral("INSERT INTO WORKPLANINFO (ID, USERID, CREATEDATE, PLANTYPE, PLANSUBJECT, STARTTIME, ENDTIME) "
                                       "VALUES (%1, 1, '%2', 2, '%3', '%2', '%2')")
                            .arg(i + 1)
                            .arg(today())
                            .arg(QString::fromUtf8(subjects[i])));
}

struct PickerChange {
    const char *name;
    std::function<void(zelkor::client::TFrmFindWorkPlan *)> change;
};

const PickerChange kPickerChanges[] = {
    {"TypedIntoFind", [](zelkor::client::TFrmFindWorkPlan *picker) { TypeText(picker->E_PinYM, QStringLiteral("乙")); }},
    {"NewCreationPeriod",
     [](zelkor::client::TFrmFindWorkPlan *picker) {
         // 本年, chosen from the drop-down as a person chooses.
         QComboBox *preset = picker->Period.preset;
         preset->setFocus();
         preset->showPopup();
         const int at = preset->findText(QStringLiteral("本年"));
         ASSERT_GE(at, 0);
         QAbstractItemView *items = preset->view();
         items->setCurrentIndex(items->model()->index(at, 0));
         QTest::keyClick(items, Qt::Key_Return);
     }},
};

class PlanPicker : public ::testing::TestWithParam<int>
{
};

// The plan picker of a work summary card (调用计划) with the server gone: a
// search asks the question like any read; 否 keeps the plans listed with the
// note; after the login again the picker reads anew with what it shows.
TEST_P(PlanPicker, ASearchWithoutTheServerAsksAndKeepsThePlansAsOld)
{
    const PickerChange &change = kPickerChanges[GetParam()];
    PellardFixture f(&plans);
    ASSERT_TRUE(f.ok());
    QWidget *list = f.OpenTab(QStringLiteral("TFrmWorkSummaryList"));
    ASSERT_NE(list, nullptr);
    QAction *add = OwnAction(list, QStringLiteral("增加"));
    ASSERT_NE(add, nullptr);
    bool pickerSeen = false;
    QStringList failures;
    // The card closes without its question (yes, close it); the question to log in again is answered 否.
    ToldUser told(true, [&](QDialog *dialog) {
        if (auto *card = qobject_cast<zelkor::client::TFrmWorkSummaryInfo *>(dialog)) {
            Press(card->tbAddCopy);
            static_cast<QDialog *>(card)->reject();
            return;
        }
        auto *picker = qobject_cast<zelkor::client::TFrmFindWorkPlan *>(dialog);
        if (!picker) {
            dialog->reject();
            return;
        }
        pickerSeen = true;
        DataGrid *grid = picker->cxGrid1DBTableView1;
        const int plansBefore = grid->table()->rowCount();
        if (plansBefore != 3)
            failures << QStringLiteral("the picker listed %1 plans").arg(plansBefore);
        const QList<int> widths = columnWidths(grid);
        f.StopServer();
        const int asked = told.logInQuestions().size();
        change.change(picker);
        QTest::qWait(50);
        if (told.logInQuestions().size() != asked + 1)
            failures << QStringLiteral("asked %1 times").arg(told.logInQuestions().size() - asked);
        if (grid->table()->rowCount() != plansBefore)
            failures << QStringLiteral("%1 plans kept").arg(grid->table()->rowCount());
        if (!saysOld(grid))
            failures << QStringLiteral("no note");
        if (columnWidths(grid) != widths)
            failures << QStringLiteral("the columns changed width");
        // A plan written meanwhile: the read after the login brings it.
        f.client().execOnAccount(QStringLiteral("INSERT INTO WORKPLANINFO (ID, USERID, CREATEDATE, PLANTYPE, PLANSUBJECT, STARTTIME, ENDTIME) "
                                                "VALUES (4, 1, '%1', 2, '乙新计划', '%1', '%1')").arg(today()));
        f.StartServer();
        if (!f.LogInAgain())
            failures << QStringLiteral("no login");
        const int expected = picker->E_PinYM->text().isEmpty() ? 4 : 2;
        if (!QTest::qWaitFor([&] { return grid->table()->isOpen() && grid->table()->rowCount() == expected && !saysOld(grid); }, 5000))
            failures << QStringLiteral("after the login: %1 plans, note %2").arg(grid->table()->rowCount()).arg(saysOld(grid));
        picker->reject();
    });
    told.AnswerLogInAgain(false);
    Press(add);
    EXPECT_TRUE(pickerSeen);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QStringLiteral("; ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Changes, PlanPicker, ::testing::Range(0, int(std::size(kPickerChanges))),
                         [](const ::testing::TestParamInfo<int> &info) { return std::string(kPickerChanges[info.param].name); });

} // namespace keptlists_test
