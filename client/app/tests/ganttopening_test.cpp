// The progress chart of 任务进度信息 opened from the main window at the
// screen sizes people use: it opens where its bars are. Fifty tasks that all
// ended before today show the last of them; among many old tasks the ones
// running today show at today's date; tasks still to come show the first.
#include "pellardfixture.h"

#include "client/framework/mainwindow/tfrmmainform.h"
#include "platform/widgets/schedulerview.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QScrollArea>

#include <ostream>
#include <string>

namespace ganttopening_test {

using zelkor::client::TFrmMainForm;
using zelkor::widgets::SchedulerView;
using namespace zelkor::client::testing;

QString stamp(const QDate &day, int hour)
{
    return QDateTime(day, QTime(hour, 0)).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

void addTask(ClientFixture &f, const QString &subject, const QDate &from, const QDate &to)
{
    f.execOnAccount(QStringLiteral("INSERT INTO TASKINFO (TASKID, TASKSUBJECT, TASKTYPE, OWNERID, IS_VALID, PRODONETIME, "
                                   "CLOSETIME, TASKPERCENT) VALUES (GEN_ID(GEN_TASKINFO_ID, 1), '%1', 1, 1, 1, '%2', '%3', 60)")
                        .arg(subject, stamp(from, 9), stamp(to, 18)));
}

// Which tasks the account holds, and which bar the chart must open at.
enum class Tasks { AllEnded, SomeRunToday, AllToCome };

struct Case {
    const char *name;
    Tasks tasks;
    QSize screen;
};

const Case kCases[] = {
    {"AllEndedAt1400x900", Tasks::AllEnded, {1400, 900}},
    {"AllEndedAt1024x700", Tasks::AllEnded, {1024, 700}},
    {"SomeRunTodayAt1400x900", Tasks::SomeRunToday, {1400, 900}},
    {"SomeRunTodayAt1024x700", Tasks::SomeRunToday, {1024, 700}},
    {"AllToComeAt1024x700", Tasks::AllToCome, {1024, 700}},
};

void seed(ClientFixture &f, Tasks tasks)
{
    const QDate today = QDate::currentDate();
    switch (tasks) {
    case Tasks::AllEnded:
        // Fifty tasks of twelve days, five days apart; the last ended 43 days ago.
        for (int i = 0; i < 50; ++i)
            addTask(f, QStringLiteral("旧任务%1").arg(i, 2, 10, QLatin1Char('0')), today.addDays(-300 + 5 * i),
                    today.addDays(-288 + 5 * i));
        break;
    case Tasks::SomeRunToday:
        for (int i = 0; i < 40; ++i)
            addTask(f, QStringLiteral("旧任务%1").arg(i, 2, 10, QLatin1Char('0')), today.addDays(-300 + 5 * i),
                    today.addDays(-288 + 5 * i));
        for (int i = 0; i < 10; ++i)
            addTask(f, QStringLiteral("今日任务%1").arg(i), today.addDays(-20 + i), today.addDays(10 + i));
        break;
    case Tasks::AllToCome:
        for (int i = 0; i < 50; ++i)
            addTask(f, QStringLiteral("新任务%1").arg(i, 2, 10, QLatin1Char('0')), today.addDays(30 + 3 * i),
                    today.addDays(40 + 3 * i));
        break;
    }
}

// The part of a bar a person sees: inside what the chart's scroll area shows
// of its canvas, below the days and right of the captions, and inside the
// main window.
QRect seenOf(SchedulerView *chart, const QRectF &bar)
{
    const QRect inSight = bar.toAlignedRect() & chart->ganttBarsInSight();
    if (inSight.isEmpty())
        return {};
    QWidget *canvas = chart->canvas();
    const QRect shown = canvas->visibleRegion().boundingRect();
    QRect seen = inSight & shown;
    QWidget *window = chart->window();
    const QRect inWindow(canvas->mapTo(window, seen.topLeft()), seen.size());
    return (inWindow & window->rect()).isEmpty() ? QRect() : seen;
}

void PrintTo(const Case &c, std::ostream *out)
{
    *out << c.name;
}

class GanttOpening : public ::testing::TestWithParam<Case>
{
};

TEST_P(GanttOpening, TheChartOpensWhereItsBarsAre)
{
    const Case &c = GetParam();
    PellardFixture f([&c](ClientFixture &client) { seed(client, c.tasks); });
    ASSERT_TRUE(f.ok());
    TFrmMainForm &main = f.mainForm();
    main.setWindowState(Qt::WindowNoState);
    main.resize(c.screen);
    QApplication::processEvents();
    ASSERT_EQ(main.size(), c.screen);

    QPointer<QWidget> window = f.OpenTab(QStringLiteral("TFRM_ALLTASKLIST"));
    ASSERT_TRUE(window);
    auto *chart = window->findChild<SchedulerView *>(QStringLiteral("cxScheduler1"));
    ASSERT_NE(chart, nullptr);
    ASSERT_TRUE(ClientFixture::waitFor([chart] { return chart->placements().size() == 50; }));

    const QDate today = QDate::currentDate();
    // The bar the chart must show: the last to end, the first running today, the first to come.
    const auto wanted = [&](const zelkor::widgets::SchedulerEvent &event) {
        switch (c.tasks) {
        case Tasks::AllEnded:
            return event.caption == QStringLiteral("旧任务49");
        case Tasks::SomeRunToday:
            return event.start.date() <= today && today <= event.finish.date();
        case Tasks::AllToCome:
            return event.caption == QStringLiteral("新任务00");
        }
        return false;
    };
    const auto wantedBarSeen = [&] {
        for (const auto &placement : chart->placements()) {
            if (!wanted(chart->events()[placement.event]))
                continue;
            const QRect seen = seenOf(chart, placement.rect);
            // A day of it at least, and today's own column where tasks run today.
            if (seen.width() < 45 || seen.height() < 20)
                continue;
            if (c.tasks != Tasks::SomeRunToday)
                return true;
            const int x = chart->ganttDayX(today);
            if (seen.left() <= x + 22 && x + 22 <= seen.right())
                return true;
        }
        return false;
    };
    EXPECT_TRUE(ClientFixture::waitFor(wantedBarSeen))
        << "bars seen in " << chart->ganttBarsInSight().x() << "," << chart->ganttBarsInSight().y() << " "
        << chart->ganttBarsInSight().width() << "x" << chart->ganttBarsInSight().height();
    f.CloseTabs();
}

INSTANTIATE_TEST_SUITE_P(Screens, GanttOpening, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

} // namespace ganttopening_test
