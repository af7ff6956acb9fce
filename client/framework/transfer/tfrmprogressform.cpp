// The progress window of a file transfer.
#include "client/framework/transfer/tfrmprogressform.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>

namespace zelkor::client {

// Lays out a small fixed-size window and turns the counters of a TTransferThread into its labels
// and bar. Tracking() returns closures that share one guarded pointer: the begin closure creates
// the window and stores it there, and the later ones refresh or close whatever the pointer still
// holds. TTransferThread runs these closures on the thread it lives on, so the widgets are not
// touched from the worker. The window has no frame, so a left press on lblTitle, caught by the
// event filter, starts the move.
TFrmProgressForm::TFrmProgressForm(QWidget *parent)
    : TZKRForm(parent)
{
    setBorderStyle(BorderStyle::None);
    // setWindowFlags() replaces the whole set of flags instead of adding to it, so dialog,
    // frameless and on-top must be given together.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowTitle(QStringLiteral("进度窗体"));
    setFixedSize(416, 135);

    auto *titlePanel = new QWidget(this);
    // A plain child widget does not paint its own background; without this the palette colour
    // below would not show.
    titlePanel->setAutoFillBackground(true);
    QPalette sky = titlePanel->palette();
    sky.setColor(QPalette::Window, QColor(0xA6, 0xCA, 0xF0));
    titlePanel->setPalette(sky);
    lblTitle = new QLabel(QStringLiteral("Sending"), titlePanel);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    // The press goes to the label, not to the form, so the form has to watch it. The panel's
    // margins around the label are outside this filter.
    lblTitle->installEventFilter(this);
    auto *titleLayout = new QVBoxLayout(titlePanel);
    titleLayout->setContentsMargins(6, 3, 6, 3);
    titleLayout->addWidget(lblTitle);

    lblInfo = new QLabel(QStringLiteral("下载文件"), this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblFile = new QLabel(QStringLiteral("文件名"), this);
    lblFile->setObjectName(QStringLiteral("lblFile"));
    lblFile->setWordWrap(true);
    lblProgress = new QLabel(QStringLiteral("已发送字节"), this);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    lblTime = new QLabel(QStringLiteral("耗时 00:00:00, 剩余 00:00:00"), this);
    lblTime->setObjectName(QStringLiteral("lblTime"));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(8, 4, 8, 6);
    body->setSpacing(2);
    body->addWidget(lblInfo);
    body->addWidget(lblFile);
    body->addWidget(lblProgress);
    body->addWidget(lblTime);
    body->addWidget(ProgressBar);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(titlePanel);
    layout->addLayout(body, 1);
}

TFrmProgressForm::~TFrmProgressForm() = default;

bool TFrmProgressForm::eventFilter(QObject *watched, QEvent *event)
{
    // A window without a frame is moved by pressing on its title.
    if (watched == lblTitle && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // windowHandle() is null until the native window exists. The press counts as handled
        // either way.
        if (QWindow *window = windowHandle())
            window->startSystemMove();
        return true;
    }
    return TZKRForm::eventFilter(watched, event);
}

QString TFrmProgressForm::FormatSeconds(qint64 seconds)
{
    // A clock set back during a transfer gives a negative span, shown as zero. 3725 seconds become
    // 01:02:05; from 100 hours on the first field just grows wider.
    seconds = std::max<qint64>(seconds, 0);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void TFrmProgressForm::ShowTransfer(const TTransferThread &transfer)
{
    const qint64 total = transfer.TotalSize();
    const qint64 done = transfer.DoneBytes();
    lblFile->setText(transfer.CurrentFile());
    lblProgress->setText(QStringLiteral("已发送字节 %1 / %2").arg(done).arg(total));
    // Before StartClock() the start time is invalid and no time counts as spent. With 10 s spent
    // and 250 of 1000 bytes done, the estimate below is 10 * 750 / 250 = 30 s.
    const qint64 spent = transfer.StartTime().isValid()
                             ? transfer.StartTime().secsTo(QDateTime::currentDateTime())
                             : 0;
    // The rest at the pace so far; unknown (zero) until a byte has moved.
    const qint64 left = done > 0 && total > done ? spent * (total - done) / done : 0;
    lblTime->setText(QStringLiteral("耗时 %1, 剩余 %2").arg(FormatSeconds(spent), FormatSeconds(left)));
    // An empty file shows a full bar, which also avoids dividing by zero. Multiplying first
    // matters in integer arithmetic: 1 of 3 bytes gives 33, not 0.
    ProgressBar->setValue(total > 0 ? int(std::min<qint64>(100, done * 100 / total)) : 100);
}

TransferHandlers TFrmProgressForm::Tracking(const QString &title, const QString &info, TransferHandler onEnd)
{
    // Copies of the handlers share this one pointer. It turns null by itself when the user closes
    // the window early, so later notices skip it.
    auto form = std::make_shared<QPointer<TFrmProgressForm>>();
    TransferHandlers handlers;
    handlers.OnTransferBegin = [form, title, info](TTransferThread *sender) {
        auto *window = new TFrmProgressForm;
        // The window has no parent to free it, so closing it must.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->lblTitle->setText(title);
        window->lblInfo->setText(info);
        window->ShowTransfer(*sender);
        window->show();
        *form = window;
    };
    handlers.OnTransferProgress = [form](TTransferThread *sender) {
        if (*form)
            (*form)->ShowTransfer(*sender);
    };
    handlers.OnTransferEnd = [form, onEnd](TTransferThread *sender) {
        // Closed before onEnd runs, so that a box opened there does not compete with a window that
        // stays on top.
        if (*form)
            (*form)->close();
        if (onEnd)
            onEnd(sender);
    };
    // OnTransferCancel stays empty: the end notice follows a cancellation and closes the window.
    return handlers;
}

} // namespace zelkor::client
