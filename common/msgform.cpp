// The sliding corner notice and the registry of live notices.
#include "common/msgform.h"

#include "common/uilook.h"
#include "common/widgetsavailable.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <cstring>
#include <memory>

namespace zelkor {

namespace {

// Notices are created and freed from timer events, so the list is guarded.
struct NoticeRegistry
{
    QMutex lock;
    QList<TMsgForm *> live;
};

// Built on the first call, which comes from the first notice's constructor, so no static
// initialization order matters.
NoticeRegistry &noticeRegistry()
{
    static NoticeRegistry registry;
    return registry;
}

TMsgForm::Timings &noticeTimings()
{
    static TMsgForm::Timings timings;
    return timings;
}

// Notices still alive when the program ends are freed with it: when its event
// loop ends, and at the latest while the application object is destroyed (a
// program may end without quitting), since no widget may outlive it.
void freeLiveNotices()
{
    const QList<TMsgForm *> live = TMsgForm::LiveNotices();
    // The loop runs over a copy and without the lock: each destructor takes the registry lock
    // itself and removes its entry, so holding the non-recursive mutex here would deadlock. When
    // this runs a second time for the same application, the list is normally empty.
    for (TMsgForm *notice : live)
        delete notice;
}

void freeNoticesWithApplication()
{
    // The pointer clears itself when the application object is destroyed, so a later application
    // object in the same process is hooked again, even at the same address. Within one application
    // the hooks are installed once, however many notices are made.
    static QPointer<QCoreApplication> hookedApp;
    if (!qApp || hookedApp == qApp)
        return;
    hookedApp = qApp;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, &freeLiveNotices);
    qAddPostRoutine(&freeLiveNotices);
}

int workAreaBottom()
{
    // One past the last row: an area starting at 0 and 1040 high gives 1040, where QRect::bottom()
    // would give 1039.
    const QRect area = TMsgForm::WorkArea();
    return area.y() + area.height();
}

// start + i * (end - start) / width on each channel, in integers.
int gradientChannel(int start, int end, int column, int width)
{
    // Multiplying before dividing keeps the fraction until the end. The last column stays short of
    // end: from 255 to 128 over 273 columns, column 272 gives 255 - 126 = 129.
    return start + column * (end - start) / width;
}

QLabel *iconLabel(QWidget *parent, const char *name, QStyle::StandardPixmap pixmap)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(11, 11, 32, 32);
    label->setPixmap(parent->style()->standardIcon(pixmap).pixmap(32, 32));
    // The three icons share one place; the explicit hide keeps them hidden when the window is
    // shown, until applyKind picks one.
    label->hide();
    return label;
}

} // namespace

TMsgForm::TMsgForm(const QString &text, int kind)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
    , text_(text)
    , kind_(kind)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing is what frees a notice, so one that may be closed has to live on the heap.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);
    resize(kWidth, kHeight);
    // Parked off-screen until it is placed.
    const QScreen *screen = QGuiApplication::primaryScreen();
    // At x = -300 a window 273 wide ends at -27, left of the origin.
    move(-300, (screen ? screen->geometry().height() : 0) + 300);
    {
        NoticeRegistry &registry = noticeRegistry();
        QMutexLocker locker(&registry.lock);
        registry.live.append(this);
    }
    freeNoticesWithApplication();
    buildLabels();
    const Timings timings = CurrentTimings();
    slideInTimer_ = makeTimer(timings.stepMs, &TMsgForm::SlideInTick);
    slideOutTimer_ = makeTimer(timings.stepMs, &TMsgForm::SlideOutTick);
    // The 5000 ms are provisional: Popup sets the real display time, and the timer is started by
    // SlideInTick once the notice has risen.
    displayTimer_ = makeTimer(5000, &TMsgForm::SendBack);
    displayTimer_->setSingleShot(true);
    slideInTimer_->start();
    lblMsg_->setText(text_);
    applyKind();
}

TMsgForm::~TMsgForm()
{
    NoticeRegistry &registry = noticeRegistry();
    QMutexLocker locker(&registry.lock);
    // Runs for a notice that closed as well as for one freed at program end. It takes the lock, so
    // a caller must not hold it while deleting a notice.
    registry.live.removeOne(this);
}

