// The data module against the real server: reads, events, the disconnected
// state and the error log.
#include "client/framework/testing/clientfixture.h"

#include "client/framework/data/errorlog.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "common/msgform.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <thread>

namespace tdm_test {

using zelkor::client::DM;
using zelkor::client::testing::ClientFixture;

// Opens a schema table through the real server after login and finds operator 1 in it. The last
// check holds the lookup by name and the member pointer to the same table object, so a change made
// through one is seen through the other.
TEST(TDM, SchemaTablesReadTheirLogicalTablesAfterLogin)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    DM->dtOperInfo->open();
    // locate also makes the found row current, and the value read next is taken from that row;
    // hence the assertion that stops the test when nothing is found.
    ASSERT_TRUE(DM->dtOperInfo->locate({QStringLiteral("OPERID")}, {1}));
    EXPECT_EQ(DM->dtOperInfo->value(QStringLiteral("OPERNAME")).toString(), QStringLiteral("管理员"));
    EXPECT_EQ(DM->Table(QStringLiteral("dtOperInfo")), DM->dtOperInfo);
}

// Feeds table names straight into the handler first, then lets a real save cause the event. The
// lower-case clientinfo must set the flag asked for as CLIENTINFO, and USERLIST must not set that
// of USERINFO.
TEST(TDM, TableChangeEventsSetTheirFlagsOnly)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    QSignalSpy spy(DM, &zelkor::client::TDM::tableChanged);
    DM->onDataTableChange(QStringLiteral("clientinfo"));
    DM->onDataTableChange(QStringLiteral("USERLIST"));
    EXPECT_TRUE(DM->TableChanged(QStringLiteral("CLIENTINFO")));
    EXPECT_FALSE(DM->TableChanged(QStringLiteral("USERINFO")));
    // Two calls, one signal. The count is taken before the save below, whose own event could raise
    // it.
    EXPECT_EQ(spy.count(), 1);

    // A real save through the data service raises the event for the saver too.
    DM->dtDataDictInfo->open();
    DM->dtDataDictInfo->first();
    DM->dtDataDictInfo->edit();
    DM->dtDataDictInfo->setValue(QStringLiteral("DTNOTE"), QStringLiteral("备注"));
    // post only ends the edit in the memory table; applyUpdates is what sends the row to the
    // server.
    DM->dtDataDictInfo->post();
    DM->dtDataDictInfo->applyUpdates();
    // The event comes back from the server on its own, after applyUpdates may have returned, so
    // the flag is waited for and not checked at once.
    EXPECT_TRUE(ClientFixture::waitFor([] { return DM->TableChanged(QStringLiteral("DATADICTINFO")); }));
}

// Pushes one notice to a foreign session and one to this one. Only the second may appear on
// screen.
TEST(TDM, NoticesForThisSessionOrAllShowOthersDoNot)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    // Every notice shown from now on, whatever earlier ones slide out meanwhile.
    QStringList texts;
    // Gathers texts and not pointers, since a notice may be gone by the next look; each text is
    // kept once however often it is seen.
    const auto collect = [&texts] {
        for (zelkor::TMsgForm *notice : zelkor::TMsgForm::LiveNotices())
            if (!texts.contains(notice->text()))
                texts << notice->text();
    };
    f.server().core().sendNotice(QStringLiteral("{00000000-0000-0000-0000-000000000001}"), QStringLiteral("0"),
                                 QStringLiteral("别人的通知"));
    f.server().core().sendNotice(DM->LoginOperInfo().SessionID, QStringLiteral("0"), QStringLiteral("给你的通知"));
    // Collecting inside the condition looks at the live notices at every poll, so one that shows
    // only briefly is still caught.
    ASSERT_TRUE(ClientFixture::waitFor([&] {
        collect();
        return texts.contains(QStringLiteral("给你的通知"));
    }));
    // The other session's notice, pushed first, has had its chance to show.
    ClientFixture::waitFor([&] {
        collect();
        // Never true on purpose: the wait then runs to its limit of 300 and keeps collecting, and
        // its result is of no interest.
        return false;
    }, 300);
    EXPECT_FALSE(texts.contains(QStringLiteral("别人的通知")));
}

// Both ways in which the server ends a session must lead to the same state and differ only in the
// notice. Each case has its own fixture, because the first one leaves its session disconnected.
TEST(TDM, CutOffAndServerCloseEnterTheDisconnectedState)
{
    struct Case {
        const char *name;
        bool cutOff;
        QString notice;
    };
    const Case cases[] = {
        {"cut off", true, QStringLiteral("服务器已强制终止当前连接，系统已离线！")},
        {"server closing", false, QStringLiteral("应用服务器关闭，连接自动断开！")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClientFixture f;
        ASSERT_TRUE(f.ok());
        ASSERT_TRUE(f.LogIn());
        QSignalSpy spy(DM, &zelkor::client::TDM::disconnectedStateEntered);
        if (c.cutOff)
            f.server().core().cutOff(DM->LoginOperInfo().SessionID);
        else
            f.server().core().closeSequence();
        // Asserted, not merely expected: the next line takes the first signal's first argument and
        // needs at least one signal to be there.
        ASSERT_TRUE(ClientFixture::waitFor([&] { return spy.count() > 0; }));
        EXPECT_EQ(spy.at(0).at(0).toString(), c.notice);
        EXPECT_TRUE(DM->Disconnected());
        EXPECT_FALSE(DM->ServerEventsActive());
    }
}

// A showdown names the session it is meant for; with a foreign id both the connection and the
// event channel must stay as they were.
TEST(TDM, AnotherSessionsShowdownChangesNothing)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    DM->onShowdown(QStringLiteral("{someone-else}"));
    EXPECT_FALSE(DM->Disconnected());
    EXPECT_TRUE(DM->ServerEventsActive());
}

