// The corner notice: kinds, size, placement, the slide arithmetic, clicks, and
// the registry of live notices. Ticks are driven by hand (with timers set far
// out) so that nothing depends on how fast the machine is.
#include "common/msgform.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include <memory>

namespace msgform_test {

using zelkor::TMsgForm;
using Phase = TMsgForm::Phase;

// Sets the notice timings for one test and puts the fixed ones back afterwards.
class TimingsScope
{
public:
    // The timings are static and shared by every notice, so each test declares its scope before
    // its first notice.
    explicit TimingsScope(TMsgForm::Timings timings) { TMsgForm::SetTimings(timings); }
    // Puts back the default-constructed Timings, not the values found on entry, so scopes must not
    // be nested. As a destructor it also runs when an ASSERT leaves the test early, and after the
    // notices declared below it are gone.
    ~TimingsScope() { TMsgForm::SetTimings(TMsgForm::Timings{}); }
};

// Timers that never fire during a test: the test ticks by hand.
constexpr TMsgForm::Timings kHandDriven{3600 * 1000, 3600 * 1000};

// One past the last row of the work area: QRect::bottom() would be one less. An area at y = 0 with
// height 1000 gives 1000 here, 999 there.
int workBottom()
{
    const QRect area = TMsgForm::WorkArea();
    return area.y() + area.height();
}

int workRight()
{
    const QRect area = TMsgForm::WorkArea();
    return area.x() + area.width();
}

// Shows a notice that the caller owns. Delete-on-close has to be off before Popup, otherwise
// closing the notice would delete it and the unique_ptr would delete it a second time.
std::unique_ptr<TMsgForm> popup(const QString &text, int kind)
{
    auto notice = std::make_unique<TMsgForm>(text, kind);
    notice->setAttribute(Qt::WA_DeleteOnClose, false); // the test owns it
    notice->Popup();
    return notice;
}

// The colour at column x of row 5, with the alpha byte masked off so that it compares with plain
// 0xRRGGBB values.
QRgb pixel(const TMsgForm &notice, int x)
{
    return notice.background().pixel(x, 5) & 0xFFFFFF;
}

TEST(TMsgForm, KindsHaveTheirHeaderIconAndColours)
{
    TimingsScope scope(kHandDriven);
    const struct {
        // The middle colour is checked with division that truncates towards zero. Kind 0, green:
        // 136 * (0x80 - 0xFF) = -17272, div 273 = -63, and 255 - 63 = 192 = 0xC0. Rounding down
        // would give 0xBF. Kinds 5 and -1 stand for unlisted values and expect the same as kind 1.
        int kind; const char *header; const char *icon; QColor end; QRgb middle;
    } cases[] = {
        {0, "系统错误信息", "imgError", QColor(0xF0, 0x80, 0x80), 0xF8C0C0},
        {2, "系统警告信息", "imgWarning", QColor(0xE0, 0xF0, 0x80), 0xF0F8C0},
        {1, "系统提示信息", "imgInfo", QColor(0x80, 0xE0, 0xF0), 0xC0F0F8},
        {5, "系统提示信息", "imgInfo", QColor(0x80, 0xE0, 0xF0), 0xC0F0F8},
        {-1, "系统提示信息", "imgInfo", QColor(0x80, 0xE0, 0xF0), 0xC0F0F8},
    };
    for (const auto &c : cases) {
        const auto notice = popup(QStringLiteral("保存成功"), c.kind);
        EXPECT_EQ(notice->findChild<QLabel *>(QStringLiteral("lblIcon"))->text(), QString::fromUtf8(c.header))
            << c.kind;
        for (const char *name : {"imgError", "imgWarning", "imgInfo"}) {
            const auto *icon = notice->findChild<QLabel *>(QLatin1String(name));
            ASSERT_TRUE(icon) << name;
            // Exactly one of the three icons may show. isVisibleTo asks about the icon relative to
            // the notice, whatever the state of the notice itself.
            EXPECT_EQ(icon->isVisibleTo(notice.get()), qstrcmp(name, c.icon) == 0) << c.kind << " " << name;
        }
        EXPECT_EQ(notice->startColor(), QColor(Qt::white)) << c.kind;
        EXPECT_EQ(notice->endColor(), c.end) << c.kind;
        // Column 136 of 273: start + 136 * (end - start) div 273 per channel.
        EXPECT_EQ(pixel(*notice, 136), c.middle) << c.kind;
        // The blend is still white here: 1 * (end - start) div 273 is 0 for each channel. Column 0
        // belongs to the frame.
        EXPECT_EQ(pixel(*notice, 1), 0xFFFFFFu) << c.kind;
        EXPECT_EQ(pixel(*notice, 0), 0x777777u) << c.kind << " frame";
        EXPECT_EQ(notice->findChild<QLabel *>(QStringLiteral("lblMsg"))->text(), QStringLiteral("保存成功"));
    }
}

TEST(TMsgForm, OneLineKeepsItsSizeLongTextGrowsIt)
{
    TimingsScope scope(kHandDriven);
    const auto shortNotice = popup(QStringLiteral("保存成功"), 1);
    EXPECT_EQ(shortNotice->size(), QSize(273, 130));

    const QString longText = QStringLiteral("客户资料已经成功保存到服务器，").repeated(12);
    const auto longNotice = popup(longText, 1);
    const auto *label = longNotice->findChild<QLabel *>(QStringLiteral("lblMsg"));
    EXPECT_EQ(longNotice->width(), 273);
    EXPECT_GT(label->height(), 71);
    // The notice grows by exactly as much as its label: a label of 171 would make a notice of 230.
    EXPECT_EQ(longNotice->height() - 130, label->height() - 71);
    EXPECT_EQ(longNotice->background().height(), longNotice->height());
    // The grown label holds the whole text.
    const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, 200, 0), Qt::TextWordWrap, longText);
    EXPECT_GE(label->height(), needed.height());
}

