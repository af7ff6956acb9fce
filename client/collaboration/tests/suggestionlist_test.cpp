// The suggestion list over the real server and account on the offscreen
// platform: who sees which suggestion, answered and unanswered apart, the
// department tree and the search, the confirmation steps, hiding and
// deleting a suggestion that may be gone, and bugs from the grid's menu.
#include "client/collaboration/tests/knowledgetesting.h"
#include "client/collaboration/tfrm_suggestlist.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/handover/tfrmaddtext.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modalboxanswerer.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/uitesting.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datatreelist.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace suggestionlist_test {

using zelkor::client::DM;
using zelkor::client::TFrm_SuggestList;
using zelkor::client::TFrmAddText;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalDriver;
using zelkor::client::testing::NoticeShown;
using namespace knowledgetesting;

// Reads the IDs from the data module's table in row order, so the comparisons below check the
// sequence as well as the membership. The form narrows this same table for its tree and search,
// which is why the effect of a filter shows here without asking the form.
QList<int> shownIds()
{
    QList<int> ids;
    zelkor::data::MemTable *t = DM->dtSuggList;
    for (int row = 0; row < t->rowCount(); ++row)
        ids << t->value(row, t->fieldIndex(QStringLiteral("ID"))).toInt();
    return ids;
}

// id, creator, department, visibility (-1: null), visible department, deleted, answered (-1: null)
void addSuggestion(ClientFixture &f, int id, int creator, int dept, int right, int visibleDept, int deleted, int checked)
{
    // Negative stands for SQL NULL: right = -1 and checked = -1 store NULL in VISIBLERIGHT and
    // ISCHECK, which the visibility test has to tell apart from 0.
    const auto orNull = [](int v) { return v < 0 ? QStringLiteral("NULL") : QString::number(v); };
    // %1 occurs twice, as the key and in the question, so suggestion 2 reads 建议2; the bug test
    // relies on that text for the subject. QString::arg fills the lowest marker left, so the arg
    // calls must keep the order of the markers. STATE starts at 0, the stage before the first
    // confirmation.
    f.execOnAccount(QStringLiteral("INSERT INTO SUGGESTINFO (ID, CREATEUSER, DEPTID, CREATETIME, QUESTION, VISIBLERIGHT, "
                                   "VISIBLEDEPT, ISDELETE, ISCHECK, STATE) VALUES (%1, %2, %3, '2026-03-01 08:00:00', "
                                   "'建议%1', %4, %5, %6, %7, 0)")
                        .arg(id)
                        .arg(creator)
                        .arg(dept)
                        .arg(orNull(right))
                        .arg(visibleDept)
                        .arg(deleted)
                        .arg(orNull(checked)));
}

// GoogleTest builds a new object of this class for each test, so the client fixture is set up
// again every time and the tests can all start their suggestions at ID 1. The operators added here
// differ in department and in the spelling of the administrator's name, the two things visibility
// is tested on.
class SuggestionList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps GoogleTest from running the test body, so a fixture that
        // did not come up is reported once instead of as a string of later failures.
        ASSERT_TRUE(f.ok());
        AddDepartments(f);
        AddOperator(f, 4, QStringLiteral("E004"), QStringLiteral("王五"), 20);
        // This operator and the next differ from ADMIN only in letter case. Both are expected to
        // see what operator 1 sees, private suggestions included, and their department 0 keeps the
        // department rule from being the reason.
        AddOperator(f, 5, QStringLiteral("admin"), QStringLiteral("小管"), 0);
        AddOperator(f, 6, QStringLiteral("Admin"), QStringLiteral("大管"), 0);
        AddOperator(f, 7, QStringLiteral("E007"), QStringLiteral("赵六"), 0);
    }
    // A member outlives the locals of a test body, so the forms held there in unique_ptr are
    // destroyed while the account and the data module still exist.
    ClientFixture f;
};

