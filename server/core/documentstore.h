#pragma once
// DocumentStore: the document root that the file-transfer service serves
// block by block. Every name a call carries is taken relative to the root:
// "\" counts as "/", a leading separator means the root itself, and a name
// that leaves the root after normalising (through "..", a drive or absolute
// path, or a symbolic link) is refused with -1. Uploads write under an
// exclusive lock, downloads and size queries read under a shared one, so
// readers share a file and only writers exclude each other.
//
// An upload is written beside its file under a hidden temporary name and
// takes the file's name only when every byte it announced has arrived, so a
// file by its name is always whole. While it runs the name counts as taken
// for everybody else; an upload its sender abandons (the session ends: the
// client was killed or the connection dropped) is removed, and a temporary
// file a stopped server left behind goes at the next start.

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace zelkor::server {

class DocumentStore
{
public:
    static constexpr qint64 kBlockSize = 65536;

    DocumentStore(QString root, qint64 maxFileSize);
    ~DocumentStore();

    const QString &root() const { return m_root; }

    // The absolute path of name under the root; none when it would leave the root.
    std::optional<QString> resolve(const QString &name) const;

    // 0 when the folder exists afterwards, -1 otherwise; a failed creation throws std::runtime_error.
    int makeDir(const QString &path) const;
    // Writes data at byte offset of a file whose whole size is fileSize; 0 or
    // -1. owner names the sender (its session): a name another owner is
    // uploading is refused, and an upload of one owner may be started again.
    int uploadBlock(const QString &fileName, qint64 offset, const QByteArray &data, qint64 fileSize,
                    const QString &owner = QString());
    // Block sequence (from 1) of 65536 bytes; 0 with the bytes, or -1 (missing file,
    // refused name, block number below 1). A file a writer holds throws std::runtime_error.
    int downloadBlock(const QString &fileName, int sequence, QByteArray &data, qint64 &fileSize) const;
    // 0 with a file's size; a folder answers the largest file an upload may
    // announce; a name another owner is uploading answers its announced size.
    int getFileSizeCount(const QString &fileName, qint64 &fileSize, const QString &owner = QString()) const;
    // 0 when deleted or already missing, -1 when refused or failed.
    int deleteOne(const QString &fileName) const;

    // Removes the unfinished uploads of owner (its session ended).
    void abandonUploadsOf(const QString &owner);
    // Unfinished uploads (the temporary files that exist).
    int uploadsRunning() const;

    // The temporary name of an upload of the file at path.
    static QString temporaryName(const QString &path);

private:
    struct Upload;
    std::shared_ptr<Upload> uploadFor(const QString &target, qint64 fileSize, const QString &owner, bool restart);
    static int finish(Upload &upload);
    void removeLeftovers();

    QString m_root;
    QString m_canonicalRoot;
    qint64 m_maxFileSize;
    mutable std::mutex m_mutex;
    std::map<QString, std::shared_ptr<Upload>> m_uploads;  // by the target's absolute path
};

} // namespace zelkor::server
