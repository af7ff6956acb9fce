#pragma once
// The shared please-wait window: ShowWaitForm puts it up (one at most) while a
// long synchronous call runs, CloseWaitForm takes it down. It is painted at
// once when shown, so it shows its text even though the user-interface thread
// is then blocked in the call and runs no event loop.

#include "common/tzkrform.h"

class QLabel;

namespace zelkor {

class TFrmWaitForm : public TZKRForm
{
    Q_OBJECT

public:
    static constexpr int kWidth = 381;
    static constexpr int kHeight = 69;

    explicit TFrmWaitForm(QWidget *parent = nullptr);

    QString CaptionText() const;
    void SetCaptionText(const QString &text);

    // Shows the window without taking the focus and paints it now.
    void ShowNow();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *lbCaption_ = nullptr;
};

// Creates the wait window when there is none, puts text into its caption and
// shows it, not modally. A second call while it is shown only replaces the text.
// Without widgets (the server run headless) there is nothing to show.
void ShowWaitForm(const QString &text);

// Closes and frees the wait window when there is one; otherwise does nothing.
void CloseWaitForm();

// The wait window now shown, or nullptr.
TFrmWaitForm *WaitForm();

} // namespace zelkor
