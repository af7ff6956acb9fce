// One server per home folder.
#include "server/core/instancelock.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace zelkor::server {

// Opens or creates the lock file, tries to lock it without waiting and keeps the descriptor open
// until destruction; if either step fails, m_fd stays or becomes -1.
InstanceLock::InstanceLock(const QString &homeFolder)
{
    const QString path = QDir(homeFolder).filePath(QStringLiteral(".Corvane.lock"));
    // Close-on-exec keeps a started program from inheriting the descriptor, and the lock with it.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd < 0)
        return;
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

InstanceLock::~InstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace zelkor::server