TEST_F(SuggestionList, EachOperatorSeesWhatTheSuggestionsAllowAndAnsweredOnesApart)
{
    addSuggestion(f, 1, 2, 10, 2, 0, 0, 0);   // the submitter alone
    addSuggestion(f, 2, 1, 0, 0, 0, 0, 0);    // everybody
    addSuggestion(f, 3, 1, 0, -1, 0, 0, 0);   // no visibility: everybody
    addSuggestion(f, 4, 1, 0, 1, 10, 0, 0);   // department 10
    addSuggestion(f, 5, 1, 0, 1, 20, 0, 0);   // department 20
    addSuggestion(f, 6, 1, 0, 2, 0, 0, 0);    // the administrator's own
    addSuggestion(f, 7, 2, 10, 0, 0, 1, 0);   // hidden
    addSuggestion(f, 8, 4, 20, 0, 0, 0, 1);   // answered
    // This row is in none of the expected lists below, not even the administrators': the box tells
    // 0 from 1, and NULL matches neither setting.
    addSuggestion(f, 9, 4, 20, 0, 0, 0, -1);  // neither answered nor not
    // Suggestion 2 still appears in every open list below, so a NULL in ISDELETE counts as not
    // hidden, the same as 0. Suggestion 7, with 1, appears in none.
    f.execOnAccount(QStringLiteral("UPDATE SUGGESTINFO SET ISDELETE = NULL WHERE ID = 2"));
    // The expected IDs for each operator, box off and box on. Traced for operator 4: 1 is private
    // to operator 2, 2 and 3 are for everybody, 4 is for department 10, 5 is for his own
    // department 20 and 6 is private to operator 1, so 2, 3 and 5 remain.
    const struct {
        int operId;
        QList<int> open;
        QList<int> answered;
    } cases[] = {
        {1, {1, 2, 3, 4, 5, 6}, {8}},  // "ADMIN"
        {5, {1, 2, 3, 4, 5, 6}, {8}},  // "admin"
        {6, {1, 2, 3, 4, 5, 6}, {8}},  // "Admin"
        {2, {1, 2, 3, 4}, {8}},        // submitter of 1, department 10
        {4, {2, 3, 5}, {8}},           // department 20
        {7, {2, 3}, {8}},              // no department
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.operId);
        ASSERT_TRUE(f.LogIn(c.operId, c.operId == 1 ? QString() : QStringLiteral("secret")));
        // Built after the log-in and destroyed at the end of the pass, so each operator gets a
        // list of his own and no rows read for the previous one.
        auto list = std::make_unique<TFrm_SuggestList>();
        list->show();
        EXPECT_EQ(shownIds(), c.open);
        // click() toggles the box and emits clicked as a person's click would; setChecked() would
        // emit only toggled.
        list->cxIsCheck->click();
        EXPECT_EQ(shownIds(), c.answered);
    }
}

TEST_F(SuggestionList, TheDepartmentTreeAndTheSearchNarrowWithoutReloading)
{
    // Department 11 hangs below 10, so that picking 10 in the tree has a lower level to include.
    f.execOnAccount(QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME, DEPTPARENT) VALUES (11, 'D11', '销售一部', 10)"));
    addSuggestion(f, 1, 2, 10, 0, 0, 0, 0);
    addSuggestion(f, 2, 4, 20, 0, 0, 0, 0);
    addSuggestion(f, 3, 1, 11, 0, 0, 0, 0);
    ASSERT_TRUE(f.LogIn());
    // The row for department 11 went straight to the server, so the department table is opened
    // afresh before the form builds its tree over it.
    DM->dtDeptInfo->close();
    DM->dtDeptInfo->open();
    auto list = std::make_unique<TFrm_SuggestList>();
    list->show();
    EXPECT_EQ(shownIds(), QList<int>({1, 2, 3}));
    // Key 10 keeps suggestion 1 of department 10 and suggestion 3 of department 11 below it, and
    // drops suggestion 2 of department 20.
    list->TreeList->setCurrentKey(QStringLiteral("10"));
    EXPECT_EQ(shownIds(), QList<int>({1, 3})) << "the department and those below it";
    // Rows added on the server meanwhile show only after a query: typing reloads nothing.
    addSuggestion(f, 4, 4, 20, 0, 0, 0, 0);
    // 王 is in the name of operator 4, who filed suggestions 2 and 4. Suggestion 2 is found
    // although department 10, picked just before, does not contain it; suggestion 4 stays out
    // because so far it exists only on the server.
    list->cx_PYM->setText(QStringLiteral("王"));
    EXPECT_EQ(shownIds(), QList<int>({2})) << "the search drops the department and reloads nothing";
    list->cx_PYM->setText(QStringLiteral("技术"));
    EXPECT_EQ(shownIds(), QList<int>({2}));
    // A quote and a per cent sign have a meaning of their own in filter expressions. Typed into
    // the search they have to be matched as plain characters, which gives an empty list here, not
    // an error and not every row.
    list->cx_PYM->setText(QStringLiteral("'%"));
    EXPECT_EQ(shownIds(), QList<int>());
    list->cx_PYM->clear();
    // The query is the step that goes back to the server, so suggestion 4 turns up only now.
    list->dxBLBFindClick();
    EXPECT_EQ(shownIds(), QList<int>({1, 2, 3, 4}));
    list->TreeList->setCurrentKey(QStringLiteral("0"));
    EXPECT_EQ(shownIds(), QList<int>({1, 2, 3, 4})) << "the root shows every department";
}

