// The worker thread shared by the upload and the download of a document file.
#include "client/framework/transfer/ttransferthread.h"

#include "client/framework/data/tdm.h"
#include "client/framework/grid/gridhelpers.h"
#include "common/widgetsavailable.h"
#include "platform/rpc/rpcerror.h"

#include <QAbstractButton>
#include <QLocale>
#include <QMessageBox>
#include <QMutexLocker>

namespace zelkor::client {

// Runs a subclass's Execute() on a worker thread and passes its notices to the creator's handlers
// on the thread the object lives on. run() turns a normal return or a caught exception into a
// stored result, then gives the end notice. Notify() emits the signal, and the blocking connection
// holds the worker until Deliver() has called the handler; OnUiThread() blocks in the same way for
// message boxes and the report of a lost channel. Both need a running event loop on the object's
// thread and would deadlock if called from that thread. One mutex guards the state both threads
// use.
TTransferThread::TTransferThread(TDM &dm, const QString &sourceName, const QString &targetName,
                                 TransferHandlers handlers)
    : m_dm(dm), m_sourceName(sourceName), m_targetName(targetName), m_handlers(std::move(handlers))
{
    // The object lives on the creating (user-interface) thread: the notices run there.
    connect(this, &TTransferThread::notice, this, &TTransferThread::Deliver, Qt::BlockingQueuedConnection);
    // finished comes after run() has returned, so the object outlives the end notice. The deletion
    // then runs in the event loop of the object's thread; a plain pointer kept beyond the end
    // notice can go stale.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

TTransferThread::~TTransferThread() = default;

qint64 TTransferThread::TotalSize() const
{
    // The lock covers one value per call. Two getters called in a row are sure to match each other
    // while the worker waits in a notice, as it does during a handler.
    QMutexLocker lock(&m_mutex);
    return m_totalSize;
}

qint64 TTransferThread::DoneBytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_doneBytes;
}

QDateTime TTransferThread::StartTime() const
{
    QMutexLocker lock(&m_mutex);
    return m_startTime;
}

QString TTransferThread::CurrentFile() const
{
    QMutexLocker lock(&m_mutex);
    return m_currentFile;
}

int TTransferThread::NotifyKind() const
{
    QMutexLocker lock(&m_mutex);
    return m_notifyKind;
}

TTransferThread::Outcome TTransferThread::Result() const
{
    QMutexLocker lock(&m_mutex);
    return m_result;
}

QString TTransferThread::ErrorText() const
{
    QMutexLocker lock(&m_mutex);
    return m_errorText;
}

void TTransferThread::SetTotalSize(qint64 size)
{
    QMutexLocker lock(&m_mutex);
    m_totalSize = size;
}

void TTransferThread::AddDoneBytes(qint64 bytes)
{
    QMutexLocker lock(&m_mutex);
    m_doneBytes += bytes;
}

void TTransferThread::StartClock(const QString &currentFile)
{
    QMutexLocker lock(&m_mutex);
    // Count, start time and file change under one lock, so no reader pairs the new file with the
    // old count.
    m_doneBytes = 0;
    m_startTime = QDateTime::currentDateTime();
    m_currentFile = currentFile;
}

void TTransferThread::SetResult(Outcome outcome, const QString &errorText)
{
    QMutexLocker lock(&m_mutex);
    m_result = outcome;
    m_errorText = errorText;
}

void TTransferThread::run()
{
    try {
        Execute();
        // An Execute() that returns without setting a result counts as success, so a subclass must
        // set Cancelled, Failed and the like itself before it returns.
        if (Result() == Outcome::Running)
            SetResult(Outcome::Done);
    } catch (const rpc::RpcError &e) {
        // The data module's own failure handling has seen it already (the channel's observer).
        SetResult(Outcome::Failed, e.message());
    } catch (const std::exception &e) {
        // The text is taken as UTF-8, which is what TUploadThread's toStdString() messages hold.
        SetResult(Outcome::Failed, QString::fromUtf8(e.what()));
    }
    // Stands after the try block so that a caught failure reaches it too, with the result already
    // stored for the handler to read.
    Notify(NotifyEnd);
}

void TTransferThread::Notify(int kind)
{
    {
        // The inner block releases the mutex before the signal is emitted. The worker then waits
        // for a handler that calls the locking getters; holding the mutex here would deadlock both
        // threads.
        QMutexLocker lock(&m_mutex);
        m_notifyKind = kind;
    }
    emit notice(kind);
}

void TTransferThread::Deliver(int kind)
{
    const TransferHandler *handler = nullptr;
    switch (kind) {
    case NotifyBegin:
        handler = &m_handlers.OnTransferBegin;
        break;
    case NotifyProgress:
        handler = &m_handlers.OnTransferProgress;
        break;
    case NotifyEnd:
        handler = &m_handlers.OnTransferEnd;
        break;
    case NotifyCancel:
        handler = &m_handlers.OnTransferCancel;
        break;
    default:
        return;
    }
    // Calling an empty std::function would throw std::bad_function_call.
    if (*handler)
        (*handler)(this);
}

contract::TRFCService_Proxy &TTransferThread::RFC()
{
    if (!m_dm.ChannelActive()) {
        const rpc::RpcError error(rpc::RpcError::Kind::NoConnection,
                                  QStringLiteral("与应用服务器的连接已关闭"));
        // The data module decides what a lost channel means, as for a failed call.
        OnUiThread([this, &error] { m_dm.TcpChannelException(error); });
        // Unwinds Execute() on the worker, and run() records Failed with this text. The lambda
        // above may hold error by reference because OnUiThread() returns after it has run.
        throw error;
    }
    return m_dm.RFCService();
}

void TTransferThread::OnUiThread(const std::function<void()> &fn)
{
    QMetaObject::invokeMethod(this, fn, Qt::BlockingQueuedConnection);
}

QString TTransferThread::TooBigText(qint64 fileSize, qint64 limit)
{
    // A fixed locale keeps the digit grouping the same on every machine: 65536 reads 65,536.
    const QLocale locale(QLocale::Chinese, QLocale::China);
    const auto size = [&locale](qint64 bytes) {
        return QStringLiteral("%1（%2 字节）").arg(FormatFileSize(bytes), locale.toString(bytes));
    };
    return QStringLiteral("文件太大，不能上传！\n文件大小为 %1，服务器允许上传的文件最大为 %2。")
        .arg(size(fileSize), size(limit));
}

void TTransferThread::Warn(const QString &caption, const QString &text)
{
    OnUiThread([&caption, &text] {
        // Without widgets the warning is dropped and the worker goes on.
        if (!WidgetsAvailable())
            return;
        QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
        box.exec();
    });
}

int TTransferThread::AskInUse(const QString &caption)
{
    // Stays the answer when no box can be shown, so a refused file ends the transfer instead of
    // being retried without end.
    int answer = QMessageBox::Abort;
    OnUiThread([&answer, &caption] {
        if (!WidgetsAvailable())
            return;
        QMessageBox box(QMessageBox::Warning, caption, QString::fromUtf8(kInUseText),
                        QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore);
        box.button(QMessageBox::Abort)->setText(QStringLiteral("中止(&A)"));
        box.button(QMessageBox::Retry)->setText(QStringLiteral("重试(&R)"));
        box.button(QMessageBox::Ignore)->setText(QStringLiteral("忽略(&I)"));
        answer = box.exec();
    });
    return answer;
}

} // namespace zelkor::client
