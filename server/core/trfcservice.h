#pragma once
// TRFCService: the server's file-transfer service, from a pool of four, on the
// core's document store. Its operations need a logged-in session (the
// dispatcher's login check), and every name is kept inside the document root
// and inside the folder of the session's account ("\" + account name).

#include "contract/irfcservice.h"

namespace zelkor::server {

class ServerCore;

class TRFCService : public contract::IRFCService
{
public:
    explicit TRFCService(ServerCore &core) : m_core(core) {}

    qint32 MakeDir(const QString &Path) override;
    qint32 UploadBlock(const QString &FileName, const qint64 &Sequence, const QByteArray &FileData,
                       const qint64 &FileSize) override;
    qint32 DownloadBlock(const QString &FileName, const qint64 &Sequence, QByteArray &FileData, qint64 &FileSize) override;
    qint32 GetFileSizeCount(const QString &FileName, qint64 &AFileSize) override;
    qint32 DeleteOne(const QString &FileName) override;

private:
    bool insideOwnAccount(const QString &name) const;

    ServerCore &m_core;
};

} // namespace zelkor::server
