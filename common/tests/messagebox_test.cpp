// The message boxes: caption, icon, buttons and the answer of ShowQuestion, by
// answering each box from a timer while it runs modally.
#include "common/messagebox.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <functional>

namespace messagebox_test {

// Drives real modal message boxes without a user. Showing a box blocks its caller in a nested
// event loop, so answerNextBox starts a polling timer first; the timer finds the open box, copies
// what it shows into a SeenBox and runs the test's answer on it. The answer closes the box, the
// blocked call returns, and the test compares the record and the returned value.
struct SeenBox
{
    bool shown = false;
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
};

// Once the next message box runs, records what it shows and lets answer close it.
SeenBox answerNextBox(const std::function<void(QMessageBox *)> &answer, const std::function<void()> &show)
{
    SeenBox seen;
    QTimer poll;
    poll.setInterval(10);
    // seen and poll can be captured by reference because both outlive the blocking show call
    // below.
    QObject::connect(&poll, &QTimer::timeout, qApp, [&seen, &poll, answer] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Stopped before answering, so that no further tick records or answers a box a second
        // time.
        poll.stop();
        seen.shown = true;
        seen.caption = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        for (QAbstractButton *b : box->buttons())
            seen.buttons << b->text();
        answer(box);
    });
    // A watchdog only: a box that is never answered would hang the test instead of failing it.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, qApp, [] {
        // Closing an unanswered box lets show return; if the poll never recognised it, shown stays
        // false and the caller's assertion fails.
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    poll.start();
    // Both timers must run before show, which does not return until the box is closed.
    watchdog.start(20000);
    show();
    return seen;
}

void clickButton(QMessageBox *box, QMessageBox::StandardButton which)
{
    // The box must have this button: QMessageBox::button gives null for one it lacks.
    box->button(which)->click();
}

TEST(MessageBox, InfoAndWarningShowCaptionIconAndOk)
{
    const struct { const char *name; void (*show)(const QString &); QMessageBox::Icon icon; } cases[] = {
        {"info", zelkor::ShowInfo, QMessageBox::Information},
        {"warning", zelkor::ShowWarning, QMessageBox::Warning},
    };
    for (const auto &c : cases) {
        // The tag at the end shows that the text reaches the box unchanged, neither escaped nor
        // stripped.
        const QString text = QStringLiteral("对不起，您无此权限！<b>");
        const SeenBox seen = answerNextBox([](QMessageBox *box) { clickButton(box, QMessageBox::Ok); },
                                           [&] { c.show(text); });
        ASSERT_TRUE(seen.shown) << c.name;
        EXPECT_EQ(seen.caption, QStringLiteral("Zelkor提示")) << c.name;
        EXPECT_EQ(seen.text, text) << c.name;
        EXPECT_EQ(seen.icon, c.icon) << c.name;
        // Comparing the whole list also proves that there is no second button.
        EXPECT_EQ(seen.buttons, QStringList{QStringLiteral("确定")}) << c.name;
    }
}

TEST(MessageBox, QuestionIsTrueOnlyForYes)
{
    // Starts as the opposite of the expected answer, so the value must come from ShowQuestion; the
    // loop below sets true for the same reason.
    bool answer = false;
    const SeenBox seen = answerNextBox([](QMessageBox *box) { clickButton(box, QMessageBox::Yes); },
                                       [&] { answer = zelkor::ShowQuestion(QStringLiteral("您确定要删除当前记录吗？")); });
    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(answer);
    EXPECT_EQ(seen.caption, QStringLiteral("Zelkor提示"));
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    EXPECT_EQ(seen.buttons.size(), 2);

    // Escape and close leave the box without a click on either button, and must still count as No.
    const struct { const char *name; std::function<void(QMessageBox *)> act; } others[] = {
        {"no", [](QMessageBox *box) { clickButton(box, QMessageBox::No); }},
        {"escape", [](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Escape); }},
        {"close", [](QMessageBox *box) { box->close(); }},
    };
    for (const auto &c : others) {
        answer = true;
        const SeenBox other = answerNextBox(c.act, [&] { answer = zelkor::ShowQuestion(QStringLiteral("继续？")); });
        ASSERT_TRUE(other.shown) << c.name;
        EXPECT_FALSE(answer) << c.name;
    }
}

} // namespace messagebox_test
