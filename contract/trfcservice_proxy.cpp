// TRFCService_Proxy: one declared call per method.
#include "contract/trfcservice_proxy.h"

#include "contract/constants.h"

namespace zelkor::contract {

TRFCService_Proxy::TRFCService_Proxy(rpc::ClientChannel &channel, const QString &serviceName)
    : m_proxy(channel, kLibraryName, serviceName)
{
}

qint32 TRFCService_Proxy::MakeDir(const QString &Path) { return m_proxy.call<rfc::MakeDir>(Path); }

qint32 TRFCService_Proxy::UploadBlock(const QString &FileName, qint64 Sequence, const QByteArray &FileData, qint64 FileSize)
{
    return m_proxy.call<rfc::UploadBlock>(FileName, Sequence, FileData, FileSize);
}

qint32 TRFCService_Proxy::DownloadBlock(const QString &FileName, qint64 Sequence, QByteArray &FileData, qint64 &FileSize)
{
    return m_proxy.call<rfc::DownloadBlock>(FileName, Sequence, FileData, FileSize);
}

qint32 TRFCService_Proxy::GetFileSizeCount(const QString &FileName, qint64 &AFileSize)
{
    return m_proxy.call<rfc::GetFileSizeCount>(FileName, AFileSize);
}

qint32 TRFCService_Proxy::DeleteOne(const QString &FileName) { return m_proxy.call<rfc::DeleteOne>(FileName); }

} // namespace zelkor::contract