// "已批复" applies at once in either direction: it reads the suggestions
// again, so one another operator filed or answered meanwhile shows under its
// setting without a 查询, as a person clicking the box expects.
TEST_F(SuggestionList, TheAnsweredBoxReadsTheSuggestionsAgainWhenClicked)
{
    addSuggestion(f, 1, 4, 20, 0, 0, 0, 1);  // answered
    ASSERT_TRUE(f.LogIn());
    auto list = std::make_unique<TFrm_SuggestList>();
    list->show();
    // The box is clicked with mouse events sent to the widget, so the window has to be on the
    // platform's screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    EXPECT_EQ(shownIds(), QList<int>());
    // Presses and releases the mouse in the middle of the box's whole rectangle, so the widget has
    // to react there as it would under a person's hand.
    const auto clickBox = [&] {
        QCheckBox *box = list->cxIsCheck;
        QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    };
    clickBox();
    ASSERT_TRUE(list->cxIsCheck->isChecked());
    EXPECT_EQ(shownIds(), QList<int>({1}));
    // Another operator files a suggestion and answers one meanwhile.
    addSuggestion(f, 2, 4, 20, 0, 0, 0, 0);
    // Suggestion 3 is filed unanswered and gets its answer further down, so it has to move from
    // one setting's list to the other.
    addSuggestion(f, 3, 4, 20, 0, 0, 0, 0);
    clickBox();
    ASSERT_FALSE(list->cxIsCheck->isChecked());
    EXPECT_EQ(shownIds(), QList<int>({2, 3})) << "the unanswered suggestions show at once";
    // The grid's model is counted apart from the table: the right rows in the table do not prove
    // that the view followed the new reading.
    EXPECT_EQ(list->cxGrid1DBTableView1->model()->rowCount(), 2);
    f.execOnAccount(QStringLiteral("UPDATE SUGGESTINFO SET ISCHECK = 1 WHERE ID = 3"));
    // The box is on again. Suggestion 1 was answered from the start and 3 only since the last
    // reading, so filtering the rows already held would not be enough to show both.
    clickBox();
    EXPECT_EQ(shownIds(), QList<int>({1, 3})) << "and the answered ones";
}

TEST_F(SuggestionList, TheButtonCellsShowTheirCaptionsTheStepsDropDownAndTheTreeStartsAtTheRoot)
{
    addSuggestion(f, 1, 2, 10, 0, 0, 0, 0);
    f.execOnAccount(QStringLiteral("UPDATE SUGGESTINFO SET STATE = NULL WHERE ID = 1"));  // not in the flow yet
    // The operator decides only about the answer column: 1 sees it and 4 does not, while the other
    // two button columns show for both.
    const struct {
        int operId;
        bool answerShown;  // right 9025
    } cases[] = {{1, true}, {4, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.operId);
        ASSERT_TRUE(f.LogIn(c.operId, c.operId == 1 ? QString() : QStringLiteral("secret")));
        DM->dtDeptInfo->close();
        DM->dtDeptInfo->open();
        auto list = std::make_unique<TFrm_SuggestList>();
        list->show();
        EXPECT_EQ(list->TreeList->currentKey(), QStringLiteral("0")) << "the list shows every department";
        // The tool bar creates the button for an action itself, so the popup mode can be read only
        // from the widget it returns for that action.
        auto *steps = qobject_cast<QToolButton *>(list->dxToolBar->widgetForAction(list->dxBarLargeButton1));
        ASSERT_TRUE(steps);
        EXPECT_EQ(steps->popupMode(), QToolButton::InstantPopup) << "a click on 流程管理 drops the steps down";
        zelkor::widgets::DataGrid *grid = list->cxGrid1DBTableView1;
        ASSERT_EQ(grid->model()->rowCount(), 1);
        // The field, caption and visibility expected of each button column. With STATE set to NULL
        // above, STATENAME has to offer 到执行人, the caption for a suggestion that has not entered
        // the flow.
        const struct {
            const char *field;
            const char *caption;
            bool shown;
        } cells[] = {{"EXTEXT5", "批复", c.answerShown}, {"EXTEXT6", "删除", true}, {"STATENAME", "到执行人", true}};
        for (const auto &cell : cells) {
            SCOPED_TRACE(cell.field);
            const int column = grid->columnOf(QLatin1String(cell.field));
            ASSERT_GE(column, 0);
            EXPECT_EQ(!grid->isColumnHidden(column), cell.shown);
            auto *delegate = qobject_cast<QStyledItemDelegate *>(grid->itemDelegateForColumn(column));
            ASSERT_TRUE(delegate) << "the cell shows its caption";
            // The caption is asked of the column's delegate, which turns the cell's data into the
            // text that is drawn. The delegate is there for a hidden column too, so the check also
            // holds for operator 4, who does not see the answer column.
            EXPECT_EQ(delegate->displayText(grid->model()->index(0, column).data(), QLocale()),
                      QString::fromUtf8(cell.caption));
        }
        const int mark = grid->columnOf(QStringLiteral("EXCHECK2"));
        ASSERT_GE(mark, 0);
        EXPECT_EQ(grid->model()->headerData(mark, Qt::Horizontal).toString(), QString()) << "the bug mark has no caption";
    }
}

