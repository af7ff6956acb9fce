// bench_officelog: the real server in this process with an embedded account
// of 200 employees and 500,000 office logs over five years, and the client's
// data module logged in over loopback. Measured in the same run:
// - one month's list as the office-log list reads it (the data module's
//   table over the procedure PR_QUERY_OFFICELOGINFO) against a raw read of a
//   plain indexed SELECT of the same rows and columns, both through the
//   client; and the two statements on the engine alone;
// - the due-reminder statement of one employee (the panel's and the pop-up's)
//   against a plain indexed SELECT of his open reminders, the same two ways;
// - the work-week layout of the scheduler view for 5,000 events.
// Each timing is the best of several runs; the last lines are `name: value`.
#include "bench/benchclient.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/mainwindow/reminderduequery.h"
#include "client/framework/testing/clientfixture.h"
#include "platform/data/memtable.h"
#include "platform/db/attachment.h"
#include "platform/db/resultset.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/widgets/schedulerview.h"
#include "server/core/accountadministration.h"
#include "server/core/accountdatabase.h"
#include "server/core/serverlog.h"
#include "server/core/serversettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

using namespace zelkor;
using bench::accountParams;
using bench::best;
using bench::Clock;
constexpr int kEmployees = 200;
constexpr int kLogs = 500000;
constexpr int kEvents = 5000;
const QDate kFirstDay(2021, 1, 1);

const QString kColumns = QStringLiteral(
    "O.ID, O.USERID, O.CLIENTID, O.CREATETIME, O.PROCSTATE, O.LOGTYPE, O.PRIORITYLEVEL, O.ISREMINDER, O.DAYTYPE, "
    "O.DAYNAME, O.DAYTIME, O.SUBJECT, O.CONTENT, O.STARTTIME, O.ENDTIME, O.NOTE, O.EXTEXT1, O.EXTEXT2, O.EXTEXT3, "
    "O.EXTEXT4, U.USERNAME, D.DEPTID, D.DEPTNAME, U.USERSTATE, C.CLIENTNAME, C.CREATEUSER, C.CLIENTDEPT, "
    "C.CLIENTSTATE, CI.NAME AS LOGTYPENAME, 0 AS ALOGTYPE, 0 AS ALOGOPTION, 0 AS ALOGSTATE, 15780518 AS ALOGCOLOR");
const QString kJoins = QStringLiteral(
    "FROM OFFICELOGINFO O LEFT JOIN USERINFO U ON O.USERID = U.USERID "
    "LEFT JOIN DEPTINFO D ON U.USERDEPT = D.DEPTID LEFT JOIN CLIENTINFO C ON O.CLIENTID = C.CLIENTID "
    "LEFT JOIN CLASSIFYINFO CI ON CI.CODE = O.LOGTYPE AND CI.CLASSIFY = '办公类别' ");

// Everything is written by the engine itself in one block: 200 employees in
// 10 departments (every 20th departed) and 500,000 logs spread evenly over
// five years, every 20th a reminder of one of the four kinds.
void seed(client::testing::ClientFixture &f)
{
    bench::seedStaff(f, {.departments = 10,
                         .employees = kEmployees,
                         .userState = QStringLiteral("IIF(MOD(:I, 20) = 0, 2, 1)")});
    f.execOnAccount(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE T TIMESTAMP; DECLARE K INTEGER; BEGIN "
        "WHILE (I <= %1) DO BEGIN "
        "T = DATEADD(SECOND, CAST(I AS BIGINT) * 157766400 / %1, TIMESTAMP '2021-01-01 00:00:00'); "
        "K = MOD(I / 20, 4); "
        "INSERT INTO OFFICELOGINFO (ID, USERID, CLIENTID, CREATETIME, PROCSTATE, LOGTYPE, ISREMINDER, DAYTYPE, DAYNAME, "
        "DAYTIME, SUBJECT, STARTTIME, ENDTIME) VALUES (:I, 10 + MOD(:I * 7919, %2), -1, "
        "SUBSTRING(CAST(:T AS VARCHAR(30)) FROM 1 FOR 19), MOD(:I, 3), '01', IIF(MOD(:I, 20) = 0, 1, 0), "
        "IIF(MOD(:I, 20) = 0, DECODE(:K, 0, '定时', 1, '每天', 2, '每周', '每月'), NULL), "
        "IIF(MOD(:I, 20) = 0, DECODE(:K, 2, '星期三', 3, '9号', NULL), NULL), "
        "IIF(MOD(:I, 20) = 0, IIF(:K = 0, :T, DATEADD(DAY, -DATEDIFF(DAY, TIMESTAMP '1899-12-30 00:00:00', :T), :T)), NULL), "
        "'办公日志' || :I, :T, DATEADD(HOUR, 1, :T)); "
        "I = I + 1; END END").arg(kLogs).arg(kEmployees));
    f.execOnAccount(QStringLiteral("SET STATISTICS INDEX IX_OFFICELOGINFO_CREATETIME"));
    f.execOnAccount(QStringLiteral("SET STATISTICS INDEX IX_OFFICELOGINFO_REMINDER"));
    f.execOnAccount(QStringLiteral("SET STATISTICS INDEX IX_OFFICELOGINFO_USERID"));
}

// Seconds of the best of `runs` reads of every row; rows gets the count.
double bestRead(db::Attachment &a, const QString &sql, int runs, int *rows)
{
    double best = 1e9;
    for (int r = 0; r < runs; ++r) {
        db::Transaction t = a.begin();
        const auto begin = Clock::now();
        db::Statement statement = a.prepare(t, sql, QStringLiteral("bench read"));
        db::ResultSet cursor = statement.openCursor(t);
        int count = 0;
        while (cursor.fetch()) {
            (void)cursor.value(0);
            ++count;
        }
        best = std::min(best, std::chrono::duration<double>(Clock::now() - begin).count());
        *rows = count;
        t.commit();
    }
    return best;
}

