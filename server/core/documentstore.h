#pragma once
// DocumentStore: the document root that the file-transfer service serves
// block by block. Every name a call carries is taken relative to the root:
// "\" counts as "/", a leading separator means the root itself, and a name
// that leaves the root after normalising (through "..", a drive or absolute
// path, or a symbolic link) is refused with -1. Uploads write under an
// exclusive lock, downloads and size queries read under a shared one, so
// readers share a file and only writers exclude each other.

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>

namespace zelkor::server {

class DocumentStore
{
public:
    static constexpr qint64 kBlockSize = 65536;

    DocumentStore(QString root, qint64 maxFileSize);

    const QString &root() const { return m_root; }

    // The absolute path of name under the root; none when it would leave the root.
    std::optional<QString> resolve(const QString &name) const;

    // 0 when the folder exists afterwards, -1 otherwise; a failed creation throws std::runtime_error.
    int makeDir(const QString &path) const;
    // Writes data at byte offset of a file whose whole size is fileSize; 0 or -1.
    int uploadBlock(const QString &fileName, qint64 offset, const QByteArray &data, qint64 fileSize) const;
    // Block sequence (from 1) of 65536 bytes; 0 with the bytes, or -1 (missing file,
    // refused name, block number below 1). A file a writer holds throws std::runtime_error.
    int downloadBlock(const QString &fileName, int sequence, QByteArray &data, qint64 &fileSize) const;
    // 0 with a file's size; a folder answers the largest file an upload may announce.
    int getFileSizeCount(const QString &fileName, qint64 &fileSize) const;
    // 0 when deleted or already missing, -1 when refused or failed.
    int deleteOne(const QString &fileName) const;

private:
    QString m_root;
    QString m_canonicalRoot;
    qint64 m_maxFileSize;
};

} // namespace zelkor::server
