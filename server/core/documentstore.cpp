// The document root served block by block.
#include "server/core/documentstore.h"

#include "server/core/serverlog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelkor::server {

namespace {
// An open descriptor with its advisory lock; closes (and so unlocks) when it ends.
class LockedFile
{
public:
    LockedFile(const QString &path, int flags, int lockKind)
    {
        m_fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC | O_NOFOLLOW, 0660);
        if (m_fd < 0) {
            m_error = errno;
            return;
        }
        if (::flock(m_fd, lockKind | LOCK_NB) != 0) {
            m_error = errno;
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~LockedFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    LockedFile(const LockedFile &) = delete;
    LockedFile &operator=(const LockedFile &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    QString error() const { return QString::fromLocal8Bit(std::strerror(m_error)); }
    qint64 size() const
    {
        struct stat st {};
        return ::fstat(m_fd, &st) == 0 ? qint64(st.st_size) : -1;
    }

private:
    int m_fd = -1;
    int m_error = 0;
};

bool isInside(const QString &path, const QString &root)
{
    return path == root || path.startsWith(root + QLatin1Char('/'));
}
} // namespace

DocumentStore::DocumentStore(QString root, qint64 maxFileSize)
    : m_root(QDir::cleanPath(QDir(root).absolutePath())), m_maxFileSize(maxFileSize)
{
    QDir().mkpath(m_root);
    m_canonicalRoot = QFileInfo(m_root).canonicalFilePath();
    if (m_canonicalRoot.isEmpty())
        m_canonicalRoot = m_root;
}

std::optional<QString> DocumentStore::resolve(const QString &name) const
{
    QString relative = name;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (relative.contains(drive) || relative.contains(QChar(0)))
        return std::nullopt;
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    const QString joined = QDir::cleanPath(m_root + QLatin1Char('/') + relative);
    if (!isInside(joined, m_root))
        return std::nullopt;
    // Links: the deepest part that exists must lie, resolved, inside the resolved root.
    QString existing = joined;
    while (!QFileInfo::exists(existing) && !QFileInfo(existing).isSymLink() && existing != m_root)
        existing = QFileInfo(existing).path();
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty() || !isInside(canonical, m_canonicalRoot))
        return std::nullopt;
    return joined;
}

int DocumentStore::makeDir(const QString &path) const
{
    const auto target = resolve(path);
    if (!target)
        return -1;
    if (QFileInfo(*target).isDir())
        return 0;
    if (::mkdir(QFile::encodeName(*target).constData(), 0775) != 0)
        throw std::runtime_error(std::string("I/O error: ") + std::strerror(errno));
    return QFileInfo(*target).isDir() ? 0 : -1;
}

int DocumentStore::uploadBlock(const QString &fileName, qint64 offset, const QByteArray &data, qint64 fileSize) const
{
    const auto target = resolve(fileName);
    if (!target || offset < 0 || fileSize < 0 || fileSize > m_maxFileSize || offset + data.size() > m_maxFileSize)
        return -1;
    const bool existed = QFileInfo::exists(*target);
    LockedFile file(*target, O_RDWR | O_CREAT, LOCK_EX);
    if (!file.isOpen()) {
        ServerLog::write(QStringLiteral("UploadBlock %1: %2").arg(fileName, file.error()));
        return -1;
    }
    const qint64 current = file.size();
    if (!existed || current > fileSize) {
        // Pre-size only within the free space; the blocks still extend the file as they arrive.
        const qint64 growth = fileSize - current;
        const qint64 available = QStorageInfo(QFileInfo(*target).path()).bytesAvailable();
        if (growth <= 0 || available < 0 || growth < available) {
            if (::ftruncate(file.fd(), fileSize) != 0)
                return -1;
        }
    }
    qint64 written = 0;
    while (written < data.size()) {
        const ssize_t n = ::pwrite(file.fd(), data.constData() + written, std::size_t(data.size() - written), offset + written);
        if (n <= 0)
            return -1;
        written += n;
    }
    return 0;
}

int DocumentStore::downloadBlock(const QString &fileName, int sequence, QByteArray &data, qint64 &fileSize) const
{
    const auto target = resolve(fileName);
    if (!target || sequence < 1 || !QFileInfo(*target).isFile())
        return -1;
    LockedFile file(*target, O_RDONLY, LOCK_SH);
    if (!file.isOpen())
        throw std::runtime_error(QStringLiteral("无法读取文件%1：%2").arg(fileName, file.error()).toStdString());
    data.clear();
    fileSize = file.size();
    const qint64 offset = kBlockSize * (qint64(sequence) - 1);
    if (fileSize <= offset)
        return 0;
    const qint64 length = std::min(kBlockSize, fileSize - offset);
    data.resize(length);
    qint64 read = 0;
    while (read < length) {
        const ssize_t n = ::pread(file.fd(), data.data() + read, std::size_t(length - read), offset + read);
        if (n <= 0)
            throw std::runtime_error(QStringLiteral("无法读取文件%1").arg(fileName).toStdString());
        read += n;
    }
    return 0;
}

int DocumentStore::getFileSizeCount(const QString &fileName, qint64 &fileSize) const
{
    const auto target = resolve(fileName);
    if (!target)
        return -1;
    // A folder's count is the room for one file in it: the largest size an
    // upload may announce, so a client can tell a refused size from a busy file.
    if (QFileInfo(*target).isDir()) {
        fileSize = m_maxFileSize;
        return 0;
    }
    if (!QFileInfo(*target).isFile())
        return -1;
    // A size query shares the file with readers and writers alike.
    fileSize = QFileInfo(*target).size();
    return 0;
}

int DocumentStore::deleteOne(const QString &fileName) const
{
    const auto target = resolve(fileName);
    if (!target)
        return -1;
    const QFileInfo info(*target);
    if (!info.exists() && !info.isSymLink())
        return 0;
    if (info.isDir())
        return -1;
    return QFile::remove(*target) ? 0 : -1;
}

} // namespace zelkor::server
