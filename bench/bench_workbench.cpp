// bench_workbench: the real server in this process with an embedded account
// of 500 employees in 50 departments (all active operators), of whom 200 own
// 100,000 customers and write 500,000 office logs, and the client's data
// module logged in over loopback. Measured in the same run:
// - one showing of the workbench (its seven reads) against seven one-row
//   reads by key, as a ratio;
// - building the employee centre's department tree with its employees.
// Each timing is the best of several runs (15 for the millisecond figures, on
// a shared machine); the last lines are `name: value`.
#include "bench/benchclient.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/testing/clientfixture.h"
#include "client/work/tfrm_membercenter.h"
#include "client/work/tfrm_plat.h"
#include "client/work/workbenchwindows.h"
#include "platform/data/memtable.h"
#include "server/core/serverlog.h"

#include <QApplication>
#include <QLabel>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

using namespace zelkor;
using bench::best;
constexpr int kDepartments = 50;
constexpr int kEmployees = 500;
constexpr int kOwners = 200;
constexpr int kCustomers = 100000;
constexpr int kLogs = 500000;

void seed(client::testing::ClientFixture &f)
{
    bench::seedStaff(f, {.departments = kDepartments,
                         .employees = kEmployees,
                         .departmentParent = QStringLiteral("IIF(MOD(:I, 5) = 1, 0, 101 + :I - MOD(:I - 1, 5) - 1)"),
                         .operators = true});
    f.execOnAccount(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
        "WHILE (I <= %1) DO BEGIN "
        "INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CREATEUSER, CREATEDATE, CTYPE, CLIENTFINISH) "
        "VALUES (:I, 'C' || :I, '客户' || :I, 'K' || :I, 10 + MOD(:I, %2), "
        "SUBSTRING(CAST(DATEADD(MINUTE, :I * 7, TIMESTAMP '2025-01-01 08:00:00') AS VARCHAR(24)) FROM 1 FOR 19), "
        "MOD(:I, 5), IIF(MOD(:I, 3) = 0, '业务成交-100%', '了解客户需求-20%')); "
        "I = I + 1; END END").arg(kCustomers).arg(kOwners));
    f.execOnAccount(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
        "WHILE (I <= %1) DO BEGIN "
        "INSERT INTO OFFICELOGINFO (ID, USERID, SUBJECT, LOGTYPE, PROCSTATE, CREATETIME) "
        "VALUES (:I, 10 + MOD(:I, %2), '记录', IIF(MOD(:I, 2) = 0, '01', '02'), 1, "
        "SUBSTRING(CAST(DATEADD(SECOND, :I * 90, TIMESTAMP '2025-01-01 08:00:00') AS VARCHAR(24)) FROM 1 FOR 19)); "
        "I = I + 1; END END").arg(kLogs).arg(kOwners));
    f.execOnAccount(QStringLiteral("INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, NAME, PARENTCODE) VALUES ('办公类别', '01', '外出服务', '0')"));
    f.execOnAccount(QStringLiteral("INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, NAME, PARENTCODE) VALUES ('办公类别', '02', '远程服务', '0')"));
    for (const char *index : {"IX_CLIENTINFO_CREATEUSER", "IX_CLIENTINFO_CREATEUSER_DATE", "IX_OFFICELOGINFO_USERID",
                              "IX_OFFICELOGINFO_USERID_TIME", "IX_OFFICELOGINFO_CREATETIME"})
        f.execOnAccount(QStringLiteral("SET STATISTICS INDEX %1").arg(QLatin1String(index)));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    server::ServerLog::setQuiet(true);
    client::testing::ClientFixture f;
    if (!f.ok() || !f.LogIn()) {
        std::fprintf(stderr, "bench_workbench: the server or the login failed\n");
        return 1;
    }
    const double seedSeconds = bench::secondsOf([&] { seed(f); });
    // The workbench of an owner (re-logged in as employee 57 would need a
    // password; the figures are the operator's, so the operator takes 57's rows).
    f.execOnAccount(QStringLiteral("UPDATE CLIENTINFO SET CREATEUSER = 1 WHERE CREATEUSER = 57"));
    f.execOnAccount(QStringLiteral("UPDATE OFFICELOGINFO SET USERID = 1 WHERE USERID = 57"));

    double showSeconds = 0;
    double keySeconds = 0;
    {
    client::Tfrm_Plat plat;
    plat.Today = QDate(2025, 3, 12);
    showSeconds = best(15, [&] { plat.FormShow(); });
    // Where the time of a showing goes: the five counts alone.
    const double countsSeconds = best(15, [&] {
        plat.CountNewClients();
        plat.CountContactRecords();
        plat.CountGoodClients();
        plat.CountOutsideServices();
        plat.CountRemoteServices();
    });
    std::printf("workbench_five_counts_seconds: %.4f\n", countsSeconds);
    data::MemTable raw;
    raw.setDataSource(&client::DM->RemoteDataAdapter());
    std::printf("raw_pr_plat_seconds: %.4f\n", best(15, [&] {
        client::OpenTableBySQL(QStringLiteral("SELECT * FROM PR_PLAT(0, 1, 0, ' ', 0)"), &raw);
    }));
    std::printf("raw_pr_query_salechance_seconds: %.4f\n", best(15, [&] {
        client::OpenTableBySQL(QStringLiteral("SELECT * FROM PR_QUERY_SALECHANCE(1, ' and C.CREATEUSER=1 ')"), &raw);
    }));
    data::MemTable one;
    one.setDataSource(&client::DM->RemoteDataAdapter());
    keySeconds = best(15, [&] {
        for (int k = 1; k <= 7; ++k)
            client::OpenTableBySQL(QStringLiteral("SELECT CLIENTNAME FROM CLIENTINFO WHERE CLIENTID = %1").arg(k * 1000), &one);
    });
    std::printf("workbench_week_new_customers: %s\n", qPrintable(plat.lblNewClient->text()));
    std::printf("workbench_week_contact_records: %s\n", qPrintable(plat.lblNewRecord->text()));
    }

    client::DM->dtDeptInfo->close();
    client::DM->dtDeptInfo->open();
    client::RegisterWorkbenchWindows();
    client::TFrm_MemberCenter centre;
    int nodes = 0;
    const double treeSeconds = best(3, [&] {
        centre.LoadDeptTree();
        nodes = int(centre.TreeView->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive).size());
    });
    client::TFrm_MemberCenter::FreeLooseModuleWindows();

    std::printf("seed_seconds: %.1f\n", seedSeconds);
    std::printf("tree_nodes: %d\n", nodes);
    std::printf("workbench_show_seconds: %.4f\n", showSeconds);
    std::printf("seven_key_reads_seconds: %.4f\n", keySeconds);
    std::printf("workbench_ratio: %.1f\n", showSeconds / keySeconds);
    std::printf("member_tree_ms: %.1f\n", treeSeconds * 1000.0);
    return 0;
}
