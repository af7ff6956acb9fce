// bench_tasks: the real server in this process with an embedded account of
// 200 employees in 10 departments and 20,000 tasks, and the client's data
// module logged in over loopback. Measured in the same run, each against its
// baseline:
// - the personal task list's query (TASKLIST with its where text) against a
//   plain indexed SELECT of the same rows;
// - the progress view's full read (its TASKPROGRESS tasks with the owner
//   names from one read of the employees) with the local filter of a
//   department click against a raw fetch of all tasks (and against TASKLIST's
//   joined rows and columns as one plain SELECT, which it used to read); the
//   whole click (the cached employees refreshed, the chart filled) beside it;
// - the Gantt layout of 20,000 events, in events per second.
// Each timing is the best of several runs; the last lines are `name: value`.
#include "bench/benchclient.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/testing/clientfixture.h"
#include "client/work/tasklistbase.h"
#include "client/work/tfrm_alltasklist.h"
#include "platform/data/memtable.h"
#include "platform/widgets/schedulerview.h"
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
constexpr int kTasks = 20000;

// 10 departments (the even ones below the odd ones before them), 200
// employees, 20,000 tasks: every 4th a candidate, spread over two years.
void seed(client::testing::ClientFixture &f)
{
    bench::seedStaff(f, {.departments = 10,
                         .employees = kEmployees,
                         .departmentParent = QStringLiteral("IIF(MOD(:I, 2) = 0, :I + 99, 0)")});
    f.execOnAccount(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE T TIMESTAMP; BEGIN "
        "WHILE (I <= %1) DO BEGIN "
        "T = DATEADD(MINUTE, I * 52, TIMESTAMP '2025-01-01 08:00:00'); "
        "INSERT INTO TASKINFO (TASKID, TASKTYPE, CREATERID, TASKSUBJECT, OWNERID, PRODONETIME, CLOSETIME, TASKSTATE, "
        "TASKPERCENT, IS_VALID, TASKTYPENAME, DEPTID, TAG, PARENTTASKID) VALUES (:I, 1, 1, '任务' || :I, "
        "10 + MOD(:I * 7919, %2), :T, DATEADD(DAY, 1 + MOD(:I, 20), :T), '已分派', MOD(:I, 101), "
        "IIF(MOD(:I, 4) = 0, 0, 1), IIF(MOD(:I, 3) = 0, '测试', '开发'), 101, 0, 0); "
        "I = I + 1; END END").arg(kTasks).arg(kEmployees));
    f.execOnAccount(QStringLiteral("SET STATISTICS INDEX IX_TASKINFO_OWNERID"));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    server::ServerLog::setQuiet(true);
    client::testing::ClientFixture f;
    if (!f.ok() || !f.LogIn()) {
        std::fprintf(stderr, "bench_tasks: the server or the login failed\n");
        return 1;
    }
    const double seedSeconds = bench::secondsOf([&] { seed(f); });
    client::DM->dtDeptInfo->close();
    client::DM->dtDeptInfo->open();

    // The personal list of employee 31, every type.
    const int owner = 31;
    const QString where = client::TaskTypeCondition(QString()) + QStringLiteral("  And ownerid = %1").arg(owner) +
                          QStringLiteral(" And  TaskType =1  And  is_valid= 1 ");
    // The same rows and columns written out as one plain statement.
    const QString plain =
        QStringLiteral("SELECT c.*, u.username AS CREATEUSERNAME, d.deptname AS DEPTNAME, u2.username AS OWNERNAME, "
                       "u2.userdept AS USERDEPT, d2.deptname AS OWNERDEPTNAME, u2.userno AS USER_NO, u2.userpym AS USER_PYM, "
                       "d3.deptname AS PARENTDEPTNAME, 0 AS ALOGTYPE, 0 AS ALOGOPTION, 0 AS ALOGSTATE, 15780518 AS ALOGCOLOR, "
                       "0 AS IS_SELECT FROM TASKINFO c LEFT JOIN USERINFO u ON c.CREATERID = u.USERID "
                       "LEFT JOIN DEPTINFO d ON c.DEPTID = d.DEPTID LEFT JOIN USERINFO u2 ON u2.USERID = c.OWNERID "
                       "LEFT JOIN DEPTINFO d2 ON d2.DEPTID = u2.USERDEPT LEFT JOIN DEPTINFO d3 ON d2.DEPTPARENT = d3.DEPTID "
                       "WHERE c.OWNERID = %1 AND c.TASKTYPE = 1 AND c.IS_VALID = 1 AND c.TASKTYPENAME IS NOT NULL")
            .arg(owner);
    data::MemTable *self = client::DM->dtTaskList1;
    data::MemTable plainTable;
    plainTable.setDataSource(&client::DM->RemoteDataAdapter());
    const double selfSeconds = best(20, [&] {
        self->close();
        self->setWhere(where);
        self->open();
    });
    const double plainSeconds = best(20, [&] { client::OpenTableBySQL(plain, &plainTable); });
    const int plainRows = plainTable.rowCount();

    // The progress view: every task read, then the filter of a department click.
    client::TFrm_AllTaskList view;
    data::MemTable *all = client::DM->dtTaskList;
    const QString filter = view.FilterText(QStringLiteral("部门3"));
    // As the window does it: the controls off while reading and filtering.
    const double progressSeconds = best(5, [&] {
        const data::ControlsDisabled off(all);
        all->close();
        view.ReadTasks();
        all->setFilter(filter);
        all->setFiltered(true);
    });
    const int progressRows = all->rowCount();
    const double progressOpenSeconds = best(5, [&] {
        const data::ControlsDisabled off(all);
        all->close();
        view.ReadTasks();
    });
    const double clickSeconds = best(5, [&] { view.QueryList(QStringLiteral("部门3")); });
    std::printf("progress_click_seconds: %.4f\n", clickSeconds);
    const double progressFilterSeconds = best(5, [&] {
        const data::ControlsDisabled off(all);
        all->setFiltered(false);
        all->setFilter(filter);
        all->setFiltered(true);
    });
    const QString joinedAll = QString(plain).left(plain.indexOf(QStringLiteral(" WHERE ")));
    const double joinedSeconds = best(5, [&] { client::OpenTableBySQL(joinedAll, &plainTable); });
    std::printf("joined_all_sql_seconds: %.4f\n", joinedSeconds);
    std::printf("progress_open_seconds: %.4f\n", progressOpenSeconds);
    std::printf("progress_filter_seconds: %.4f\n", progressFilterSeconds);
    data::MemTable rawTable;
    rawTable.setDataSource(&client::DM->RemoteDataAdapter());
    const double rawSeconds = best(5, [&] { client::OpenTableBySQL(QStringLiteral("SELECT * FROM TASKINFO"), &rawTable); });

    // The Gantt layout of every task.
    {
        const data::ControlsDisabled off(all);
        all->setFiltered(false);
    }
    view.cxScheduler1->resize(1200, 600);
    QList<widgets::SchedulerEvent> events;
    for (int row = 0; row < all->rowCount(); ++row)
        events.append({all->value(row, all->fieldIndex(QStringLiteral("TASKID"))),
                       all->value(row, all->fieldIndex(QStringLiteral("TASKSUBJECT"))).toString(),
                       all->value(row, all->fieldIndex(QStringLiteral("PRODONETIME"))).toDateTime(),
                       all->value(row, all->fieldIndex(QStringLiteral("CLOSETIME"))).toDateTime(), 15780518, QString(),
                       all->value(row, all->fieldIndex(QStringLiteral("TASKPERCENT"))).toDouble()});
    const double layoutSeconds = best(5, [&] { view.cxScheduler1->setEvents(events); });
    if (view.cxScheduler1->placements().size() != events.size())
        std::fprintf(stderr, "bench_tasks: %lld of %lld events placed\n",
                     static_cast<long long>(view.cxScheduler1->placements().size()), static_cast<long long>(events.size()));

    std::printf("seed_seconds: %.1f\n", seedSeconds);
    std::printf("personal_rows: %d\n", self->rowCount());
    std::printf("personal_plain_rows: %d\n", plainRows);
    std::printf("personal_list_seconds: %.5f\n", selfSeconds);
    std::printf("personal_plain_seconds: %.5f\n", plainSeconds);
    std::printf("progress_filtered_rows: %d\n", progressRows);
    std::printf("progress_read_seconds: %.4f\n", progressSeconds);
    std::printf("raw_all_tasks_seconds: %.4f\n", rawSeconds);
    std::printf("gantt_events: %lld\n", static_cast<long long>(events.size()));
    std::printf("personal_list_over_plain_select: %.2f\n", selfSeconds / plainSeconds);
    std::printf("progress_read_over_joined_plain_select: %.2f\n", progressSeconds / joinedSeconds);
    std::printf("progress_read_over_raw_fetch: %.2f\n", progressSeconds / rawSeconds);
    std::printf("gantt_layout_events_per_second: %.0f\n", events.size() / layoutSeconds);
    return 0;
}
