// Approval of work plans and summaries, the flow set-up commands and the
// plan-completion analysis, on the account's own procedures.
#include "server/schema/tests/testaccount.h"

#include "platform/db/attachment.h"
#include "platform/db/dberror.h"
#include "platform/db/resultset.h"
#include "platform/db/statement.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace workapproval_test {

using schema_testing::TestAccount;

// Employees 101 and 102 (销售部) and 103 (市场部); a two-phase plan flow where
// 101 and 103 approve phase 1 and 102 phase 2; plan 1 of 101, summary 5 of 103.
const char *const kFlow = R"(
INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME) VALUES (10, '01', '销售部');
INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME) VALUES (20, '02', '市场部');
INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERDEPT, USERTYPE, USERSTATE) VALUES (101, 'E101', '张三', 10, 1, 1);
INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERDEPT, USERTYPE, USERSTATE) VALUES (102, 'E102', '李四', 10, 1, 1);
INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERDEPT, USERTYPE, USERSTATE) VALUES (103, 'E103', '王五', 20, 1, 1);
INSERT INTO FLOWINFO (ID, DATATYPE, FLOWNAME, PHASECOUNT, ISUSE) VALUES (1, 2, '工作计划', 2, 1);
INSERT INTO FLOWPHASE (ID, FLOWID, PHASENUM, PHASENAME, ISFINISH) VALUES (1, 1, 1, '部门审核', 0);
INSERT INTO FLOWPHASE (ID, FLOWID, PHASENUM, PHASENAME, ISFINISH) VALUES (2, 1, 2, '经理审核', 1);
INSERT INTO USERFLOWPHASE (ID, FLOWID, PHASENUM, USERID) VALUES (1, 1, 1, 101);
INSERT INTO USERFLOWPHASE (ID, FLOWID, PHASENUM, USERID) VALUES (2, 1, 2, 102);
INSERT INTO USERFLOWPHASE (ID, FLOWID, PHASENUM, USERID) VALUES (3, 1, 1, 103);
INSERT INTO WORKPLANINFO (ID, USERID, CREATEDATE, PLANTYPE, PLANSUBJECT) VALUES (1, 101, '2026-03-02 09:00:00', 2, '第10周工作计划');
INSERT INTO WORKSUMMARYINFO (ID, USERID, CREATEDATE, SUMMTYPE, SUMMSUBJECT) VALUES (5, 103, '2026-03-06 17:00:00', 2, '第10周工作总结');
)";

// The tests call the approval procedures through SQL and check three things: the answer row, the
// approval columns of plan 1 and the WORKPHASE history. SetUp loads kFlow into a new account,
// command() runs a procedure, and plan() and history() read what it left behind. PR_AFTERWORKAPPLY
// takes the record, its data type (2 plan, 3 summary), the step (1 submit, 2 approve, 4 take
// back), the employee and an opinion, then optionally the state and phase the caller last saw.
// CURPHASENUM holds the last phase approved, so an approval is judged by the approvers of the
// phase after it.
class WorkApproval : public ::testing::Test
{
protected:
    // Can be called again inside a test: the old account is dropped and kFlow is loaded afresh,
    // which the waiting test needs because its cases leave plan 1 in different states. exec
    // answers with an empty text when all went well, so a failing statement prints what it
    // returned.
    void SetUp() override
    {
        holder = std::make_unique<TestAccount>();
        ASSERT_TRUE(account().ok()) << account().error().toStdString();
        ASSERT_EQ(account().exec(QString::fromUtf8(kFlow)), QString());
    }

    // Usable only once SetUp has filled holder. A reference kept from here ends with the next
    // SetUp, which replaces the account.
    const TestAccount &account() const { return *holder; }

    // Joins the procedure's output columns with '|', so one string comparison covers the whole
    // answer. For an approval step these are accepted (1) or refused (0), the message, the phase,
    // its name and the state: "1||0|待审核|1" is accepted, no message, phase 0, state 1. A refusal
    // fills only the first two and the rest read <null>.
    QString command(const QString &call) const
    {
        return account().call(QStringLiteral("EXECUTE PROCEDURE ") + call).join(QLatin1Char('|'));
    }

    // State, phase, phase name, acting employee and opinion of plan 1.
    QString plan() const
    {
        // In SQL a NULL operand makes the whole concatenation NULL, so each column gets a
        // substitute. The phase uses -1 because 0 is a real value, submitted but not yet approved;
        // a missing state and a state of 0 both read 0. A deleted plan gives no row and compares
        // equal to an empty text.
        return account().value(QStringLiteral(
            "SELECT COALESCE(PLANSTATE, 0) || ' ' || COALESCE(CURPHASENUM, -1) || ' ' || COALESCE(CURPHASENAME, '-') "
            "|| ' ' || COALESCE(CURPHASEUSERID, 0) || ' ' || COALESCE(APPROVALIDEA, '-') FROM WORKPLANINFO WHERE ID = 1"));
    }

    // Reads the steps of all records of one data type, not just one record. Sorting by ID gives
    // the order in which they were written. A line such as "1 1 部门审核反审 101 1 写得不全" is record 1,
    // phase 1, the step's name, employee 101, taken back, and the opinion.
    QStringList history(int type) const
    {
        return account().rows(QStringLiteral(
            "SELECT DATAID || ' ' || PHASENUM || ' ' || PHASENAME || ' ' || WORKUSERID || ' ' || ISRETURN "
            "|| ' ' || COALESCE(WORKOPINION, '-') FROM WORKPHASE WHERE DATATYPE = %1 ORDER BY ID").arg(type));
    }