QTimer *TMsgForm::makeTimer(int interval, void (TMsgForm::*tick)())
{
    // As a child of the notice the timer is freed with it, so no tick reaches a destroyed notice.
    auto *timer = new QTimer(this);
    timer->setInterval(interval);
    connect(timer, &QTimer::timeout, this, tick);
    return timer;
}

void TMsgForm::buildLabels()
{
    // Despite its name this label carries the header text, which applyKind replaces; the pictures
    // are in the img labels.
    lblIcon_ = new QLabel(QStringLiteral("提示信息"), this);
    lblIcon_->setObjectName(QStringLiteral("lblIcon"));
    lblIcon_->setFont(SongFont(14, true));
    lblIcon_->move(59, 16);

    auto *bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(59, 36, 200, 2);

    lblMsg_ = new QLabel(this);
    lblMsg_->setObjectName(QStringLiteral("lblMsg"));
    lblMsg_->setFont(SongFont(12));
    // Plain text shows markup in a message literally, and so matches what fitText measures.
    lblMsg_->setTextFormat(Qt::PlainText);
    lblMsg_->setWordWrap(true);
    lblMsg_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The label ends at 44 + 71 = 115 in a window 130 high; fitText grows both alike, so the 15
    // pixels below it remain.
    lblMsg_->setGeometry(59, 44, 200, 71);

    for (QLabel *label : {lblIcon_, lblMsg_}) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, label == lblMsg_ ? QColor(Qt::blue) : QColor(Qt::black));
        label->setPalette(pal);
    }

    imgError_ = iconLabel(this, "imgError", QStyle::SP_MessageBoxCritical);
    imgWarning_ = iconLabel(this, "imgWarning", QStyle::SP_MessageBoxWarning);
    imgInfo_ = iconLabel(this, "imgInfo", QStyle::SP_MessageBoxInformation);
}

QString TMsgForm::Header(int kind)
{
    switch (kind) {
    case 0:
        return QStringLiteral("系统错误信息");
    case 2:
        return QStringLiteral("系统警告信息");
    default:
        return QStringLiteral("系统提示信息");
    }
}

void TMsgForm::applyKind()
{
    struct Look { QLabel *icon; quint32 endBgr; };
    const Look look = kind_ == 0   ? Look{imgError_, 0x8080F0}
                      : kind_ == 2 ? Look{imgWarning_, 0x80F0E0}
                                   : Look{imgInfo_, 0xF0E080};
    for (QLabel *icon : {imgError_, imgWarning_, imgInfo_})
        icon->setVisible(icon == look.icon);
    lblIcon_->setText(Header(kind_));
    // No layout manages the label, so it has to be resized to the new header by hand.
    lblIcon_->adjustSize();
    startColor_ = ColorFromBgr(0xFFFFFF);
    endColor_ = ColorFromBgr(look.endBgr);
}

// A text taller than the message label makes the label and the window taller
// by the same difference.
void TMsgForm::fitText()
{
    const QFontMetrics metrics(lblMsg_->font());
    // The height 0 is no limit: the result is the height the wrapped text needs at the label's
    // width. If that is 95, grow is 24, the label becomes 95 high and a 130-high window 154.
    const int needed = metrics.boundingRect(QRect(0, 0, lblMsg_->width(), 0), Qt::TextWordWrap, text_).height();
    const int grow = needed - lblMsg_->height();
    if (grow <= 0)
        return;
    lblMsg_->resize(lblMsg_->width(), needed);
    resize(width(), height() + grow);
}

void TMsgForm::Popup()
{
    fitText();
    show();
    raise();
    const QRect area = WorkArea();
    // The top two rows already lie inside the work area when the slide starts.
    move(area.x() + area.width() - width(), workAreaBottom() - 2);
    displayTimer_->setInterval(CurrentTimings().displayMs);
    // The first painting happens here, after fitText has settled the size; until then background_
    // is null and resizeEvent paints nothing.
    paintBackground();
}

