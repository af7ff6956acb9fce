// The wait window: one at most, its caption, painting without an event loop,
// and CloseWaitForm with and without a window.
#include "common/waitform.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTest>

namespace waitform_test {

using zelkor::TFrmWaitForm;

// Checks the wait window's look on a form built directly, and its life through ShowWaitForm,
// WaitForm and CloseWaitForm. The shown window is shared by the whole process, so each test that
// shows it closes it again, and two tests first assert that none is left over. The helper here
// counts the forms among Qt's top-level widgets, independently of the pointer that WaitForm
// returns.
int waitWindowCount()
{
    int count = 0;
    // Hidden top-level widgets are listed too, so a form that was only hidden on closing would
    // still be counted.
    for (QWidget *w : QApplication::topLevelWidgets())
        count += qobject_cast<TFrmWaitForm *>(w) ? 1 : 0;
    return count;
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        // False lets the event go on to the widget, so the form still paints itself while being
        // counted.
        return false;
    }
};

TEST(WaitForm, DesignAndDefaultCaption)
{
    TFrmWaitForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("等待窗体"));
    EXPECT_EQ(form.size(), QSize(381, 69));
    EXPECT_EQ(form.CaptionText(), QStringLiteral("系统正在执行操作，请稍侯片刻......"));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(form.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    const auto *caption = form.findChild<QLabel *>(QStringLiteral("lbCaption"));
    ASSERT_TRUE(caption);
    EXPECT_EQ(caption->palette().color(QPalette::WindowText), QColor(0x21, 0x87, 0xB8));
    EXPECT_EQ(caption->font().pixelSize(), 16);
    EXPECT_TRUE(caption->font().bold());
    // The shape's colour shows inside the green frame.
    const QImage image = form.grab().toImage();
    // The first point lies on the left edge, the second four pixels below the top edge and so
    // inside the frame; grab() renders the form without showing it.
    EXPECT_EQ(QColor(image.pixel(0, 30)).green(), 0x80);
    EXPECT_GT(QColor(image.pixel(200, 4)).green(), QColor(image.pixel(200, 4)).red());
}

TEST(WaitForm, OneWindowAtMostAndTextReplaced)
{
    ASSERT_EQ(zelkor::WaitForm(), nullptr);
    zelkor::ShowWaitForm(QStringLiteral("正在查询数据，请稍候......"));
    TFrmWaitForm *first = zelkor::WaitForm();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->isModal());
    EXPECT_EQ(first->CaptionText(), QStringLiteral("正在查询数据，请稍候......"));

    zelkor::ShowWaitForm(QStringLiteral("正在保存数据......"));
    // The same pointer proves that the second call reused the open window instead of replacing it.
    EXPECT_EQ(zelkor::WaitForm(), first);
    EXPECT_EQ(first->CaptionText(), QStringLiteral("正在保存数据......"));
    EXPECT_EQ(waitWindowCount(), 1);

    zelkor::CloseWaitForm();
    EXPECT_EQ(zelkor::WaitForm(), nullptr);
    // No event is processed since the close, so a form merely scheduled for deletion would still
    // be found.
    EXPECT_EQ(waitWindowCount(), 0);
}

TEST(WaitForm, RepaintsAtOnceWithoutAnEventLoop)
{
    zelkor::ShowWaitForm(QStringLiteral("正在备份账套......"));
    TFrmWaitForm *form = zelkor::WaitForm();
    ASSERT_NE(form, nullptr);
    // The counter goes on only after the window is exposed, so the paints of its first appearance
    // are not counted.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    PaintCounter counter;
    form->installEventFilter(&counter);
    // As inside a blocking call: no event is processed after this.
    zelkor::ShowWaitForm(QStringLiteral("正在恢复账套......"));
    // At least one, because the number of paint events per repaint is not part of the rule.
    EXPECT_GE(counter.paints, 1);
    form->removeEventFilter(&counter);
    zelkor::CloseWaitForm();
}

TEST(WaitForm, CloseWithoutAWindowDoesNothing)
{
    ASSERT_EQ(zelkor::WaitForm(), nullptr);
    zelkor::CloseWaitForm();
    // The second call checks that closing can be repeated, not just called once without a window.
    zelkor::CloseWaitForm();
    EXPECT_EQ(zelkor::WaitForm(), nullptr);
    EXPECT_EQ(waitWindowCount(), 0);
    // A new one can be shown afterwards.
    zelkor::ShowWaitForm(QStringLiteral("请稍候"));
    EXPECT_NE(zelkor::WaitForm(), nullptr);
    zelkor::CloseWaitForm();
    EXPECT_EQ(zelkor::WaitForm(), nullptr);
}

} // namespace waitform_test
