// The birthday notice.
#include "client/customers/tfrmremfrm.h"

#include "client/framework/data/actionguard.h"

#include "client/customers/tfrmshowbirthinfo.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <memory>

namespace zelkor::client {

namespace {

// Shows small notices with birthday counts and moves them with timers. ShowBirthdayToast creates a
// notice, gives it the counts and places it at the left edge; the slide-in timer then brings it
// into view, the stay timer waits, and the slide-out timer takes it away and closes it, which also
// deletes it. m_left and m_step carry position and speed from tick to tick. A list button starts
// the slide-out, runs the list dialog and then makes a fresh notice.
constexpr int kWidth = 300;
constexpr int kHeight = 242;
constexpr int kSlideMs = 15;
constexpr int kStayMs = 10000;

// Holds plain pointers, added by the constructor and taken out by the destructor, so an entry
// lasts as long as its notice.
QList<TFrmRemFrm *> &openNotices()
{
    static QList<TFrmRemFrm *> notices;
    return notices;
}

QRect workArea()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

} // namespace

TFrmRemFrm::TFrmRemFrm()
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("FrmRemFrm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("生日提醒"));
    setFixedSize(kWidth, kHeight);
    const QScreen *screen = QGuiApplication::primaryScreen();
    m_left = -kWidth;
    move(m_left, (screen ? screen->geometry().height() : 768) + 300);
    openNotices().append(this);

    auto *grid = new QGridLayout(this);
    const auto row = [this, grid](int r, const QString &caption, QLabel *&count, QPushButton *&button, int window) {
        grid->addWidget(new QLabel(caption, this), r, 0);
        count = new QLabel(this);
        grid->addWidget(count, r, 1);
        button = new QPushButton(QStringLiteral("查看"), this);
        grid->addWidget(button, r, 2);
        connect(button, &QPushButton::clicked, this, Guarded([this, window] { showList(window); }));
    };
    row(0, QStringLiteral("今天的生日人数："), lblToday, btnToday, 0);
    row(1, QStringLiteral("明天的生日人数："), lblTomorrow, btnTomorrow, 1);
    row(2, QStringLiteral("未来七天内生日："), lblNextSeven, btnNextSeven, 2);
    btnToday->setObjectName(QStringLiteral("btnToday"));
    btnTomorrow->setObjectName(QStringLiteral("btnTomorrow"));
    btnNextSeven->setObjectName(QStringLiteral("btnNextSeven"));
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    grid->addWidget(btnClose, 3, 2);
    connect(btnClose, &QPushButton::clicked, this, &TFrmRemFrm::StartHiding);

    tmrSlideIn = new QTimer(this);
    tmrSlideIn->setInterval(kSlideMs);
    connect(tmrSlideIn, &QTimer::timeout, this, &TFrmRemFrm::slideIn);
    tmrSlideOut = new QTimer(this);
    tmrSlideOut->setInterval(kSlideMs);
    connect(tmrSlideOut, &QTimer::timeout, this, &TFrmRemFrm::slideOut);
    tmrStay = new QTimer(this);
    tmrStay->setSingleShot(true);
    tmrStay->setInterval(kStayMs);
    connect(tmrStay, &QTimer::timeout, this, &TFrmRemFrm::StartHiding);
    tmrSlideIn->start();
}

TFrmRemFrm::~TFrmRemFrm()
{
    openNotices().removeAll(this);
}

const QList<TFrmRemFrm *> &TFrmRemFrm::OpenNotices()
{
    return openNotices();
}

void TFrmRemFrm::FreeOpenNotices()
{
    // Works on a copy because each delete runs the destructor, which removes the notice from the
    // shared list during the loop.
    const QList<TFrmRemFrm *> notices = openNotices();
    for (TFrmRemFrm *notice : notices)
        delete notice;
}

void TFrmRemFrm::SetCounts(int today, int tomorrow, int nextSevenDays)
{
    m_counts[0] = today;
    m_counts[1] = tomorrow;
    m_counts[2] = nextSevenDays;
    btnToday->setVisible(today != 0);
    btnTomorrow->setVisible(tomorrow != 0);
    btnNextSeven->setVisible(nextSevenDays != 0);
    lblToday->setText(QString::number(today));
    lblTomorrow->setText(QString::number(tomorrow));
    lblNextSeven->setText(QString::number(nextSevenDays));
}

void TFrmRemFrm::StartShowing()
{
    show();
    // Above other windows only while it appears; then it may be covered.
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    // Changing a window flag hides the widget in Qt, so it has to be shown again.
    show();
    const QRect area = workArea();
    // With a work area starting at 0 and a width of 300 this is -299, so one pixel column is
    // already on screen.
    m_left = area.left() - width() + 1;
    move(m_left, (area.bottom() - height()) / 2);
    tmrStay->setInterval(kStayMs);
}

void TFrmRemFrm::slideIn()
{
    ++m_step;
    const int left = workArea().left();
    if (m_left >= left) {
        tmrSlideIn->stop();
        tmrStay->start();
        return;
    }
    // speed() grows with m_step: 1 pixel at step 1, 2 at step 4 (4 * 3 / 11 + 1). The min keeps
    // the last jump from passing the edge.
    m_left = std::min(m_left + speed(), left);
    move(m_left, y());
}

// Can interrupt the slide-in or the stay. m_step is kept, so the slide-out starts near the speed
// reached and slows down, but never below 1 pixel a tick, so it still finishes.
void TFrmRemFrm::StartHiding()
{
    tmrSlideIn->stop();
    tmrStay->stop();
    tmrSlideOut->start();
}

void TFrmRemFrm::slideOut()
{
    if (m_step > 0)
        --m_step;
    // The position is kept here: a platform may hold a window inside the screen.
    m_left -= speed();
    move(m_left, y());
    if (m_left <= workArea().left() - width() + 2) {
        tmrSlideOut->stop();
        close();
    }
}

void TFrmRemFrm::showList(int window)
{
    StartHiding();
    // Copied because exec() runs an event loop in which this notice can finish sliding out and be
    // deleted; no member may be used after it.
    const int today = m_counts[0], tomorrow = m_counts[1], next = m_counts[2];
    {
        auto list = std::make_unique<TFrmShowBirthInfo>();
        list->LoadBirthdays(window);
        list->exec();
    }
    ShowBirthdayToast(today, tomorrow, next);
}

void ShowBirthdayToast(int today, int tomorrow, int nextSevenDays)
{
    // A static initialiser runs once, so the quit signal is connected a single time however many
    // notices are shown.
    static const bool freedAtExit = [] {
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, [] { TFrmRemFrm::FreeOpenNotices(); });
        return true;
    }();
    Q_UNUSED(freedAtExit);
    auto *notice = new TFrmRemFrm;
    notice->SetCounts(today, tomorrow, nextSevenDays);
    notice->StartShowing();
}

} // namespace zelkor::client
