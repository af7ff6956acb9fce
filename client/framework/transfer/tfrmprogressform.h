#pragma once
// TFrmProgressForm: the small borderless window on top that shows a running
// file transfer: a sky-blue title to drag it by, what is done, the file, the
// bytes moved, the time spent and left, and a bar. The creator's transfer
// handlers create, fill, show, close and free it; Tracking() builds such handlers.

#include "client/framework/transfer/ttransferthread.h"
#include "common/tzkrform.h"

class QLabel;
class QProgressBar;

namespace zelkor::client {

class TFrmProgressForm : public TZKRForm
{
    Q_OBJECT
public:
    explicit TFrmProgressForm(QWidget *parent = nullptr);
    ~TFrmProgressForm() override;

    // Fills the file, byte, time and bar from the transfer that sends a notice.
    void ShowTransfer(const TTransferThread &transfer);

    // "hh:mm:ss" of a number of seconds.
    static QString FormatSeconds(qint64 seconds);

    // Handlers that show a progress window titled title with the info text:
    // created and shown at the begin notice, filled at every progress notice,
    // closed and freed at the end; onEnd (may be empty) runs after that.
    static TransferHandlers Tracking(const QString &title, const QString &info, TransferHandler onEnd = {});

    QLabel *lblTitle = nullptr;
    QLabel *lblInfo = nullptr;
    QLabel *lblFile = nullptr;
    QLabel *lblProgress = nullptr;
    QLabel *lblTime = nullptr;
    QProgressBar *ProgressBar = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace zelkor::client
