// Approval of plans and summaries from the lists over the real server: a plan
// through a two-phase flow, the client's refusals, and the history viewer.
#include "client/work/tests/worktesting.h"
#include "client/work/tfrmviewworkphase.h"
#include "client/work/workapproval.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/handover/tfrmaddtext.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/uitesting.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/gridcolumndelegate.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>

namespace workapproval_client_test {

using zelkor::client::DM;
using zelkor::client::TFrmAddText;
using zelkor::client::TFrmViewWorkPhase;
using zelkor::client::WorkKind;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalDriver;
using zelkor::client::testing::NoticeShown;
using zelkor::client::testing::TypeText;
using namespace zelkor::client::work::testing;

// Tests approving and un-approving work plans and summaries from the client's list tables against
// seeded flows. SetUp writes the flows, approvers and records before it logs in and opens the
// tables, because the tables keep what they read at opening. A test then changes rows by SQL,
// reopens what it needs and calls the client's functions while a ModalDriver answers the boxes.
// The outcome is compared in two places, the list row in memory and the row in the database, since
// the two can differ.
class WorkApprovalClient : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(f.ok());
        // A two-phase plan flow; operator 1 approves both phases, operator 2 phase 2.
        f.execOnAccount(QStringLiteral("INSERT INTO FLOWINFO (ID, DATATYPE, FLOWNAME, PHASECOUNT, ISUSE) VALUES (1, 2, '工作计划', 2, 1)"));
        f.execOnAccount(QStringLiteral("INSERT INTO FLOWINFO (ID, DATATYPE, FLOWNAME, PHASECOUNT, ISUSE) VALUES (2, 3, '工作总结', 1, 1)"));
        // ISFINISH marks the phase that completes a flow: phase 2 for plans, phase 1 for
        // summaries. Approving plan phase 1 therefore leaves the state at 1, and phase 2 moves it
        // to 2.
        f.execOnAccount(QStringLiteral("INSERT INTO FLOWPHASE (ID, FLOWID, PHASENUM, PHASENAME, ISFINISH) VALUES (1, 1, 1, '部门审核', 0)"));
        f.execOnAccount(QStringLiteral("INSERT INTO FLOWPHASE (ID, FLOWID, PHASENUM, PHASENAME, ISFINISH) VALUES (2, 1, 2, '经理审核', 1)"));
        f.execOnAccount(QStringLiteral("INSERT INTO FLOWPHASE (ID, FLOWID, PHASENUM, PHASENAME, ISFINISH) VALUES (3, 2, 1, '一级审核', 1)"));
        f.execOnAccount(QStringLiteral("INSERT INTO USERFLOWPHASE (ID, FLOWID, PHASENUM, USERID) VALUES (1, 1, 1, 1)"));
        // Tests update this row, ID 2, to give phase 2 of the plan flow to operator 2 or back to
        // operator 1.
        f.execOnAccount(QStringLiteral("INSERT INTO USERFLOWPHASE (ID, FLOWID, PHASENUM, USERID) VALUES (2, 1, 2, 1)"));
        f.execOnAccount(QStringLiteral("INSERT INTO USERFLOWPHASE (ID, FLOWID, PHASENUM, USERID) VALUES (3, 2, 1, 1)"));
        // State and phase are left out here, so a test that needs a certain position sets it by
        // UPDATE or submits the plan first.
        f.execOnAccount(QStringLiteral("INSERT INTO WORKPLANINFO (ID, USERID, CREATEDATE, PLANTYPE, PLANSUBJECT) "
                                       "VALUES (1, 1, '2026-03-02 09:00:00', 2, '第10周工作计划')"));
        f.execOnAccount(QStringLiteral("INSERT INTO WORKSUMMARYINFO (ID, USERID, CREATEDATE, SUMMTYPE, SUMMSUBJECT) "
                                       "VALUES (1, 1, '2026-03-06 17:00:00', 2, '第10周工作总结')"));
        ASSERT_TRUE(f.LogIn(1));
        zelkor::client::OpenSharedTables(1);
        ASSERT_TRUE(DM->dtUserFlowPhase->isOpen());
        openLists();
    }

    void openLists()
    {
        // Changes made by SQL reach the lists only through this; until then they show the rows as
        // last read.
        for (auto *table : {DM->dtWorkPlanList, DM->dtWorkSummaryList}) {
            table->close();
            table->open();
        }
    }

    // State, phase and phase name of the list's row (as the list shows it) and of the server's row.
    static QString listRow(WorkKind kind)
    {
        // Reads the table's current row. A null field becomes empty text, so a row with no state
        // gives a string that starts with a blank.
        auto *t = zelkor::client::WorkListTable(kind);
        const QString state = zelkor::client::WorkStateField(kind);
        return QStringLiteral("%1 %2 %3").arg(t->value(state).toString(), t->value(QStringLiteral("CURPHASENUM")).toString(),
                                              t->value(QStringLiteral("CURPHASENAME")).toString());
    }
    static QString serverRow()
    {
        const auto rows = ReadRows(QStringLiteral("SELECT PLANSTATE, CURPHASENUM, CURPHASENAME FROM WORKPLANINFO WHERE ID = 1"),
                                   {QStringLiteral("PLANSTATE"), QStringLiteral("CURPHASENUM"), QStringLiteral("CURPHASENAME")});
        // An empty string means plan 1 is gone, while a row of nulls would still give the two
        // separating blanks.
        return rows.isEmpty() ? QString()
                              : QStringLiteral("%1 %2 %3").arg(rows[0][0].toString(), rows[0][1].toString(), rows[0][2].toString());
    }

    // Answers the opinion prompt with a text (empty: cancels it).
    static std::function<void(TFrmAddText *)> answer(const QString &text)
    {
        // The text is captured by value: the caller's string is a temporary that ends with the
        // driver's declaration, and the prompt opens later.
        return [text](TFrmAddText *prompt) {
            if (text.isEmpty()) {
                prompt->btnCancle->click();
                return;
            }
            TypeText(prompt->EdtValue, text);
            prompt->btnOK->click();
        };
    }

    ClientFixture f;
};

