// A call taken while the server is away is never lost: its row waits in a
// file of the client's home, the call log says how many wait, and the rows
// are written once the client is connected again or starts again: each
// once, none lost, whatever happens in between.
#include "client/framework/data/clienthome.h"
#include "client/framework/data/errorlog.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/data/tpubvars.h"
#include "client/framework/testing/uitesting.h"
#include "client/framework/testing/clientfixture.h"
#include "client/telephony/pendingcalllog.h"
#include "client/telephony/tests/driverharness.h"
#include "client/telephony/tests/livebox.h"
#include "client/telephony/tests/telephonytesting.h"
#include "client/telephony/tfrmcalllogmanage.h"
#include "platform/phonebox/phonebox_sim.h"
#include "server/core/servercore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>

namespace callqueue_test {

using namespace zelkor::client;
using namespace zelkor::client::telephonytesting;
using zelkor::client::testing::ClientFixture;

// The three calls of the tests: one answered and recorded on line 1, one
// missed on line 1, one dialled out on line 2.
void takeThreeCalls()
{
    phonebox_sim_ring(1);
    phonebox_sim_caller_id(1, "13800138000");
    phonebox_sim_ring(1);
    phonebox_sim_off_hook(1);
    LiveBox::advance(8);
    phonebox_sim_hang_up(1);
    phonebox_sim_ring(1);
    phonebox_sim_caller_id(1, "02161234567");
    phonebox_sim_ring_stop(1);
    phonebox_sim_off_hook(2);
    for (const char digit : std::string("95555"))
        phonebox_sim_digit(2, digit);
    LiveBox::advance(6);
    phonebox_sim_hang_up(2);
    LiveBox::pump();
}

// The rows as "type|phone|own number|talk total|rec total|…", sorted (the
// three calls may share a second). The driver keeps the wall clock: a call
// of these tests lasts no time, or a second or two on a loaded machine, so
// a length under a minute reads "<1m"; an empty one stays empty.
std::string joined(QStringList rows)
{
    static const QRegularExpression shortLength(QStringLiteral("^00:[0-5][0-9]$"));
    for (QString &row : rows) {
        QStringList fields = row.split(QLatin1Char('|'));
        for (const int length : {3, 4})
            if (fields.size() > length && shortLength.match(fields[length]).hasMatch())
                fields[length] = QStringLiteral("<1m");
        row = fields.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows.join(QLatin1Char('\n')).toStdString();
}

std::string sortedRows()
{
    return joined(CallLogRows());
}

const QStringList kThreeRows{
    QStringLiteral("1|95555|88880002||00:00|0||本地或特殊电话|notalk|1"),
    QStringLiteral("2|13800138000|88880001|00:00|00:00|0||北京市|talk|1"),
    QStringLiteral("3|02161234567|88880001|00:00|00:00|0||上海市|notalk|1"),
};

const QString kSettings = QStringLiteral("PhoneNum1=88880001\nPhoneNum2=88880002\nDeleteRecFile=False\n");

class CallQueue : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(f.ok());
        ASSERT_TRUE(f.LogIn());
        ASSERT_TRUE(InstallPhoneArea(f.home()));
        port = f.port();
        // The phone box of this client: made anew over this fixture's data module.
        ClosePhoneBox();
    }

    void stopServer()
    {
        f.server().core().stopPorts();
        ASSERT_TRUE(ClientFixture::waitFor([] { return DM->Disconnected(); }));
    }

    // The server starts again on its port; the client logs in again as the
    // operator does after a lost connection.
    void startServerAndLogIn()
    {
        f.server().startPortsOn(port);
        ASSERT_TRUE(f.LogIn());
    }

    QString queueFile() const { return ClientHome() + PendingCallLog::FileName(); }

    ClientFixture f;
    quint16 port = 0;
};

