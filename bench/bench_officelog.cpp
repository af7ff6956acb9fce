// bench_officelog: an embedded account with 200 employees and 500,000 office
// logs over five years. Measured in the same run:
// - one month's list through the procedure PR_QUERY_OFFICELOGINFO (as the
//   office-log list reads it) against a plain indexed SELECT of the same rows
//   and columns;
// - the due-reminder statement of one employee (the panel's and the pop-up's)
//   against a plain indexed SELECT of his open reminders;
// - the work-week layout of the scheduler view for 5,000 events.
// Each timing is the best of several runs; the last lines are `name: value`.
#include "client/framework/mainwindow/reminderduequery.h"
#include "platform/db/attachment.h"
#include "platform/db/resultset.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/widgets/schedulerview.h"
#include "server/core/accountadministration.h"
#include "server/core/accountdatabase.h"
#include "server/core/serverlog.h"
#include "server/core/serversettings.h"

#include <QCoreApplication>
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
using Clock = std::chrono::steady_clock;
constexpr int kEmployees = 200;
constexpr int kLogs = 500000;
constexpr int kEvents = 5000;
const QDate kFirstDay(2021, 1, 1);

const QString kColumns = QStringLiteral(
    "O.ID, O.USERID, O.CLIENTID, O.CREATETIME, O.PROCSTATE, O.LOGTYPE, O.PRIORITYLEVEL, O.ISREMINDER, O.DAYTYPE, "
    "O.DAYNAME, O.DAYTIME, O.SUBJECT, O.CONTENT, O.STARTTIME, O.ENDTIME, O.NOTE, O.EXTEXT1, O.EXTEXT2, O.EXTEXT3, "
    "O.EXTEXT4, U.USERNAME, D.DEPTID, D.DEPTNAME, U.USERSTATE, C.CLIENTNAME, C.CREATEUSER, C.CLIENTDEPT, "
    "C.CLIENTSTATE, CI.NAME, 0, 0, 0, 15780518");
const QString kJoins = QStringLiteral(
    "FROM OFFICELOGINFO O LEFT JOIN USERINFO U ON O.USERID = U.USERID "
    "LEFT JOIN DEPTINFO D ON U.USERDEPT = D.DEPTID LEFT JOIN CLIENTINFO C ON O.CLIENTID = C.CLIENTID "
    "LEFT JOIN CLASSIFYINFO CI ON CI.CODE = O.LOGTYPE AND CI.CLASSIFY = '办公类别' ");

db::ConnectionParams g_params;

db::ConnectionParams prepareAccount(const QString &home)
{
    QFile::copy(QStringLiteral(ZELKOR_SCHEMA_TEMPLATE), QDir(home).filePath(QStringLiteral("EModel.fmd")));
    server::ServerSettings settings = server::ServerSettings::load(home);
    server::AccountList list = server::AccountList::load(settings.accountListPath);
    server::AccountRegistry registry;
    server::AccountAdministration admin(settings, list, registry);
    QString message;
    if (!admin.createAccount(QStringLiteral("演示帐套"), &message))
        return {};
    return server::AccountDatabase::paramsFor(settings, list.rows.back().accountFileName);
}

