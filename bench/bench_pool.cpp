// bench_pool: the customer analyses and the public-pool job on an embedded
// account. It seeds the customers (states in turn, sources from a small code
// tree, two owners; 20,000 of them handed over 40 days ago), then times on
// the engine the state and the classification analysis with an operator's
// visibility text against the equivalent plain GROUP BY select in the same
// run, and one pool run over the overdue customers with the p99 of a
// client's GetData calls during it and without it.
//
//   bench_pool [customers=100000]
#include "bench/benchclient.h"
#include "client/customers/clientvisibility.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/testing/clientfixture.h"
#include "platform/data/memtable.h"
#include "platform/db/attachment.h"
#include "platform/db/resultset.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "server/core/accountdatabase.h"
#include "server/core/accountlist.h"
#include "server/core/publicpooljob.h"
#include "server/core/servercore.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>
#include <cstdio>

namespace {

using namespace zelkor;
using bench::attachAccount;
using client::testing::ClientFixture;

// Milliseconds to read every row of the statement (best of three).
double timeSelect(db::Attachment &a, const QString &sql)
{
    // Starts above any real timing, so the first run always replaces it.
    double best = 1e18;
    for (int run = 0; run < 3; ++run) {
        // The timer covers the whole round: begin, prepare, open, fetch, close and commit. Both
        // sides of a ratio come through here and so carry the same overhead.
        QElapsedTimer timer;
        timer.start();
        db::Transaction t = a.begin();
        db::Statement s = a.prepare(t, sql, QStringLiteral("bench"));
        db::ResultSet rs = s.openCursor(t);
        // Fetching drives the statement to its last row; no column value is read, so decoding
        // values does not enter the figure.
        while (rs.fetch()) {
        }
        rs.close();
        t.commit();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QApplication is constructed, because Qt picks its platform plugin there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Text that is not a number gives 0 from atoi and is raised to 1000, as is any smaller count.
    const int customers = argc > 1 ? std::max(1000, atoi(argv[1])) : 100000;
    ClientFixture f;
    if (!f.ok() || !f.LogIn(1))
        return 1;
    f.execOnAccount(QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME) VALUES (5, 'D5', '销售部')"));
    f.execOnAccount(QStringLiteral("UPDATE USERINFO SET USERDEPT = 5 WHERE USERID = 2"));
    // The tree lies in the code prefixes, since PARENTCODE stays empty: 001 is the parent of
    // 001001 and 001002.
    const char *codes[] = {"001", "001001", "001002", "002", "002001", "003", "004", "005"};
    for (const char *code : codes)
        f.execOnAccount(QStringLiteral("INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, NAME, PARENTCODE) VALUES ('客户来源', '%1', '来源%1', '')")
                            .arg(QLatin1String(code)));
    // Ids up to 25000 whose remainder by 5 is below 4 get the old handover date: 4 of every 5, so
    // 20,000 when at least 25,000 customers are seeded. Remainder 4 leaves CLIENTSTATE NULL. Odd
    // ids belong to user 2, even ids to user 1.
    f.execOnAccount(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
        "INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CLIENTSTATE, CLIENTSOURCE, CREATEDATE, CREATEUSER, "
        "CLIENTDEPT, HANDOVERDATE) VALUES (:I, 'N' || :I, '客户' || :I, '客户' || :I, "
        "DECODE(MOD(:I, 5), 0, '新建客户', 1, '意向客户', 2, '潜力客户', 3, '成交客户', NULL), "
        "DECODE(MOD(:I, 8), 0, '001', 1, '001001', 2, '001002', 3, '002', 4, '002001', 5, '003', 6, '004', '005'), "
        "'2026-01-01 00:00:00', 1 + MOD(:I, 2), 5, "
        "IIF(MOD(:I, 5) < 4 AND :I <= 25000, DATEADD(-40 DAY TO CURRENT_TIMESTAMP), CURRENT_TIMESTAMP)); "
        "I = I + 1; END END").arg(customers));

    db::Attachment a = attachAccount(f);
    // The filter is qualified with C., so the plain selects below must give CLIENTINFO the alias
    // C. It is appended directly to an existing condition there.
    const QString where =
        client::BuildClientVisibilityFilter(client::ClientFilterShape::LeadingAndWithGrants, QStringLiteral("C."),
                                            QStringLiteral("C."))
            .filter;
    // The procedures take the filter inside an SQL string literal, so each quote in it is doubled;
    // the plain selects use the undoubled text.
    const QString quoted = QString(where).replace(QLatin1Char('\''), QStringLiteral("''"));
    const double stateProc = timeSelect(a, QStringLiteral("SELECT * FROM PR_QUERY_CLIENTSTATE('%1')").arg(quoted));
    // Grouping is by owner alone, so the user and department names need an aggregate, here MAX.
    // Customers with a NULL state count only in COUNT(*).
    const double statePlain = timeSelect(
        a, QStringLiteral("SELECT C.CREATEUSER, MAX(U.USERNAME), MAX(D.DEPTNAME), SUM(IIF(C.CLIENTSTATE = '新建客户', 1, 0)), "
                          "SUM(IIF(C.CLIENTSTATE = '意向客户', 1, 0)), SUM(IIF(C.CLIENTSTATE = '潜力客户', 1, 0)), "
                          "SUM(IIF(C.CLIENTSTATE = '成交客户', 1, 0)), COUNT(*) FROM CLIENTINFO C "
                          "LEFT JOIN USERINFO U ON U.USERID = C.CREATEUSER LEFT JOIN DEPTINFO D ON D.DEPTID = U.USERDEPT "
                          "WHERE (1 = 1)%1 GROUP BY C.CREATEUSER")
               .arg(where));
    // The tripled quotes make the first argument arrive with its own quote marks around it.
    const double classProc = timeSelect(a, QStringLiteral("SELECT * FROM PR_QUERY_CLIENTCLASSIFY('''客户来源''', '', '%1')").arg(quoted));
    // The filter belongs to the ON clause: in WHERE it could drop codes without a matching
    // customer, which here stay with a count of 0. A customer with source 001001 counts under both
    // 001 and 001001.
    const double classPlain = timeSelect(
        a, QStringLiteral("SELECT CI.CODE, COUNT(C.CLIENTID) FROM CLASSIFYINFO CI LEFT JOIN CLIENTINFO C "
                          "ON C.CLIENTSOURCE STARTING WITH CI.CODE%1 WHERE CI.CLASSIFY = '客户来源' GROUP BY CI.CODE")
               .arg(where));

    // The analyses are already timed, so nothing the pool run changes can affect their figures.
    f.execOnAccount(QStringLiteral("UPDATE SYSPARAMINFO SET SYSPARAMVALUE = 'True' WHERE SYSPARAMNAME = '启动客户自动归入公海'"));
    f.execOnAccount(QStringLiteral("UPDATE SYSPARAMINFO SET SYSPARAMVALUE = '0' WHERE SYSPARAMNAME = '未成交客户归入公海方式'"));
    // GetData calls of a client (one customer by key through the data
    // service) while a pool run works on the same account in another thread,
    // and as many again without a run.
    const auto getData = [](int id) {
        data::MemTable t;
        t.setDataSource(&client::DM->RemoteDataAdapter());
        t.setLogicalName(QStringLiteral("CLIENTINFO"));
        t.setWhere(QStringLiteral("C.CLIENTID = %1").arg(id));
        // Only open() is timed; setting up the fresh table is not.
        QElapsedTimer call;
        call.start();
        t.open();
        return call.nsecsElapsed() / 1e6;
    };
    // Takes a copy, so sorting leaves the caller's samples in order. With 50 samples the index is
    // 49, the largest; an empty list gives 0.
    const auto p99 = [](std::vector<double> v) {
        if (v.empty())
            return 0.0;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, std::size_t(v.size() * 0.99))];
    };
    server::PublicPoolJob job(f.server().core().settings(), f.server().core().accountLocks());
    const std::vector<server::AccountRow> accounts = f.server().core().accounts().rows;
    // Atomic because the pool thread clears it while the main thread polls it. poolRun can stay a
    // plain double, as it is read only after join().
    std::atomic<bool> running{true};
    double poolRun = 0;
    std::thread run([&] {
        QElapsedTimer timer;
        timer.start();
        job.run(accounts);
        poolRun = timer.nsecsElapsed() / 1e6;
        running = false;
    });
    std::vector<double> during;
    // Ids cycle through 30000 to 30999, above the 25000 limit of the old handover dates. The flag
    // is checked between calls, so the last call may outlast the run.
    for (int i = 0; running; ++i)
        during.push_back(getData(30000 + i % 1000));
    run.join();
    std::vector<double> quiet;
    // At least 50 quiet calls are made, even when the run ended after only a few.
    for (std::size_t i = 0; i < std::max<std::size_t>(during.size(), 50); ++i)
        quiet.push_back(getData(30000 + int(i % 1000)));

    std::printf("customers: %d\n", customers);
    std::printf("state_analysis_ms: %.1f\n", stateProc);
    std::printf("state_group_by_ms: %.1f\n", statePlain);
    std::printf("classification_analysis_ms: %.1f\n", classProc);
    std::printf("classification_group_by_ms: %.1f\n", classPlain);
    std::printf("pool_run_ms: %.1f\n", poolRun);
    std::printf("getdata_calls_during_run: %d\n", int(during.size()));
    std::printf("getdata_p99_during_run_ms: %.2f\n", p99(during));
    std::printf("getdata_p99_without_run_ms: %.2f\n", p99(quiet));
    // Above 1 the procedure is slower than the plain select; a zero divisor prints 0.
    std::printf("state_ratio: %.2f\n", statePlain > 0 ? stateProc / statePlain : 0.0);
    std::printf("classification_ratio: %.2f\n", classPlain > 0 ? classProc / classPlain : 0.0);
    return 0;
}
