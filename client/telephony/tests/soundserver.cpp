// A sound server for the tests that play sound: machines without a sound
// card (CI) get a PulseAudio daemon of their own with a null sink, started
// before the first test and stopped after the last. A server that is
// already reachable is used as it is.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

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
        if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty() || !m_dir.isValid())
            return;
        // A daemon of this process alone: test programs run side by side.
        const QString socket = m_dir.filePath(QStringLiteral("native"));
        qputenv("PULSE_RUNTIME_PATH", m_dir.path().toLocal8Bit());
        qputenv("PULSE_STATE_PATH", m_dir.path().toLocal8Bit());
        m_started = QProcess::execute(QStringLiteral("pulseaudio"),
                                      {QStringLiteral("-n"), QStringLiteral("--daemonize=yes"),
                                       QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=yes"),
                                       QStringLiteral("--load=module-null-sink"),
                                       QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + socket}) == 0;
        if (m_started)
            qputenv("PULSE_SERVER", (QStringLiteral("unix:") + socket).toLocal8Bit());
    }
    void TearDown() override
    {
        if (m_started)
            QProcess::execute(QStringLiteral("pulseaudio"), {QStringLiteral("--kill")});
    }

private:
    QTemporaryDir m_dir;
    bool m_started = false;
};

const auto *registered = ::testing::AddGlobalTestEnvironment(new SoundServer);

} // namespace soundserver
