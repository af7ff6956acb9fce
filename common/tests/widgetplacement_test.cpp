// Window placement near a point and the visible line count, on real widgets of
// the offscreen platform.
#include "common/widgetplacement.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace widgetplacement_test {

// Checks the placement arithmetic on plain sizes, then its use on a real widget, and last the
// count of whole text lines in a frame. A form that reaches or passes the right edge is centred
// across: 824 + 200 = 1024 gives (1024 - 200) / 2 = 412, while 823 stays. Downwards the same holds
// up to a top equal to the screen height; beyond it the form sits on the bottom edge, 768 - 100 =
// 668. Halves go to the even number, so 412.5 gives 412 and 413.5 gives 414.
TEST(WidgetPlacement, FormPlacementRules)
{
    const struct { const char *name; QSize screen; QSize form; int top; int left; QPoint expected; } cases[] = {
        {"fits", {1024, 768}, {200, 100}, 100, 300, {300, 100}},
        {"touches nothing", {1024, 768}, {200, 100}, 667, 823, {823, 667}},
        {"reaches right edge", {1024, 768}, {200, 100}, 100, 824, {412, 100}},
        {"passes right edge", {1024, 768}, {200, 100}, 100, 5000, {412, 100}},
        {"half rounds down to even", {1025, 768}, {200, 100}, 0, 900, {412, 0}},
        {"half rounds up to even", {1027, 768}, {200, 100}, 0, 900, {414, 0}},
        {"wider than screen", {1024, 768}, {1125, 100}, 0, 0, {-50, 0}},
        {"reaches bottom edge", {1024, 768}, {200, 100}, 668, 10, {10, 334}},
        {"at the screen height", {1024, 768}, {200, 100}, 768, 10, {10, 334}},
        {"below the screen", {1024, 768}, {200, 100}, 769, 10, {10, 668}},
        {"vertical half down", {1024, 769}, {200, 100}, 700, 10, {10, 334}},
        {"vertical half up", {1024, 771}, {200, 100}, 700, 10, {10, 336}},
        {"both edges", {1024, 768}, {200, 100}, 700, 900, {412, 334}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(zelkor::FormPlacement(c.screen, c.form, c.top, c.left), c.expected) << c.name;
}

TEST(WidgetPlacement, PlaceFormAtUsesThePrimaryScreen)
{
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    ASSERT_GT(screen.width(), 300);
    ASSERT_GT(screen.height(), 300);
    QWidget form;
    form.resize(200, 100);
    zelkor::PlaceFormAt(&form, 40, 30);
    // The arguments are top, then left, while QPoint takes x first, hence the swapped numbers.
    EXPECT_EQ(form.pos(), QPoint(30, 40));
    // Give the screen an even free width and height so that centring is exact.
    form.resize(200 + screen.width() % 2, 100 + screen.height() % 2);
    // Both edges are passed by the form's size, but the top is still within the screen height, so
    // the form is centred and not put at the bottom.
    zelkor::PlaceFormAt(&form, screen.height() - 50, screen.width() - 50);
    EXPECT_EQ(form.pos(), QPoint((screen.width() - form.width()) / 2, (screen.height() - form.height()) / 2));
    zelkor::PlaceFormAt(nullptr, 0, 0); // no control: nothing happens
}

TEST(WidgetPlacement, VisibleLineCountUsesClientHeight)
{
    QFrame frame;
    frame.setFrameStyle(QFrame::Box | QFrame::Plain);
    frame.setLineWidth(3);
    const int lineHeight = QFontMetrics(frame.font()).height();
    ASSERT_GT(lineHeight, 0);
    // The frame takes 3 pixels above and 3 below, so 6 extra pixels leave room for exactly five
    // lines.
    frame.resize(100, 5 * lineHeight + 6);
    EXPECT_EQ(zelkor::GetVisibleLineCount(&frame), 5);
    // One pixel less cuts the fifth line, and a partly visible line does not count.
    frame.resize(100, 5 * lineHeight + 5);
    EXPECT_EQ(zelkor::GetVisibleLineCount(&frame), 4);
    frame.resize(100, 6);
    EXPECT_EQ(zelkor::GetVisibleLineCount(&frame), 0);
    EXPECT_EQ(zelkor::GetVisibleLineCount(nullptr), 0);
}

} // namespace widgetplacement_test
