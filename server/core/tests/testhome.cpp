// Temporary server home folders for the core's tests.
#include "testhome.h"

#include "server/core/inifile.h"
#include "server/core/serversettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace zelkor::server::testing {

TestHome::TestHome(bool serverMode)
{
    // The Firebird server runs as its own user: it must reach the folder and its files.
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/corvane-test-XXXXXX"));
    m_path = m_dir->path();
    ::chmod(QFile::encodeName(m_path).constData(), 0777);
    const QString templ = QDir(m_path).filePath(QStringLiteral("EModel.fmd"));
    m_ok = QFile::copy(QStringLiteral(ZELKOR_SCHEMA_TEMPLATE), templ);
    QFile::setPermissions(templ, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                     | QFileDevice::ReadOther);
    ServerSettings s = ServerSettings::load(m_path);
    if (serverMode) {
        s.dbServer = firebirdServer();
        s.dbPwd = firebirdPassword();
    }
    m_ok = m_ok && s.save();
}

QString TestHome::firebirdServer()
{
    return qEnvironmentVariable("ZELKOR_FB_SERVER");
}

QString TestHome::firebirdPassword()
{
    return qEnvironmentVariable("ZELKOR_FB_PASSWORD");
}

} // namespace zelkor::server::testing
