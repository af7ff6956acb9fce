// Calls are never lost: an answered call whose row the first ring could not
// write, a caller lookup the server fails, caller texts no device should
// send, and every notice and state the box reports.
#include "client/framework/data/clienthome.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/testing/clientfixture.h"
#include "client/telephony/tests/driverharness.h"
#include "client/telephony/tests/telephonytesting.h"
#include "platform/phonebox/phonebox_sim.h"
#include "platform/phonebox/tests/mp3length.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace mends_test {

using namespace zelkor::client;
using namespace zelkor::client::telephonytesting;
using zelkor::client::testing::ClientFixture;

// Ends with a newline so that tests can append further lines to the same section.
const QString kSettings = QStringLiteral("[CommParm]\nUsePhoneBox=True\nPhoneNum1=88880001\nPhoneNum2=88880002\n");

// An empty table gives "", while a failed query gives the marker text of CallLogRows, so the two
// cannot be confused.
std::string rows()
{
    return CallLogRows().join(QLatin1Char('\n')).toStdString();
}

// Adds the operator's id as the last field. OperData is used without a check, so a test must have
// logged in before calling this.
std::string row(const char *text)
{
    return (QString::fromUtf8(text) + QLatin1Char('|') + QString::number(OperData->OperID)).toStdString();
}