TEST_F(SuggestionList, StepsAreRecordedAndMoveTheStageOnlyFromItsPredecessor)
{
    addSuggestion(f, 1, 1, 0, 0, 0, 0, 0);
    ASSERT_TRUE(f.LogIn());
    auto list = std::make_unique<TFrm_SuggestList>();
    list->show();
    // The step actions work on the table's current row, so suggestion 1 is made current before the
    // first of them.
    ASSERT_TRUE(DM->dtSuggList->locate({QStringLiteral("ID")}, {1}));
    // The cases build on one another and must stay in this order. A step moves the stage to step +
    // 1 only if the stage equals the step: step 1 at stage 0 leaves 0, step 0 then gives 1, and
    // step 1 tried again gives 2.
    const struct {
        int step;
        const char *note;  // nullptr: the prompt is cancelled
        bool returned;
        int stage;         // afterwards
    } cases[] = {
        {1, "跳过执行人", false, 0},  // 验证人确认 at stage 0: recorded, no move
        {0, "已安排", false, 1},
        {1, nullptr, false, 2},       // cancelled: recorded with an empty note
        {2, "不同意", true, 3},       // 退回 is recorded and moves nothing back
        {3, "同意", false, 4},
    };
    const char *texts[] = {"执行人已确认", "验证人已确认", "提交人已确认", "领导已确认"};
    int rows = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.step);
        // Set up before the action is triggered, because the prompt is modal: trigger() comes back
        // only after the dialog has been answered.
        ModalDriver<TFrmAddText> prompt([&](TFrmAddText *dialog) {
            EXPECT_EQ(dialog->PromptText, QStringLiteral("请输入意见"));
            EXPECT_TRUE(dialog->ckReturn->isVisibleTo(dialog));
            dialog->ckReturn->setChecked(c.returned);
            if (!c.note) {
                dialog->btnCancle->click();
                return;
            }
            dialog->EdtValue->setPlainText(QString::fromUtf8(c.note));
            dialog->btnOK->click();
        });
        // In the order of the steps, not of the button numbers: step 0 is dxBarButton4, step 1 is
        // dxBarButton5, then 2 and 3. The texts above are indexed the same way.
        QAction *actions[] = {list->dxBarButton4, list->dxBarButton5, list->dxBarButton2, list->dxBarButton3};
        actions[c.step]->trigger();
        // Each trigger has to add exactly one flow row, the out-of-turn, cancelled and returned
        // steps included, so the expected count grows on every pass.
        ++rows;
        const auto flow = ReadRows(QStringLiteral("SELECT STEP, STATE, NOTE, ISRETURN, USERID FROM SUGFLOW WHERE SUGID = 1 ORDER BY ID"),
                                   {QStringLiteral("STEP"), QStringLiteral("STATE"), QStringLiteral("NOTE"),
                                    QStringLiteral("ISRETURN"), QStringLiteral("USERID")});
        ASSERT_EQ(flow.size(), rows);
        // The flow row's STATE is step + 1 whether or not the suggestion moved: the first case
        // records 2 while the suggestion itself stays at 0.
        EXPECT_EQ(flow.last(), (QVariantList{QString::fromUtf8(texts[c.step]), c.step + 1,
                                             c.note ? QString::fromUtf8(c.note) : QString(""), c.returned ? 1 : 0, 1}));
        EXPECT_EQ(ReadIds(QStringLiteral("SELECT STATE FROM SUGGESTINFO WHERE ID = 1")).value(0), c.stage);
    }
}

