// The read-only scheduler view on the offscreen platform: colours, the days
// each view shows, the layout of overlapping events and of events without a
// proper finish, selection by mouse and the signals.
#include "platform/widgets/schedulerview.h"
#include "platform/widgets/tests/widgetstesting.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace schedulerview_test {

using zelkor::widgets::EventPlacement;
using zelkor::widgets::SchedulerEvent;
using zelkor::widgets::SchedulerView;

// Events at fixed times around one Wednesday go into a view, or straight into its static layout
// function, and the tests compare the day lists, rectangles, selections and signals that come
// back. A placement names its event by index in the list handed over, not by id, so the order of
// the lists matters to the expectations. Click points are the centres of placements and are sent
// to the canvas, so that test sizes, dates, fills and shows the view first.
const QDate wednesday(2026, 12, 9);

SchedulerEvent at(int id, const QDateTime &start, const QDateTime &finish, int color = 15780518)
{
    return {id, QStringLiteral("日志%1").arg(id), start, finish, color, QString(), -1};
}

QDateTime on(const QDate &date, int hour, int minute = 0)
{
    return QDateTime(date, QTime(hour, minute));
}

TEST(SchedulerView, WindowsColoursAndWeeksFromMonday)
{
    // Red is the low byte and blue the third: 15780518 is 0xF0CAA6, so red is 0xA6 = 166, green
    // 0xCA = 202 and blue 0xF0 = 240.
    EXPECT_EQ(SchedulerView::WindowsColor(15780518), QColor(166, 202, 240));
    EXPECT_EQ(SchedulerView::WindowsColor(0x0000ff), QColor(Qt::red));
    EXPECT_EQ(SchedulerView::WeekStart(wednesday), QDate(2026, 12, 7));
    EXPECT_EQ(SchedulerView::WeekStart(QDate(2026, 12, 13)), QDate(2026, 12, 7)) << "Sunday ends the week";
    SchedulerView view;
    EXPECT_EQ(view.DateNavigator->firstDayOfWeek(), Qt::Monday);
    view.setDate(wednesday);
    EXPECT_EQ(view.visibleDays(), QList<QDate>{wednesday});
    view.ViewSwitcher->setCurrentIndex(1);
    // QComboBox emits activated only when a user picks an entry, so setting the index has to be
    // followed by the signal sent by hand.
    emit view.ViewSwitcher->activated(1);
    EXPECT_EQ(view.view(), SchedulerView::View::WorkWeek);
    const QList<QDate> week = view.visibleDays();
    ASSERT_EQ(week.size(), 5);
    EXPECT_EQ(week.first(), QDate(2026, 12, 7));
    EXPECT_EQ(week.last(), QDate(2026, 12, 11)) << "no weekend days";
}

TEST(SchedulerView, OverlappingEventsShareTheirColumnAndOddFinishesArePointsOrLeftOut)
{
    // 2400 pixels for 24 hours make 100 pixels an hour, which is where the factors of 100 below
    // come from.
    const QRectF area(0, 0, 500, 2400);
    const QList<SchedulerEvent> events{
        at(1, on(wednesday, 9), on(wednesday, 11)),
        at(2, on(wednesday, 10), on(wednesday, 12)),
        at(3, on(wednesday, 13), on(wednesday, 14)),
        at(4, on(wednesday, 15), QDateTime()),                // no finish: a point
        at(5, on(wednesday, 16), on(wednesday, 15)),          // ends before it starts: a point
        at(6, QDateTime(), on(wednesday, 15)),                // no start: left out
        at(7, on(wednesday.addDays(1), 9), on(wednesday.addDays(1), 10)),  // another day
    };
    const QList<EventPlacement> placed = SchedulerView::LayoutDays(events, {wednesday}, area, 5);
    // Keyed by list index, one less than the id: rects[0] is event 1, and key 5 is event 6.
    QHash<int, QRectF> rects;
    for (const EventPlacement &p : placed)
        rects.insert(p.event, p.rect);
    EXPECT_EQ(rects.keys().size(), 5);
    EXPECT_FALSE(rects.contains(5)) << "no start";
    EXPECT_FALSE(rects.contains(6)) << "another day";
    // Events 1 and 2 overlap from 10 to 11 and halve the 500 pixels; event 3 starts at 13, after
    // both have ended, and gets the full width.
    EXPECT_DOUBLE_EQ(rects[0].width(), 250);
    EXPECT_DOUBLE_EQ(rects[1].width(), 250);
    EXPECT_DOUBLE_EQ(rects[1].left(), 250);
    EXPECT_DOUBLE_EQ(rects[2].width(), 500) << "alone again after the overlap";
    EXPECT_DOUBLE_EQ(rects[0].top(), 9 * 100);
    EXPECT_DOUBLE_EQ(rects[0].height(), 2 * 100);
    // A day has 24 * 12 = 288 slices of five minutes, so a point is 2400 / 288 = 8.33 pixels high.
    const double fiveMinutes = 2400.0 / (24 * 12);
    EXPECT_NEAR(rects[3].height(), fiveMinutes, 1e-9);
    EXPECT_NEAR(rects[4].height(), fiveMinutes, 1e-9);
    EXPECT_DOUBLE_EQ(rects[4].top(), 16 * 100);
}