TEST_F(CallQueue, CallsTakenWhileTheServerIsAwayAreWrittenOnceWhenItReturns)
{
    LiveBox box(kSettings);
    TFrmCalllogmanage window;
    window.resize(1000, 600);
    window.show();
    EXPECT_FALSE(window.lbPending->isVisible()) << "no call waits at first";

    stopServer();
    takeThreeCalls();
    // The calls wait in the home, the recording with them, and the call log says so.
    EXPECT_EQ(PendingCallLog(ClientHome()).Count(), 3);
    ASSERT_TRUE(window.lbPending->isVisible());
    EXPECT_TRUE(window.lbPending->text().contains(QStringLiteral("有 3 个通话"))) << window.lbPending->text().toStdString();
    const QList<PendingCall> waiting = PendingCallLog(ClientHome()).Load();
    ASSERT_EQ(waiting.size(), 3);
    EXPECT_TRUE(QFileInfo(waiting[0].RecFileName).isFile()) << waiting[0].RecFileName.toStdString();

    startServerAndLogIn();
    ASSERT_TRUE(ClientFixture::waitFor([&] { return !window.lbPending->isVisible(); }))
        << window.lbPending->text().toStdString();
    EXPECT_FALSE(QFile::exists(queueFile()));
    EXPECT_EQ(sortedRows(), joined(kThreeRows));
    // The answered call's row names its recording, which is where the row says.
    const auto files = CallLogFiles();
    ASSERT_EQ(files.size(), 3);
    const QStringList names{files[0].first, files[1].first, files[2].first};
    EXPECT_TRUE(names.contains(waiting[0].RecFileName));
    // The list the person looks at shows the answered call now.
    EXPECT_EQ(window.dtCalllog()->rowCount(), 1);

    // Another login, and a call after it, write nothing twice.
    ASSERT_TRUE(f.LogIn());
    QCoreApplication::sendPostedEvents();
    phonebox_sim_ring(1);
    phonebox_sim_ring_stop(1);
    LiveBox::pump();
    QStringList expected = kThreeRows;
    expected << QStringLiteral("3|未知来电|88880001|00:00|00:00||||notalk|1");
    EXPECT_EQ(sortedRows(), joined(expected));
}

TEST_F(CallQueue, WaitingCallsOutliveARestartOfTheClientAndAreNeverWrittenTwice)
{
    stopServer();
    {
        LiveBox box(kSettings);
        takeThreeCalls();
    }
    // The client ends with the server still away, and starts again: the calls still wait.
    ASSERT_EQ(PendingCallLog(ClientHome()).Count(), 3);
    {
        LiveBox box(kSettings);
        EXPECT_EQ(box.driver().PendingCallCount(), 3);
    }
    // The client ended while writing: the rows were stored but the file still holds them.
    QFile::copy(queueFile(), queueFile() + QStringLiteral(".before"));
    startServerAndLogIn();
    {
        LiveBox box(kSettings);
        EXPECT_EQ(box.driver().PendingCallCount(), 0);
    }
    EXPECT_EQ(sortedRows(), joined(kThreeRows));
    ASSERT_TRUE(QFile::rename(queueFile() + QStringLiteral(".before"), queueFile()));
    {
        LiveBox box(kSettings);
        EXPECT_EQ(box.driver().PendingCallCount(), 0);
    }
    EXPECT_EQ(sortedRows(), joined(kThreeRows)) << "each waiting call finds the row it already has";
}

} // namespace callqueue_test

namespace callqueue_test {

TEST_F(CallQueue, AQueueFileThatCannotBeReadIsKeptAsideNotWrittenOver)
{
    QFile damaged(queueFile());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("[{\"phone\": \"13900001111\"");
    damaged.close();
    LiveBox box(kSettings);
    stopServer();
    phonebox_sim_ring(1);
    phonebox_sim_caller_id(1, "02161234567");
    phonebox_sim_ring_stop(1);
    LiveBox::pump();
    const QList<PendingCall> waiting = PendingCallLog(ClientHome()).Load();
    ASSERT_EQ(waiting.size(), 1);
    EXPECT_EQ(waiting[0].PhoneNumber, QStringLiteral("02161234567"));
    const QStringList aside = QDir(ClientHome()).entryList({PendingCallLog::FileName() + QStringLiteral(".unreadable-*")});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(ClientHome() + aside[0]);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("[{\"phone\": \"13900001111\""));
}

} // namespace callqueue_test