void seed(db::Attachment &a)
{
    db::Transaction t = a.begin();
    for (int d = 1; d <= 10; ++d)
        a.execute(t, QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME) VALUES (%1, 'D%1', '部门%1')").arg(d),
                  QStringLiteral("add a department"));
    db::Statement employee = a.prepare(t, QStringLiteral("INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERSTATE, "
                                                         "USERTYPE, USERDEPT) VALUES (?, ?, ?, ?, 1, ?)"),
                                       QStringLiteral("add employees"));
    for (int e = 2; e <= kEmployees + 1; ++e) {
        employee.params().setValue(0, e);
        employee.params().setValue(1, QStringLiteral("E%1").arg(e, 4, 10, QLatin1Char('0')));
        employee.params().setValue(2, QStringLiteral("员工%1").arg(e));
        employee.params().setValue(3, e % 20 == 0 ? 2 : 1);
        employee.params().setValue(4, e % 10 + 1);
        employee.execute(t);
    }
    db::Statement log = a.prepare(
        t,
        QStringLiteral("INSERT INTO OFFICELOGINFO (ID, USERID, CLIENTID, CREATETIME, PROCSTATE, LOGTYPE, ISREMINDER, "
                       "DAYTYPE, DAYNAME, DAYTIME, SUBJECT, STARTTIME, ENDTIME) VALUES (?, ?, -1, ?, ?, '01', ?, ?, ?, ?, ?, ?, ?)"),
        QStringLiteral("add office logs"));
    QRandomGenerator random(17);
    const QStringList kinds{QStringLiteral("定时"), QStringLiteral("每天"), QStringLiteral("每周"), QStringLiteral("每月")};
    const int days = int(kFirstDay.daysTo(kFirstDay.addYears(5)));
    for (int i = 1; i <= kLogs; ++i) {
        const QDateTime start(kFirstDay.addDays(qint64(i) * days / kLogs), QTime(8 + random.bounded(10), random.bounded(60)));
        const bool reminder = i % 20 == 0;
        log.params().setValue(0, i);
        log.params().setValue(1, 2 + random.bounded(kEmployees));
        log.params().setValue(2, start.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        log.params().setValue(3, random.bounded(3));
        log.params().setValue(4, reminder ? 1 : 0);
        if (reminder) {
            const QString kind = kinds[random.bounded(4)];
            log.params().setValue(5, kind);
            log.params().setValue(6, kind == kinds[2] ? QStringLiteral("星期三") : kind == kinds[3] ? QStringLiteral("9号") : QString());
            log.params().setValue(7, kind == kinds[0] ? start : QDateTime(QDate(1899, 12, 30), start.time()));
        } else {
            log.params().setNull(5);
            log.params().setNull(6);
            log.params().setNull(7);
        }
        log.params().setValue(8, QStringLiteral("办公日志%1").arg(i));
        log.params().setValue(9, start);
        log.params().setValue(10, start.addSecs(3600));
        log.execute(t);
    }
    t.commit();
    db::Transaction stats = a.begin();
    a.execute(stats, QStringLiteral("SET STATISTICS INDEX IX_OFFICELOGINFO_CREATETIME"), QStringLiteral("statistics"));
    a.execute(stats, QStringLiteral("SET STATISTICS INDEX IX_OFFICELOGINFO_USERID"), QStringLiteral("statistics"));
    a.execute(stats, QStringLiteral("SET STATISTICS INDEX IX_OFFICELOGINFO_REMINDER"), QStringLiteral("statistics"));
    stats.commit();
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
    QCoreApplication app(argc, argv);
    server::ServerLog::setQuiet(true);
    QTemporaryDir home;
    const db::ConnectionParams params = prepareAccount(home.path());
    if (params.database.isEmpty()) {
        std::fprintf(stderr, "bench_officelog: the account could not be prepared\n");
        return 1;
    }
    db::Attachment a = db::Attachment::open(params);
    const auto seedBegin = Clock::now();
    seed(a);
    const double seedSeconds = std::chrono::duration<double>(Clock::now() - seedBegin).count();

    const QString month = QStringLiteral(" CREATETIME >= '2024-03-01 00:00:00' And CREATETIME <='2024-03-31 23:59:59' "
                                         "And  USERSTATE =1 ");
    int listRows = 0, plainRows = 0;
    const double plain = bestRead(a, QStringLiteral("SELECT ") + kColumns + QLatin1Char(' ') + kJoins + QStringLiteral("WHERE (1 = 1) And ") +
                                         month + QStringLiteral(" ORDER BY O.ID"),
                                  5, &plainRows);
    const double list = bestRead(a,
                                 QStringLiteral("SELECT * FROM PR_QUERY_OFFICELOGINFO('") +
                                     QString(QStringLiteral(" and ") + month).replace(QLatin1Char('\''), QStringLiteral("''")) +
                                     QStringLiteral("')"),
                                 5, &listRows);

    const int employee = 17;
    int dueRows = 0, openRows = 0;
    const QDateTime now(QDate(2024, 3, 13), QTime(15, 0));
    const double due = bestRead(a, client::BuildDueReminderQuery(employee, now), 30, &dueRows);
    const double open = bestRead(a,
                                 QStringLiteral("SELECT ID, SUBJECT FROM OFFICELOGINFO WHERE USERID = %1 AND PROCSTATE = 0 "
                                                "AND ISREMINDER = 1").arg(employee),
                                 30, &openRows);
    const double layout = weekLayoutEventsPerSecond();

    std::printf("seed_seconds: %.1f\n", seedSeconds);
    std::printf("month_rows: %d\n", listRows);
    std::printf("month_plain_rows: %d\n", plainRows);
    std::printf("month_list_seconds: %.4f\n", list);
    std::printf("month_plain_seconds: %.4f\n", plain);
    std::printf("due_reminder_rows: %d\n", dueRows);
    std::printf("open_reminder_rows: %d\n", openRows);
    std::printf("due_reminder_seconds: %.5f\n", due);
    std::printf("open_reminder_seconds: %.5f\n", open);
    std::printf("week_layout_events_per_second: %.0f\n", layout);
    std::printf("month_list_over_plain_select: %.2f\n", list / plain);
    std::printf("due_reminder_over_open_reminders: %.2f\n", due / open);
    return 0;
}
