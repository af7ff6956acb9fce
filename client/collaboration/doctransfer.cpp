// The document windows' file transfers and their progress window.
#include "client/collaboration/doctransfer.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/grid/gridhelpers.h"
#include "client/framework/transfer/tdownloadthread.h"
#include "client/framework/transfer/tfrmprogressform.h"
#include "client/framework/transfer/tuploadthread.h"
#include "common/msgform.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QProgressBar>
#include <QWindow>

#include <cmath>
#include <memory>

namespace zelkor::client::collaboration {

QString RemoteDocumentPath(const QString &account, const QDate &day, int operId, const QString &localFile)
{
    QString name = QFileInfo(localFile).fileName();
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return QStringLiteral("\\%1\\%2\\%3\\%4").arg(account, day.toString(QStringLiteral("yyyyMMdd")),
                                                 QString::number(operId), name);
}

QStringList RemoteDocumentFolders(const QString &remotePath)
{
    const QStringList parts = remotePath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    QStringList folders;
    QString path;
    for (int i = 0; i + 1 < parts.size() && i < 3; ++i) {
        path += QLatin1Char('\\') + parts[i];
        folders << path;
    }
    return folders;
}

QString NumberedName(const QString &remotePath, int n)
{
    if (n <= 1)
        return remotePath;
    const int slash = remotePath.lastIndexOf(QLatin1Char('\\'));
    const int dot = remotePath.lastIndexOf(QLatin1Char('.'));
    const int at = dot > slash + 1 ? dot : remotePath.size();
    return remotePath.left(at) + QStringLiteral(" (%1)").arg(n) + remotePath.mid(at);
}

QString DownloadTarget(const QString &folder, const QString &docName)
{
    QString name = docName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    name = name.section(QLatin1Char('/'), -1).trimmed();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("文档");
    return QDir(folder).filePath(name);
}

namespace {

qint64 atLeastOne(qint64 seconds)
{
    return std::max<qint64>(seconds, 1);
}

} // namespace

QString ProgressBytesText(qint64 done, qint64 total, qint64 elapsedSeconds)
{
    return QStringLiteral("%1 / %2 (%3B/秒)")
        .arg(FormatFileSize(done), FormatFileSize(total), FormatFileSize(done / atLeastOne(elapsedSeconds)));
}

QString ProgressTimeText(qint64 done, qint64 total, qint64 elapsedSeconds)
{
    const qint64 elapsed = atLeastOne(elapsedSeconds);
    const double speed = double(done) / double(elapsed);
    // Nothing moved yet: the time left is not known and shows as zero.
    const qint64 left = speed > 0 && total > done ? qint64(std::llround(double(total - done) / speed)) : 0;
    return QStringLiteral("耗时 %1, 剩余 %2")
        .arg(TFrmProgressForm::FormatSeconds(elapsed), TFrmProgressForm::FormatSeconds(left));
}

namespace {

struct Running {
    QPointer<TTransferThread> thread;
    QPointer<QObject> owner;
    QPointer<TFrmProgressForm> form;
    QPointer<QWidget> starter;  // the window of the owner
    bool active = false;
};

Running &current()
{
    static Running running;
    return running;
}

qint64 elapsedOf(const TTransferThread &t)
{
    return t.StartTime().isValid() ? t.StartTime().secsTo(QDateTime::currentDateTime()) : 0;
}

void fill(TFrmProgressForm &form, const TTransferThread &t)
{
    const qint64 total = t.TotalSize(), done = t.DoneBytes(), elapsed = elapsedOf(t);
    form.lblFile->setText(QFileInfo(QString(t.CurrentFile()).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName());
    form.lblProgress->setText(ProgressBytesText(done, total, elapsed));
    form.lblTime->setText(ProgressTimeText(done, total, elapsed));
    form.ProgressBar->setRange(0, int(std::min<qint64>(total / 1024, INT_MAX)));
    form.ProgressBar->setValue(int(std::min<qint64>(done / 1024, INT_MAX)));
}

// The system's own reason (Chinese); the channel's words stay in the log.
QString reasonToShow(const QString &errorText)
{
    for (const QChar c : errorText)
        if (c.unicode() >= 0x2E80)
            return errorText;
    return {};
}

// The window belongs to no other window, so a modal window open meanwhile
// (the document card runs modally) would block it, its 关闭 included: it is
// made a transient of the modal window it shows over, which keeps it usable
// without tying its life to that window. The window that started the transfer
// comes first when it is modal; a message box is passed over, since it closes
// before long and the window under it would block the progress window again.
void keepUsable(TFrmProgressForm &form, QWidget *starter)
{
    QWidget *host = starter && starter->isVisible() && starter->isModal() ? starter : QApplication::activeModalWidget();
    if (!host || host == &form || qobject_cast<QMessageBox *>(host) || !form.windowHandle() || !host->windowHandle())
        return;
    form.windowHandle()->setTransientParent(host->windowHandle());
}

// A transfer that failed keeps its window: it says so, what became of the
// file and how to go on, until the person closes it.
void showFailure(TFrmProgressForm &form, bool up, const QString &errorText, QWidget *starter)
{
    form.lblTitle->setText(up ? QStringLiteral("上传失败") : QStringLiteral("下载失败"));
    form.lblInfo->setText(up ? QStringLiteral("文件没有上传完成，服务器上没有保存这个文件。")
                             : QStringLiteral("文件没有下载完成，本机没有保存这个文件。"));
    const QString reason = reasonToShow(errorText);
    form.lblProgress->setText(reason.isEmpty() ? QStringLiteral("与应用服务器的传输已中断。") : reason);
    form.lblTime->setText(up ? QStringLiteral("请确认与应用服务器的连接正常（需要时重新登录）后，再次选择该文件上传。")
                             : QStringLiteral("请确认与应用服务器的连接正常（需要时重新登录）后，再次下载该文件。"));
    form.lblTime->setWordWrap(true);
    auto *close = new QPushButton(QStringLiteral("关闭"), &form);
    close->setObjectName(QStringLiteral("btnClose"));
    QObject::connect(close, &QPushButton::clicked, &form, &QWidget::close);
    if (auto *layout = qobject_cast<QBoxLayout *>(form.layout()))
        layout->addWidget(close, 0, Qt::AlignRight);
    // A child added to a window already shown waits for the event loop to be
    // shown, and the layout leaves it unplaced until then: it is shown now, so
    // that 关闭 stands where it belongs when the window turns into this one.
    close->show();
    form.setFixedSize(416, 190);
    form.layout()->activate();
    form.show();
    keepUsable(form, starter);
    form.raise();
}

} // namespace

bool DocTransfer::Running()
{
    return current().active;
}

bool DocTransfer::Start(Direction direction, const QString &source, const QString &target, QObject *owner,
                        EndHandler onEnd)
{
    if (current().active) {
        ShowMsg(QString::fromUtf8(kBusyText), 1);
        return false;
    }
    const bool up = direction == Direction::Upload;
    TransferHandlers handlers;
    handlers.OnTransferBegin = [up](TTransferThread *t) {
        auto *form = new TFrmProgressForm;
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->lblTitle->setText(up ? QStringLiteral("上传文件") : QStringLiteral("下载文件"));
        form->lblInfo->setText(up ? QStringLiteral("正在发送...") : QStringLiteral("正在接收..."));
        fill(*form, *t);
        form->lblTime->setText(QStringLiteral("耗时 00:00:00, 剩余 00:00:00"));
        form->show();
        keepUsable(*form, current().starter);
        current().form = form;
    };
    handlers.OnTransferProgress = [](TTransferThread *t) {
        if (current().form)
            fill(*current().form, *t);
    };
    handlers.OnTransferEnd = [onEnd, up](TTransferThread *t) {
        if (current().form) {
            if (t->Result() == TTransferThread::Outcome::Failed)
                showFailure(*current().form, up, t->ErrorText(), current().starter);
            else
                current().form->close();
        }
        const QPointer<QObject> owner = current().owner;
        current() = {};
        if (owner && onEnd)
            onEnd(t->Result(), t->ErrorText());
    };
    current().active = true;
    current().owner = owner;
    if (auto *widget = qobject_cast<QWidget *>(owner))
        current().starter = widget->window();
    current().thread = up ? static_cast<TTransferThread *>(TUploadThread::Create(*DM, source, target, handlers))
                          : static_cast<TTransferThread *>(TDownloadThread::Create(*DM, source, target, handlers));
    return true;
}

void DocTransfer::CancelFor(QObject *owner)
{
    if (!current().active || current().owner != owner)
        return;
    current().owner = nullptr;  // no notice reaches the closing window
    if (current().thread)
        current().thread->Cancel();
}

} // namespace zelkor::client::collaboration