namespace callqueue_test {

// A call of the queue as its file holds it, for the account logged in to.
QByteArray queuedCall(const char *phone, int second)
{
    return QStringLiteral("{\"account\": \"%1\", \"callType\": \"3\", \"phone\": \"%2\", \"ownNumber\": \"88880001\", "
                          "\"callDate\": \"2026-12-01 10:00:%3\", \"createDate\": \"2026-12-01 10:00:%3\", \"operator\": 1}")
        .arg(PubVars->AccountName, QLatin1String(phone), QStringLiteral("%1").arg(second, 2, 10, QLatin1Char('0')))
        .toUtf8();
}

// The numbers of the CALLLOG rows, sorted.
QStringList storedNumbers()
{
    QStringList numbers;
    for (const QString &row : CallLogRows())
        numbers << row.section(u'|', 1, 1);
    numbers.sort();
    return numbers;
}

// A queue file damaged while the client was not running (a disk fault, an
// editor, a copy cut short) is set aside when the client starts, not when a
// call next has to wait: the calls that can still be read are written, and
// 通话记录管理 and the error log say how many could not be, and where the
// file is now.
TEST_F(CallQueue, AQueueFileDamagedBeforeTheStartIsSetAsideAtStartAndTheCallLogAndErrorLogSaySo)
{
    const struct {
        const char *name;
        QByteArray content;
        QString said;  // what the call log and the error log say of the calls
        QStringList written;
    } cases[] = {
        {"two calls whole, one broken between them and the last cut off",
         "[" + queuedCall("13900000001", 1) + ",\n{\"account\": \"x\", \"phone\": 1390 0002},\n" + queuedCall("13900000003", 3)
             + ",\n{\"account\": \"x\", \"phone\": \"1390000",
         QStringLiteral("有 2 个通话无法读取，未能写入通话记录（可以读取的 2 个通话照常写入）"),
         {QStringLiteral("13900000001"), QStringLiteral("13900000003")}},
        {"cut off inside its only call", "[{\"phone\": \"13900001111\"", QStringLiteral("有 1 个通话无法读取，未能写入通话记录"), {}},
        {"no calls in it at all", QByteArray(64, '\0'), QStringLiteral("无法识别其中的通话"), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        f.execOnAccount(QStringLiteral("DELETE FROM CALLLOG"));
        for (const QString &old : QDir(ClientHome()).entryList({PendingCallLog::FileName() + QStringLiteral(".unreadable-*")}))
            QFile::remove(ClientHome() + old);
        QFile::remove(ErrorLogFile(f.home(), QDate::currentDate()));
        {
            QFile damaged(queueFile());
            ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
            damaged.write(c.content);
        }
        // The client starts (its phone box with it), and the person opens the call log.
        LiveBox box(kSettings);
        const QStringList aside = QDir(ClientHome()).entryList({PendingCallLog::FileName() + QStringLiteral(".unreadable-*")});
        ASSERT_EQ(aside.size(), 1) << "the file is set aside at start";
        const QString asidePath = QDir::toNativeSeparators(ClientHome() + aside[0]);
        QFile kept(ClientHome() + aside[0]);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), c.content) << "kept as it was";
        EXPECT_FALSE(QFile::exists(queueFile())) << "what could be read is written, nothing waits";
        EXPECT_EQ(storedNumbers(), c.written);

        TFrmCalllogmanage window;
        window.resize(1000, 600);
        window.show();
        auto *said = window.findChild<QLabel *>(QStringLiteral("lbQueueDamaged"));
        ASSERT_NE(said, nullptr);
        EXPECT_TRUE(said->isVisible());
        EXPECT_EQ(said->text().toStdString(),
                  (QStringLiteral("待写入通话记录的文件已损坏，") + c.said + QStringLiteral("；原文件已另存为 ") + asidePath
                   + QStringLiteral("。详见出错日志。")).toStdString());
        const QString log = zelkor::client::testing::TodaysErrorLog(f.home());
        EXPECT_TRUE(log.contains(QStringLiteral("读取待写入的通话：待写入通话记录的文件已损坏，") + c.said
                                 + QStringLiteral("；原文件已另存为 ") + asidePath))
            << log.toStdString();
    }
    // A client that starts with a whole file says nothing of it.
    LiveBox box(kSettings);
    TFrmCalllogmanage window;
    window.show();
    const auto *said = window.findChild<QLabel *>(QStringLiteral("lbQueueDamaged"));
    EXPECT_TRUE(said && !said->isVisible());
}

} // namespace callqueue_test