double weekLayoutEventsPerSecond()
{
    QRandomGenerator random(5);
    const QDate monday(2026, 12, 7);
    QList<widgets::SchedulerEvent> events;
    for (int i = 0; i < kEvents; ++i) {
        const QDateTime start(monday.addDays(random.bounded(5)), QTime(random.bounded(24), random.bounded(12) * 5));
        events.append({i, QStringLiteral("日志%1").arg(i), start, start.addSecs(300 * (1 + random.bounded(36))), 15780518,
                       QString(), -1});
    }
    QList<QDate> days;
    for (int d = 0; d < 5; ++d)
        days << monday.addDays(d);
    double best = 1e9;
    for (int r = 0; r < 10; ++r) {
        const auto begin = Clock::now();
        const auto placed = widgets::SchedulerView::LayoutDays(events, days, QRectF(0, 0, 1000, 2592), 5);
        best = std::min(best, std::chrono::duration<double>(Clock::now() - begin).count());
        // An event that crosses midnight is placed on both its days.
        QSet<int> shown;
        for (const widgets::EventPlacement &p : placed)
            shown.insert(p.event);
        if (shown.size() != kEvents)
            std::fprintf(stderr, "bench_officelog: %lld events placed of %d\n", static_cast<long long>(shown.size()), kEvents);
    }
    return kEvents / best;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    server::ServerLog::setQuiet(true);
    client::testing::ClientFixture f;
    if (!f.ok() || !f.LogIn()) {
        std::fprintf(stderr, "bench_officelog: the server or the login failed\n");
        return 1;
    }
    const double seedSeconds = bench::secondsOf([&] { seed(f); });

    // The list of an administrator (right 9021) for March 2024, departed employees hidden.
    const QString month = QStringLiteral(" CREATETIME >= '2024-03-01 00:00:00' And CREATETIME <='2024-03-31 23:59:59' "
                                         "And  USERSTATE =1 ");
    const QString plainMonth = QStringLiteral("SELECT ") + kColumns + QLatin1Char(' ') + kJoins +
                               QStringLiteral("WHERE (1 = 1) And ") + month + QStringLiteral(" ORDER BY O.ID");
    data::MemTable *list = client::DM->dtOfficeLogList;
    data::MemTable plainTable;
    plainTable.setDataSource(&client::DM->RemoteDataAdapter());
    const double listClient = best(5, [&] {
        list->close();
        list->setParam(QStringLiteral("SQLWHERE"), QStringLiteral(" and ") + month);
        list->open();
    });
    const double plainClient = best(5, [&] { client::OpenTableBySQL(plainMonth, &plainTable); });
    const int listRows = list->rowCount(), plainRows = plainTable.rowCount();

    const int employee = 30;  // every 20th log is a reminder: employees 10, 30, 50 … hold them
    const QDateTime now(QDate(2024, 3, 13), QTime(15, 0));
    const QString dueSql = client::BuildDueReminderQuery(employee, now);
    const QString openSql = QStringLiteral("SELECT ID, SUBJECT FROM OFFICELOGINFO WHERE USERID = %1 AND PROCSTATE = 0 "
                                           "AND ISREMINDER = 1").arg(employee);
    data::MemTable dueTable, openTable;
    dueTable.setDataSource(&client::DM->RemoteDataAdapter());
    openTable.setDataSource(&client::DM->RemoteDataAdapter());
    const double dueClient = best(30, [&] { client::OpenTableBySQL(dueSql, &dueTable); });
    const double openClient = best(30, [&] { client::OpenTableBySQL(openSql, &openTable); });

    // The same statements on the engine alone.
    db::Attachment a = db::Attachment::open(accountParams(f));
    int rows = 0;
    const double listEngine = bestRead(a,
                                       QStringLiteral("SELECT * FROM PR_QUERY_OFFICELOGINFO('") +
                                           QString(QStringLiteral(" and ") + month).replace(QLatin1Char('\''), QStringLiteral("''")) +
                                           QStringLiteral("')"),
                                       5, &rows);
    const double plainEngine = bestRead(a, plainMonth, 5, &rows);
    const double dueEngine = bestRead(a, dueSql, 30, &rows);
    const double openEngine = bestRead(a, openSql, 30, &rows);
    const double layout = weekLayoutEventsPerSecond();

    std::printf("seed_seconds: %.1f\n", seedSeconds);
    std::printf("month_rows: %d\n", listRows);
    std::printf("month_plain_rows: %d\n", plainRows);
    std::printf("month_list_seconds: %.4f\n", listClient);
    std::printf("month_plain_seconds: %.4f\n", plainClient);
    std::printf("engine_month_list_over_plain_select: %.2f\n", listEngine / plainEngine);
    std::printf("due_reminder_rows: %d\n", dueTable.rowCount());
    std::printf("open_reminder_rows: %d\n", openTable.rowCount());
    std::printf("due_reminder_seconds: %.5f\n", dueClient);
    std::printf("open_reminder_seconds: %.5f\n", openClient);
    std::printf("engine_due_reminder_over_open_reminders: %.2f\n", dueEngine / openEngine);
    std::printf("week_layout_events_per_second: %.0f\n", layout);
    std::printf("month_list_over_plain_select: %.2f\n", listClient / plainClient);
    std::printf("due_reminder_over_open_reminders: %.2f\n", dueClient / openClient);
    return 0;
}
