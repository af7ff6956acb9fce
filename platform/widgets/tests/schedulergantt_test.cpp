// The scheduler view's timeline in its Gantt scale on the offscreen platform:
// the range of the events in whole days of a fixed width, lanes in start
// order, events without a start left out, a finish before the start drawn as
// a point, the days off shaded and the progress bar clamped.
#include "platform/widgets/schedulerview.h"

#include <gtest/gtest.h>

#include <QImage>

namespace schedulergantt_test {

using zelkor::widgets::SchedulerEvent;
using zelkor::widgets::SchedulerView;

SchedulerEvent task(int id, const QDateTime &start, const QDateTime &finish, double progress)
{
    return {id, QStringLiteral("任务%1").arg(id), start, finish, 15780518, QString(), progress};
}

TEST(SchedulerGantt, TheRangeOfTheEventsInDaysOfAFixedWidth)
{
    SchedulerView view;
    view.resize(900, 400);
    view.setView(SchedulerView::View::Timeline);
    view.setGanttScale(true, 45);
    const QDate monday(2030, 4, 1);
    view.setEvents({task(1, QDateTime(monday.addDays(2), QTime(0, 0)), QDateTime(monday.addDays(4), QTime(12, 0)), 50),
                    task(2, QDateTime(monday, QTime(12, 0)), QDateTime(monday.addDays(1), QTime(0, 0)), 250),
                    task(3, QDateTime(), QDateTime(monday.addDays(9), QTime(0, 0)), 10),
                    task(4, QDateTime(monday.addDays(8), QTime(0, 0)), QDateTime(monday.addDays(6), QTime(0, 0)), -5)});
    const QList<QDate> days = view.ganttDays();
    ASSERT_EQ(days.size(), 9);
    EXPECT_EQ(days.first(), monday);
    EXPECT_EQ(days.last(), monday.addDays(8));
    const auto placements = view.placements();
    ASSERT_EQ(placements.size(), 3) << "the event without a start is left out";
    // Lanes in start order; x from the first day at 45 pixels a day.
    EXPECT_EQ(view.events()[placements[0].event].id.toInt(), 2);
    EXPECT_EQ(view.events()[placements[1].event].id.toInt(), 1);
    EXPECT_EQ(view.events()[placements[2].event].id.toInt(), 4);
    const double origin = placements[1].rect.left() - 2 * 45;
    EXPECT_DOUBLE_EQ(placements[0].rect.left() - origin, 22.5);
    EXPECT_DOUBLE_EQ(placements[0].rect.width(), 22.5);
    EXPECT_DOUBLE_EQ(placements[1].rect.width(), 2.5 * 45);
    EXPECT_DOUBLE_EQ(placements[2].rect.width(), 4) << "a finish before the start is a point";
    EXPECT_LT(placements[0].rect.bottom(), placements[1].rect.top());

    // Drawn: the progress of 250 fills the whole foot of its bar, the one of 50 half of it.
    const QImage image = view.canvas()->grab().toImage();
    const auto foot = [&](int index, double share) {
        const QRectF &r = placements[index].rect;
        return image.pixelColor(int(r.left() + r.width() * share), int(r.bottom()) - 3).lightness();
    };
    EXPECT_LT(foot(0, 0.9), foot(1, 0.9)) << "250 % fills its bar, 50 % leaves its end open";
    EXPECT_LT(foot(1, 0.3), foot(1, 0.8));
    // Sunday (the 7th day) is shaded, Saturday is a work day.
    const int lane = int(placements[2].rect.center().y());
    ASSERT_LT(lane, image.height());
    const auto dayPixel = [&](int day) { return image.pixelColor(int(origin + day * 45 + 20), lane); };
    EXPECT_NE(dayPixel(6), dayPixel(5));
    EXPECT_EQ(dayPixel(5), dayPixel(4));
}

TEST(SchedulerGantt, OffTheTimelineShowsTheWorkWeekAgain)
{
    SchedulerView view;
    view.setView(SchedulerView::View::Timeline);
    view.setDate(QDate(2030, 4, 3));
    view.setEvents({task(1, QDateTime(QDate(2030, 5, 1), QTime(9, 0)), QDateTime(QDate(2030, 5, 2), QTime(9, 0)), 10)});
    view.setGanttScale(true);
    EXPECT_EQ(view.visibleDays().first(), QDate(2030, 5, 1));
    view.setGanttScale(false);
    EXPECT_EQ(view.visibleDays().size(), 5);
    EXPECT_EQ(view.visibleDays().first(), QDate(2030, 4, 1));
}

} // namespace schedulergantt_test