TEST(TMsgForm, NeverTakesTheFocus)
{
    TimingsScope scope(kHandDriven);
    const auto notice = popup(QStringLiteral("保存成功"), 1);
    // The attribute covers the moment of showing, the window flag covers later clicks; both are
    // needed to leave the focus where the user is typing.
    EXPECT_TRUE(notice->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(notice->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(notice->windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(notice->isVisible());
}

TEST(TMsgForm, SlidesInAtTheBottomRightOfTheWorkArea)
{
    TimingsScope scope(kHandDriven);
    const auto notice = popup(QStringLiteral("保存成功"), 1);
    EXPECT_EQ(notice->x(), workRight() - 273);
    EXPECT_EQ(notice->y(), workBottom() - 2);
    // A 130-pixel notice gets up after 29 moves, 6 pixels above the bottom;
    // the 30th tick starts the display time.
    int moves = 0;
    // The cap of 100 turns a notice that never arrives into a failure instead of a hang. Only
    // ticks that change y are counted, so the last one, which merely switches the phase, is left
    // out.
    while (notice->phase() == Phase::SlidingIn && moves < 100) {
        const int before = notice->y();
        notice->SlideInTick();
        if (notice->y() != before)
            ++moves;
    }
    EXPECT_EQ(moves, 29);
    EXPECT_EQ(notice->phase(), Phase::Showing);
    EXPECT_EQ(notice->y() + notice->height(), workBottom() - 6);
    EXPECT_EQ(notice->x(), workRight() - 273);
}

TEST(TMsgForm, ClickWhileSlidingInSendsItBack)
{
    TimingsScope scope(kHandDriven);
    const auto notice = popup(QStringLiteral("保存成功"), 1);
    // Ten ticks are well short of the 29 moves of a full rise, so the click arrives during the
    // slide.
    for (int i = 0; i < 10; ++i)
        notice->SlideInTick();
    const int risen = notice->y();
    ASSERT_LT(risen, workBottom() - 2);
    // The click goes to the message label, not the window, so the notice must also react to clicks
    // on its children.
    QTest::mouseClick(notice->findChild<QLabel *>(QStringLiteral("lblMsg")), Qt::LeftButton);
    EXPECT_EQ(notice->phase(), Phase::SlidingOut);
    notice->SlideOutTick();
    EXPECT_GT(notice->y(), risen);
    int ticks = 0;
    while (notice->phase() != Phase::Closed && ticks++ < 100)
        notice->SlideOutTick();
    EXPECT_EQ(notice->phase(), Phase::Closed);
    // The notice closes only when its top edge has reached the bottom of the work area, that is,
    // when nothing of it is left inside.
    EXPECT_GE(notice->y(), workBottom());
    EXPECT_FALSE(notice->isVisible());
}

TEST(TMsgForm, ClickOnTheWindowWhileShownSendsItBack)
{
    TimingsScope scope(kHandDriven);
    const auto notice = popup(QStringLiteral("保存成功"), 2);
    while (notice->phase() == Phase::SlidingIn)
        notice->SlideInTick();
    QTest::mouseClick(notice.get(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(notice->phase(), Phase::SlidingOut);
}

TEST(TMsgForm, SeveralLiveAtOnceAndFreeThemselves)
{
    // The registry is shared by the whole process, so this also shows that the notices of earlier
    // tests have left it.
    ASSERT_TRUE(TMsgForm::LiveNotices().isEmpty());
    TimingsScope scope(TMsgForm::Timings{1, 20});
    zelkor::ShowMsg(QStringLiteral("保存成功"), 1);
    zelkor::ShowMsg(QStringLiteral("删除成功！"), 1);
    zelkor::ShowMsg(QStringLiteral("数据库连接失败"), 2);
    // These notices own themselves. The pointers dangle once the wait below has let them close, so
    // the list must not be used after it.
    const QList<TMsgForm *> live = TMsgForm::LiveNotices();
    ASSERT_EQ(live.size(), 3);
    EXPECT_EQ(live[0]->text(), QStringLiteral("保存成功"));
    EXPECT_EQ(live[2]->kind(), 2);
    // They start at the same place and overlap.
    EXPECT_EQ(live[0]->geometry(), live[1]->geometry());
    // The test has not gone back to the event loop yet, so the short timers have had no chance to
    // move one notice ahead of another.
    EXPECT_EQ(live[1]->geometry(), live[2]->geometry());
    // In, shown, out and freed: the registry empties by itself.
    QTRY_VERIFY_WITH_TIMEOUT(TMsgForm::LiveNotices().isEmpty(), 20000);
    EXPECT_TRUE(TMsgForm::LiveNotices().isEmpty());
}

} // namespace msgform_test
