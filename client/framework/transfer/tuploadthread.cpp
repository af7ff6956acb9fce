// The upload of a document file.
#include "client/framework/transfer/tuploadthread.h"

#include "client/framework/data/tdm.h"

#include <QFile>
#include <QMessageBox>

#include <algorithm>
#include <stdexcept>

namespace zelkor::client {

TUploadThread *TUploadThread::Create(TDM &dm, const QString &sourceName, const QString &targetName,
                                     TransferHandlers handlers)
{
    auto *thread = new TUploadThread(dm, sourceName, targetName, std::move(handlers));
    thread->start();
    return thread;
}

QByteArray TUploadThread::ReadBlock(QFile &file, qint64 blockNumber, qint64 fileSize)
{
    const qint64 offset = (blockNumber - 1) * kBlockSize;
    if (offset >= fileSize)
        return {};
    const qint64 length = std::min(kBlockSize, fileSize - offset);
    if (!file.seek(offset))
        throw std::runtime_error(QStringLiteral("读取文件失败：%1").arg(file.errorString()).toStdString());
    QByteArray block = file.read(length);
    // A file cut short while it is sent must not go up padded or half.
    if (block.size() != length)
        throw std::runtime_error(QStringLiteral("读取文件失败：%1").arg(file.fileName()).toStdString());
    return block;
}

qint64 TUploadThread::UploadLimit()
{
    // The server answers a folder's size count with the largest file it takes.
    const QString target = TargetName();
    const QString folder = target.left(std::max<qsizetype>(target.lastIndexOf(QLatin1Char('\\')), 0));
    qint64 limit = -1;
    if (folder.isEmpty() || RFC().GetFileSizeCount(folder, limit) != 0)
        return -1;
    return limit;
}

void TUploadThread::Execute()
{
    QFile file(SourceName());
    if (!file.open(QIODevice::ReadOnly)) {
        SetResult(Outcome::Failed, QStringLiteral("无法打开文件：%1").arg(file.errorString()));
        return;
    }
    const qint64 totalSize = file.size();
    SetTotalSize(totalSize);
    StartClock(TargetName());

    qint64 offset = 0;
    qint64 blockNumber = 1;
    Notify(NotifyBegin);
    QByteArray block = ReadBlock(file, blockNumber, totalSize);
    // An empty file still sends one empty block: it creates the server file (or
    // cuts an older one to nothing), so the upload leaves what was sent.
    bool sendEmpty = totalSize == 0;
    while (!block.isEmpty() || sendEmpty) {
        if (isInterruptionRequested()) {
            SetResult(Outcome::Cancelled);
            Notify(NotifyCancel);
            return;
        }
        if (RFC().UploadBlock(TargetName(), offset, block, totalSize) != 0) {
            // A refused first block may be a size the server does not take:
            // say so, rather than offer to retry what can never succeed.
            if (offset == 0) {
                const qint64 limit = UploadLimit();
                if (limit >= 0 && totalSize > limit) {
                    const QString text = TooBigText(totalSize, limit);
                    SetResult(Outcome::Failed, text);
                    Warn(QStringLiteral("上传提示"), text);
                    return;
                }
            }
            switch (AskInUse(QStringLiteral("上传提示"))) {
            case QMessageBox::Retry:
                continue;
            case QMessageBox::Ignore:
                AddDoneBytes(totalSize - offset);
                SetResult(Outcome::Ignored);
                Notify(NotifyProgress);
                return;
            default:
                requestInterruption();
                SetResult(Outcome::Aborted);
                return;
            }
        }
        sendEmpty = false;
        offset += block.size();
        ++blockNumber;
        AddDoneBytes(block.size());
        Notify(NotifyProgress);
        block = ReadBlock(file, blockNumber, totalSize);
    }
}

} // namespace zelkor::client
