// bench_operlog: the operation-log viewer on a log of 1,000,000 rows (about
// 30,000 a month), against the real server core in this process with an
// embedded account made from the template:
//   - the viewer's load of one month (the period sent as the where text, the
//     rows streamed into the client's memory table over loopback TCP),
//   - a raw embedded fetch of the same rows (the dataset's SELECT with the same
//     where text, every column read) in the same run: the headline ratio,
//   - loading the whole log and narrowing it on the client with the local
//     filter, as the viewer did before: the ratio it saves.
// Each figure is the best of a few runs. The last lines are "name: value".
//
//   bench_operlog [rows=1000000]
#include "bench/benchclient.h"
#include "client/admin/tfrmoperlog.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/testing/clientfixture.h"
#include "platform/data/memtable.h"
#include "platform/db/attachment.h"
#include "platform/db/resultset.h"
#include "platform/db/statement.h"
#include "server/core/accountdatabase.h"
#include "server/core/accountlist.h"
#include "server/core/servercore.h"

#include <QApplication>
#include <QDate>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

using namespace zelkor;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 3;

double bestMs(const std::function<void()> &run)
{
    double best = 1e300;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = Clock::now();
        run();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

// Rows one every 86 seconds from 2023-01-01: 1,000,000 rows span about 33 months.
void seedLog(client::testing::ClientFixture &f, int rows)
{
    f.execOnAccount(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN "
        "WHILE (I < %1) DO BEGIN "
        "INSERT INTO OPERLOGINFO (LOGID, OPERID, OPERTIME, OPERDEV, OPERNOTE) VALUES ("
        ":I + 10000000, MOD(:I, 2) + 1, "
        "LEFT(CAST(DATEADD(:I * 86 SECOND TO TIMESTAMP '2023-01-01 00:00:00') AS VARCHAR(24)), 19), "
        "'WORKSTATION-' || MOD(:I, 40), '进入客户资料管理' || MOD(:I, 17)); "
        "I = I + 1; END END").arg(rows));
}

int viewerLoad(const QString &where)
{
    data::MemTable table;
    table.setDataSource(&client::DM->RemoteDataAdapter());
    table.setLogicalName(QStringLiteral("OPERLOGINFO"));
    table.setLogChanges(false);
    table.setWhere(where);
    table.open();
    return table.rowCount();
}

int wholeLogLoad(const QString &filter)
{
    data::MemTable table;
    table.setDataSource(&client::DM->RemoteDataAdapter());
    table.setLogicalName(QStringLiteral("OPERLOGINFO"));
    table.setLogChanges(false);
    table.open();
    table.setFilter(filter);
    table.setFiltered(true);
    return table.rowCount();
}

// The attachment is made once, outside the timing, so the baseline is the fetch alone.
int rawFetch(db::Attachment &a, const QString &where)
{
    db::Transaction t = a.begin();
    db::Statement s = a.prepare(
        t,
        QStringLiteral("SELECT O.LOGID, O.OPERID, O.OPERTIME, O.OPERDEV, O.OPERNOTE, U.USERNAME, U.USERDEPT, D.DEPTNAME "
                       "FROM OPERLOGINFO O LEFT JOIN USERINFO U ON U.USERID = O.OPERID "
                       "LEFT JOIN DEPTINFO D ON U.USERDEPT = D.DEPTID WHERE ") + where,
        QStringLiteral("bench raw fetch"));
    db::ResultSet rows = s.openCursor(t);
    int count = 0;
    qint64 touched = 0;
    const int columns = int(rows.columns().size());
    while (rows.fetch()) {
        for (int c = 0; c < columns; ++c)
            touched += rows.value(c).isNull() ? 0 : 1;
        ++count;
    }
    t.commit();
    return touched >= 0 ? count : -1;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;

    client::testing::ClientFixture f;
    if (!f.ok() || !f.LogIn()) {
        std::fprintf(stderr, "the server or the login failed\n");
        return 1;
    }
    const auto seedStart = Clock::now();
    seedLog(f, rows);
    std::printf("seeded %d rows in %.1f s\n", rows,
                std::chrono::duration<double>(Clock::now() - seedStart).count());

    // 本月 of May 2024 as the viewer asks for it: 2024-05-01 .. 2024-06-01.
    const QDate first(2024, 5, 1);
    const QDate last(2024, 6, 1);
    const QString where = client::OperLogPeriodWhere(first, last);
    const QString filter = QStringLiteral(" OPERTIME >= '%1' And OPERTIME <='%2'")
                               .arg(client::OperLogFirstBound(first), client::OperLogLastBound(last));
    db::Attachment attachment = bench::attachAccount(f);

    int viewerRows = 0, rawRows = 0, wholeRows = 0;
    const double viewerMs = bestMs([&] { viewerRows = viewerLoad(where); });
    const double rawMs = bestMs([&] { rawRows = rawFetch(attachment, where); });
    const double wholeMs = bestMs([&] { wholeRows = wholeLogLoad(filter); });
    if (viewerRows != rawRows || viewerRows != wholeRows) {
        std::fprintf(stderr, "row counts differ: viewer %d, raw %d, whole log %d\n", viewerRows, rawRows, wholeRows);
        return 1;
    }
    std::printf("log rows: %d\n", rows);
    std::printf("month rows: %d\n", viewerRows);
    std::printf("viewer month load ms: %.1f\n", viewerMs);
    std::printf("raw embedded fetch ms: %.1f\n", rawMs);
    std::printf("whole log load ms: %.1f\n", wholeMs);
    std::printf("viewer vs raw ratio: %.2f\n", viewerMs / rawMs);
    std::printf("whole log vs viewer ratio: %.1f\n", wholeMs / viewerMs);
    return 0;
}