    // Waits until a statement of another attachment whose text contains marker
    // is running (waiting for a lock); false after 20 s.
    static bool waitForStatement(zelkor::db::Attachment &watcher, const QString &marker)
    {
        // 2000 rounds with a pause of 10 ms make the 20 s, to which the time of the queries adds.
        for (int i = 0; i < 2000; ++i) {
            // Each round needs a transaction of its own: the MON$ tables keep showing the snapshot
            // taken at their first read in a transaction, so polling inside a single one would
            // never see the other statement start.
            zelkor::db::Transaction t = watcher.begin();
            // State 1 marks a running statement. The watcher's own query contains the marker text
            // too, so its attachment must be left out or it would find itself. The marker goes
            // into the SQL unescaped and must not hold a quote.
            zelkor::db::Statement s = watcher.prepare(
                t, QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 AND "
                                  "MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SQL_TEXT CONTAINING '%1'").arg(marker),
                QStringLiteral("watch the steps"));
            zelkor::db::ResultSet rs = s.openCursor(t);
            const bool running = rs.fetch() && rs.row().integer(0) > 0;
            // The cursor is closed before its transaction ends, and the result is already kept in
            // running.
            rs.close();
            t.commit();
            if (running)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    std::unique_ptr<TestAccount> holder;
};

TEST_F(WorkApproval, PlanPassesATwoPhaseFlow)
{
    // One story told in order, each row starting from the plan the row before left. Plan 1 goes to
    // phase 0 on submission, to 1 with 101, back to 0, to 1 again with 103, and to 2 with 102,
    // which is the last phase and turns the state to 2. A take-back is judged by the approvers of
    // the phase being undone: at phase 1 employee 102 is refused, as he approves only phase 2.
    const struct { const char *name; const char *call; const char *answer; const char *plan; } steps[] = {
        {"submit", "PR_AFTERWORKAPPLY(1, 2, 1, 101, '')", "1||0|待审核|1", "1 0 待审核 0 -"},
        {"phase 2 approver first", "PR_AFTERWORKAPPLY(1, 2, 2, 102, '同意')",
         "0|您不是“部门审核”环节的审批人！|<null>|<null>|<null>", "1 0 待审核 0 -"},
        {"nothing to take back yet", "PR_AFTERWORKAPPLY(1, 2, 4, 101, '撤回')",
         "0|当前工作计划还未审批，不能进行反审操作！|<null>|<null>|<null>", "1 0 待审核 0 -"},
        {"phase 1", "PR_AFTERWORKAPPLY(1, 2, 2, 101, '部门同意')", "1||1|部门审核通过|1", "1 1 部门审核通过 101 部门同意"},
        {"take back by a phase 2 approver", "PR_AFTERWORKAPPLY(1, 2, 4, 102, '撤回')",
         "0|您不是“部门审核”环节的审批人，不能反审！|<null>|<null>|<null>", "1 1 部门审核通过 101 部门同意"},
        {"take back phase 1", "PR_AFTERWORKAPPLY(1, 2, 4, 101, '写得不全')", "1||0|待审核|1", "1 0 待审核 101 写得不全"},
        {"phase 1 again", "PR_AFTERWORKAPPLY(1, 2, 2, 103, '可以')", "1||1|部门审核通过|1", "1 1 部门审核通过 103 可以"},
        {"phase 2 finishes", "PR_AFTERWORKAPPLY(1, 2, 2, 102, '准')", "1||2|审批完成|2", "2 2 审批完成 102 准"},
        {"approve a finished plan", "PR_AFTERWORKAPPLY(1, 2, 2, 102, '准')",
         "0|当前工作计划已审批完成，不能进行审批操作！|<null>|<null>|<null>", "2 2 审批完成 102 准"},
        {"take back a finished plan", "PR_AFTERWORKAPPLY(1, 2, 4, 102, '撤回')",
         "0|当前工作计划已审批完成，不能进行审批操作！|<null>|<null>|<null>", "2 2 审批完成 102 准"},
    };
    // The plan is read after every step, refused ones included, so a refusal that still changed
    // the row would be noticed.
    for (const auto &s : steps) {
        EXPECT_EQ(command(QString::fromUtf8(s.call)), QString::fromUtf8(s.answer)) << s.name;
        EXPECT_EQ(plan(), QString::fromUtf8(s.plan)) << s.name;
    }
    // Ten steps leave five history rows, because the five refused ones write nothing. A take-back
    // does not erase the approval it undoes: it adds a row of its own with the phase it took back,
    // 1, and the return flag set, although the plan itself is then at phase 0.
    EXPECT_EQ(history(2), (QStringList{QStringLiteral("1 0 提交审批 101 0 -"), QStringLiteral("1 1 部门审核 101 0 部门同意"),
                                       QStringLiteral("1 1 部门审核反审 101 1 写得不全"),
                                       QStringLiteral("1 1 部门审核 103 0 可以"), QStringLiteral("1 2 经理审核 102 0 准")}));
}

// Checks the refusals that come from the flow's set-up or from the arguments rather than from who
// approves. Plan 2 is created already voided (state 3).
TEST_F(WorkApproval, RefusesWhatTheFlowDoesNotAllow)
{
    // Plan 1 at phase 2 of a flow since cut back to one phase; summaries have no flow.
    ASSERT_EQ(account().exec(QStringLiteral(
                  "UPDATE WORKPLANINFO SET PLANSTATE = 1, CURPHASENUM = 1 WHERE ID = 1;"
                  "INSERT INTO WORKPLANINFO (ID, USERID, PLANTYPE, PLANSUBJECT, PLANSTATE, CURPHASENUM) "
                  "VALUES (2, 101, 2, '作废的计划', 3, 0);")),
              QString());
    // The setups accumulate: once the second case has put the flow out of force it stays so for
    // the rest. The voided plan and the unknown record still get their own messages, so those
    // checks come before the search for a flow. In the first case plan 1 has phase 1 approved and
    // would need phase 2, which is beyond a PHASECOUNT of 1, although 102 is still listed as
    // approver of phase 2.
    const struct { const char *name; const char *setup; const char *call; const char *answer; } cases[] = {
        {"flow cut to one phase", "UPDATE FLOWINFO SET PHASECOUNT = 1 WHERE ID = 1", "PR_AFTERWORKAPPLY(1, 2, 2, 102, '准')",
         "0|审批流程只有1个环节，当前工作计划已无可审批的环节！|<null>|<null>|<null>"},
        {"flow not in force", "UPDATE FLOWINFO SET ISUSE = 0 WHERE ID = 1", "PR_AFTERWORKAPPLY(1, 2, 2, 102, '准')",
         "0|未设置启用的工作计划审批流程！|<null>|<null>|<null>"},
        {"summary without a flow", "", "PR_AFTERWORKAPPLY(5, 3, 2, 101, '准')", "0|未设置启用的工作总结审批流程！|<null>|<null>|<null>"},
        {"voided plan", "", "PR_AFTERWORKAPPLY(2, 2, 2, 101, '准')", "0|当前工作计划已作废，不能进行审批操作！|<null>|<null>|<null>"},
        {"unknown record", "", "PR_AFTERWORKAPPLY(99, 2, 2, 101, '准')", "0|当前工作计划不存在，可能已被他人删除！|<null>|<null>|<null>"},
        {"unknown data type", "", "PR_AFTERWORKAPPLY(1, 7, 2, 101, '准')", "0|无效的审批数据类型：7|<null>|<null>|<null>"},
        {"unknown step", "", "PR_AFTERWORKAPPLY(1, 2, 3, 101, '准')", "0|无效的审批操作：3|<null>|<null>|<null>"},
    };
    for (const auto &c : cases) {
        // An empty setup is skipped, and the case runs on what the earlier ones left.
        if (*c.setup) {
            ASSERT_EQ(account().exec(QString::fromUtf8(c.setup) + QLatin1Char(';')), QString()) << c.name;
        }
        EXPECT_EQ(command(QString::fromUtf8(c.call)), QString::fromUtf8(c.answer)) << c.name;
    }
    // State and phase are as the direct UPDATE set them. The phase name and the employee were
    // never filled, so they show their substitutes, and none of the refusals wrote history.
    EXPECT_EQ(plan(), QStringLiteral("1 1 - 0 -"));
    EXPECT_TRUE(history(2).isEmpty());
    EXPECT_TRUE(history(3).isEmpty());
    // A submission without a flow in force still puts the summary at the start.
    EXPECT_EQ(command(QStringLiteral("PR_AFTERWORKAPPLY(5, 3, 1, 103, '')")), QStringLiteral("1||0|待审核|1"));
    EXPECT_EQ(history(3), QStringList{QStringLiteral("5 0 提交审批 103 0 -")});
}

// Two open transactions compete for the same phase of plan 1. The second must get a readable
// refusal at once, and only one approval may end up in the history.
TEST_F(WorkApproval, TwoApproversOfOnePhaseCannotBothTakeIt)
{
    ASSERT_EQ(command(QStringLiteral("PR_AFTERWORKAPPLY(1, 2, 1, 101, '')")), QStringLiteral("1||0|待审核|1"));
    // 101 approves phase 1 in a transaction still open when 103 tries the same.
    zelkor::db::Attachment first = zelkor::db::Attachment::open(zelkor::db::ConnectionParams::embedded(account().path()));
    // Each approver has an attachment of his own, as two clients would.
    zelkor::db::Attachment second = zelkor::db::Attachment::open(zelkor::db::ConnectionParams::embedded(account().path()));
    zelkor::db::Transaction t1 = first.begin();
    zelkor::db::Statement s1 = first.prepare(
        t1, QStringLiteral("EXECUTE PROCEDURE PR_AFTERWORKAPPLY(1, 2, 2, 101, '同意')"), QStringLiteral("test"));
    // The approval has run but is not committed, so its transaction now holds the plan's row while
    // other transactions still see phase 0.
    s1.execute(t1);
    EXPECT_EQ(s1.output().integer(0), 1);

    zelkor::db::TransactionOptions noWait;
    // A timeout of 0 makes the second step fail on the held row at once. If it waited, the test
    // would hang: t1 is committed further down by this same thread, which would be stuck in s2.
    noWait.lockTimeoutSeconds = 0;
    zelkor::db::Transaction t2 = second.begin(noWait);
    zelkor::db::Statement s2 = second.prepare(
        t2, QStringLiteral("EXECUTE PROCEDURE PR_AFTERWORKAPPLY(1, 2, 2, 103, '同意')"), QStringLiteral("test"));
    // The procedure turns the lock conflict into an ordinary answer, 0 and a message, so execute
    // is expected to return without an exception.
    s2.execute(t2);
    EXPECT_EQ(s2.output().integer(0), 0);
    EXPECT_EQ(s2.output().text(1), QStringLiteral("当前工作计划正在被他人审批，请刷新后重试！"));
    // The refused transaction ends first and the approval is committed after it; what the plan
    // shows below is therefore the work of t1 alone.
    t2.commit();
    t1.commit();

    // Afterwards 103's approval of the same phase is a phase-2 approval he may not give.
    EXPECT_EQ(command(QStringLiteral("PR_AFTERWORKAPPLY(1, 2, 2, 103, '同意')")),
              QStringLiteral("0|您不是“经理审核”环节的审批人！|<null>|<null>|<null>"));
    EXPECT_EQ(plan(), QStringLiteral("1 1 部门审核通过 101 同意"));
    // The refused attempt of 103 left no row, neither during the conflict nor afterwards.
    EXPECT_EQ(history(2), (QStringList{QStringLiteral("1 0 提交审批 101 0 -"), QStringLiteral("1 1 部门审核 101 0 同意")}));
}

// Covers the two optional arguments, the state and phase the caller had on screen. If they differ
// from the row, the step is refused before it can apply to a phase the caller never saw.
TEST_F(WorkApproval, AStepOnARecordThatMovedSinceTheCallerSawItIsRefused)
{
    const char *const moved = "0|该工作计划已被他人审批或修改，请刷新后重试！|<null>|<null>|<null>";
    // Again one story. After 101 has approved, the plan is at state 1, phase 1, so 103 who still
    // saw 1 and 0 is told that it moved; without the two arguments he would be judged as an
    // approver of phase 2. The submission without them gets the other message, that the plan is
    // already in its flow. The last two rows differ from the row in the phase (1 seen, 0 now) and
    // in the state (2 seen, 1 now).
    const struct { const char *name; const char *call; const char *answer; const char *plan; } steps[] = {
        {"submit as read", "PR_AFTERWORKAPPLY(1, 2, 1, 101, '', 0, 0)", "1||0|待审核|1", "1 0 待审核 0 -"},
        {"approve what was seen", "PR_AFTERWORKAPPLY(1, 2, 2, 101, '同意', 1, 0)", "1||1|部门审核通过|1",
         "1 1 部门审核通过 101 同意"},
        {"a second approver of the phase seen", "PR_AFTERWORKAPPLY(1, 2, 2, 103, '同意', 1, 0)", moved,
         "1 1 部门审核通过 101 同意"},
        {"a take-back of a phase not yet approved when seen", "PR_AFTERWORKAPPLY(1, 2, 4, 101, '撤回', 1, 0)", moved,
         "1 1 部门审核通过 101 同意"},
        {"a card read before the approval submits again", "PR_AFTERWORKAPPLY(1, 2, 1, 101, '', 0, 0)", moved,
         "1 1 部门审核通过 101 同意"},
        {"a submission of a plan in its flow", "PR_AFTERWORKAPPLY(1, 2, 1, 101, '')",
         "0|该工作计划已进入审批流程，无法进行修改！|<null>|<null>|<null>", "1 1 部门审核通过 101 同意"},
        {"take back what was seen", "PR_AFTERWORKAPPLY(1, 2, 4, 101, '撤回', 1, 1)", "1||0|待审核|1", "1 0 待审核 101 撤回"},
        {"approve phase 2 of what is now at phase 0", "PR_AFTERWORKAPPLY(1, 2, 2, 102, '准', 1, 1)", moved,
         "1 0 待审核 101 撤回"},
        {"a state other than seen", "PR_AFTERWORKAPPLY(1, 2, 2, 101, '同意', 2, 0)", moved, "1 0 待审核 101 撤回"},
    };
    for (const auto &s : steps) {
        EXPECT_EQ(command(QString::fromUtf8(s.call)), QString::fromUtf8(s.answer)) << s.name;
        EXPECT_EQ(plan(), QString::fromUtf8(s.plan)) << s.name;
    }
    // Of the nine steps only the three accepted ones are recorded: submission, approval and
    // take-back.
    EXPECT_EQ(history(2), (QStringList{QStringLiteral("1 0 提交审批 101 0 -"), QStringLiteral("1 1 部门审核 101 0 同意"),
                                       QStringLiteral("1 1 部门审核反审 101 1 撤回")}));
    // A summary never submitted has no state: it was seen as 0.
    EXPECT_EQ(command(QStringLiteral("PR_AFTERWORKAPPLY(5, 3, 1, 103, '', 1, 0)")),
              QStringLiteral("0|该工作总结已被他人审批或修改，请刷新后重试！|<null>|<null>|<null>"));
    EXPECT_EQ(command(QStringLiteral("PR_AFTERWORKAPPLY(5, 3, 1, 103, '', 0, 0)")), QStringLiteral("1||0|待审核|1"));
}

// Tries changes to a record and to its items in every state of the table below, expecting a
// refusal once anything was approved or the record is finished or voided.
TEST_F(WorkApproval, ARecordInItsFlowKeepsWhatWasApproved)
{
    // WORKTYPE tells whose item it is: 0 belongs to the plan with that WORKID, 1 to the summary.
    // Plan 1 gets a row in both item tables and summary 5 one item, so that the updates and the
    // delete below have something to hit.
    ASSERT_EQ(account().exec(QStringLiteral(
                  "INSERT INTO WORKDETAILINFO (ID, WORKID, WORKTYPE, DETAILCONTEXT, STATE) VALUES (1, 1, 0, '拜访客户', 1);"
                  "INSERT INTO WORKDETAILINFOOLD (ID, WORKID, WORKTYPE, DETAILCONTEXT, STATE) VALUES (1, 1, 0, '拜访客户', 1);"
                  "INSERT INTO WORKDETAILINFO (ID, WORKID, WORKTYPE, DETAILCONTEXT) VALUES (2, 5, 1, '完成报表');")),
              QString());
    const QString planFixed = QStringLiteral("该工作计划已进入审批流程，无法进行修改！");
    const QString summaryFixed = QStringLiteral("该工作总结已进入审批流程，无法进行修改！");
    // Each change is tried on a plan and a summary in each state and rolled back when it went through.
    const struct { const char *name; const char *sql; bool summary; const char *refusal; } changes[] = {
        {"plan subject", "UPDATE WORKPLANINFO SET PLANSUBJECT = '改过的' WHERE ID = 1", false, ""},
        {"plan extension text", "UPDATE WORKPLANINFO SET EXTEXT8 = 'x' WHERE ID = 1", false, ""},
        {"plan period", "UPDATE WORKPLANINFO SET ENDTIME = '2027-01-01' WHERE ID = 1", false, ""},
        {"confirmed plan item", "UPDATE WORKDETAILINFO SET DETAILCONTEXT = '改过的' WHERE ID = 1", false, ""},
        {"new plan item", "INSERT INTO WORKDETAILINFO (ID, WORKID, WORKTYPE, DETAILCONTEXT) VALUES (9, 1, 0, '新增')", false, ""},
        {"removed plan item", "DELETE FROM WORKDETAILINFO WHERE ID = 1", false, ""},
        {"pending plan item", "UPDATE WORKDETAILINFOOLD SET NOTE = '备注' WHERE ID = 1", false, ""},
        {"new pending plan item", "INSERT INTO WORKDETAILINFOOLD (ID, WORKID, WORKTYPE, DETAILCONTEXT) VALUES (9, 1, 0, '新增')", false, ""},
        {"plan deleted", "DELETE FROM WORKPLANINFO WHERE ID = 1", false, "待审批的工作计划才能进行删除操作！"},
        {"summary text", "UPDATE WORKSUMMARYINFO SET NEEDIMPROVE = '改过的' WHERE ID = 5", true, ""},
        {"summary plan link", "UPDATE WORKSUMMARYINFO SET PLANID = 1 WHERE ID = 5", true, ""},
        {"summary item", "UPDATE WORKDETAILINFO SET FINISHRATE = 50 WHERE ID = 2", true, ""},
        {"summary deleted", "DELETE FROM WORKSUMMARYINFO WHERE ID = 5", true, "待审批的工作总结才能进行删除操作！"},
    };
    // A record can be changed while it has no state or is pending at phase 0. The voided case is
    // at phase 0 as well and yet fixed, so the phase alone does not decide it. Thirteen changes in
    // five states make 65 trials.
    const struct { const char *name; const char *state; const char *phase; bool fixed; } states[] = {
        {"never submitted", "NULL", "NULL", false}, {"pending", "1", "0", false}, {"approved in part", "1", "1", true},
        {"finished", "2", "2", true}, {"voided", "3", "0", true},
    };
    for (const auto &st : states) {
        // Writes the approval columns directly. This must get through even when the record is
        // already finished, so the guard has to leave updates of these columns alone. The values
        // are pasted without quotes because the first state is the SQL word NULL.
        ASSERT_EQ(account().exec(QStringLiteral("UPDATE WORKPLANINFO SET PLANSTATE = %1, CURPHASENUM = %2 WHERE ID = 1;"
                                                "UPDATE WORKSUMMARYINFO SET SUMMSTATE = %1, CURPHASENUM = %2 WHERE ID = 5;")
                                     .arg(QLatin1String(st.state), QLatin1String(st.phase))),
                  QString())
            << st.name;
        for (const auto &c : changes) {
            SCOPED_TRACE(std::string(st.name) + ": " + c.name);
            // One transaction per change, so that the refusal of one cannot touch the next.
            zelkor::db::Transaction t = account().attachment().begin();
            QString error;
            try {
                account().attachment().execute(t, QString::fromUtf8(c.sql), QStringLiteral("change a work record"));
            } catch (const zelkor::db::DbError &e) {
                error = e.message();
            }
            // Rolled back whether or not the change was refused. Otherwise a deletion in an
            // unfixed state would leave nothing for the following trials, and the new item with ID
            // 9 would collide with itself in the next state.
            t.rollback();
            // An empty refusal in the table stands for the usual message of the record's kind;
            // only the deletions have their own.
            const QString refusal = *c.refusal ? QString::fromUtf8(c.refusal) : (c.summary ? summaryFixed : planFixed);
            // The text is searched for, not compared whole, so the database may wrap it in words
            // of its own.
            EXPECT_EQ(error.contains(refusal), st.fixed) << error.toStdString();
            // Needed beside the line above: a change that should pass but fails for some other
            // reason lacks the refusal text and would slip through there.
            EXPECT_EQ(error.isEmpty(), !st.fixed) << error.toStdString();
        }
    }
    // The approval steps themselves still move such a record.
    EXPECT_EQ(account().exec(QStringLiteral("UPDATE WORKPLANINFO SET PLANSTATE = 1, CURPHASENUM = 1 WHERE ID = 1;")), QString());
    // The loop left the plan voided, so the UPDATE put it back to state 1, phase 1. The procedure
    // writes to the same guarded row, and both a take-back and an approval have to get through.
    EXPECT_EQ(command(QStringLiteral("PR_AFTERWORKAPPLY(1, 2, 4, 101, '撤回', 1, 1)")), QStringLiteral("1||0|待审核|1"));
    EXPECT_EQ(command(QStringLiteral("PR_AFTERWORKAPPLY(1, 2, 2, 103, '同意', 1, 0)")), QStringLiteral("1||1|部门审核通过|1"));
}

// Both records are pending at phase 0, the stage at which deletion is allowed.
TEST_F(WorkApproval, APendingRecordDeletedTakesItsHistoryWithIt)
{
    ASSERT_EQ(command(QStringLiteral("PR_AFTERWORKAPPLY(1, 2, 1, 101, '')")), QStringLiteral("1||0|待审核|1"));
    ASSERT_EQ(command(QStringLiteral("PR_AFTERWORKAPPLY(5, 3, 1, 103, '')")), QStringLiteral("1||0|待审核|1"));
    ASSERT_EQ(account().exec(QStringLiteral("DELETE FROM WORKPLANINFO WHERE ID = 1;")), QString());
    EXPECT_TRUE(history(2).isEmpty());
    // The summary's submission stays: deleting the plan removes only the plan's own steps.
    EXPECT_EQ(history(3), QStringList{QStringLiteral("5 0 提交审批 103 0 -")});
}

// A pending record may still be edited, but then it is no longer what was submitted: its state
// goes back to NULL and the author has to submit again. Writing approval columns alone does not
// count as an edit.
TEST_F(WorkApproval, AChangeOfAPendingRecordTakesBackItsSubmission)
{
    const struct { const char *name; const char *change; const char *state; } cases[] = {
        {"the approval columns alone", "UPDATE WORKPLANINFO SET CURPHASENAME = '待审核' WHERE ID = 1", "1"},
        {"its subject", "UPDATE WORKPLANINFO SET PLANSUBJECT = '改过的' WHERE ID = 1", "<null>"},
        {"a new item", "INSERT INTO WORKDETAILINFO (ID, WORKID, WORKTYPE, DETAILCONTEXT) VALUES (1, 1, 0, '新增')", "<null>"},
        {"a pending item", "INSERT INTO WORKDETAILINFOOLD (ID, WORKID, WORKTYPE, DETAILCONTEXT) VALUES (1, 1, 0, '新增')", "<null>"},
    };
    for (const auto &c : cases) {
        // The seen state is NULL here, which is not held against the row: the first case leaves
        // the plan in state 1 and the second still submits it. Only the phase, 0, is compared.
        ASSERT_EQ(command(QStringLiteral("PR_AFTERWORKAPPLY(1, 2, 1, 101, '', NULL, 0)")), QStringLiteral("1||0|待审核|1")) << c.name;
        ASSERT_EQ(account().exec(QString::fromUtf8(c.change) + QLatin1Char(';')), QString()) << c.name;
        EXPECT_EQ(account().value(QStringLiteral("SELECT PLANSTATE FROM WORKPLANINFO WHERE ID = 1")),
                  QString::fromUtf8(c.state)) << c.name;
        // An approver who saw it submitted is refused; the author's submission puts it back.
        if (QString::fromUtf8(c.state) == QStringLiteral("<null>")) {
            // The approver saw state 1 and phase 0, but the edit has cleared the state. The first
            // case is left out because its plan is still pending and there is nothing to refuse.
            EXPECT_EQ(command(QStringLiteral("PR_AFTERWORKAPPLY(1, 2, 2, 101, '同意', 1, 0)")),
                      QStringLiteral("0|该工作计划已被他人审批或修改，请刷新后重试！|<null>|<null>|<null>")) << c.name;
        }
    }
}

// A step that waited for the row answers by what the holder did once it ended.
TEST_F(WorkApproval, AStepThatWaitedForTheRowAnswersByWhatTheHolderDid)
{
    // Each case gives the statement that holds the row, whether it is committed, and the step that
    // waits for it. A waiter who names what he saw is told that the plan moved; one who names
    // nothing is judged against the new phase, 1, and so as an approver of phase 2. After a
    // rollback the plan is still at phase 0 and 103 gets phase 1.
    const struct { const char *name; const char *hold; bool commit; const char *waiter; const char *answer; const char *plan; } cases[] = {
        {"the holder approved the phase seen", "EXECUTE PROCEDURE PR_AFTERWORKAPPLY(1, 2, 2, 101, '同意', 1, 0)", true,
         "PR_AFTERWORKAPPLY(1, 2, 2, 103, '也同意', 1, 0)",
         "0|该工作计划已被他人审批或修改，请刷新后重试！|<null>|<null>|<null>", "1 1 部门审核通过 101 同意"},
        {"the holder approved, the waiter saw nothing", "EXECUTE PROCEDURE PR_AFTERWORKAPPLY(1, 2, 2, 101, '同意')", true,
         "PR_AFTERWORKAPPLY(1, 2, 2, 103, '也同意')", "0|您不是“经理审核”环节的审批人！|<null>|<null>|<null>",
         "1 1 部门审核通过 101 同意"},
        {"the holder deleted the plan", "DELETE FROM WORKPLANINFO WHERE ID = 1", true,
         "PR_AFTERWORKAPPLY(1, 2, 2, 103, '同意', 1, 0)", "0|当前工作计划不存在，可能已被他人删除！|<null>|<null>|<null>", ""},
        {"the holder gave up", "EXECUTE PROCEDURE PR_AFTERWORKAPPLY(1, 2, 2, 101, '同意', 1, 0)", false,
         "PR_AFTERWORKAPPLY(1, 2, 2, 103, '同意', 1, 0)", "1||1|部门审核通过|1", "1 1 部门审核通过 103 同意"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an untouched plan; one of them deletes it.
        SetUp();
        ASSERT_EQ(command(QStringLiteral("PR_AFTERWORKAPPLY(1, 2, 1, 101, '')")), QStringLiteral("1||0|待审核|1"));
        zelkor::db::Attachment keeper = zelkor::db::Attachment::open(zelkor::db::ConnectionParams::embedded(account().path()));
        zelkor::db::Transaction hold = keeper.begin();
        // Leaves the row changed and uncommitted, so the waiter's step has to stop at it.
        keeper.execute(hold, QString::fromUtf8(c.hold), QStringLiteral("hold the plan"));
        QString answer;
        // The waiter uses the account's own connection in a second thread while this thread keeps
        // the row. answer belongs to that thread until join.
        std::thread waiter([&] { answer = command(QString::fromUtf8(c.waiter)); });
        // The row is released only after the step was seen running, otherwise it might start late
        // and never have to wait. keeper is also the watcher: its own hold statement names the
        // same procedure, and leaving out its attachment keeps that from being counted.
        const bool waited = waitForStatement(keeper, QStringLiteral("PR_AFTERWORKAPPLY"));
        if (c.commit)
            hold.commit();
        else
            hold.rollback();
        // Must come before answer is read. No assertion that leaves the test stands between
        // starting the thread and this line, since destroying a thread that is still joinable ends
        // the process.
        waiter.join();
        EXPECT_TRUE(waited) << "the step did not wait for the row";
        EXPECT_EQ(answer, QString::fromUtf8(c.answer));
        EXPECT_EQ(plan(), QString::fromUtf8(c.plan));
    }
}

TEST_F(WorkApproval, FlowsAreSetUpAndCopied)
{
    // Type 1 gets a flow that is out of force and has one of its three phases; type 3 has none at
    // all. The sequences restart at 10 so that generated IDs do not meet the hand-written ones,
    // which go up to 4.
    ASSERT_EQ(account().exec(QStringLiteral(
                  "INSERT INTO FLOWINFO (ID, DATATYPE, FLOWNAME, PHASECOUNT, ISUSE) VALUES (2, 1, '归海', 3, 0);"
                  "INSERT INTO FLOWPHASE (ID, FLOWID, PHASENUM, PHASENAME, ISFINISH) VALUES (3, 2, 1, '老环节', 0);"
                  "INSERT INTO USERFLOWPHASE (ID, FLOWID, PHASENUM, USERID) VALUES (4, 2, 1, 103);"
                  "ALTER SEQUENCE Gen_FLOWINFO RESTART WITH 10;"
                  "ALTER SEQUENCE GEN_FLOWPHASE RESTART WITH 10;"
                  "ALTER SEQUENCE Gen_USERFLOWPHASE RESTART WITH 10;")),
              QString());
    // Fills in what is missing and keeps what exists: flow 1 of type 2 is unchanged, the flow of
    // type 1 is put in force without getting a creator, and type 3 gets a new flow created by 101.
    EXPECT_EQ(command(QStringLiteral("PR_INIDATATYPEFLOWINFO(101)")), QStringLiteral("1"));
    // Each type has one flow in force; the new one (type 3) has one finishing phase.
    EXPECT_EQ(account().rows(QStringLiteral(
                  "SELECT DATATYPE || ' ' || FLOWNAME || ' ' || PHASECOUNT || ' ' || ISUSE || ' ' || COALESCE(CREATEUSERID, 0) "
                  "FROM FLOWINFO ORDER BY DATATYPE")),
              (QStringList{QStringLiteral("1 归海 3 1 0"), QStringLiteral("2 工作计划 2 1 0"),
                           QStringLiteral("3 工作总结 1 1 101")}));
    // The inner query sorts, as LIST by itself follows whatever order the rows arrive in. LIST
    // yields a blob, hence the cast to text.
    const QString phases = QStringLiteral(
        "SELECT CAST(LIST(P.PHASENUM || ':' || P.PHASENAME || ':' || P.ISFINISH, ' ') AS VARCHAR(500)) FROM "
        "(SELECT PHASENUM, PHASENAME, ISFINISH FROM FLOWPHASE WHERE FLOWID = (SELECT ID FROM FLOWINFO WHERE DATATYPE = %1) "
        "ORDER BY PHASENUM) P");
    // The existing phase keeps its name and four are added to make five. The finishing mark sits
    // on the phase numbered PHASECOUNT, here 3, and for the new flow of type 3 below on phase 1.
    EXPECT_EQ(account().value(phases.arg(1)),
              QStringLiteral("1:老环节:0 2:二级审核:0 3:三级审核:1 4:四级审核:0 5:五级审核:0"));
    EXPECT_EQ(account().value(phases.arg(3)),
              QStringLiteral("1:一级审核:1 2:二级审核:0 3:三级审核:0 4:四级审核:0 5:五级审核:0"));
    // Running it again adds nothing.
    EXPECT_EQ(command(QStringLiteral("PR_INIDATATYPEFLOWINFO(101)")), QStringLiteral("1"));
    // Three flows with five phases each. Flow 1 had two, so it was filled up as well.
    EXPECT_EQ(account().value(QStringLiteral("SELECT COUNT(*) FROM FLOWPHASE")), QStringLiteral("15"));

    // The argument is the ID of the flow to copy from, here the one of type 2. The others take
    // over its phases, approvers and phase count.
    EXPECT_EQ(command(QStringLiteral("PR_COPYFLOWPHASEINFO(1)")), QStringLiteral("1"));
    for (int type : {1, 3}) {
        // Type 1 had its finishing mark on phase 3 and type 3 on phase 1; both now have it on
        // phase 2. The old phase name and the approver 103 standing alone in phase 1 are replaced,
        // not added to.
        EXPECT_EQ(account().value(phases.arg(type)),
                  QStringLiteral("1:部门审核:0 2:经理审核:1 3:三级审核:0 4:四级审核:0 5:五级审核:0")) << type;
        EXPECT_EQ(account().value(QStringLiteral(
                      "SELECT CAST(LIST(PHASENUM || '/' || USERID, ' ') AS VARCHAR(500)) FROM (SELECT PHASENUM, USERID FROM USERFLOWPHASE "
                      "WHERE FLOWID = (SELECT ID FROM FLOWINFO WHERE DATATYPE = %1) ORDER BY PHASENUM, USERID)").arg(type)),
                  QStringLiteral("1/101 1/103 2/102")) << type;
        EXPECT_EQ(account().value(QStringLiteral("SELECT PHASECOUNT FROM FLOWINFO WHERE DATATYPE = %1").arg(type)),
                  QStringLiteral("2")) << type;
    }
    // An unknown flow is answered with 0, not with an error.
    EXPECT_EQ(command(QStringLiteral("PR_COPYFLOWPHASEINFO(99)")), QStringLiteral("0"));
}

TEST_F(WorkApproval, AnalysisCountsItemsByState)
{
    // Summary 5 gets five items of its own and one with WORKTYPE 0, which must not be counted
    // although its WORKID is 5 too. Summary 6 has a single item in progress and no plan. The state
    // is set after the items because, as seen for plans above, a new item clears the state of a
    // pending record.
    ASSERT_EQ(account().exec(QStringLiteral(
                  "INSERT INTO WORKSUMMARYINFO (ID, USERID, CREATEDATE, SUMMTYPE, SUMMSUBJECT) "
                  "VALUES (6, 101, '2026-04-01 17:00:00', 1, '三月总结');"
                  "INSERT INTO WORKDETAILINFO (ID, WORKID, WORKTYPE, DETAILCONTEXT, DETAILSTATE) VALUES (1, 5, 1, 'a', '完成');"
                  "INSERT INTO WORKDETAILINFO (ID, WORKID, WORKTYPE, DETAILCONTEXT, DETAILSTATE) VALUES (2, 5, 1, 'b', '完成');"
                  "INSERT INTO WORKDETAILINFO (ID, WORKID, WORKTYPE, DETAILCONTEXT, DETAILSTATE) VALUES (3, 5, 1, 'c', '未完成');"
                  "INSERT INTO WORKDETAILINFO (ID, WORKID, WORKTYPE, DETAILCONTEXT, DETAILSTATE) VALUES (4, 5, 1, 'd', '计划终止');"
                  "INSERT INTO WORKDETAILINFO (ID, WORKID, WORKTYPE, DETAILCONTEXT, DETAILSTATE) VALUES (5, 5, 1, 'e', '计划外');"
                  "INSERT INTO WORKDETAILINFO (ID, WORKID, WORKTYPE, DETAILCONTEXT, DETAILSTATE) VALUES (6, 5, 0, 'plan item', '完成');"
                  "INSERT INTO WORKDETAILINFO (ID, WORKID, WORKTYPE, DETAILCONTEXT, DETAILSTATE) VALUES (7, 6, 1, 'f', '进行中');"
                  "UPDATE WORKSUMMARYINFO SET PLANID = 1, SUMMSTATE = 1 WHERE ID = 5;")),
              QString());
    // The procedure takes extra conditions as text, written against the alias W.
    const QString select = QStringLiteral(
        "SELECT DEPTNAME || ' ' || SUMMTYPE || ' ' || SUMMSUBJECT || ' ' || COALESCE(SUMMSTATE, 0) || ' ' "
        "|| COALESCE(PLANTYPE, 0) || ' ' || DONE || ' ' || UNDO || ' ' || OVERDO FROM PR_QUERY_USERPLANPERCENT('%1')");
    // Summary 5 has two finished items, so DONE is 2, and its other three split into UNDO 2 and
    // OVERDO 1. The item in progress of summary 6 counts in none of the columns, yet the summary
    // is listed with zeros.
    EXPECT_EQ(account().rows(select.arg(QString())),
              (QStringList{QStringLiteral("市场部 2 第10周工作总结 1 2 2 2 1"), QStringLiteral("销售部 1 三月总结 0 0 0 0 0")}));
    // The quotes are doubled because the condition is itself inside a quoted SQL text. The range
    // covers April 2026, so summary 5 of 6 March drops out.
    EXPECT_EQ(account().rows(select.arg(QStringLiteral(
                  " And W.CREATEDATE >= ''2026-04-01 00:00:00'' And W.CREATEDATE <= ''2026-04-30 23:59:59''"))),
              QStringList{QStringLiteral("销售部 1 三月总结 0 0 0 0 0")});
}

} // namespace workapproval_test