void TMsgForm::paintBackground()
{
    const int w = width();
    const int h = height();
    if (w <= 0 || h <= 0)
        return;
    // Three bytes per pixel in the order red, green, blue, which the byte writes below rely on.
    background_ = QImage(w, h, QImage::Format_RGB888);
    uchar *first = background_.scanLine(0);
    for (int i = 0; i < w; ++i) {
        first[3 * i] = uchar(gradientChannel(startColor_.red(), endColor_.red(), i, w));
        first[3 * i + 1] = uchar(gradientChannel(startColor_.green(), endColor_.green(), i, w));
        first[3 * i + 2] = uchar(gradientChannel(startColor_.blue(), endColor_.blue(), i, w));
    }
    // Rows are copied one at a time because scan lines are padded to four bytes: 273 pixels take
    // 819 bytes in a line of 820.
    for (int row = 1; row < h; ++row)
        std::memcpy(background_.scanLine(row), first, size_t(3 * w));
    QPainter painter(&background_);
    painter.setPen(ColorFromBgr(0x777777));
    // A one-pixel outline covers one pixel more than the given size, so w - 1 and h - 1 keep the
    // right and bottom edges inside the image.
    painter.drawRect(0, 0, w - 1, h - 1);
    painter.end();
    update();
}

void TMsgForm::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawImage(0, 0, background_);
}

void TMsgForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!background_.isNull())
        paintBackground();
}

// Clicks on the labels and icons come here too: labels pass them to their parent.
void TMsgForm::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        SendBack();
}

// The step grows the speed as the notice rises; it never stops short of the
// work-area bottom, so the last move may carry it a few pixels higher.
void TMsgForm::SlideInTick()
{
    ++step_;
    // Integer division raises the speed in steps: 1 pixel for steps 1 to 3, 2 for steps 4 to 7, 3
    // from step 8. A 130-high notice has 128 pixels to rise; 29 ticks move it 134, and tick 30
    // finds it 6 pixels above the edge and stops.
    const int speed = step_ * 3 / 11 + 1;
    if (y() + height() <= workAreaBottom()) {
        slideInTimer_->stop();
        phase_ = Phase::Showing;
        displayTimer_->start();
        return;
    }
    move(x(), y() - speed);
}

void TMsgForm::SendBack()
{
    // A closed notice may still await its deferred deletion; starting the slide-out again would
    // set it moving once more.
    if (phase_ == Phase::Closed)
        return;
    slideInTimer_->stop();
    displayTimer_->stop();
    phase_ = Phase::SlidingOut;
    slideOutTimer_->start();
}

void TMsgForm::SlideOutTick()
{
    // Counting down replays the slide-in speeds in reverse, also when a click interrupts the rise.
    // At step 0 the speed is still 1, so the notice keeps moving: after a full rise of 134 pixels,
    // 29 ticks bring it back and two more cover the last 2 pixels.
    if (step_ > 0)
        --step_;
    const int speed = step_ * 3 / 11 + 1;
    move(x(), y() + speed);
    if (y() >= workAreaBottom()) {
        slideOutTimer_->stop();
        close();
    }
}

void TMsgForm::closeEvent(QCloseEvent *event)
{
    // The close may come from outside the slide-out, in any phase, so every timer is stopped
    // before the deferred deletion.
    slideInTimer_->stop();
    slideOutTimer_->stop();
    displayTimer_->stop();
    phase_ = Phase::Closed;
    QWidget::closeEvent(event);
}

QList<TMsgForm *> TMsgForm::LiveNotices()
{
    NoticeRegistry &registry = noticeRegistry();
    QMutexLocker locker(&registry.lock);
    // The caller gets a copy of the list, not a hold on the notices: a pointer in it is good until
    // that notice is freed.
    return registry.live;
}

void TMsgForm::SetTimings(const Timings &timings)
{
    // A notice reads stepMs in its constructor and displayMs in Popup, so a change leaves those
    // already popped up as they were.
    noticeTimings() = timings;
}

TMsgForm::Timings TMsgForm::CurrentTimings()
{
    return noticeTimings();
}

QRect TMsgForm::WorkArea()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen the empty rectangle makes workAreaBottom 0.
    return screen ? screen->availableGeometry() : QRect();
}

void ShowMsg(const QString &text, int kind)
{
    if (!WidgetsAvailable()) {
        const QString line = TMsgForm::Header(kind) + QStringLiteral("：") + text;
        if (kind == 0 || kind == 2)
            qCWarning(lcMessages).noquote() << line;
        else
            qCInfo(lcMessages).noquote() << line;
        // Leaves before a widget is built, since Qt aborts when a QWidget is created without a
        // QApplication.
        return;
    }
    // From here the notice owns itself: it deletes itself once it has slid out.
    auto notice = std::make_unique<TMsgForm>(text, kind);
    notice.release()->Popup();
}

} // namespace zelkor