TEST_F(SuggestionList, NothingIsDeletedOrHiddenWhenTheSuggestionIsGone)
{
    addSuggestion(f, 1, 1, 0, 0, 0, 0, 0);
    addSuggestion(f, 2, 1, 0, 0, 0, 0, 0);
    addSuggestion(f, 3, 2, 10, 0, 0, 0, 0);
    ASSERT_TRUE(f.LogIn());
    auto list = std::make_unique<TFrm_SuggestList>();
    list->show();
    {
        ModalDriver<QWidget> boxes;
        ASSERT_TRUE(DM->dtSuggList->locate({QStringLiteral("ID")}, {3}));
        // Suggestion 3 was filed by operator 2, so operator 1 may not delete it. The hiding cell
        // used further down has no such condition.
        list->dxBLBDeleteClick();
        EXPECT_EQ(boxes.warnings, QStringList{QStringLiteral("对不起，您不能删除他人数据！")});
        // Suggestion 2 goes elsewhere while the list shows it.
        ASSERT_TRUE(DM->dtSuggList->locate({QStringLiteral("ID")}, {2}));
        // Removes the row on the server only. The list still has it as its current row, so the
        // deletion has to find out for itself that nothing is left to delete.
        f.execOnAccount(QStringLiteral("DELETE FROM SUGGESTINFO WHERE ID = 2"));
        list->dxBLBDeleteClick();
        EXPECT_TRUE(NoticeShown(QStringLiteral("该建议已被删除！")));
        // A deletion that finds its row gone must not fall on a neighbouring one, so 1 and 3 have
        // to be there still.
        EXPECT_EQ(ReadIds(QStringLiteral("SELECT ID FROM SUGGESTINFO ORDER BY ID")), QList<int>({1, 3}));
        // Suggestion 3 is hidden elsewhere; hiding it here touches nothing else.
        ASSERT_TRUE(DM->dtSuggList->locate({QStringLiteral("ID")}, {3}));
        f.execOnAccount(QStringLiteral("UPDATE SUGGESTINFO SET ISDELETE = 1 WHERE ID = 3"));
        list->CellClick(QStringLiteral("删除"));
        EXPECT_EQ(ReadIds(QStringLiteral("SELECT ID FROM SUGGESTINFO WHERE ISDELETE = 1")), QList<int>({3}));
        // The hiding cell on a present suggestion, by anybody who sees it.
        ASSERT_TRUE(DM->dtSuggList->locate({QStringLiteral("ID")}, {1}));
        list->CellClick(QStringLiteral("删除"));
    }
    // Suggestion 3 was hidden already and 1 has joined it. With 2 deleted nothing is left to show,
    // so the list must also have dropped the rows it just hid.
    EXPECT_EQ(ReadIds(QStringLiteral("SELECT ID FROM SUGGESTINFO WHERE ISDELETE = 1 ORDER BY ID")), QList<int>({1, 3}));
    EXPECT_TRUE(shownIds().isEmpty());
}

TEST_F(SuggestionList, TheGridMenuFilesABugFromTheFocusedSuggestionOnce)
{
    addSuggestion(f, 1, 2, 10, 0, 0, 0, 0);
    addSuggestion(f, 2, 2, 10, 0, 0, 0, 0);
    ASSERT_TRUE(f.LogIn());
    auto list = std::make_unique<TFrm_SuggestList>();
    list->show();
    // The second suggestion is made current, so that an action taking the first row instead would
    // file the wrong bug and be noticed.
    ASSERT_TRUE(DM->dtSuggList->locate({QStringLiteral("ID")}, {2}));
    {
        ModalDriver<QWidget> boxes;
        // Triggered twice on the same row: one success message and one row in BUGINFO are expected
        // for both together, so the second attempt files nothing.
        list->actGenBug->trigger();
        list->actGenBug->trigger();
        EXPECT_EQ(boxes.warnings, QStringList{QStringLiteral("生成成功")});
    }
    EXPECT_EQ(ReadRows(QStringLiteral("SELECT EXFIELD5, BUGSUBJECT FROM BUGINFO"), {QStringLiteral("EXFIELD5"), QStringLiteral("BUGSUBJECT")}),
              (QList<QVariantList>{{QStringLiteral("2"), QStringLiteral("建议:建议2")}}));
    EXPECT_EQ(ReadIds(QStringLiteral("SELECT ID FROM SUGGESTINFO WHERE EXCHECK2 = 1")), QList<int>({2}));
    // Filing a bug must not move the user's place in the list, even though the suggestion's mark
    // has changed.
    EXPECT_EQ(DM->dtSuggList->value(QStringLiteral("ID")).toInt(), 2);
}

} // namespace suggestionlist_test
