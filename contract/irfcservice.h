#pragma once
// IRFCService: the server's side of the file-transfer service.

#include "contract/operations.h"
#include "platform/rpc/serviceobject.h"

namespace zelkor::contract {

class IRFCService : public rpc::ServiceObject
{
public:
    virtual qint32 MakeDir(const QString &Path) = 0;
    virtual qint32 UploadBlock(const QString &FileName, const qint64 &Sequence, const QByteArray &FileData,
                               const qint64 &FileSize) = 0;
    virtual qint32 DownloadBlock(const QString &FileName, const qint64 &Sequence, QByteArray &FileData,
                                 qint64 &FileSize) = 0;
    virtual qint32 GetFileSizeCount(const QString &FileName, qint64 &AFileSize) = 0;
    virtual qint32 DeleteOne(const QString &FileName) = 0;
};

} // namespace zelkor::contract