// The file is named after the real date, not after the harness's clock, which starts at a fixed
// day. Without a log file the result is empty.
QString errorLog()
{
    QFile file(ClientHome() + QStringLiteral("出错日志/") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) +
               QStringLiteral(".log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The row refused at the second ring must be made up for at the hang-up, with the caller's name,
// area and recording complete.
TEST(PhoneBoxMends, AnAnsweredCallWhoseRingRowFailedIsLoggedWhenItEnds)
{
    // Each mode gets its own fixture, so the constraint and the log rows of the first do not reach
    // the second.
    for (const bool synchronous : {true, false}) {
        SCOPED_TRACE(synchronous ? "synchronous" : "threaded");
        ClientFixture f;
        ASSERT_TRUE(f.ok());
        f.execOnAccount(QStringLiteral(
            "INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CLIENTSTATE, TELEPHONE) "
            "VALUES (1001, '000000000001', '甲公司', '甲', '意向客户', '01066660001')"));
        // The account refuses every ringing row, as a failing server would.
        f.execOnAccount(QStringLiteral("ALTER TABLE CALLLOG ADD CONSTRAINT CK_TEST_NO_RINGING CHECK (CALL_TYPE <> 3)"));
        ASSERT_TRUE(f.LogIn());
        ASSERT_TRUE(InstallPhoneArea(f.home()));
        DriverHarness box(synchronous, 2, kSettings);
        // The caller id comes after the first ring and the row is tried at the next one, where the
        // constraint refuses type 3. The call is still announced, with its number but an empty
        // name.
        ASSERT_TRUE(box.run(QStringLiteral("ring 1; callerid 1 01066660001; ring 1")));
        EXPECT_EQ(rows(), "");
        EXPECT_TRUE(errorLog().contains(QStringLiteral("保存通话记录")));
        EXPECT_EQ(box.incoming.last(), QStringLiteral("01066660001|"));
        ASSERT_TRUE(box.run(QStringLiteral("offhook 1; wait 8; hangup 1")));
        // An answered call has type 2, which the constraint lets through. The name missing from
        // the announcement is in the row.
        EXPECT_EQ(rows(), row("2|01066660001|88880001|00:08|00:08|1|甲公司|北京市|talk"));
        const auto files = CallLogFiles();
        ASSERT_EQ(files.size(), 1);
        const auto length = zelkor::phonebox::testing::Mp3LengthMs(files[0].first.toStdString());
        ASSERT_TRUE(length.has_value());
        // The recording must cover the full 8 s, so the refused row may not delay or stop it.
        EXPECT_NEAR(*length, 8000.0, 50.0);
    }
}

void failedLookupKeepsTheCall(bool synchronous)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    ASSERT_TRUE(InstallPhoneArea(f.home()));
    // The server's lookup takes numbers of up to 100 characters.
    const QString incoming = QString(150, QLatin1Char('7'));
    const QString outgoing = QString(120, QLatin1Char('6'));
    CallerInfo info;
    // Confirms the condition the rest depends on: if the lookup accepted the number, the rows
    // below would prove nothing about failures.
    EXPECT_THROW(LookupCaller(incoming, info), std::exception);

    DriverHarness box(synchronous, 2, kSettings);
    ASSERT_TRUE(box.run(QStringLiteral("ring 1; callerid 1 %1; ring 1; ringstop 1").arg(incoming)));
    // The signal carries the full 150 characters; only the row shortens the number.
    EXPECT_EQ(box.incoming.last(), incoming + QLatin1Char('|')) << "the call timer runs";
    ASSERT_TRUE(box.run(QStringLiteral("offhook 2; dial 2 %1; wait 6; hangup 2").arg(outgoing)));
    // Both numbers are cut to 60 characters in the rows. With no lookup result the link type is 0
    // and the link name is empty, and the totals are still written.
    EXPECT_EQ(rows(), row(("3|" + QString(60, QLatin1Char('7')) + "|88880001|00:00|00:00|0|||notalk").toUtf8().constData()) + "\n" +
                          row(("1|" + QString(60, QLatin1Char('6')) + "|88880002||00:06|0|||notalk").toUtf8().constData()));
    EXPECT_EQ(box.driver().CallInfoLine2().CallType, QStringLiteral("0")) << "the line is reset";
    EXPECT_TRUE(box.driver().CallInfoLine2().PhoneNumber.isEmpty());
    // Index 1 is the outgoing call, the second row by ID. Its 6 s are above the 5 s below which
    // recordings are deleted.
    EXPECT_TRUE(QFileInfo(CallLogFiles().value(1).first).isFile());
}

TEST(PhoneBoxMends, AFailedCallerLookupKeepsTheCall)
{
    for (const bool synchronous : {true, false}) {
        SCOPED_TRACE(synchronous ? "synchronous" : "threaded");
        failedLookupKeepsTheCall(synchronous);
    }
}

TEST(PhoneBoxMends, CallerTextsNoDeviceShouldSendStillMakeARow)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    // C4 E3 BA C3 is not valid UTF-8 and is read as GBK, giving 你好; the cut-off sequence E4 B8
    // after 138 falls back in the same way and gives 涓. Control characters are dropped, so 01, 07
    // and 1B leave 13900. The literals are split because a hex escape would otherwise swallow the
    // digits after it.
    const struct {
        const char *name;
        const char *bytes;
        const char *phone;
    } cases[] = {
        {"digits", "13900001234", "13900001234"},
        {"empty", "", "未知来电"},
        {"GBK", "\xC4\xE3\xBA\xC3", "你好"},
        {"broken UTF-8", "138\xE4\xB8", "138涓"},
        {"control characters", "\x01" "139\x07" "00\x1B", "13900"},
        {"quotes", "1' or '1'='1", "1' or '1'='1"},
    };
    DriverHarness box(true, 2, kSettings);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        f.execOnAccount(QStringLiteral("DELETE FROM CALLLOG"));
        // The box is called directly and not through run(), which splits at blanks and semicolons
        // and converts the text, so broken bytes and the empty text would not arrive unchanged.
        ASSERT_EQ(phonebox_sim_ring(1), 0);
        ASSERT_EQ(phonebox_sim_caller_id(1, c.bytes), 0);
        ASSERT_EQ(phonebox_sim_ring_stop(1), 0);
        box.pump();
        const QStringList found = CallLogRows();
        ASSERT_EQ(found.size(), 1);
        // Field 1, counted from 0, is the phone number. This works because none of the expected
        // texts contains the separator.
        EXPECT_EQ(found[0].section(QLatin1Char('|'), 1, 1).toStdString(), c.phone);
    }
}

