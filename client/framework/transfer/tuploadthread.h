#pragma once
// TUploadThread: sends a local file to the server's document folder block by
// block (the block's byte offset names its place), on a worker thread of its own.

#include "client/framework/transfer/ttransferthread.h"

class QFile;

namespace zelkor::client {

class TUploadThread : public TTransferThread
{
    Q_OBJECT
public:
    // Starts at once and frees itself after the end notice. sourceName: the
    // local path; targetName: the server path, "\" followed by folders and name.
    static TUploadThread *Create(TDM &dm, const QString &sourceName, const QString &targetName,
                                 TransferHandlers handlers);

    // Block n (from 1) of a file of size fileSize: empty when its offset is at
    // or past the end. Throws when the file gives fewer bytes than it should.
    static QByteArray ReadBlock(QFile &file, qint64 blockNumber, qint64 fileSize);

protected:
    void Execute() override;

private:
    using TTransferThread::TTransferThread;

    // The largest file the server takes in the target's folder; -1 when it does not say.
    qint64 UploadLimit();
};

} // namespace zelkor::client