// Follows plan 1 from submission, 1 0 on the server, through phase 1, 1 1, to the finishing phase
// 2, 2 2.
TEST_F(WorkApprovalClient, PlanPassesTwoPhasesFromTheList)
{
    ASSERT_TRUE(zelkor::client::SubmitWorkRecord(1, 2, DM->dtWorkPlanList));
    EXPECT_EQ(listRow(WorkKind::Plan), QStringLiteral(" 0 待审核"));  // the card's submission leaves the state alone
    // The list row was updated in memory to match the server, so it must not count as an edit
    // still to be saved.
    EXPECT_FALSE(DM->dtWorkPlanList->hasPendingChanges());
    openLists();
    EXPECT_EQ(listRow(WorkKind::Plan), QStringLiteral("1 0 待审核"));

    {
        ModalDriver<TFrmAddText> driver(answer(QStringLiteral("同意")));
        ASSERT_TRUE(zelkor::client::ApproveWorkRecord(WorkKind::Plan, nullptr));
        // The driver answers Yes unless answerYes is set to false, so the question is followed by
        // the opinion prompt.
        EXPECT_EQ(driver.questions, QStringList{QStringLiteral("确定要审批当前的工作计划吗？")});
        EXPECT_TRUE(driver.warnings.isEmpty()) << driver.warnings.join(QLatin1Char('|')).toStdString();
    }
    EXPECT_TRUE(NoticeShown(QStringLiteral("审批成功！")));
    EXPECT_EQ(listRow(WorkKind::Plan), QStringLiteral("1 1 部门审核通过"));
    EXPECT_FALSE(DM->dtWorkPlanList->hasPendingChanges());
    {
        // This opinion differs from the first one so that the history check below can tell the two
        // approvals apart.
        ModalDriver<TFrmAddText> driver(answer(QStringLiteral("准")));
        ASSERT_TRUE(zelkor::client::ApproveWorkRecord(WorkKind::Plan, nullptr));
    }
    EXPECT_EQ(listRow(WorkKind::Plan), QStringLiteral("2 2 审批完成"));
    EXPECT_EQ(serverRow(), QStringLiteral("2 2 审批完成"));

    // The history numbers its rows from 1 and ticks none as a return.
    TFrmViewWorkPhase viewer;
    viewer.ShowPhases(QStringLiteral("1"), QStringLiteral("2"));
    auto *grid = viewer.cxGrid1DBTableView1;
    // One row for the submission and one for each of the two approvals.
    ASSERT_EQ(viewer.dtWorkPhase->rowCount(), 3);
    // The row number is what the delegate displays, so the cell text is asked of it and not of the
    // table's ID field.
    auto *numbers = grid->columnDelegate(QStringLiteral("ID"));
    ASSERT_NE(numbers, nullptr);
    QStringList shown, steps;
    for (int row = 0; row < 3; ++row) {
        shown << numbers->cellText(grid->model()->index(row, grid->columnOf(QStringLiteral("ID"))));
        steps << viewer.dtWorkPhase->value(row, viewer.dtWorkPhase->fieldIndex(QStringLiteral("PHASENAME"))).toString();
    }
    EXPECT_EQ(shown, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(steps, (QStringList{QStringLiteral("提交审批"), QStringLiteral("部门审核"), QStringLiteral("经理审核")}));
    // The memo follows the current row; index 2 is the third step, the approval of phase 2 with
    // its own opinion.
    viewer.dtWorkPhase->setCurrentRow(2);
    EXPECT_EQ(viewer.cxDBMemo1->toPlainText(), QStringLiteral("准"));
    EXPECT_EQ(viewer.GridKey(), QStringLiteral("2003L"));
}

TEST_F(WorkApprovalClient, UnapprovalTakesBackOnePhase)
{
    // Phase 1 is marked approved directly by SQL, which writes no history, so the single WORKPHASE
    // row found later can come only from the un-approval.
    f.execOnAccount(QStringLiteral("UPDATE WORKPLANINFO SET PLANSTATE = 1, CURPHASENUM = 1, CURPHASENAME = '部门审核通过' WHERE ID = 1"));
    openLists();
    {
        ModalDriver<TFrmAddText> driver(answer(QStringLiteral("内容不全")));
        ASSERT_TRUE(zelkor::client::UnapproveWorkRecord(WorkKind::Plan, nullptr));
        EXPECT_EQ(driver.questions, QStringList{QStringLiteral("确定要将当前的工作计划进行反审吗？")});
    }
    EXPECT_TRUE(NoticeShown(QStringLiteral("反审成功！")));
    // Taking back phase 1 lowers the phase from 1 to 0 and keeps the state at 1, so the plan waits
    // for approval again.
    EXPECT_EQ(listRow(WorkKind::Plan), QStringLiteral("1 0 待审核"));
    EXPECT_EQ(serverRow(), QStringLiteral("1 0 待审核"));
    const auto history = ReadRows(QStringLiteral("SELECT PHASENUM, ISRETURN, WORKOPINION FROM WORKPHASE WHERE DATAID = 1 AND DATATYPE = 2"),
                                  {QStringLiteral("PHASENUM"), QStringLiteral("ISRETURN"), QStringLiteral("WORKOPINION")});
    ASSERT_EQ(history.size(), 1);
    // The history names the phase that was taken back, 1, not the 0 the plan returned to, and
    // ISRETURN is set.
    EXPECT_EQ(history[0], (QVariantList{1, 1, QStringLiteral("内容不全")}));

    TFrmViewWorkPhase viewer;
    viewer.ShowPhases(QStringLiteral("1"), QStringLiteral("2"));
    auto *returns = viewer.cxGrid1DBTableView1->columnDelegate(QStringLiteral("ISRETURN"));
    ASSERT_NE(returns, nullptr);
    EXPECT_TRUE(returns->isChecked(viewer.cxGrid1DBTableView1->model()->index(
        0, viewer.cxGrid1DBTableView1->columnOf(QStringLiteral("ISRETURN")))));
}

// Runs refusals from a table of cases, then a cancelled prompt and an empty list; none of them may
// move the record.
TEST_F(WorkApprovalClient, TheClientRefusesBeforeSendingAnything)
{
    struct Case {
        const char *name;
        WorkKind kind;
        bool approve;
        const char *state;  // SQL values of the state and phase
        const char *phase;
        // True gives plan phase 2 to operator 1, false to operator 2; phase 1 stays with operator
        // 1 either way.
        bool secondPhaseApprover;
        const char *warning;   // empty: none
        const char *question;  // empty: none asked
    };
    // Approving needs the right to the phase after the current one: at phase 1 that is phase 2, so
    // operator 1 is refused once it belongs to operator 2. Un-approving needs the right to the
    // current phase. Finished and voided records are refused for their state even where operator 1
    // holds the phase. A null phase counts as 0 when approving, so phase 1 comes next and the
    // question is asked, but when un-approving it ends in the warning about rights.
    const Case cases[] = {
        {"approve a finished plan", WorkKind::Plan, true, "2", "2", true, "当前工作计划已审批完成，不能进行审批操作", ""},
        {"approve a voided plan", WorkKind::Plan, true, "3", "0", true, "当前工作计划已作废，不能进行审批操作", ""},
        {"approve without being the next phase's approver", WorkKind::Plan, true, "1", "1", false,
         "你没有权限审批该工作计划！", ""},
        {"a plan with null state and phase is asked about", WorkKind::Plan, true, "NULL", "NULL", false, "",
         "确定要审批当前的工作计划吗？"},
        {"approve a finished summary", WorkKind::Summary, true, "2", "1", true, "当前工作总结已审批完成，不能进行审批操作", ""},
        {"un-approve before any approval", WorkKind::Plan, false, "1", "0", true, "当前工作计划还未审批，不能进行反审操作", ""},
        {"un-approve with a null phase", WorkKind::Plan, false, "1", "NULL", true, "你没有权限反审该工作计划！", ""},
        {"un-approve a finished plan", WorkKind::Plan, false, "2", "2", true, "当前工作计划已审批完成，不能进行反审操作", ""},
        {"un-approve a voided plan", WorkKind::Plan, false, "3", "1", true, "当前工作计划已作废，不能进行反审操作", ""},
        {"un-approve another phase's approval", WorkKind::Plan, false, "1", "2", false, "你没有权限反审该工作计划！", ""},
        {"un-approve a summary before any approval", WorkKind::Summary, false, "1", "0", true,
         "当前工作总结还未审批，不能进行反审操作", ""},
    };
    // The cases share the same records, so each one writes state, phase and approver anew and does
    // not depend on the case before it.
    for (const Case &c : cases) {
        const QString table = c.kind == WorkKind::Plan ? QStringLiteral("WORKPLANINFO") : QStringLiteral("WORKSUMMARYINFO");
        const QString state = zelkor::client::WorkStateField(c.kind);
        f.execOnAccount(QStringLiteral("UPDATE %1 SET %2 = %3, CURPHASENUM = %4, CURPHASENAME = NULL WHERE ID = 1")
                            .arg(table, state, QLatin1String(c.state), QLatin1String(c.phase)));
        f.execOnAccount(QStringLiteral("UPDATE USERFLOWPHASE SET USERID = %1 WHERE ID = 2").arg(c.secondPhaseApprover ? 1 : 2));
        // Both reads are needed: this one for the changed approver rows, the next for the changed
        // state and phase.
        zelkor::client::OpenSharedTables(1);
        openLists();
        {
            // A question is answered No; no opinion is asked for.
            ModalDriver<TFrmAddText> driver(answer(QString()));
            // With No, even the case that passes the checks and gets its question ends without a
            // move, so false is expected throughout.
            driver.answerYes = false;
            const bool moved = c.approve ? zelkor::client::ApproveWorkRecord(c.kind, nullptr)
                                         : zelkor::client::UnapproveWorkRecord(c.kind, nullptr);
            EXPECT_FALSE(moved) << c.name;
            EXPECT_EQ(driver.warnings.join(QLatin1Char('|')), QString::fromUtf8(c.warning)) << c.name;
            EXPECT_EQ(driver.questions.join(QLatin1Char('|')), QString::fromUtf8(c.question)) << c.name;
            // This counts the opinion prompts that opened. A refusal or a No must come before the
            // prompt.
            EXPECT_EQ(driver.windows, 0) << c.name;
        }
        // Nothing seeds WORKPHASE, so a count over the whole table shows whether a case wrote
        // history.
        EXPECT_EQ(ReadRows(QStringLiteral("SELECT COUNT(*) AS N FROM WORKPHASE"), {QStringLiteral("N")})[0][0].toInt(), 0)
            << c.name;
    }

    // An empty list, and a prompt cancelled after Yes.
    f.execOnAccount(QStringLiteral("UPDATE WORKPLANINFO SET PLANSTATE = 1, CURPHASENUM = 0 WHERE ID = 1"));
    openLists();
    {
        ModalDriver<TFrmAddText> driver(answer(QString()));
        EXPECT_FALSE(zelkor::client::ApproveWorkRecord(WorkKind::Plan, nullptr));
        // The question was answered Yes, so the prompt did open; cancelling it ends the approval
        // quietly, without a warning.
        EXPECT_EQ(driver.windows, 1);
        EXPECT_TRUE(driver.warnings.isEmpty());
    }
    // The trailing blank is the phase name, which the loop above left null.
    EXPECT_EQ(serverRow(), QStringLiteral("1 0 "));
    // No record has ID 99, so the filter empties the list while the table stays open.
    DM->dtWorkPlanList->setFilter(QStringLiteral("ID = 99"));
    DM->dtWorkPlanList->setFiltered(true);
    EXPECT_FALSE(zelkor::client::ApproveWorkRecord(WorkKind::Plan, nullptr));
    EXPECT_TRUE(NoticeShown(QStringLiteral("列表中无有效记录，无法进行审批操作！")));
    EXPECT_FALSE(zelkor::client::UnapproveWorkRecord(WorkKind::Plan, nullptr));
    EXPECT_TRUE(NoticeShown(QStringLiteral("列表中无有效记录，无法进行反审操作！")));
    // The table belongs to DM and not to this test, so the filter is switched off again.
    DM->dtWorkPlanList->setFiltered(false);
}

// An approver set on another client after this one read its approver rows
// approves without logging in again.
TEST_F(WorkApprovalClient, AnApproverSetSinceTheLoginApprovesWithoutANewLogin)
{
    f.execOnAccount(QStringLiteral("UPDATE WORKPLANINFO SET PLANSTATE = 1, CURPHASENUM = 1, CURPHASENAME = '部门审核' WHERE ID = 1"));
    f.execOnAccount(QStringLiteral("UPDATE USERFLOWPHASE SET USERID = 2 WHERE ID = 2"));
    // Reads the approver rows while phase 2 still belongs to operator 2, which makes them out of
    // date after the next update.
    zelkor::client::OpenSharedTables(1);
    openLists();
    // Phase 2 is given to operator 1 elsewhere; the rows read above do not know it.
    f.execOnAccount(QStringLiteral("UPDATE USERFLOWPHASE SET USERID = 1 WHERE ID = 2"));
    {
        ModalDriver<TFrmAddText> driver(answer(QStringLiteral("同意")));
        // Judged by the rows read earlier, this would end in the warning about rights, as in the
        // refusal case with state 1 and phase 1. Success shows that the current approver counts.
        EXPECT_TRUE(zelkor::client::ApproveWorkRecord(WorkKind::Plan, nullptr));
        EXPECT_TRUE(driver.warnings.isEmpty()) << driver.warnings.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(driver.questions, QStringList{QStringLiteral("确定要审批当前的工作计划吗？")});
    }
    EXPECT_EQ(serverRow(), QStringLiteral("2 2 审批完成"));
    EXPECT_EQ(listRow(WorkKind::Plan), QStringLiteral("2 2 审批完成"));
}

// The list shows phase 0 while the server is already at 1. Operator 1 may approve phase 1, so the
// client's own checks pass and the refusal comes from the server.
TEST_F(WorkApprovalClient, ARecordMovedMeanwhileKeepsTheListRow)
{
    f.execOnAccount(QStringLiteral("UPDATE WORKPLANINFO SET PLANSTATE = 1, CURPHASENUM = 0 WHERE ID = 1"));
    openLists();
    // Someone else approved phase 1 after this list was read.
    f.execOnAccount(QStringLiteral("UPDATE WORKPLANINFO SET CURPHASENUM = 1, CURPHASENAME = '部门审核通过' WHERE ID = 1"));
    // Without the right to phase 2, a check of the next approver would fail too, so the warning's
    // text shows which check answered.
    f.execOnAccount(QStringLiteral("UPDATE USERFLOWPHASE SET USERID = 2 WHERE ID = 2"));
    {
        ModalDriver<TFrmAddText> driver(answer(QStringLiteral("同意")));
        EXPECT_FALSE(zelkor::client::ApproveWorkRecord(WorkKind::Plan, nullptr));
        // The server compares the phase the list showed, not who may approve the next one.
        // One box, the reason under what failed.
        EXPECT_EQ(driver.warnings, (QStringList{QStringLiteral("审批失败，请检查后重试！\r\n该工作计划已被他人审批或修改，请刷新后重试！")}));
    }
    // A failed approval leaves the list row as it was read; it shows the other operator's approval
    // only after the list is opened again.
    EXPECT_EQ(listRow(WorkKind::Plan), QStringLiteral("1 0 "));
}

} // namespace workapproval_client_test
