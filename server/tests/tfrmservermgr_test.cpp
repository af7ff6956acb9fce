// The server's window on the offscreen platform: its status panels after the
// start-up, the warnings of a start whose ports are taken, the exit command's
// questions, and hiding instead of closing.
#include "server/core/servercore.h"
#include "common/applicationtitle.h"
#include "server/core/servicebindings.h"
#include "server/core/serverlog.h"
#include "server/window/tfrmservermgr.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

namespace tfrmservermgr_test {

using zelkor::server::ServerCore;
using zelkor::server::StartOptions;
using zelkor::server::TFrmServerMgr;

// Answers every message box that opens while `run` runs, recording its text.
QStringList answerBoxes(QMessageBox::StandardButton answer, const std::function<void()> &run)
{
    // The timer fires inside the event loop that a modal box runs while `run` waits in it, so a
    // box is answered within about 10 ms and `run` goes on. Texts come back in the order asked; an
    // empty list means no box was seen.
    QStringList texts;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            texts << box->text();
            // The box must offer the button named by `answer`, since button() returns null for one
            // it lacks.
            box->button(answer)->click();
        }
    });
    timer.start(10);
    run();
    return texts;
}

// A started core in its own temporary home. `home` is declared before `core`, so the directory
// exists before the core is built and is removed only after the core is gone.
struct Server {
    QTemporaryDir home;
    ServerCore core {home.path()};
    explicit Server(const StartOptions &options)
    {
        zelkor::server::ServerLog::setQuiet(true);
        // Bound before start() opens the ports, so no connection meets a core without its
        // services.
        zelkor::server::bindServices(core);
        core.start(options);
    }
    ~Server()
    {
        // Runs also when a failed ASSERT leaves the test early. Windows and sockets declared after
        // the Server are destroyed before this.
        core.closeSequence();
        core.stopPorts();
    }
};

// Port 0 lets the system pick a free port, so tests don't collide; the port really bound is read
// back from the core. A test passes a number only to force a clash.
StartOptions loopback(quint16 tcp = 0, quint16 web = 0)
{
    StartOptions o;
    o.listenAddress = QStringLiteral("127.0.0.1");
    o.tcpPort = tcp;
    o.webPort = web;
    o.workerThreads = 2;
    return o;
}

TEST(TFrmServerMgr, PanelsAfterTheStartUp)
{
    Server server(loopback());
    TFrmServerMgr window(server.core);
    // The constructor's text, before showServiceState() replaces it.
    EXPECT_EQ(window.panelText(0), QStringLiteral(" ") + zelkor::ApplicationTitle());
    window.showServiceState();
    EXPECT_EQ(window.panelText(0), QStringLiteral(" 服务状态：已启动"));
    EXPECT_TRUE(window.panelText(1).startsWith(QStringLiteral("本机IP：")));
    // The prefix check above would also pass with no address after it.
    EXPECT_NE(window.panelText(1), QStringLiteral("本机IP："));
    EXPECT_EQ(window.panelText(2), QStringLiteral("端口：%1").arg(server.core.tcpPort()));
    EXPECT_EQ(window.panelText(3), QStringLiteral(" 数据库服务器：本机(嵌入式)(FireBird)"));
    EXPECT_EQ(window.panelText(4), QStringLiteral(" Web服务：已启动(%1)").arg(server.core.webPort()));
    // The database version is a literal here, so a change of AccountDatabase::requiredVersion()
    // has to be followed in this line.
    EXPECT_EQ(window.versionText(),
              QStringLiteral("程序版本：") + ServerCore::serverVersion() + QStringLiteral("  账套数据库版本：1.121"));
    EXPECT_EQ(window.clientCountText(), QStringLiteral("已连接用户数：0"));
    EXPECT_TRUE(answerBoxes(QMessageBox::Ok, [&] { window.showStartProblems(); }).isEmpty());

    // A connection is a client row; the label follows on the window's thread.
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), server.core.tcpPort());
    ASSERT_TRUE(socket.waitForConnected(5000));
    // qWaitFor runs the event loop, which the queued clientsChanged needs to reach the label.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.clientCountText() == QStringLiteral("已连接用户数：1"); }, 10000));
}

