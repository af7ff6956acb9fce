// A sound server for the tests that play sound: machines without a sound
// card (CI) get a PulseAudio daemon of their own with a null sink, started
// before the first test and stopped after the last. A server that is
// already reachable is used as it is.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace soundserver {

class SoundServer : public ::testing::Environment
{
public:
    void SetUp() override
    {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (!qEnvironmentVariableIsEmpty("PULSE_SERVER") ||
            (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/pulse/native"))))
            return;
        if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty())
            return;
        m_started = QProcess::execute(QStringLiteral("pulseaudio"),
                                      {QStringLiteral("-n"), QStringLiteral("--daemonize=yes"),
                                       QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--load=module-null-sink"),
                                       QStringLiteral("--load=module-native-protocol-unix")}) == 0;
    }
    void TearDown() override
    {
        if (m_started)
            QProcess::execute(QStringLiteral("pulseaudio"), {QStringLiteral("--kill")});
    }

private:
    bool m_started = false;
};

const auto *registered = ::testing::AddGlobalTestEnvironment(new SoundServer);

} // namespace soundserver
