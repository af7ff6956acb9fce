// The data module watches its connection between calls: a server process that
// dies without a word (SIGKILL, as a power loss would) puts a logged-in client
// into the disconnected state at once, not at the next panel refresh.
#include "client/framework/data/clientcontext.h"
#include "client/framework/data/clienthome.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/testing/clientfixture.h"
#include "common/msgform.h"
#include "server/core/servercore.h"
#include "server/core/serversettings.h"
#include "testing/eventwait.h"
#include "testhome.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>

namespace connectionwatch_test {

using namespace zelkor;
using client::DM;
using client::testing::ClientFixture;

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The Corvane program on its own home with the embedded account "演示帐套".
class CorvaneProcess
{
public:
    CorvaneProcess()
    {
        if (!m_home.ok() || run({QStringLiteral("--create-account"), QStringLiteral("演示帐套")}) != 0)
            return;
        server::ServerSettings settings = server::ServerSettings::load(m_home.path());
        settings.port = freePort();
        settings.webPort = freePort();
        if (!settings.save())
            return;
        port = quint16(settings.port);
        m_process.setProgram(QStringLiteral(ZELKOR_CORVANE));
        m_process.setArguments({QStringLiteral("--headless"), QStringLiteral("--home"), m_home.path()});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        started = m_process.waitForStarted();
    }
    ~CorvaneProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(zelkor::testing::kEventWaitMs);
        }
    }
    bool running() const { return m_process.state() != QProcess::NotRunning; }
    void killHard()
    {
        m_process.kill();  // SIGKILL: no close sequence, no event
        m_process.waitForFinished(zelkor::testing::kEventWaitMs);
    }

    quint16 port = 0;
    bool started = false;

private:
    int run(QStringList args)
    {
        QProcess p;
        p.setProgram(QStringLiteral(ZELKOR_CORVANE));
        p.setArguments(QStringList{QStringLiteral("--headless"), QStringLiteral("--home"), m_home.path()} + args);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start();
        p.waitForFinished(60000);
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    server::testing::TestHome m_home;
    QProcess m_process;
};

TEST(ConnectionWatch, AServerKilledHardIsShownAsDisconnectedAtOnce)
{
    CorvaneProcess corvane;
    ASSERT_TRUE(corvane.started);
    QTemporaryDir clientHome;
    client::SetClientHome(clientHome.path());
    client::ClientContext context;
    DM->SetServer(QStringLiteral("127.0.0.1"), corvane.port);
    DM->SetWaits(client::TDM::kLoginWaitMs);

    // The server opens its port once it has started.
    contract::TOperInfo info;
    bool success = false;
    ASSERT_TRUE(ClientFixture::waitFor([&] {
        if (!corvane.running())
            return true;  // it ended: no login will be taken
        try {
            DM->ActivateChannel();
            DM->LoginService().Login(QStringLiteral("演示帐套"), 1, QString(), server::ServerCore::serverVersion(), info,
                                     success);
        } catch (const std::exception &) {
            DM->DeactivateChannel();
        }
        return success;
    }, zelkor::testing::kEventWaitMs));
    ASSERT_TRUE(success) << "the server ended before it took a login";
    DM->SetLoginOperInfo(info);
    DM->SetLoggedIn(true);
    DM->SetWaits(client::TDM::kSessionWaitMs);
    DM->RegisterServerEvents();
    ASSERT_FALSE(DM->Disconnected());

    const auto saysHowToGoOn = [] {
        for (TMsgForm *notice : TMsgForm::LiveNotices())
            if (notice->text().contains(QStringLiteral("更换操作员")))
                return true;
        return false;
    };
    // No such notice of an earlier test is still on the screen.
    ASSERT_TRUE(ClientFixture::waitFor([&] { return !saysHowToGoOn(); }, zelkor::testing::kEventWaitMs));
    QSignalSpy entered(DM, &client::TDM::disconnectedStateEntered);
    corvane.killHard();
    // No call is made: the channel's own reader sees the connection close.
    EXPECT_TRUE(ClientFixture::waitFor([] { return DM->Disconnected(); }, zelkor::testing::kEventWaitMs));
    ASSERT_EQ(entered.count(), 1);
    EXPECT_FALSE(DM->ServerEventsActive());
    // The corner notice says how to go on.
    EXPECT_TRUE(ClientFixture::waitFor(saysHowToGoOn, zelkor::testing::kEventWaitMs));
    client::SetClientHome(QString());
}

} // namespace connectionwatch_test