TEST(TFrmServerMgr, TakenPortsAreWarnedAboutAndTheRestStarts)
{
    QTcpServer taken;
    // `taken` listens until the test ends, so its port stays occupied for both servers below.
    ASSERT_TRUE(taken.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    Server server(loopback(taken.serverPort()));
    EXPECT_FALSE(server.core.tcpRunning());
    EXPECT_NE(server.core.webPort(), 0);  // the web port still starts
    TFrmServerMgr window(server.core);
    window.showServiceState();
    EXPECT_EQ(window.panelText(0), QStringLiteral(" 服务状态：未启动"));
    EXPECT_EQ(window.panelText(4), QStringLiteral(" Web服务：已启动(%1)").arg(server.core.webPort()));
    const QStringList warnings = answerBoxes(QMessageBox::Ok, [&] { window.showStartProblems(); });
    EXPECT_EQ(warnings, QStringList({QStringLiteral("TCP服务端口%1已占用，应用服务器启动失败！").arg(taken.serverPort())}));

    // The clash the other way round: TCP gets a free port and the web port is the occupied one.
    // The problems are read from the core itself, without a window.
    Server webTaken(loopback(0, taken.serverPort()));
    EXPECT_TRUE(webTaken.core.tcpRunning());
    EXPECT_EQ(webTaken.core.startProblems(),
              QStringList({QStringLiteral("WEB服务端口%1已占用，WEB服务启动失败！").arg(taken.serverPort())}));
}

TEST(TFrmServerMgr, ExitAsksAndAsksAgainWithClientsConnected)
{
    Server server(loopback());
    TFrmServerMgr window(server.core);
    QSignalSpy exits(&window, &TFrmServerMgr::exitRequested);

    // No to the first question ends the request, so a single text is recorded and no signal is
    // sent.
    EXPECT_EQ(answerBoxes(QMessageBox::No, [&] { window.requestExit(); }),
              QStringList({QStringLiteral("你确定要退出Zelkor企业管理服务吗？")}));
    EXPECT_EQ(exits.count(), 0);
    EXPECT_EQ(answerBoxes(QMessageBox::Yes, [&] { window.requestExit(); }).size(), 1);  // no client: one question
    EXPECT_EQ(exits.count(), 1);

    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), server.core.tcpPort());
    ASSERT_TRUE(socket.waitForConnected(5000));
    // waitForConnected() covers only the client's side. Until the server counts the session,
    // requestExit() would skip its second question.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.core.sessions().count() == 1; }, 10000));
    const QStringList asked = answerBoxes(QMessageBox::Yes, [&] { window.requestExit(); });
    // ASSERT rather than EXPECT, as asked[1] is read next.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1], QStringLiteral("系统检测到当前有1用户正在连接，强行关闭会导致客户端用户无法使用系统，是否继续？"));
    // The spy counts over the whole test: one exit without a client, one with.
    EXPECT_EQ(exits.count(), 2);
}

// With a tray icon the title bar's close and minimise hide the window into the
// tray; without one (the offscreen platform has none) they only minimise it, so
// that it can still be reached. Neither ends the server.
TEST(TFrmServerMgr, CloseAndMinimiseOnlyHideOrMinimise)
{
    Server server(loopback());
    TFrmServerMgr window(server.core);
    QSignalSpy exits(&window, &TFrmServerMgr::exitRequested);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const bool tray = QSystemTrayIcon::isSystemTrayAvailable();
    window.close();
    if (tray) {
        EXPECT_FALSE(window.isVisible());
    } else {
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(window.isMinimized());
    }
    // Shown normally first, so that showMinimized() is a real change of state.
    window.showNormal();
    window.showMinimized();
    if (tray) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 5000));
    } else {
        // Lets events already posted run, so a delayed hide would be seen by the check below.
        QTest::qWait(50);
        EXPECT_TRUE(window.isVisible());
    }
    EXPECT_EQ(exits.count(), 0);
}

} // namespace tfrmservermgr_test
