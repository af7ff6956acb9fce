// The phone settings dialog: the file it writes (keys in the dialog's order,
// other sections kept), the restart of the box with the saved lines, the
// enabling rules and key filter, the ring file, and the calibration from the
// stand-in's voltage readings.
#include "client/framework/data/clienthome.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modaldriver.h"
#include "client/telephony/phoneboxsettings.h"
#include "client/telephony/tests/livebox.h"
#include "client/telephony/tfrmcallsetup.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace callsetup_test {

using namespace zelkor::client;
using namespace zelkor::client::telephonytesting;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalDriver;

// An unreadable file gives an empty list, so the caller's comparisons fail. Blank lines are
// dropped, which lets callers count positions from either end however the sections are spaced.
QStringList fileLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// One save is checked in three places: the raw lines of the file, the settings
// ReadPhoneBoxSettings takes from them, and the running driver. A second dialog then has to load
// the same values.
TEST(CallSetup, SavesEveryKeyInOrderAndTheBoxTakesTheSavedLines)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    // One line to start with: the second handle is 0 here, so a handle found there after the save
    // shows that the restart took the two-line setting.
    LiveBox box(QStringLiteral("DeviceType=1路来电设备\nCallAddNo=False\nCallAddNoValue=0\n"));
    EXPECT_EQ(box.driver().LineHandle2(), 0);
    const QString ini = ClientHome() + QStringLiteral("PhoneBoxParm.ini");
    {
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::Append));
        file.write("[Other]\nKeep=this\n");
    }
    TFrmCallSetup dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("来电设置及参数配置"));
    EXPECT_EQ(dialog.cbDeviceType->currentIndex(), 0);
    EXPECT_FALSE(dialog.edtPhoneNum2->isEnabled());
    // A prefix that is switched off keeps its value in the box.
    EXPECT_EQ(dialog.edtCallAddNoValue->text(), QStringLiteral("0"));
    EXPECT_FALSE(dialog.edtCallAddNoValue->isEnabled());
    dialog.cbDeviceType->setCurrentIndex(1);
    EXPECT_TRUE(dialog.edtPhoneNum2->isEnabled());
    // setText goes past the key filter, so the blanks do get into the box; the saved line must
    // still read PhoneNum1=0211234.
    dialog.edtPhoneNum1->setText(QStringLiteral(" 0211234 "));
    dialog.edtPhoneNum2->setText(QStringLiteral("0215678"));
    dialog.chkCallAddNo->setChecked(true);
    EXPECT_TRUE(dialog.edtCallAddNoValue->isEnabled());
    dialog.edtCallAddNoValue->setText(QStringLiteral("9"));
    dialog.chkShowCallingForm->setChecked(false);
    ASSERT_TRUE(dialog.SaveSettings());
    const QStringList lines = fileLines(ini);
    QStringList keys;
    // Skips the [CommParm] header and takes the 20 keys after it. The number has to match the
    // length of KeyOrder(): if the dialog gains a key, the comparison below fails until this is
    // raised too.
    for (const QString &line : lines.mid(1, 20))
        keys << line.section(QLatin1Char('='), 0, 0);
    EXPECT_EQ(lines.value(0), QStringLiteral("[CommParm]"));
    EXPECT_EQ(keys, TFrmCallSetup::KeyOrder());
    EXPECT_TRUE(lines.contains(QStringLiteral("DeviceType=2路来电设备")));
    EXPECT_TRUE(lines.contains(QStringLiteral("PhoneNum1=0211234")));
    EXPECT_TRUE(lines.contains(QStringLiteral("ShowCallingForm=False")));
    EXPECT_TRUE(lines.contains(QStringLiteral("CallAddNoValue=9")));
    // The foreign section has to come through the save whole and still stand at the end of the
    // file.
    EXPECT_EQ(lines.mid(lines.size() - 2), (QStringList{QStringLiteral("[Other]"), QStringLiteral("Keep=this")}));
    const PhoneBoxSettings read = ReadPhoneBoxSettings(ini);
    EXPECT_TRUE(read.TwoLines());
    EXPECT_EQ(read.CallAddNoValue, QStringLiteral("9"));
    EXPECT_FALSE(read.ShowCallingForm);
    // The box was started again with two lines.
    box.pump();
    EXPECT_EQ(box.driver().LineHandle1(), phonebox_sim_line_handle(1));
    EXPECT_EQ(box.driver().LineHandle2(), phonebox_sim_line_handle(2));
    // Reading back shows what was saved.
    TFrmCallSetup again;
    again.show();
    EXPECT_EQ(again.cbDeviceType->currentIndex(), 1);
    EXPECT_EQ(again.edtPhoneNum2->text(), QStringLiteral("0215678"));
    EXPECT_TRUE(again.chkCallAddNo->isChecked());
    EXPECT_FALSE(again.chkShowCallingForm->isChecked());
}

