// The file-transfer service on the document store.
#include "server/core/trfcservice.h"

#include "platform/rpc/callcontext.h"
#include "platform/rpc/session.h"
#include "server/core/servercore.h"

#include <QDir>

#include <limits>

namespace zelkor::server {

// The session's account owns the folder "\" + its name; every name a call
// carries must lie inside it, so one account never reaches another's files.
bool TRFCService::insideOwnAccount(const QString &name) const
{
    const auto account = m_core.sessionAccount(context().session().get());
    if (!account || account->accountName.isEmpty())
        return false;
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    path = QDir::cleanPath(QStringLiteral("/") + path);
    const QString own = QStringLiteral("/") + account->accountName;
    return path.compare(own, Qt::CaseInsensitive) == 0
        || path.startsWith(own + QLatin1Char('/'), Qt::CaseInsensitive);
}

qint32 TRFCService::MakeDir(const QString &Path)
{
    if (!insideOwnAccount(Path))
        return -1;
    return m_core.documents().makeDir(Path);
}

qint32 TRFCService::UploadBlock(const QString &FileName, const qint64 &Sequence, const QByteArray &FileData,
                                const qint64 &FileSize)
{
    if (!insideOwnAccount(FileName))
        return -1;
    // Sequence carries the block's byte offset; the upload belongs to the session.
    const QString owner = context().session()->id();
    const qint32 result = m_core.documents().uploadBlock(FileName, Sequence, FileData, FileSize, owner);
    // A session that ended while its block was written has nobody to finish the upload.
    if (!m_core.sessions().find(owner))
        m_core.documents().abandonUploadsOf(owner);
    return result;
}

qint32 TRFCService::DownloadBlock(const QString &FileName, const qint64 &Sequence, QByteArray &FileData,
                                  qint64 &FileSize)
{
    FileData.clear();
    FileSize = 0;
    if (Sequence < 1 || Sequence > std::numeric_limits<int>::max())
        return -1;
    if (!insideOwnAccount(FileName))
        return -1;
    return m_core.documents().downloadBlock(FileName, int(Sequence), FileData, FileSize);
}

qint32 TRFCService::GetFileSizeCount(const QString &FileName, qint64 &AFileSize)
{
    AFileSize = 0;
    if (!insideOwnAccount(FileName))
        return -1;
    return m_core.documents().getFileSizeCount(FileName, AFileSize, context().session()->id());
}

qint32 TRFCService::DeleteOne(const QString &FileName)
{
    if (!insideOwnAccount(FileName))
        return -1;
    return m_core.documents().deleteOne(FileName);
}

} // namespace zelkor::server
