// Sound for the tests that play it. A sound server that is already reachable
// (a developer's desktop) is used as it is. Elsewhere (CI) no server is
// started or spawned: GStreamer's audio sink then falls back to its fake
// sink, which keeps time as a sound card does. A PulseAudio daemon of the
// test's own with a null sink stalled now and then after a pause and resume
// on a loaded machine (2 runs in 14 side by side; none in 28 without it).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
        if (!m_dir.isValid())
            return;
        // The client library would otherwise start a daemon on the first connection.
        QFile config(m_dir.filePath(QStringLiteral("client.conf")));
        if (config.open(QIODevice::WriteOnly) && config.write("autospawn = no\n") > 0) {
            config.close();
            qputenv("PULSE_CLIENTCONFIG", QFile::encodeName(config.fileName()));
        }
    }

private:
    QTemporaryDir m_dir;
};

const auto *registered = ::testing::AddGlobalTestEnvironment(new SoundServer);

} // namespace soundserver