TEST(CallSetup, ASaveThatCannotWriteSaysSoAndKeepsTheDialog)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    // A directory under the settings file's name makes opening it for writing fail, whatever
    // rights the test runs with.
    ASSERT_TRUE(QDir().mkpath(ClientHome() + QStringLiteral("PhoneBoxParm.ini")));
    TFrmCallSetup dialog;
    dialog.show();
    ModalDriver<QWidget> boxes;
    dialog.btnSave->click();
    EXPECT_EQ(boxes.warnings, QStringList{QStringLiteral("来电显示设备配置保存失败，请重试！")});
    EXPECT_TRUE(dialog.isVisible());
}

TEST(CallSetup, NumberBoxesTakeDigitsAndDashOnly)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    TFrmCallSetup dialog;
    dialog.show();
    dialog.chkUsePhoneBox->setChecked(true);
    dialog.edtPhoneNum1->setFocus();
    // Real key events, since setText would not pass the filter. The a, the x and the trailing
    // blank are dropped, which leaves 021-56.
    QTest::keyClicks(dialog.edtPhoneNum1, QStringLiteral("02a1-5x6 "));
    EXPECT_EQ(dialog.edtPhoneNum1->text(), QStringLiteral("021-56"));
}

TEST(CallSetup, TheRingFileMustBeAWavAndIsCopiedBesideTheProgram)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    QTemporaryDir elsewhere;
    // The name ends in .wav on purpose: the refusal has to come from the content, which starts
    // with ID3 and not with RIFF.
    const QString notWav = elsewhere.filePath(QStringLiteral("ring.wav"));
    const QString wav = elsewhere.filePath(QStringLiteral("bell.wav"));
    {
        QFile a(notWav), b(wav);
        ASSERT_TRUE(a.open(QIODevice::WriteOnly) && b.open(QIODevice::WriteOnly));
        a.write("ID3 this is an mp3");
        // The length 16 is given because the literal holds zero bytes; without it the array would
        // end after the fifth byte.
        b.write(QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16) + QByteArray(40, '\0'));
    }
    TFrmCallSetup dialog;
    dialog.show();
    ModalDriver<QWidget> boxes;
    EXPECT_FALSE(dialog.ChooseRingFile(notWav));
    EXPECT_EQ(boxes.warnings.size(), 1);
    EXPECT_TRUE(dialog.ChooseRingFile(wav));
    EXPECT_EQ(dialog.edtPhoneWav->text(), QStringLiteral("Wav\\bell.wav"));
    EXPECT_TRUE(QFile::exists(ClientHome() + QStringLiteral("Wav/bell.wav")));
    dialog.edtPhoneWav->setText(QStringLiteral("Wav\\missing.wav"));
    dialog.TestRing();
    // Index 1, as the refused file above has already left the first warning. value() gives an
    // empty string if no second one came, so the check fails without a crash.
    EXPECT_EQ(boxes.warnings.value(1), QStringLiteral("当前程序所在目录下Wav子目录不存在相应的声音文件，无法试听铃声！"));
}