// The same kind of failure is met twice. Before the login neither a failed activation nor a
// failure handed in directly may signal; after it, a single failing command must signal exactly
// once.
TEST(TDM, ChannelFailuresCountOnlyWhileLoggedIn)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    QSignalSpy spy(DM, &zelkor::client::TDM::disconnectedStateEntered);
    DM->SetServer(QStringLiteral("127.0.0.1"), 1);  // nobody listens there
    DM->SetWaits(2000);
    EXPECT_ANY_THROW(DM->ActivateChannel());
    // Calls the handler itself, so the check does not hang on whether ActivateChannel passed its
    // failure on.
    DM->TcpChannelException(zelkor::rpc::RpcError(zelkor::rpc::RpcError::Kind::Timeout, QStringLiteral("Timeout")));
    EXPECT_EQ(spy.count(), 0);

    // The working port has to be back before LogIn, which would otherwise still go to port 1.
    DM->SetServer(QStringLiteral("127.0.0.1"), f.port());
    ASSERT_TRUE(f.LogIn());
    f.server().core().stopPorts();
    EXPECT_ANY_THROW(DM->DataService().SQLExecuteCommand(QStringLiteral("UPDATE SYSPARAMINFO SET SYSPARAMNOTE = ''")));
    // Checked without waiting: the command failed on this thread, so the state must have been
    // entered by the time the exception arrived here.
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(DM->Disconnected());
}

// A failure that a worker thread met before a login (a value check that ran
// while the connection was lost) reaches the UI thread only after it: it is
// the old session's and leaves the new one connected.
TEST(TDM, AFailureAnotherThreadMetBeforeALoginLeavesTheNewSessionConnected)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    // Changing the port under a live login makes the worker's command fail while the old session
    // is still the current one.
    DM->SetServer(QStringLiteral("127.0.0.1"), 1);  // nobody listens there
    DM->SetWaits(2000);
    bool failed = false;
    std::thread worker([&] {
        try {
            DM->DataService().SQLExecuteCommand(QStringLiteral("UPDATE SYSPARAMINFO SET SYSPARAMNOTE = ''"));
        } catch (const std::exception &) {
            // The exception has to end here, since one that leaves a std::thread's function
            // terminates the program.
            failed = true;
        }
    });
    // join makes the plain bool safe to read, and it runs no event loop, so whatever the worker
    // queued for this thread is still undelivered when it returns.
    worker.join();
    ASSERT_TRUE(failed);

    DM->SetServer(QStringLiteral("127.0.0.1"), f.port());
    ASSERT_TRUE(f.LogIn());
    // Created after the second login, so it counts only what reaches the new session.
    QSignalSpy spy(DM, &zelkor::client::TDM::disconnectedStateEntered);
    // Queued after the worker's failure: once it has run, so has the failure.
    bool reached = false;
    // Qt delivers queued calls to one receiver in the order they were posted, which makes this one
    // a marker behind the worker's failure.
    QMetaObject::invokeMethod(DM, [&] { reached = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(ClientFixture::waitFor([&] { return reached; }));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(DM->Disconnected());
}

// An SQL error is an answer from a working server: it is logged and thrown on to the caller, but
// the session stays connected.
TEST(TDM, ServerExceptionsGoToTheDailyLogAndStillReachTheCaller)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    EXPECT_ANY_THROW(DM->DataService().SQLExecuteCommand(QStringLiteral("UPDATE NO_SUCH_TABLE SET X = 1")));
    QFile log(zelkor::client::ErrorLogFile(f.home(), QDate::currentDate()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.startsWith(QLatin1Char('[')));
    EXPECT_TRUE(text.contains(QStringLiteral("NO_SUCH_TABLE"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral(";\n")));
    EXPECT_FALSE(DM->Disconnected());
}

// A fixed time makes both the file name and the stamp predictable: 2024-05-01 13:45:10 gives
// 2024-05-01.log. The second call must append, so the order of the lines is the order of the
// calls.
TEST(ErrorLog, OneLinePerExceptionInTheFileOfTheDay)
{
    QTemporaryDir home;
    const QDateTime when(QDate(2024, 5, 1), QTime(13, 45, 10));
    ASSERT_TRUE(zelkor::client::AppendErrorLog(home.path(), QStringLiteral("X"), when));
    ASSERT_TRUE(zelkor::client::AppendErrorLog(home.path(), QStringLiteral("Y"), when));
    QFile log(home.path() + QStringLiteral("/出错日志/2024-05-01.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(log.readAll()), QStringLiteral("[2024-05-01 13:45:10] X;\n[2024-05-01 13:45:10] Y;\n"));
}

// Nothing can be created under /proc, so the write fails; the caller gets false and needs no try
// block.
TEST(ErrorLog, AnUnwritableFolderIsReportedNotThrown)
{
    EXPECT_FALSE(zelkor::client::AppendErrorLog(QStringLiteral("/proc/no-such-folder"), QStringLiteral("X")));
}

} // namespace tdm_test