TEST(PhoneBoxDriverState, ReportsTheDeviceInPanelFiveAndNotices)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    DriverHarness box(true, 2, kSettings);
    // Both entries were collected during the start inside the harness's constructor, before the
    // test sent anything.
    EXPECT_EQ(box.statuses, QStringList(2, QStringLiteral("来电设备：检测正常")));
    EXPECT_EQ(box.driver().LineHandle1(), phonebox_sim_line_handle(1));
    EXPECT_EQ(box.driver().LineHandle2(), phonebox_sim_line_handle(2));
    ASSERT_TRUE(box.run(QStringLiteral("cableout 1; fault 1; fault 2")));
    // Two faults were raised but the list holds one notice for them, so a repeated fault does not
    // bother the user again.
    EXPECT_EQ(box.notices, (QStringList{QStringLiteral("系统检测到电话线被拔掉，请检查！"),
                                        QStringLiteral("未能找到来电显示设备，请重启软件并检查设备是否连接正常！")}));
    EXPECT_EQ(box.statuses.last(), QStringLiteral("来电设备：设备故障"));

    // Voltage readings reach the calibration only in its steps 1 and 2.
    ASSERT_EQ(phonebox_sim_set_voltage(1, 46, 7), 0);
    // Reading starts while no calibration step is set, so the readings of the first second must be
    // dropped.
    ASSERT_EQ(box.driver().Device().StartReadLineVoltage(box.driver().LineHandle1()), 0);
    box.wait(1);
    EXPECT_TRUE(box.voltages.isEmpty());
    box.driver().SetVoltageStep(2);
    box.wait(1);
    box.driver().SetVoltageStep(1);
    ASSERT_TRUE(box.run(QStringLiteral("offhook 1")));
    box.wait(1);
    // Ten readings arrive for each second waited. Step 2 sees 46 with the handset on the hook and
    // step 1 sees 7 after the off-hook, which makes 20 entries in that order.
    QList<std::pair<int, int>> expected;
    for (int i = 0; i < 10; ++i)
        expected.append({2, 46});
    for (int i = 0; i < 10; ++i)
        expected.append({1, 7});
    EXPECT_EQ(box.voltages, expected);
    ASSERT_TRUE(box.run(QStringLiteral("hangup 1; raw HANDLE 16 0").replace(QStringLiteral("HANDLE"),
                                                                             QString::number(box.driver().LineHandle1()))));
    EXPECT_EQ(box.voltages.size(), 20) << "a reading of 0 is no reading";

    ASSERT_TRUE(box.run(QStringLiteral("remove")));
    EXPECT_EQ(box.statuses.last(), QStringLiteral("来电设备：设备已拔出"));
    // Both handles are cleared on removal, so no later event can be matched to a line by an old
    // handle.
    EXPECT_EQ(box.driver().LineHandle1(), 0);
    EXPECT_EQ(box.driver().LineHandle2(), 0);
    // The removal changes only the status: the missing-device notice still stands at one, and the
    // newest notice is the one about recording an outgoing call.
    EXPECT_EQ(box.notices.count(QStringLiteral("未能找到来电显示设备，请重启软件并检查设备是否连接正常！")), 1);
    EXPECT_EQ(box.notices.last(), QStringLiteral("系统已经检测到去电，并自动启动录音！"));
}

TEST(PhoneBoxDriverState, StartsAgainWithTheNewSettingsAndPlaysTheRing)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    // QFile::copy does not create folders, so Wav has to exist first.
    QDir().mkpath(ClientHome() + QStringLiteral("Wav"));
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/Wav/Audio.wav"),
                            ClientHome() + QStringLiteral("Wav/Audio.wav")));
    DriverHarness box(true, 2, kSettings);
    // One sound for each ring. kSettings names no sound file, so this plays the default one.
    ASSERT_TRUE(box.run(QStringLiteral("ring 1; ring 1; ringstop 1")));
    EXPECT_EQ(box.sounds, QStringList(2, ClientHome() + QStringLiteral("Wav/Audio.wav"))) << "WAV\\Audio.wav, whatever its case";

    // A file that does not exist plays nothing and raises no error. The last entry has blanks, a
    // backslash and a different case from Wav/Audio.wav, and must still find it.
    const struct {
        const char *settings;
        int sounds;
    } rings[] = {{"PlayPhoneWav=False\n", 0}, {"PhoneWav=Wav\\missing.wav\n", 0}, {"PhoneWav= wav\\AUDIO.WAV \n", 1}};
    for (const auto &c : rings) {
        SCOPED_TRACE(c.settings);
        box.sounds.clear();
        box.notices.clear();
        // The file is written before StartPhoneBox, which picks up the new settings; the same
        // driver object goes on being used.
        DriverHarness::writeSettings(kSettings + QString::fromUtf8(c.settings));
        box.driver().StartPhoneBox();
        box.pump();
        // The lists were cleared above, so this demands exactly one notice for the restart.
        EXPECT_EQ(box.notices, QStringList{QStringLiteral("正在重置来电显示设备，请稍等...")});
        EXPECT_EQ(box.driver().LineHandle1(), phonebox_sim_line_handle(1)) << "the new opening's handle";
        ASSERT_TRUE(box.run(QStringLiteral("ring 2; ringstop 2")));
        EXPECT_EQ(box.sounds.size(), c.sounds);
    }

    // The lower-case value counts as switched off, so the driver closes the open box, clears the
    // status text and forgets the line handle.
    DriverHarness::writeSettings(QStringLiteral("[CommParm]\nUsePhoneBox=true\n"));
    box.driver().StartPhoneBox();
    EXPECT_EQ(box.statuses.last(), QString());
    EXPECT_EQ(phonebox_sim_is_open(), 0) << "\"True\" exactly opens the device";
    EXPECT_EQ(box.driver().LineHandle1(), 0);
}

