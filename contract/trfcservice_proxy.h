#pragma once
// TRFCService_Proxy: the client's typed calls of the file-transfer service.
// The transfer threads share one proxy: the channel serves several callers at once.

#include "contract/operations.h"
#include "platform/rpc/proxy.h"

namespace zelkor::contract {

class TRFCService_Proxy
{
public:
    explicit TRFCService_Proxy(rpc::ClientChannel &channel, const QString &serviceName = RFCService::name());

    qint32 MakeDir(const QString &Path);
    qint32 UploadBlock(const QString &FileName, qint64 Sequence, const QByteArray &FileData, qint64 FileSize);
    qint32 DownloadBlock(const QString &FileName, qint64 Sequence, QByteArray &FileData, qint64 &FileSize);
    qint32 GetFileSizeCount(const QString &FileName, qint64 &AFileSize);
    qint32 DeleteOne(const QString &FileName);

private:
    rpc::Proxy<RFCService> m_proxy;
};

} // namespace zelkor::contract
