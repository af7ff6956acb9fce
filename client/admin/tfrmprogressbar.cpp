// The progress window.
#include "client/admin/tfrmprogressbar.h"

#include "client/admin/adminform.h"

#include "client/framework/data/failurereport.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QThread>
#include <QVBoxLayout>

namespace zelkor::client {

namespace {
// Keeps one progress window for a long run and drives it through three free functions:
// ShowProgressBar creates or reuses it, SetProgressBarPosition moves the bar, and CloseProgressBar
// deletes it. They share this guarded pointer, which turns null by itself when the window is
// destroyed, so that a later call finds no window instead of a dangling one. A run has to end with
// CloseProgressBar, which also takes back the wait cursor.
QPointer<TFrmProgressBar> g_progress;
}

TFrmProgressBar::TFrmProgressBar(QWidget *parent) : TZKRForm(parent)
{
    setObjectName(QStringLiteral("TFrmProgressBar"));
    setWindowTitle(QStringLiteral("进度条"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(410, 61);
    auto *layout = new QVBoxLayout(this);
    lbCaption = NewNamed<QLabel>("lbCaption", this);
    lbCaption->setStyleSheet(QStringLiteral("color: blue;"));
    cxProgressBar1 = NewNamed<QProgressBar>("cxProgressBar1", this);
    layout->addWidget(lbCaption);
    layout->addWidget(cxProgressBar1);
}

TFrmProgressBar *TFrmProgressBar::Instance()
{
    return g_progress;
}

void ShowProgressBar(const QString &caption, int maximum)
{
    try {
        if (!g_progress)
            g_progress = new TFrmProgressBar;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        g_progress->lbCaption->setText(caption);
        // With a maximum of 0 QProgressBar would show its endless busy look, so an empty run gets
        // the range 0 to 1.
        g_progress->cxProgressBar1->setMaximum(std::max(maximum, 1));
        g_progress->cxProgressBar1->setValue(0);
        g_progress->show();
        g_progress->shownFor.start();
    } catch (const std::exception &error) {
        delete g_progress;
        QApplication::restoreOverrideCursor();
        ReportFailure(QStringLiteral("显示进度条"), error, FailureAudience::Log);
    }
}

void SetProgressBarPosition(int position)
{
    if (!g_progress)
        return;
    g_progress->cxProgressBar1->setValue(position);
    // Pending window messages are handled every few milliseconds, not for every row:
    // the window stays live and a long run is not spent in the event loop.
    if (!g_progress->sinceEvents.isValid() || g_progress->sinceEvents.elapsed() >= kProgressEventsMs) {
        g_progress->sinceEvents.start();
        QApplication::processEvents();
    }
}

void CloseProgressBar()
{
    if (g_progress) {
        // A run that took 120 ms waits here for about 180 ms more, handling messages meanwhile so
        // that the window is painted.
        while (g_progress->shownFor.isValid() && g_progress->shownFor.elapsed() < kProgressMinimumMs) {
            QApplication::processEvents();
            QThread::msleep(1);
        }
        delete g_progress;
    }
    // Every ShowProgressBar pushes a cursor onto Qt's stack, so two shows before one close leave
    // two; the loop empties the stack.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

} // namespace zelkor::client