// Readings of the stand-in (off-hook 10, on-hook 50) give 30; no readings give (7 + 51) / 2.
TEST(CallSetup, CalibrationSetsTheThresholdFromTheReadings)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    struct Case {
        const char *name;
        bool threaded;
        int expected;
        const char *readings;
    };
    // The last field is the text of the two reading boxes joined with a slash; a lone slash means
    // that both stayed empty.
    const Case cases[] = {{"readings from the device's thread", true, 30, "10/50"}, {"no readings", false, 29, "/"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LiveBox box({}, !c.threaded);
        ASSERT_EQ(phonebox_sim_set_voltage(1, 50, 10), 0);
        TFrmCallSetup dialog;
        // Has to leave the 50 ms timer below enough time to put the handset down while the second
        // reading is still running.
        dialog.ReadingMs = 700;
        dialog.show();
        ModalDriver<QWidget> boxes;
        // For the second reading the handset goes down, as the user is asked.
        ASSERT_EQ(phonebox_sim_off_hook(1), 0);
        box.pump();
        bool down = false;
        QTimer hook;
        QObject::connect(&hook, &QTimer::timeout, [&] {
            // Step 2 is the on-hook reading. The flag stops further hang-ups once one has
            // succeeded; a refused one is tried again at the next tick.
            if (!down && box.driver().VoltageStep() == 2)
                down = phonebox_sim_hang_up(1) == 0;
        });
        // Started before Calibrate(), which returns only when the whole sequence is over, so the
        // timer has to fire while that call is still running.
        hook.start(50);
        dialog.Calibrate();
        EXPECT_EQ(boxes.questions.size(), 1) << boxes.warnings.join(QLatin1Char('/')).toStdString();
        EXPECT_EQ(dialog.edtVoltage2->text() + QLatin1Char('/') + dialog.edtVoltage3->text(), QLatin1String(c.readings));
        EXPECT_EQ(boxes.questions.value(0), QStringLiteral("线路电压检测完毕，参考值为%1，点击“是”应用此设置，点击“否”忽略本次检测！").arg(c.expected));
        // The device and the dialog must both hold the value, which shows that the question was
        // answered with yes and the setting applied.
        EXPECT_EQ(phonebox_sim_hookoff_threshold(1), c.expected);
        EXPECT_EQ(dialog.edtVoltage1->text(), QString::number(c.expected));
        EXPECT_EQ(boxes.warnings.value(0), QStringLiteral("请保持电话机摘机，然后点击确定！"));
        EXPECT_EQ(boxes.warnings.value(1), QStringLiteral("请将电话机挂机，然后点击确定！"));
        EXPECT_EQ(boxes.warnings.value(2), QStringLiteral("摘机电压门限值设置成功！"));
        EXPECT_EQ(box.driver().VoltageStep(), 0);
    }
}

TEST(CallSetup, CalibrationWithoutTheDeviceOrWithAFailingBoxSaysSo)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    {
        LiveBox box;
        ASSERT_EQ(phonebox_sim_remove_device(), 0);
        // The driver has to hear of the removal before Calibrate() is called.
        box.pump();
        TFrmCallSetup dialog;
        ModalDriver<QWidget> boxes;
        dialog.Calibrate();
        EXPECT_EQ(boxes.warnings, QStringList{QStringLiteral("来电设备未连接无法检测线路电压，请连接来电设备并重启后再检测！")});
    }
    {
        LiveBox box;
        phonebox_sim_set_threshold_fails(1);
        TFrmCallSetup dialog;
        dialog.ReadingMs = 10;
        ModalDriver<QWidget> boxes;
        dialog.Calibrate();
        phonebox_sim_set_threshold_fails(0);
        // Indexes 0 and 1 are the two handset prompts, which come before the threshold is set.
        EXPECT_EQ(boxes.warnings.value(2), QStringLiteral("摘机电压门限值设置失败！"));
        // A refused threshold must not be shown as if it were in force.
        EXPECT_EQ(dialog.edtVoltage1->text(), QString());
    }
}

} // namespace callsetup_test
