// The document root served block by block.
#include "server/core/documentstore.h"

#include "server/core/serverlog.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <iterator>
#include <vector>

namespace zelkor::server {

namespace {
// An open descriptor with its advisory lock; closes (and so unlocks) when it ends.
class LockedFile
{
public:
    LockedFile(const QString &path, int flags, int lockKind)
    {
        // O_NOFOLLOW makes the open fail when the last part of the path is a link. O_CLOEXEC keeps
        // the descriptor from programs the server starts: the lock belongs to the open file, and
        // an inherited copy would go on holding it.
        m_fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC | O_NOFOLLOW, 0660);
        if (m_fd < 0) {
            m_error = errno;
            return;
        }
        // LOCK_NB fails at once when somebody holds a conflicting lock, so no request waits here
        // for another's transfer.
        if (::flock(m_fd, lockKind | LOCK_NB) != 0) {
            // Saved before close(), which may change errno.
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
    // A copy would close the same descriptor twice and drop the lock early.
    LockedFile(const LockedFile &) = delete;
    LockedFile &operator=(const LockedFile &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    QString error() const { return QString::fromLocal8Bit(std::strerror(m_error)); }
    // Asks the descriptor and not the path, so the size belongs to the opened file even if another
    // one takes its name meanwhile.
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
    // The added slash keeps neighbours out: with the root "/srv/docs", "/srv/docs2/a" is not
    // inside.
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

const QString kTemporarySuffix = QStringLiteral(".zkupload");

// Whether the file at path may be replaced: nobody reads or writes it now.
bool replaceable(const QString &path, QString *error)
{
    if (!QFileInfo::exists(path))
        return true;
    // The lock is only a probe and ends with this function. It spares the sender a whole upload
    // onto a busy file; finish() tests again before it replaces anything.
    LockedFile file(path, O_RDONLY, LOCK_EX);
    if (!file.isOpen())
        *error = file.error();
    return file.isOpen();
}
} // namespace

// One unfinished upload: its temporary file stays open until the upload
// finishes (renamed to its name) or is abandoned (removed).
struct DocumentStore::Upload {
    // Guards the descriptor, the pieces and the ended flag while a block is written or the upload
    // is closed. Where the store's own mutex is needed too, that one is taken first.
    std::mutex mutex;
    QString target;
    QString part;
    QString owner;
    qint64 size = 0;
    int fd = -1;
    std::map<qint64, qint64> pieces;  // start -> end of the bytes written, merged
    // Tells a thread that got this upload from the map and then waited for its mutex that the
    // descriptor is gone.
    bool ended = false;

    ~Upload() { close(); }
    // May be called again: the descriptor is reset after closing, so the destructor does not close
    // it a second time.
    void close()
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        ended = true;
    }
    // Merges the new range with each range it overlaps or touches, so blocks may come in any order
    // and more than once. With 0-100 and 200-300 present, adding 100-200 first joins the left
    // piece to give 0-200, then takes in the right one and stores 0-300.
    void add(qint64 from, qint64 to)
    {
        if (to <= from)
            return;
        auto next = pieces.upper_bound(from);
        // upper_bound() gives the first piece starting after from, so the one before it is the
        // only piece that can reach in from the left. ">=" lets a piece that ends exactly at from
        // join as well.
        if (next != pieces.begin() && std::prev(next)->second >= from) {
            --next;
            from = next->first;
            to = std::max(to, next->second);
            next = pieces.erase(next);
        }
        // Pieces to the right are taken in until a gap remains; to grows on the way, so one long
        // piece can reach the next.
        while (next != pieces.end() && next->first <= to) {
            to = std::max(to, next->second);
            next = pieces.erase(next);
        }
        pieces[from] = to;
    }
    bool whole() const
    {
        // Merging leaves a single piece from 0 once no gap remains, so a repeated block cannot
        // make up for a missing one. An empty file is whole without any piece.
        return size == 0 || (pieces.size() == 1 && pieces.begin()->first == 0 && pieces.begin()->second >= size);
    }
    bool hasStart() const { return !pieces.empty() && pieces.begin()->first == 0; }
};

DocumentStore::DocumentStore(QString root, qint64 maxFileSize)
    : m_root(QDir::cleanPath(QDir(root).absolutePath())), m_maxFileSize(maxFileSize)
{
    QDir().mkpath(m_root);
    // Two forms of the root are kept: the cleaned path for building names, and the one with links
    // resolved for comparing with resolved paths. They differ when the root itself is reached
    // through a link.
    m_canonicalRoot = QFileInfo(m_root).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist, for instance when the folder
    // could not be made.
    if (m_canonicalRoot.isEmpty())
        m_canonicalRoot = m_root;
    removeLeftovers();
}

DocumentStore::~DocumentStore() = default;

QString DocumentStore::temporaryName(const QString &path)
{
    const QFileInfo info(path);
    // "/docs/a/b.txt" becomes "/docs/a/.b.txt.zkupload". It lies in the target's own folder
    // because rename() cannot move a file to another file system.
    return info.path() + QStringLiteral("/.") + info.fileName() + kTemporarySuffix;
}

// Uploads a stopped server left unfinished: nobody can finish them any more.
void DocumentStore::removeLeftovers()
{
    // The names start with a dot, so without QDir::Hidden the search would pass over them.
    QDirIterator it(m_root, {QStringLiteral(".*") + kTemporarySuffix}, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFile::remove(path))
            ServerLog::write(QStringLiteral("unfinished upload removed: %1").arg(path));
    }
}

// Turns a client's name into a path below the root, or nothing when it leads elsewhere.
// "\docs\a.txt" becomes root/docs/a.txt, "x/../b" becomes root/b, and "../b" is refused. The file
// need not exist.
std::optional<QString> DocumentStore::resolve(const QString &name) const
{
    QString relative = name;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (relative.contains(drive) || relative.contains(QChar(0)))
        return std::nullopt;
    // A leading slash means the document root, not the root of the file system.
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    // cleanPath() resolves "." and ".." in the text alone, so the comparison must come after it.
    const QString joined = QDir::cleanPath(m_root + QLatin1Char('/') + relative);
    if (!isInside(joined, m_root))
        return std::nullopt;
    // Links: the deepest part that exists must lie, resolved, inside the resolved root.
    QString existing = joined;
    // Climbs from the full name to the first part that exists. It stops at a link even when its
    // target is missing: such a link has no canonical path and is refused below, where climbing
    // past it would have tested only its parent.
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
    // A folder that is there already counts as made.
    if (QFileInfo(*target).isDir())
        return 0;
    // Makes one level only: a missing parent, or a file of that name, raises the exception with
    // the system's text.
    if (::mkdir(QFile::encodeName(*target).constData(), 0775) != 0)
        throw std::runtime_error(std::string("I/O error: ") + std::strerror(errno));
    return QFileInfo(*target).isDir() ? 0 : -1;
}

std::shared_ptr<DocumentStore::Upload> DocumentStore::uploadFor(const QString &target, qint64 fileSize,
                                                                const QString &owner, bool restart)
{
    // Held from the lookup to the entry in the map, so two first blocks of one name cannot both
    // open the temporary file.
    const std::lock_guard lock(m_mutex);
    auto it = m_uploads.find(target);
    if (it != m_uploads.end()) {
        const std::shared_ptr<Upload> &running = it->second;
        // A name belongs to the sender that began it until the upload finishes or
        // abandonUploadsOf() ends it.
        if (running->owner != owner) {
            ServerLog::write(QStringLiteral("UploadBlock %1: another session is uploading it").arg(target));
            return nullptr;
        }
        // The same sender again: its next block, or a new upload of the name.
        if (!restart && running->size == fileSize)
            return running;
    }
    QString error;
    if (!replaceable(target, &error)) {
        ServerLog::write(QStringLiteral("UploadBlock %1: %2").arg(target, error));
        return nullptr;
    }
    auto upload = std::make_shared<Upload>();
    upload->target = target;
    upload->part = temporaryName(target);
    upload->owner = owner;
    upload->size = fileSize;
    // O_TRUNC drops what an earlier attempt left under this name.
    upload->fd = ::open(QFile::encodeName(upload->part).constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0660);
    if (upload->fd < 0) {
        ServerLog::write(QStringLiteral("UploadBlock %1: %2").arg(upload->part, QString::fromLocal8Bit(std::strerror(errno))));
        return nullptr;
    }
    // Pre-size only within the free space; the blocks still extend the file as they arrive.
    const qint64 available = QStorageInfo(QFileInfo(target).path()).bytesAvailable();
    // A size that does not fit, or a failed ftruncate(), does not refuse the upload; running out
    // of space then shows when a block is written.
    if (available >= 0 && fileSize < available && ::ftruncate(upload->fd, fileSize) != 0)
        ServerLog::write(QStringLiteral("UploadBlock %1: not pre-sized").arg(upload->part));
    if (it != m_uploads.end()) {
        const std::lock_guard old(it->second->mutex);
        it->second->close();  // the same temporary name, opened again above
        it->second = upload;
    } else {
        m_uploads.emplace(target, upload);
    }
    return upload;
}

// Stores one block and returns 0, whether or not more are to come; -1 refuses it. The block that
// closes the last gap also gives the file its name.
int DocumentStore::uploadBlock(const QString &fileName, qint64 offset, const QByteArray &data, qint64 fileSize,
                               const QString &owner)
{
    const auto target = resolve(fileName);
    if (!target || offset < 0 || fileSize < 0 || fileSize > m_maxFileSize || offset + data.size() > m_maxFileSize
        || offset + data.size() > fileSize || QFileInfo(*target).isDir())
        return -1;
    bool restart = false;
    {
        const std::lock_guard lock(m_mutex);
        const auto it = m_uploads.find(*target);
        // A first block again over a start already written: the sender begins anew.
        restart = it != m_uploads.end() && offset == 0 && it->second->owner == owner && it->second->hasStart();
    }
    const std::shared_ptr<Upload> upload = uploadFor(*target, fileSize, owner, restart);
    if (!upload)
        return -1;
    {
        const std::lock_guard lock(upload->mutex);
        if (upload->ended)
            return -1;  // abandoned meanwhile
        qint64 written = 0;
        // pwrite() may take fewer bytes than offered, so the rest is written from where it
        // stopped. It carries its own offset, so blocks need no shared file position.
        while (written < data.size()) {
            const ssize_t n = ::pwrite(upload->fd, data.constData() + written, std::size_t(data.size() - written),
                                       offset + written);
            if (n <= 0) {
                ServerLog::write(QStringLiteral("UploadBlock %1: %2").arg(fileName, QString::fromLocal8Bit(std::strerror(errno))));
                return -1;
            }
            written += n;
        }
        // Recorded only after the whole block is written: a block that failed stays a gap, and the
        // sender can send it again.
        upload->add(offset, offset + data.size());
        if (!upload->whole())
            return 0;
        // On failure the upload stays in the map with its pieces, so sending a block again leads
        // back to this step.
        if (finish(*upload) != 0)
            return -1;
    }
    // Taken only after the upload's mutex is released. Other methods lock the store first and the
    // upload second, and the reverse order here could deadlock with them.
    const std::lock_guard lock(m_mutex);
    const auto it = m_uploads.find(upload->target);
    // Between the two locks the entry may have been removed or replaced by a newer upload of the
    // same name, which must stay.
    if (it != m_uploads.end() && it->second == upload)
        m_uploads.erase(it);
    return 0;
}

// Every byte is there: the file takes its name, replacing an older one that
// nobody holds (one held keeps the upload, for the sender to try again).
int DocumentStore::finish(Upload &upload)
{
    if (::ftruncate(upload.fd, upload.size) != 0)
        return -1;
    LockedFile old(upload.target, O_RDONLY, LOCK_EX);
    // Not open although the file exists means it is busy or unreadable. A missing file also fails
    // to open, but then there is nothing to replace.
    if (!old.isOpen() && QFileInfo::exists(upload.target)) {
        ServerLog::write(QStringLiteral("UploadBlock %1: %2").arg(upload.target, old.error()));
        return -1;
    }
    // rename() swaps the name in one step: whoever opens it gets the old file or the complete new
    // one, never a part.
    if (::rename(QFile::encodeName(upload.part).constData(), QFile::encodeName(upload.target).constData()) != 0) {
        ServerLog::write(QStringLiteral("UploadBlock %1: %2").arg(upload.target, QString::fromLocal8Bit(std::strerror(errno))));
        return -1;
    }
    upload.close();
    return 0;
}

void DocumentStore::abandonUploadsOf(const QString &owner)
{
    const std::lock_guard lock(m_mutex);
    for (auto it = m_uploads.begin(); it != m_uploads.end();) {
        if (it->second->owner != owner) {
            ++it;
            continue;
        }
        Upload &upload = *it->second;
        {
            const std::lock_guard held(upload.mutex);
            // An upload that has just finished can still be in the map; its temporary file has
            // been renamed by then, so there is nothing to remove.
            if (!upload.ended) {
                // A sender waiting for this upload's mutex finds it ended afterwards and gets -1.
                upload.close();
                if (!QFile::remove(upload.part))
                    ServerLog::write(QStringLiteral("unfinished upload %1 could not be removed").arg(upload.part));
            }
        }
        // Outside the inner block, because erasing may destroy the upload together with its mutex,
        // which must be unlocked by then.
        it = m_uploads.erase(it);
    }
}

int DocumentStore::uploadsRunning() const
{
    const std::lock_guard lock(m_mutex);
    return int(m_uploads.size());
}

// Reads block number sequence, counted from 1, and reports the file's full size with it. Names
// outside the root, folders and missing files give -1; a file that cannot be opened, locked or
// read throws.
int DocumentStore::downloadBlock(const QString &fileName, int sequence, QByteArray &data, qint64 &fileSize) const
{
    const auto target = resolve(fileName);
    if (!target || sequence < 1 || !QFileInfo(*target).isFile())
        return -1;
    // Shared, so several downloads can read at once, while finish() cannot get its exclusive lock
    // and leaves the file in place.
    LockedFile file(*target, O_RDONLY, LOCK_SH);
    if (!file.isOpen())
        throw std::runtime_error(QStringLiteral("无法读取文件%1：%2").arg(fileName, file.error()).toStdString());
    data.clear();
    fileSize = file.size();
    // Block 1 starts at 0 and block 3 at two block sizes. The sequence is widened first, so the
    // product is not computed in int.
    const qint64 offset = kBlockSize * (qint64(sequence) - 1);
    // A block past the end, or the first block of an empty file, is a success without data, which
    // tells the client to stop.
    if (fileSize <= offset)
        return 0;
    // The last block is shorter: only what remains of the file is sent.
    const qint64 length = std::min(kBlockSize, fileSize - offset);
    data.resize(length);
    qint64 read = 0;
    while (read < length) {
        const ssize_t n = ::pread(file.fd(), data.data() + read, std::size_t(length - read), offset + read);
        // Reaching the end here means the file shrank after its size was taken; the block would be
        // incomplete, so the call fails.
        if (n <= 0)
            throw std::runtime_error(QStringLiteral("无法读取文件%1").arg(fileName).toStdString());
        read += n;
    }
    return 0;
}

int DocumentStore::getFileSizeCount(const QString &fileName, qint64 &fileSize, const QString &owner) const
{
    const auto target = resolve(fileName);
    if (!target)
        return -1;
    {
        // A name another sender is uploading is taken already.
        const std::lock_guard lock(m_mutex);
        const auto it = m_uploads.find(*target);
        // The announced size is reported, not the bytes received so far. A sender asking about its
        // own upload falls through to what is on disk under the name.
        if (it != m_uploads.end() && it->second->owner != owner) {
            fileSize = it->second->size;
            return 0;
        }
    }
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
    // Deleting a name that is not there counts as done, so a repeated request succeeds.
    if (!info.exists() && !info.isSymLink())
        return 0;
    // Folders are refused, whether empty or not.
    if (info.isDir())
        return -1;
    return QFile::remove(*target) ? 0 : -1;
}

} // namespace zelkor::server
