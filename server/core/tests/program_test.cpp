// The Corvane program itself: --create-account on a fresh home, one instance
// per home folder, and the close sequence on SIGTERM with a client connected.
#include "testhome.h"
#include "testserver.h"

#include "server/core/serversettings.h"
#include "testing/eventwait.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTcpServer>

namespace program_test {

using namespace zelkor;
using server::testing::TestClient;
using server::testing::TestHome;

// Port 0 lets the system choose an unused port. The probe stops listening when it goes out of
// scope on return, so the number is free again for the server to bind.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A crash becomes -1, so it can't pass for the exit code 1 that the tests expect when the program
// refuses.
int runToEnd(const QStringList &args)
{
    QProcess p;
    p.setProgram(QStringLiteral(ZELKOR_CORVANE));
    p.setArguments(args);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start();
    p.waitForFinished(zelkor::testing::kEventWaitMs);
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

TEST(Program, CreatesTheAccountServesItAndClosesOnSigterm)
{
    TestHome home;
    ASSERT_TRUE(home.ok());
    EXPECT_EQ(runToEnd({QStringLiteral("--headless"), QStringLiteral("--home"), home.path(),
                        QStringLiteral("--create-account"), QStringLiteral("演示帐套")}), 0);
    EXPECT_EQ(runToEnd({QStringLiteral("--headless"), QStringLiteral("--home"), home.path(),
                        QStringLiteral("--create-account"), QStringLiteral("演示帐套")}), 1);  // the name exists

    // The server is given just the home folder, so the ports reach it through these saved
    // settings. The save must come before the start below.
    server::ServerSettings settings = server::ServerSettings::load(home.path());
    settings.port = freePort();
    settings.webPort = freePort();
    ASSERT_TRUE(settings.save());

    QProcess corvane;
    corvane.setProgram(QStringLiteral(ZELKOR_CORVANE));
    corvane.setArguments({QStringLiteral("--headless"), QStringLiteral("--home"), home.path()});
    corvane.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    corvane.start();
    ASSERT_TRUE(corvane.waitForStarted());

    TestClient client(quint16(settings.port));
    // A started process may not be listening yet, hence a login that is also given the process.
    ASSERT_TRUE(client.logInOnceServing(corvane, QStringLiteral("演示帐套")));

    // A second server on the same home folder refuses to start.
    EXPECT_EQ(runToEnd({QStringLiteral("--headless"), QStringLiteral("--home"), home.path()}), 1);

    corvane.terminate();  // SIGTERM
    EXPECT_TRUE(client.waitForEvent(QStringLiteral("onShowdown|")));
    ASSERT_TRUE(corvane.waitForFinished(zelkor::testing::kEventWaitMs));
    // Unhandled, SIGTERM would end the process as a crash exit. A normal exit with 0 shows that
    // the close sequence ran to its end with the client still connected.
    EXPECT_EQ(corvane.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(corvane.exitCode(), 0);
}

} // namespace program_test
