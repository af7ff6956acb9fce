#pragma once
// TTransferThread: what the upload and the download of a document file share.
// A transfer moves one file in blocks of 65536 bytes through the data module's
// file-transfer proxy on a worker thread of its own. It reports its begin,
// progress, end and cancellation as notices: each is a queued signal to the
// thread object, which lives on the user-interface thread and runs the
// creator's handler there while the worker waits, so a handler reads the
// sender's sizes and times safely. The end notice always comes, after a
// failure too; after it the object frees itself.

#include <QDateTime>
#include <QMutex>
#include <QString>
#include <QThread>

#include <functional>

namespace zelkor::contract {
class TRFCService_Proxy;
}

namespace zelkor::client {

class TDM;
class TTransferThread;

using TransferHandler = std::function<void(TTransferThread *sender)>;

// The creator's handlers; an empty one is skipped.
struct TransferHandlers {
    TransferHandler OnTransferBegin;
    TransferHandler OnTransferProgress;
    TransferHandler OnTransferEnd;
    TransferHandler OnTransferCancel;
};

class TTransferThread : public QThread
{
    Q_OBJECT
public:
    static constexpr qint64 kBlockSize = 65536;

    enum NotifyKinds { NotifyBegin = 0, NotifyProgress = 1, NotifyEnd = 2, NotifyCancel = 3 };

    // How the transfer ended, for the end handler.
    enum class Outcome {
        Running,
        Done,       // every byte moved (a download's file is in place)
        Failed,     // channel, server or local file error; see ErrorText()
        Missing,    // the server file does not exist
        Cancelled,  // Cancel() was called
        Aborted,    // the user chose Abort on a refused file
        Ignored,    // the user chose Ignore on a refused file: the rest counts as done but was not moved
    };

    ~TTransferThread() override;

    QString SourceName() const { return m_sourceName; }
    QString TargetName() const { return m_targetName; }

    qint64 TotalSize() const;
    qint64 DoneBytes() const;
    QDateTime StartTime() const;
    QString CurrentFile() const;
    int NotifyKind() const;
    Outcome Result() const;
    QString ErrorText() const;

    // Asks the worker to stop before its next block: notice 3, then the end.
    void Cancel() { requestInterruption(); }

    // The box of a refused file, as the user answers it on the user-interface thread.
    static constexpr const char *kInUseText = "该文件正在使用，不能覆盖！";
    // The box of a file larger than the server takes: the file's size, then the limit.
    static QString TooBigText(qint64 fileSize, qint64 limit);

signals:
    // Emitted on the worker, delivered on the user-interface thread; the worker waits.
    void notice(int kind);

protected:
    TTransferThread(TDM &dm, const QString &sourceName, const QString &targetName, TransferHandlers handlers);

    // The transfer itself; failures may throw. run() gives the end notice after it.
    virtual void Execute() = 0;

    void run() final;

    // Gives a notice and waits until its handler has run.
    void Notify(int kind);
    // The file-transfer proxy, once the channel is known to be connected: a
    // transfer never opens a new connection, which would carry no session.
    contract::TRFCService_Proxy &RFC();
    // The Abort/Retry/Ignore box with this caption, answered on the user-interface thread.
    int AskInUse(const QString &caption);
    // A warning box with only OK, shown on the user-interface thread.
    void Warn(const QString &caption, const QString &text);
    // Runs fn on the user-interface thread and waits for it.
    void OnUiThread(const std::function<void()> &fn);

    void SetTotalSize(qint64 size);
    void AddDoneBytes(qint64 bytes);
    void StartClock(const QString &currentFile);
    void SetResult(Outcome outcome, const QString &errorText = QString());

private:
    void Deliver(int kind);

    TDM &m_dm;
    const QString m_sourceName;
    const QString m_targetName;
    const TransferHandlers m_handlers;

    mutable QMutex m_mutex;
    qint64 m_totalSize = 0;
    qint64 m_doneBytes = 0;
    QDateTime m_startTime;
    QString m_currentFile;
    int m_notifyKind = NotifyBegin;
    Outcome m_result = Outcome::Running;
    QString m_errorText;
};

} // namespace zelkor::client
