// bench_worklists: the real server in this process with an embedded account
// of 200 employees, 100,000 work plans and 20,000 summaries with five items
// each over five years, and the client's data module logged in over
// loopback. Measured in the same run, each against its baseline:
// - the plan list's query (the shared table read in full and filtered
//   locally, as the list does) against a raw read of the same rows;
// - one approval step (PR_AFTERWORKAPPLY, approve and take back in turn)
//   against a trivial command, both through ExecuteCommandEx;
// - PR_QUERY_USERPLANPERCENT for one month against a plain GROUP BY of the
//   same summaries' items.
// Each timing is the best of several runs; the last lines are `name: value`.
#include "bench/benchclient.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/testing/clientfixture.h"
#include "platform/data/memtable.h"
#include "server/core/serverlog.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

using namespace zelkor;
using bench::best;
constexpr int kEmployees = 200;
constexpr int kPlans = 100000;
constexpr int kSummaries = 20000;

void seed(client::testing::ClientFixture &f)
{
    bench::seedStaff(f, {.departments = 10,
                         .employees = kEmployees,
                         .userState = QStringLiteral("IIF(MOD(:I, 20) = 0, 2, 1)")});
    f.execOnAccount(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE T TIMESTAMP; BEGIN "
        "WHILE (I <= %1) DO BEGIN "
        "T = DATEADD(SECOND, CAST(I AS BIGINT) * 157766400 / %1, TIMESTAMP '2021-01-01 00:00:00'); "
        "INSERT INTO WORKPLANINFO (ID, USERID, CREATEDATE, PLANTYPE, PLANSUBJECT, STARTTIME, ENDTIME, PLANSTATE, "
        "CURPHASENUM, CURPHASENAME) VALUES (:I, 10 + MOD(:I * 7919, %2), SUBSTRING(CAST(:T AS VARCHAR(30)) FROM 1 FOR 19), "
        "MOD(:I, 4), '工作计划' || :I, :T, DATEADD(DAY, 6, :T), 1, 0, '待审核'); "
        "I = I + 1; END END").arg(kPlans).arg(kEmployees));
    f.execOnAccount(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE J INTEGER; DECLARE T TIMESTAMP; BEGIN "
        "WHILE (I <= %1) DO BEGIN "
        "T = DATEADD(SECOND, CAST(I AS BIGINT) * 157766400 / %1, TIMESTAMP '2021-01-01 00:00:00'); "
        "INSERT INTO WORKSUMMARYINFO (ID, USERID, CREATEDATE, SUMMTYPE, SUMMSUBJECT, PLANID) VALUES (:I, "
        "10 + MOD(:I * 7919, %2), SUBSTRING(CAST(:T AS VARCHAR(30)) FROM 1 FOR 19), 2, '工作总结' || :I, :I); "
        "J = 0; WHILE (J < 5) DO BEGIN "
        "INSERT INTO WORKDETAILINFO (ID, WORKID, WORKTYPE, DETAILCONTEXT, DETAILSTATE) VALUES (GEN_ID(GEN_WORKDETAILINFO, 1), "
        ":I, 1, '条目', DECODE(MOD(:I + :J, 4), 0, '完成', 1, '未完成', 2, '计划终止', '计划外')); J = J + 1; END "
        "I = I + 1; END END").arg(kSummaries).arg(kEmployees));
    f.execOnAccount(QStringLiteral(
        "INSERT INTO FLOWINFO (ID, DATATYPE, FLOWNAME, PHASECOUNT, ISUSE) VALUES (1, 2, '工作计划', 2, 1);"));
    f.execOnAccount(QStringLiteral(
        "INSERT INTO FLOWPHASE (ID, FLOWID, PHASENUM, PHASENAME, ISFINISH) VALUES (1, 1, 1, '一级审核', 0)"));
    f.execOnAccount(QStringLiteral(
        "INSERT INTO FLOWPHASE (ID, FLOWID, PHASENUM, PHASENAME, ISFINISH) VALUES (2, 1, 2, '二级审核', 1)"));
    f.execOnAccount(QStringLiteral("INSERT INTO USERFLOWPHASE (ID, FLOWID, PHASENUM, USERID) VALUES (1, 1, 1, 1)"));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    server::ServerLog::setQuiet(true);
    client::testing::ClientFixture f;
    if (!f.ok() || !f.LogIn()) {
        std::fprintf(stderr, "bench_worklists: the server or the login failed\n");
        return 1;
    }
    const double seedSeconds = bench::secondsOf([&] { seed(f); });

    // The plan list of an operator who sees all plans, last year's, departed employees hidden.
    const QString filter = QStringLiteral(" CREATEDATE >= '2024-01-01 00:00:00' And CREATEDATE <= '2024-12-31 23:59:59' "
                                          "And  USERSTATE =1 ");
    data::MemTable *list = client::DM->dtWorkPlanList;
    const double listSeconds = best(5, [&] {
        list->close();
        list->open();
        list->setFilter(filter);
        list->setFiltered(true);
    });
    const QString raw = QStringLiteral(
        "SELECT W.ID, W.USERID, W.CREATEDATE, W.PLANTYPE, W.PLANSUBJECT, W.STARTTIME, W.ENDTIME, W.PLANDESCRIPTION, "
        "W.PLANSTATE, W.CURPHASEUSERID, W.CURPHASEDATE, W.CURPHASENUM, W.CURPHASENAME, W.APPROVALIDEA, W.EXTEXT1, "
        "W.EXTEXT2, W.EXTEXT3, W.EXTEXT4, W.EXTEXT5, W.EXTEXT6, W.EXTEXT7, W.EXTEXT8, U.USERNAME AS CREATEUSER, "
        "D.DEPTID, D.DEPTNAME, O.USERNAME AS APPROVALUSER, U.USERSTATE, U.USERPYM, D.DEPTPYM FROM WORKPLANINFO W "
        "LEFT JOIN USERINFO U ON U.USERID = W.USERID LEFT JOIN DEPTINFO D ON U.USERDEPT = D.DEPTID "
        "LEFT JOIN USERINFO O ON O.USERID = W.CURPHASEUSERID ORDER BY W.ID");
    data::MemTable rawTable;
    rawTable.setDataSource(&client::DM->RemoteDataAdapter());
    const double rawSeconds = best(5, [&] { client::OpenTableBySQL(raw, &rawTable); });

    // One approval step, approve and take back in turn on one plan, against a trivial command.
    int flag = 2;
    int failures = 0;
    const double stepSeconds = best(40, [&] {
        const QVariantList reply = client::ExecCommand(
            QStringLiteral("PR_AFTERWORKAPPLY"),
            {{QStringLiteral("ID"), 5}, {QStringLiteral("DATATYPE"), 2}, {QStringLiteral("FLAG"), flag},
             {QStringLiteral("USERID"), 1}, {QStringLiteral("APPROVALIDEA"), QStringLiteral("同意")}},
            {QStringLiteral("ISUCCESS"), QStringLiteral("SMSG"), QStringLiteral("PHASENUM"), QStringLiteral("PHASENAME"),
             QStringLiteral("FINSHSTATE")});
        if (reply.value(0).toInt() != 1)
            ++failures;
        flag = flag == 2 ? 4 : 2;
    });
    const double trivialSeconds = best(40, [&] {
        client::ExecCommand(QStringLiteral("PR_GETNUM"), {{QStringLiteral("typeid"), 1}}, {QStringLiteral("num")});
    });

    // One month of summaries: the analysis against a plain GROUP BY of the same items.
    const QString monthWhere = QStringLiteral(
        " And W.CREATEDATE >= '2024-03-01 00:00:00' And W.CREATEDATE <= '2024-03-31 23:59:59'");
    data::MemTable *analysis = new data::MemTable(&app);
    analysis->setDataSource(&client::DM->RemoteDataAdapter());
    analysis->setLogicalName(QStringLiteral("PR_QUERY_USERPLANPERCENT"));
    const double analysisSeconds = best(10, [&] {
        analysis->close();
        analysis->setParam(QStringLiteral("SQLWHERE"), monthWhere);
        analysis->open();
    });
    const QString grouped = QStringLiteral(
        "SELECT W.ID, COUNT(I.ID) AS N FROM WORKSUMMARYINFO W LEFT JOIN WORKDETAILINFO I ON I.WORKID = W.ID "
        "AND I.WORKTYPE = 1 WHERE (1 = 1)") + monthWhere + QStringLiteral(" GROUP BY W.ID");
    data::MemTable groupedTable;
    groupedTable.setDataSource(&client::DM->RemoteDataAdapter());
    const double groupedSeconds = best(10, [&] { client::OpenTableBySQL(grouped, &groupedTable); });

    std::printf("seed_seconds: %.1f\n", seedSeconds);
    std::printf("plan_list_rows_shown: %d\n", list->rowCount());
    std::printf("plan_raw_rows: %d\n", rawTable.rowCount());
    std::printf("plan_list_seconds: %.4f\n", listSeconds);
    std::printf("plan_raw_seconds: %.4f\n", rawSeconds);
    std::printf("approval_step_failures: %d\n", failures);
    std::printf("approval_step_seconds: %.5f\n", stepSeconds);
    std::printf("trivial_command_seconds: %.5f\n", trivialSeconds);
    std::printf("analysis_rows: %d\n", analysis->rowCount());
    std::printf("grouped_rows: %d\n", groupedTable.rowCount());
    std::printf("analysis_seconds: %.5f\n", analysisSeconds);
    std::printf("grouped_seconds: %.5f\n", groupedSeconds);
    std::printf("plan_list_over_raw_fetch: %.2f\n", listSeconds / rawSeconds);
    std::printf("approval_step_over_trivial_command: %.2f\n", stepSeconds / trivialSeconds);
    std::printf("analysis_over_plain_group_by: %.2f\n", analysisSeconds / groupedSeconds);
    return 0;
}