// The box has two lines while the settings declare a device with one, so both lines compete for
// the first record.
TEST(PhoneBoxDriverState, OneLineSendsEveryReadyLineToLineOne)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    DriverHarness box(true, 2, kSettings + QStringLiteral("DeviceType=1路来电设备\n"));
    EXPECT_EQ(box.driver().LineHandle1(), phonebox_sim_line_handle(2)) << "the later ready line replaces the earlier";
    EXPECT_EQ(box.driver().LineHandle2(), 0);
    ASSERT_TRUE(box.run(QStringLiteral("raw 999 1 0")));
    EXPECT_EQ(box.driver().LineHandle1(), 999);
    EXPECT_EQ(box.driver().LineHandle2(), 0);
}

// The folder in SaveRecPath is used if it exists, otherwise Record in the client's home, and the
// home itself if Record cannot be created.
TEST(PhoneBoxDriverState, RecordingsGoToTheirFolderOrAFallback)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    const QString own = ClientHome() + QStringLiteral("录音");
    ASSERT_TRUE(QDir().mkpath(own));
    // Blanks around the path are removed, backslashes become slashes, and the resulting folder
    // ends with one slash whether or not the setting had a separator at its end.
    const struct {
        const char *name;
        QString saveRecPath;
        bool blockRecord;
        QString folder;
    } cases[] = {
        {"an existing folder", QStringLiteral(" ") + own + QStringLiteral(" "), false, own + QStringLiteral("/")},
        {"Windows separators", QString(own).replace(QLatin1Char('/'), QLatin1Char('\\')) + QStringLiteral("\\"), false,
         own + QStringLiteral("/")},
        {"a folder that does not exist", QStringLiteral("/no/such/folder"), false, ClientHome() + QStringLiteral("Record/")},
        {"none", QString(), false, ClientHome() + QStringLiteral("Record/")},
        {"Record cannot be made", QString(), true, ClientHome()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Record may be a folder from an earlier case or the blocking file, and each kind needs
        // its own way of removal.
        QDir(ClientHome() + QStringLiteral("Record")).removeRecursively();
        QFile::remove(ClientHome() + QStringLiteral("Record"));
        if (c.blockRecord) {
            // A plain file with the name Record prevents a folder of that name; opening it for
            // writing is enough to create it.
            QFile blocker(ClientHome() + QStringLiteral("Record"));
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        }
        DriverHarness box(true, 2, kSettings + QStringLiteral("SaveRecPath=") + c.saveRecPath + QLatin1Char('\n'));
        EXPECT_EQ(box.driver().RecordFolder(), c.folder);
        // The digit is needed because an off-hook without digits leaves no row, and 6 s keep the
        // recording from being deleted as too short.
        ASSERT_TRUE(box.run(QStringLiteral("offhook 1; dial 1 5; wait 6; hangup 1")));
        const QString file = CallLogFiles().value(0).first;
        EXPECT_TRUE(file.startsWith(c.folder) && QFileInfo(file).isFile()) << file.toStdString();
        // The file and the row are removed because two cases share a folder and value(0) reads the
        // oldest row, which would otherwise be that of an earlier case.
        QFile::remove(file);
        f.execOnAccount(QStringLiteral("DELETE FROM CALLLOG"));
    }
    // Removes the blocking file that the last case left in the home.
    QFile::remove(ClientHome() + QStringLiteral("Record"));
}

} // namespace mends_test
