/*
 * Shows a small notice for one call, animated by three timers that hand over to each other. The
 * constructor starts TimerIn, which raises the window until it rests on the work area's bottom
 * edge; TimerStay then holds it, and TimerOut lowers it and closes it, which deletes it. A click
 * on the notice or its close button joins at startSlideOut from whichever phase is running. Both
 * slides share m_step, so the way down begins at the speed the way up had reached.
 */
#include "client/telephony/tfrmcallmsg.h"

#include "client/framework/mainwindow/tfrmmainform.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

namespace zelkor::client {

TFrmCallMsg::TFrmCallMsg(QWidget *parent) : TZKRForm(parent)
{
    setObjectName(QStringLiteral("TFrmCallMsg"));
    setWindowTitle(QStringLiteral("来电信息"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Together with WA_ShowWithoutActivating, these flags let the notice appear above other
    // windows without taking the keyboard from the one in use.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    FormCreate();
    setFixedSize(296, 116);
    setStyleSheet(QStringLiteral("TFrmCallMsg { background: #fff8dc; border: 1px solid #a0a0a0; }"));
    auto *layout = new QGridLayout(this);
    auto *title = new QLabel(QStringLiteral("来电信息"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    btnClose = new QToolButton(this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setIcon(QIcon::fromTheme(QStringLiteral("window-close")));
    btnClose->setAutoRaise(true);
    lbCall_Phone = new QLabel(this);
    lbCall_Phone->setObjectName(QStringLiteral("lbCall_Phone"));
    lbCall_Phone->setFont(bold);
    lbLinkName = new QLabel(this);
    lbLinkName->setObjectName(QStringLiteral("lbLinkName"));
    layout->addWidget(title, 0, 0);
    layout->addWidget(btnClose, 0, 1, Qt::AlignRight);
    layout->addWidget(lbCall_Phone, 1, 0, 1, 2);
    layout->addWidget(lbLinkName, 2, 0, 1, 2);
    // The labels let mouse presses through to the form, so a click on the text reaches
    // mousePressEvent. btnClose keeps its own presses, so closing the notice does not open the
    // calling window.
    for (QLabel *label : {title, lbCall_Phone, lbLinkName})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(btnClose, &QToolButton::clicked, this, &TFrmCallMsg::startSlideOut);
    move(-300, workArea().bottom() + 300);
    CreateTimers();
    TimerIn->start();
}

TFrmCallMsg::~TFrmCallMsg() = default;

void TFrmCallMsg::CreateTimers()
{
    const auto timer = [this](const char *name, int interval, void (TFrmCallMsg::*tick)()) {
        auto *t = new QTimer(this);
        t->setObjectName(QLatin1String(name));
        t->setInterval(interval);
        connect(t, &QTimer::timeout, this, tick);
        return t;
    };
    TimerIn = timer("TimerIn", 15, &TFrmCallMsg::TimerInTimer);
    TimerOut = timer("TimerOut", 15, &TFrmCallMsg::TimerOutTimer);
    TimerStay = timer("TimerStay", 5000, &TFrmCallMsg::TimerStayTimer);
}

QRect TFrmCallMsg::workArea() const
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

void TFrmCallMsg::showEvent(QShowEvent *event)
{
    TZKRForm::showEvent(event);
    const QRect area = workArea();
    // right() is the last pixel inside the area, hence the + 1: with right() 1919 and width 296, x
    // is 1624 and the window ends flush at the edge.
    move(area.right() + 1 - width(), area.bottom());
}

void TFrmCallMsg::TimerInTimer()
{
    ++m_step;
    // Integer arithmetic makes the slide accelerate: step 1 moves 1 pixel, step 4 moves 2 and step
    // 11 moves 4.
    m_speed = m_step * 3 / 11 + 1;
    const int bottom = workArea().bottom();
    if (geometry().bottom() > bottom) {
        // The lower limit for y keeps a fast last step from overshooting; there the window's
        // bottom equals the area's bottom, and the next tick starts the stay.
        move(x(), std::max(y() - m_speed, bottom + 1 - height()));
        return;
    }
    TimerIn->stop();
    TimerStay->start();
}

void TFrmCallMsg::TimerStayTimer()
{
    startSlideOut();
}

void TFrmCallMsg::startSlideOut()
{
    TimerIn->stop();
    TimerStay->stop();
    TimerOut->start();
}

void TFrmCallMsg::TimerOutTimer()
{
    // Counting down slows the slide, but the speed stays at least 1 at step 0, so the window still
    // gets out of the area.
    if (m_step > 0)
        --m_step;
    m_speed = m_step * 3 / 11 + 1;
    move(x(), y() + m_speed);
    if (y() >= workArea().bottom()) {
        TimerOut->stop();
        close();
    }
}

void TFrmCallMsg::ToastClick()
{
    startSlideOut();
    if (FrmMainForm)
        FrmMainForm->ShowCallingWindow(CallNumber);
}

void TFrmCallMsg::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        ToastClick();
    TZKRForm::mousePressEvent(event);
}

void TFrmCallMsg::closeEvent(QCloseEvent *event)
{
    // The closed window lives until its deferred deletion, so no timer may tick in between.
    TimerIn->stop();
    TimerOut->stop();
    TimerStay->stop();
    TZKRForm::closeEvent(event);
}

} // namespace zelkor::client
