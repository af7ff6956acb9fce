// The file-transfer service on the document store.
#include "server/core/trfcservice.h"

#include "server/core/servercore.h"

#include <limits>

namespace zelkor::server {

qint32 TRFCService::MakeDir(const QString &Path)
{
    return m_core.documents().makeDir(Path);
}

qint32 TRFCService::UploadBlock(const QString &FileName, const qint64 &Sequence, const QByteArray &FileData,
                                const qint64 &FileSize)
{
    // Sequence carries the block's byte offset.
    return m_core.documents().uploadBlock(FileName, Sequence, FileData, FileSize);
}

qint32 TRFCService::DownloadBlock(const QString &FileName, const qint64 &Sequence, QByteArray &FileData,
                                  qint64 &FileSize)
{
    FileData.clear();
    FileSize = 0;
    if (Sequence < 1 || Sequence > std::numeric_limits<int>::max())
        return -1;
    return m_core.documents().downloadBlock(FileName, int(Sequence), FileData, FileSize);
}

qint32 TRFCService::GetFileSizeCount(const QString &FileName, qint64 &AFileSize)
{
    AFileSize = 0;
    return m_core.documents().getFileSizeCount(FileName, AFileSize);
}

qint32 TRFCService::DeleteOne(const QString &FileName)
{
    return m_core.documents().deleteOne(FileName);
}

} // namespace zelkor::server
