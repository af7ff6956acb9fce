// The download of a document file.
#include "client/framework/transfer/tdownloadthread.h"

#include "client/framework/data/tdm.h"
#include "common/msgform.h"

#include <QMessageBox>
#include <QSaveFile>

namespace zelkor::client {

// Copies one server file to a local path in numbered blocks. Create builds the thread and starts
// it; Execute asks the size, sends the begin notice, opens the target, then alternates between
// writing a block and fetching the next until the written bytes equal the file's size, and
// commits. Each early return records its outcome first.
TDownloadThread *TDownloadThread::Create(TDM &dm, const QString &sourceName, const QString &targetName,
                                         TransferHandlers handlers)
{
    auto *thread = new TDownloadThread(dm, sourceName, targetName, std::move(handlers));
    thread->start();
    return thread;
}

void TDownloadThread::Execute()
{
    qint64 totalSize = 0;
    // Asked before the begin notice and before the target is opened, so a missing file causes
    // neither.
    if (RFC().GetFileSizeCount(SourceName(), totalSize) != 0) {
        SetResult(Outcome::Missing, QString::fromUtf8(kMissingText));
        OnUiThread([] { ShowMsg(QString::fromUtf8(kMissingText), 1); });
        return;
    }
    SetTotalSize(totalSize);
    StartClock(SourceName());
    Notify(NotifyBegin);

    // Not committed, the temporary file goes when `target` does.
    QSaveFile target(TargetName());
    while (!target.open(QIODevice::WriteOnly)) {
        switch (AskInUse(QStringLiteral("下载提示"))) {
        case QMessageBox::Retry:
            continue;
        case QMessageBox::Ignore:
            // Ignoring counts the whole size as done although nothing is written.
            AddDoneBytes(totalSize);
            SetResult(Outcome::Ignored);
            Notify(NotifyProgress);
            return;
        default:
            requestInterruption();
            SetResult(Outcome::Aborted);
            return;
        }
    }

    auto fail = [this](const QString &text) { SetResult(Outcome::Failed, text); };
    qint64 blockNumber = 1;
    qint64 offset = 0;
    qint64 fileSize = 0;
    QByteArray data;
    // The first block is fetched ahead of the loop because it brings fileSize. For an empty file
    // the loop is skipped and the commit leaves an empty target.
    if (RFC().DownloadBlock(SourceName(), blockNumber, data, fileSize) != 0)
        return fail(QString::fromUtf8(kMissingText));
    // The file may have changed since its size was asked: the first block's size counts.
    SetTotalSize(fileSize);
    while (offset < fileSize) {
        // Looked at before each write: a cancel made during the last block's progress notice comes
        // too late, and the file is still committed.
        if (isInterruptionRequested()) {
            SetResult(Outcome::Cancelled);
            Notify(NotifyCancel);
            return;
        }
        // A file that vanished or shrank on the server ends the blocks early.
        if (data.isEmpty() || offset + data.size() > fileSize)
            return fail(QStringLiteral("服务器上的文件在下载过程中已改变：%1").arg(SourceName()));
        if (target.write(data) != data.size())
            return fail(QStringLiteral("写入文件失败：%1").arg(target.errorString()));
        ++blockNumber;
        offset += data.size();
        AddDoneBytes(data.size());
        data.clear();
        Notify(NotifyProgress);
        // Leaves before a block past the end is asked for: a file of one block and one byte
        // fetches blocks 1 and 2, not 3.
        if (offset == fileSize)
            break;
        qint64 nextSize = 0;
        if (RFC().DownloadBlock(SourceName(), blockNumber, data, nextSize) != 0 || nextSize != fileSize)
            return fail(QStringLiteral("服务器上的文件在下载过程中已改变：%1").arg(SourceName()));
    }
    if (!target.commit())
        return fail(QStringLiteral("写入文件失败：%1").arg(target.errorString()));
}

} // namespace zelkor::client
