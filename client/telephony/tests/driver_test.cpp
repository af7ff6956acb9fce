// The phone-box driver through the stand-in, synchronous and threaded,
// against the real server with an embedded account: a table of event
// scripts with the CALLLOG rows and recordings each must leave.
#include "client/framework/data/clienthome.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/testing/clientfixture.h"
#include "client/telephony/tests/driverharness.h"
#include "client/telephony/tests/telephonytesting.h"
#include "platform/phonebox/phonebox_sim.h"
#include "platform/phonebox/tests/mp3length.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

namespace driver_test {

using namespace zelkor::client;
using namespace zelkor::client::telephonytesting;
using zelkor::client::testing::ClientFixture;

const char kSettings[] = "[CommParm]\nUsePhoneBox=True\nPhoneNum1=88880001\nPhoneNum2= 88880002 \n";

// Contact 2001 belongs to customer 1001, so its calls are named 甲公司(赵经理). Contact 2002 points to
// customer 9999, which has no CLIENTINFO row, so only the contact's own name 孙小姐 can appear.
void seedCallers(ClientFixture &f)
{
    for (const char *sql : {
             "INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CLIENTSTATE, TELEPHONE) "
             "VALUES (1001, '000000000001', '甲公司', '甲', '意向客户', '01066660001')",
             "INSERT INTO USERINFO (USERID, USERNAME, USERTYPE, USERPARENT, CONTACTPHONE) "
             "VALUES (2001, '赵经理', 3, 1001, '13900002001')",
             "INSERT INTO USERINFO (USERID, USERNAME, USERTYPE, USERPARENT, CONTACTPHONE) "
             "VALUES (2002, '孙小姐', 3, 9999, '13900002002')",
         })
        f.execOnAccount(QString::fromUtf8(sql));
}

// rows and recordedSeconds must have the same length, because checkRecordings compares the number
// of CALLLOG rows with the size of recordedSeconds and then walks both by index.
struct Script {
    const char *name;
    const char *settings;  // after kSettings
    int lines;
    const char *events;
    std::vector<const char *> rows;  // as CallLogRows gives them, without the operator
    std::vector<int> recordedSeconds;  // per row; -1: no recording named
};

const std::vector<Script> &scripts()
{
    static const std::vector<Script> all = {
        {"answered 75 s, caller id after the first ring", "", 2,
         "ring 1; callerid 1 13900002001; ring 1; offhook 1; wait 75; hangup 1",
         {"2|13900002001|88880001|01:15|01:15|2|甲公司(赵经理)|新疆乌鲁木齐市|talk"}, {75}},
        {"answered 1 h 2 min 3 s without recording", "AutoRecCallIn=False\n", 2,
         "ring 2; callerid 2 02112345678; offhook 2; wait 3723; hangup 2",
         {"2|02112345678|88880002|01:02:03||0||上海市|talk"}, {-1}},
        {"two rings then a ring stop, caller id after the first ring", "", 2,
         "ring 1; callerid 1 13900002002; ring 1; ringstop 1",
         {"3|13900002002|88880001|00:00|00:00|2|孙小姐|新疆乌鲁木齐市|notalk"}, {-1}},
        {"two rings then a ring stop, caller id before the first ring", "", 2,
         "callerid 1 13900002002; ring 1; ring 1; ringstop 1",
         {"3|未知来电|88880001|00:00|00:00||||notalk"}, {-1}},
        {"off-hook and hang-up without digits", "", 2, "offhook 1; wait 10; hangup 1", {}, {}},
        {"outgoing with digits", "", 2, "offhook 1; dial 1 02112345678; wait 30; hangup 1",
         {"1|02112345678|88880001||00:30|0||上海市|notalk"}, {30}},
        {"line 2 answered during line 1's call", "", 2,
         "ring 1; callerid 1 13900002001; offhook 1; wait 10; ring 2; callerid 2 13900002002; ring 1; offhook 2; "
         "wait 20; hangup 1; wait 5; hangup 2",
         {"2|13900002001|88880001|00:30|00:30|2|甲公司(赵经理)|新疆乌鲁木齐市|talk",
          "2|13900002002|88880002|00:25|00:25|2|孙小姐|新疆乌鲁木齐市|talk"},
         {30, 25}},
        {"one line", "DeviceType=1路来电设备\n", 1, "ring 1; callerid 1 4001234567; offhook 1; wait 6; hangup 1",
         {"2|4001234567|88880001|00:06|00:06|0||400电话|talk"}, {6}},
        {"a recording under 5 s is deleted", "", 2, "ring 1; callerid 1 13900002001; offhook 1; wait 4; hangup 1",
         {"2|13900002001|88880001|00:04|00:04|2|甲公司(赵经理)|新疆乌鲁木齐市|talk"}, {-1}},
        {"a recording under 5 s is kept when asked", "DeleteRecFile=False\n", 2,
         "offhook 2; dial 2 8001234; wait 4; hangup 2", {"1|8001234|88880002||00:04|0||800客服电话|notalk"}, {4}},
        {"outgoing calls not recorded", "AutoRecCallOut=False\n", 2, "offhook 1; dial 1 110; wait 9; hangup 1",
         {"1|110|88880001|||0||本地或特殊电话|notalk"}, {-1}},
        {"events of an unknown line go to line 1's record", "", 2,
         "raw 4242 11 0; callerid 1 13900002002; raw 4242 12 0; wait 7; raw 4242 30 0",
         {"2|13900002002|88880001|00:07||2|孙小姐|新疆乌鲁木齐市|talk"}, {-1}},  // the box records no such line
        {"keys that are no digits are dropped", "", 2,
         "offhook 1; dial 1 12; raw HANDLE1 22 7; raw HANDLE1 22 0; raw HANDLE1 22 32; raw HANDLE1 22 300; "
         "raw HANDLE1 22 -5; dial 1 3; wait 6; hangup 1",
         {"1|123|88880001||00:06|0||本地或特殊电话|notalk"}, {6}},
    };
    return all;
}

// A line's handle is known only once the box has been opened, so this has to run after the
// DriverHarness of the script is built.
QString withHandles(QString events)
{
    return events.replace(QStringLiteral("HANDLE1"), QString::number(phonebox_sim_line_handle(1)));
}

// A failed ASSERT leaves only this function; runScripts goes on with its remaining checks and the
// next script.
void checkRecordings(const Script &script)
{
    const auto files = CallLogFiles();
    // Stops here on a wrong row count, since the loop below indexes files by the position in
    // recordedSeconds.
    ASSERT_EQ(files.size(), qsizetype(script.recordedSeconds.size()));
    for (size_t i = 0; i < script.recordedSeconds.size(); ++i) {
        SCOPED_TRACE(i);
        const auto &[name, size] = files[qsizetype(i)];
        // A row without a recording must have both the name and the size empty, not just one of
        // them.
        if (script.recordedSeconds[i] < 0) {
            EXPECT_EQ(name, QString());
            EXPECT_EQ(size, QString());
            continue;
        }
        ASSERT_TRUE(QFileInfo(name).isFile()) << name.toStdString();
        EXPECT_TRUE(name.startsWith(ClientHome() + QStringLiteral("Record/")));
        EXPECT_TRUE(name.endsWith(QStringLiteral(".mp3")));
        EXPECT_FALSE(size.isEmpty());
        const auto length = zelkor::phonebox::testing::Mp3LengthMs(name.toStdString());
        ASSERT_TRUE(length.has_value());
        // The length of the MP3 itself is measured, not the total in the row: for 75 s it must lie
        // within 50 ms of 75000.
        EXPECT_NEAR(*length, script.recordedSeconds[i] * 1000.0, 50.0);
    }
    // No recording is left that no row names.
    int named = 0;
    // {30, 25} gives 2 and {-1} gives 0. A Record folder that was never created lists no files and
    // so also matches 0.
    for (const int seconds : script.recordedSeconds)
        named += seconds >= 0 ? 1 : 0;
    EXPECT_EQ(QDir(ClientHome() + QStringLiteral("Record")).entryList({QStringLiteral("*.mp3")}, QDir::Files).size(), named);
}

// One fixture, login and set of callers serve the whole table, so whatever a script leaves behind
// must be cleared before the next one starts.
void runScripts(bool synchronous)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    seedCallers(f);
    ASSERT_TRUE(f.LogIn());
    ASSERT_TRUE(InstallPhoneArea(f.home()));
    // Taken after the login, because the driver writes the same OperData->OperID into the last
    // column of its rows.
    const QString operatorId = QString::number(OperData->OperID);
    for (const Script &script : scripts()) {
        SCOPED_TRACE(script.name);
        // CallLogRows reads the whole table and checkRecordings counts the whole folder, so
        // leftovers of the previous script would fail this one.
        f.execOnAccount(QStringLiteral("DELETE FROM CALLLOG"));
        QDir(ClientHome() + QStringLiteral("Record")).removeRecursively();
        // A new harness for each script, as the line count and the settings file take effect when
        // the driver starts.
        DriverHarness box(synchronous, script.lines, QString::fromUtf8(kSettings) + QString::fromUtf8(script.settings));
        QString failed;
        // A refused command ends the whole run, not only this script, and the message names the
        // command.
        ASSERT_TRUE(box.run(withHandles(QString::fromUtf8(script.events)), &failed)) << failed.toStdString();
        QStringList expected;
        for (const char *row : script.rows)
            expected << QString::fromUtf8(row) + QLatin1Char('|') + operatorId;
        // Comparing the joined text catches missing, extra and misordered rows at once. A script
        // that expects no rows compares with an empty string.
        EXPECT_EQ(CallLogRows().join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
        checkRecordings(script);
        // Whatever the script did, both line records must end up idle, or the next call on that
        // line would start with old data.
        for (TCallInfo *record : {&box.driver().CallInfoLine1(), &box.driver().CallInfoLine2()}) {
            EXPECT_TRUE(record->CallType.isEmpty() || record->CallType == QLatin1String("0"));
            EXPECT_FALSE(record->Recording);
        }
    }
}

TEST(PhoneBoxDriver, ScriptsLeaveTheirCallRowsAndRecordingsSynchronously)
{
    runScripts(true);
}

// The same table with events raised on another thread; the harness pumps after each command, so
// the rows are complete when they are read.
TEST(PhoneBoxDriver, ScriptsLeaveTheirCallRowsAndRecordingsFromTheDeviceThread)
{
    runScripts(false);
}

} // namespace driver_test
