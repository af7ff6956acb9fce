// Atomic writes by temp file, sync and rename; damaged files set aside.
#include "server/core/safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace zelkor::server {

namespace {
// Makes a rename in the folder durable: the changed directory entry is sure to reach the disk only
// once the directory itself is synced. A folder that cannot be opened is skipped without an error.
void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}
} // namespace

bool SafeFile::write(const QString &path, const QByteArray &content, QString *error)
{
    const QFileInfo info(path);
    // For "/srv/a.ini" this gives "/srv/.a.ini.tmp"; the shared folder keeps both names on one
    // file system, which an atomic rename needs.
    const QString temp = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".tmp");
    QFile file(temp);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(error, file.errorString());
    // flush() hands Qt's buffer to the system, so that the fsync below covers the whole content.
    if (file.write(content) != content.size() || !file.flush()) {
        const QString why = file.errorString();
        file.close();
        QFile::remove(temp);
        return fail(error, why);
    }
    ::fsync(file.handle());
    file.close();
    // ::rename replaces an existing target in one step, whereas QFile::rename would refuse it.
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temp);
        return fail(error, QString::fromLocal8Bit(std::strerror(errno)));
    }
    syncFolder(info.absolutePath());
    return true;
}

QString SafeFile::setAside(const QString &path)
{
    QString target = path + QStringLiteral(".bad");
    // With ".bad" and ".bad2" taken, n reaches 3 and the target ends in ".bad3".
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = path + QStringLiteral(".bad") + QString::number(n);
    if (!QFile::rename(path, target))
        return {};
    return target;
}

} // namespace zelkor::server