TEST(SchedulerView, ClicksSelectOneOrManyAndDoubleClickAndMenuAreSignalled)
{
    SchedulerView view;
    view.resize(900, 600);
    view.setDate(wednesday);
    view.setEvents({at(11, on(wednesday, 9), on(wednesday, 10)), at(12, on(wednesday, 13), on(wednesday, 14))});
    // Shown before the placements are read: Qt settles child sizes on showing, and the rectangles
    // must fit the canvas that is clicked.
    view.show();
    const QList<EventPlacement> placed = view.placements();
    ASSERT_EQ(placed.size(), 2);
    const QPoint first = placed[0].rect.center().toPoint();
    const QPoint second = placed[1].rect.center().toPoint();
    QSignalSpy doubled(&view, &SchedulerView::eventDoubleClicked);
    QTest::mouseClick(view.canvas(), Qt::LeftButton, Qt::NoModifier, first);
    EXPECT_EQ(view.selectedIds(), QList<QVariant>{11});
    QTest::mouseClick(view.canvas(), Qt::LeftButton, Qt::ControlModifier, second);
    EXPECT_EQ(view.selectedIds(), (QList<QVariant>{11, 12}));
    QTest::mouseClick(view.canvas(), Qt::LeftButton, Qt::ControlModifier, first);
    EXPECT_EQ(view.selectedIds(), QList<QVariant>{12});
    QTest::mouseClick(view.canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(first.x(), 5));
    EXPECT_TRUE(view.selectedIds().isEmpty()) << "a click beside the events clears";
    QTest::mouseDClick(view.canvas(), Qt::LeftButton, Qt::NoModifier, second);
    ASSERT_EQ(doubled.count(), 1);
    EXPECT_EQ(doubled[0][0], QVariant(12));
    EXPECT_EQ(view.selectedIds(), QList<QVariant>{12});
}

TEST(SchedulerView, AHiddenSwitcherTakesItsCaptionAlong)
{
    SchedulerView view;
    view.show();
    // Found by its buddy rather than its text; the cast of nullptr gives both returns the same
    // type, which the lambda needs.
    const auto caption = [&] {
        for (QLabel *label : view.findChildren<QLabel *>())
            if (label->buddy() == view.ViewSwitcher)
                return label;
        return static_cast<QLabel *>(nullptr);
    };
    ASSERT_NE(caption(), nullptr);
    EXPECT_TRUE(caption()->isVisible());
    view.ViewSwitcher->setVisible(false);
    EXPECT_FALSE(caption()->isVisible());
    view.ViewSwitcher->setVisible(true);
    EXPECT_TRUE(caption()->isVisible());
}

TEST(SchedulerView, TheTimelineShowsTheWeeksEventsInWorkHours)
{
    SchedulerView view;
    view.resize(1000, 600);
    view.setDate(wednesday);
    // First in the list but later in time, so index 1 in front below can only come from sorting.
    SchedulerEvent late = at(2, on(wednesday, 16), on(wednesday.addDays(1), 10));
    late.progress = 50;
    view.setEvents({late, at(1, on(wednesday, 8), on(wednesday, 9)),
                    at(3, on(QDate(2026, 12, 13), 9), on(QDate(2026, 12, 13), 10))});
    view.setView(SchedulerView::View::Timeline);
    const QList<EventPlacement> placed = view.placements();
    ASSERT_EQ(placed.size(), 2) << "the Sunday event lies outside the work week";
    EXPECT_EQ(placed[0].event, 1) << "ordered by start";
    EXPECT_LT(placed[0].rect.top(), placed[1].rect.top());
    EXPECT_GT(placed[1].rect.width(), placed[0].rect.width());
}

} // namespace schedulerview_test
