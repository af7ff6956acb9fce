// The dial pad: the keys, dialling on a lifted line with and without the
// outside-line prefix, what the call log keeps of the number, and the
// refusals.
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modaldriver.h"
#include "client/telephony/tcallout.h"
#include "client/telephony/tests/driverharness.h"
#include "client/telephony/tests/livebox.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QToolButton>

namespace dialpad_test {

using namespace zelkor::client;
using namespace zelkor::client::telephonytesting;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalDriver;

// Needs no fixture, because nothing here is dialled or stored. The pad is one shared window, and
// its deletion is deferred after close(), so each test of this file that shows it also closes it
// and flushes that deletion.
TEST(DialPad, KeysGoInAtTheCaretAndOnePadServesEveryCall)
{
    ShowDialPad(QStringLiteral("1234"));
    TCallOut *pad = TCallOut::Current();
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->windowTitle(), QStringLiteral("电话号码盘"));
    EXPECT_EQ(pad->EdtValue->cursorPosition(), 4);
    pad->EdtValue->setCursorPosition(2);
    // Key 10 is the star and key 11 the hash. From 1234 with the caret at 2 the text grows to
    // 12034 and then 120*34; the selected 120 is then replaced, which leaves #*34.
    pad->Keys[0]->click();
    pad->Keys[10]->click();
    EXPECT_EQ(pad->EdtValue->text(), QStringLiteral("120*34"));
    pad->EdtValue->setSelection(0, 3);
    pad->Keys[11]->click();
    EXPECT_EQ(pad->EdtValue->text(), QStringLiteral("#*34"));
    ShowDialPad(QStringLiteral("5678"));
    EXPECT_EQ(TCallOut::Current(), pad);
    EXPECT_EQ(pad->EdtValue->text(), QStringLiteral("5678"));
    {
        ModalDriver<QWidget> boxes;
        pad->imgCancel->click();
        EXPECT_EQ(boxes.warnings, QStringList{QStringLiteral("当前设备不支持软件挂机，请手动挂机！")});
    }
    pad->close();
    // close() leaves the deletion as a posted event, and no event loop runs here that would carry
    // it out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TCallOut::Current(), nullptr);
}

// The number dialled with the prefix is stored without it, whether or not the
// line echoes the sent digits, and the recording of the lifted handset is the
// row's.
TEST(DialPad, DiallingWithThePrefixSendsItAndStoresTheNumberAlone)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    // With echo on, the line reports the sent digits back, and they must not be added to the
    // number a second time; with echo off, the number has to come from the pad.
    for (const bool echo : {true, false}) {
        SCOPED_TRACE(echo ? "echo on" : "echo off");
        LiveBox box(QStringLiteral("CallAddNo=True\nCallAddNoValue=9\nDeleteRecFile=False\n"), true, 2, echo);
        ASSERT_EQ(phonebox_sim_off_hook(1), 0);
        // The driver must have taken in the lifted handset, and begun recording, before the pad
        // dials.
        box.pump();
        ASSERT_TRUE(box.driver().CallInfoLine1().Recording);
        ShowDialPad(QStringLiteral(" 12345 "));
        TCallOut *pad = TCallOut::Current();
        ModalDriver<QWidget> boxes;
        pad->imgCall->click();
        box.pump();
        EXPECT_TRUE(boxes.warnings.isEmpty()) << boxes.warnings.join(QLatin1Char('/')).toStdString();
        // The prefix 9, a comma, then the number with the blanks around it removed.
        EXPECT_STREQ(phonebox_sim_last_dtmf(1), "9,12345");
        EXPECT_EQ(box.driver().CallInfoLine1().PhoneNumber, QStringLiteral("12345"));
        // A key the caller presses afterwards still counts.
        ASSERT_EQ(phonebox_sim_digit(1, '8'), 0);
        box.pump();
        EXPECT_EQ(box.driver().CallInfoLine1().PhoneNumber, QStringLiteral("123458"));
        box.advance(6);
        ASSERT_EQ(phonebox_sim_hang_up(1), 0);
        box.pump();
        // Both passes write to the same account, so the row of this pass is looked for at the end.
        const QStringList rows = CallLogRows();
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_TRUE(rows.back().startsWith(QStringLiteral("1|123458|"))) << rows.back().toStdString();
        EXPECT_FALSE(CallLogFiles().back().first.isEmpty());
        pad->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(DialPad, AnAnsweredCallOnlyHearsTheDigits)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    LiveBox box;
    ASSERT_EQ(phonebox_sim_ring(2), 0);
    ASSERT_EQ(phonebox_sim_caller_id(2, "02112345678"), 0);
    ASSERT_EQ(phonebox_sim_off_hook(2), 0);
    box.pump();
    ShowDialPad(QStringLiteral("1"));
    ModalDriver<QWidget> boxes;
    TCallOut::Current()->imgCall->click();
    box.pump();
    EXPECT_STREQ(phonebox_sim_last_dtmf(2), "1");
    // Type 2 is an answered call. Sending a digit must neither turn it into a dialled one nor
    // change the caller's number.
    EXPECT_EQ(box.driver().CallInfoLine2().CallType, QStringLiteral("2"));
    EXPECT_EQ(box.driver().CallInfoLine2().PhoneNumber, QStringLiteral("02112345678"));
    TCallOut::Current()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(DialPad, WithoutALiftedHandsetOrADeviceNothingIsSent)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    struct Case {
        const char *name;
        const char *settings;
        bool failing;
        const char *message;
    };
    const Case cases[] = {
        {"every handset down", "", false, "拨打电话前，请确认已经摘机（拿起电话）！"},
        {"no device", "UsePhoneBox=False\n", false, "系统未检测到来电显示设备，无法通过系统拨打电话！"},
        {"dialling fails", "", true, "系统拨号失败，请手动在电话机上拨号！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LiveBox box(QString::fromUtf8(c.settings));
        // Rows are counted from the start of the case, as all the cases share one fixture and its
        // account.
        const int before = CallLogRows().size();
        if (c.failing) {
            phonebox_sim_set_dtmf_fails(1);
            // The handset is lifted here so that the refusal comes from the sending itself and not
            // from the check for a lifted handset.
            ASSERT_EQ(phonebox_sim_off_hook(1), 0);
            box.pump();
        }
        ShowDialPad(QStringLiteral("12345"));
        ModalDriver<QWidget> boxes;
        TCallOut::Current()->imgCall->click();
        box.pump();
        // Cleared before the checks, so that a failing assertion further down cannot leave the
        // switch on.
        phonebox_sim_set_dtmf_fails(0);
        EXPECT_EQ(boxes.warnings, QStringList{QString::fromUtf8(c.message)});
        EXPECT_STREQ(phonebox_sim_last_dtmf(1), "");
        EXPECT_STREQ(phonebox_sim_last_dtmf(2), "");
        if (c.failing) {
            // The lifted handset's call goes on as it was: nothing dialled yet.
            EXPECT_EQ(box.driver().CallInfoLine1().PhoneNumber, QString());
            // Ends the call within its case. Lifting and hanging up with nothing dialled must add
            // no row, which the count below checks.
            ASSERT_EQ(phonebox_sim_hang_up(1), 0);
            box.pump();
        }
        EXPECT_EQ(CallLogRows().size(), before);
        TCallOut::Current()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace dialpad_test
