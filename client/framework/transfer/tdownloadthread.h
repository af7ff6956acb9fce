#pragma once
// TDownloadThread: fetches a file of the server's document folder into a local
// file block by block (blocks are numbered from 1), on a worker thread of its
// own. The bytes go to a temporary file beside the target that replaces the
// target only when every byte has arrived: a failed, cancelled or aborted
// download leaves the target as it was and no partial file behind.

#include "client/framework/transfer/ttransferthread.h"

namespace zelkor::client {

class TDownloadThread : public TTransferThread
{
    Q_OBJECT
public:
    // Starts at once and frees itself after the end notice. sourceName: the
    // server path; targetName: the local path.
    static TDownloadThread *Create(TDM &dm, const QString &sourceName, const QString &targetName,
                                   TransferHandlers handlers);

    static constexpr const char *kMissingText = "下载文件出错，请检查文件是否存在，或者是否被占用！";

protected:
    void Execute() override;

private:
    using TTransferThread::TTransferThread;
};

} // namespace zelkor::client
