#pragma once
// TFrmCallMsg: the call toast ("来电信息"), a small top-most window that
// slides up at the bottom right of the screen's work area, stays five
// seconds and slides down again. A click on it opens the incoming-call
// window for its number. Closing frees it; the main window makes a new one
// for the next call.

#include "common/tzkrform.h"

class QLabel;
class QTimer;
class QToolButton;

namespace zelkor::client {

class TFrmCallMsg : public TZKRForm
{
    Q_OBJECT
    Q_PROPERTY(QString CallNumber MEMBER CallNumber)
public:
    explicit TFrmCallMsg(QWidget *parent = nullptr);
    ~TFrmCallMsg() override;

    QString CallNumber;
    QLabel *lbCall_Phone = nullptr;
    QLabel *lbLinkName = nullptr;
    QToolButton *btnClose = nullptr;
    QTimer *TimerIn = nullptr;
    QTimer *TimerOut = nullptr;
    QTimer *TimerStay = nullptr;

    void TimerInTimer();
    void TimerOutTimer();
    void TimerStayTimer();
    // A click on the toast: it slides out and the incoming-call window shows the number.
    void ToastClick();
    int Speed() const { return m_speed; }

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void CreateTimers();
    void startSlideOut();
    QRect workArea() const;

    int m_step = 0;
    int m_speed = 0;
};

} // namespace zelkor::client
