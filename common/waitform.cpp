// The please-wait window and its single global instance.
#include "common/waitform.h"

#include "common/uilook.h"
#include "common/widgetsavailable.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <memory>

namespace zelkor {

namespace {

constexpr int kPictureSize = 32;
constexpr int kPictureMargin = 14;

std::unique_ptr<TFrmWaitForm> &waitFormSlot()
{
    static std::unique_ptr<TFrmWaitForm> slot;
    return slot;
}

// A wait window still up when the program ends goes with it: when its event
// loop ends, and at the latest while the application object is destroyed (a
// program may end without quitting). Left to the static slot, it would be
// destroyed after QApplication and crash the program on its way out.
void closeWaitFormWithApplication()
{
    static QPointer<QCoreApplication> hookedApp;
    if (!qApp || hookedApp == qApp)
        return;
    hookedApp = qApp;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, &CloseWaitForm);
    qAddPostRoutine(&CloseWaitForm);
}

// The wait picture: an hourglass with sand running down.
void drawHourglass(QPainter &painter, const QRectF &box)
{
    const QColor glass(0x21, 0x87, 0xB8);
    const QColor sand(0xE0, 0xB0, 0x40);
    const qreal l = box.left() + 6, r = box.right() - 6, t = box.top() + 4, b = box.bottom() - 4;
    const qreal mx = box.center().x(), my = box.center().y();
    QPainterPath upper, lower;
    upper.moveTo(l, t);
    upper.lineTo(r, t);
    upper.lineTo(mx + 1.5, my);
    upper.lineTo(mx - 1.5, my);
    upper.closeSubpath();
    lower.moveTo(mx - 1.5, my);
    lower.lineTo(mx + 1.5, my);
    lower.lineTo(r, b);
    lower.lineTo(l, b);
    lower.closeSubpath();
    painter.setBrush(Qt::white);
    painter.setPen(QPen(glass, 1.5));
    painter.drawPath(upper);
    painter.drawPath(lower);
    painter.setPen(Qt::NoPen);
    painter.setBrush(sand);
    const qreal sandTop = t + (my - t) * 0.45;
    const qreal halfWidth = (r - l) / 2 * (my - sandTop) / (my - t);
    painter.drawPolygon(QPolygonF({QPointF(mx - halfWidth, sandTop), QPointF(mx + halfWidth, sandTop),
                                   QPointF(mx, my)}));
    painter.drawPolygon(QPolygonF({QPointF(mx, b - (b - my) * 0.5), QPointF(r - 2, b - 1), QPointF(l + 2, b - 1)}));
    painter.setPen(QPen(glass, 2.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(l - 2, t), QPointF(r + 2, t));
    painter.drawLine(QPointF(l - 2, b), QPointF(r + 2, b));
}

} // namespace

TFrmWaitForm::TFrmWaitForm(QWidget *parent)
    : TZKRForm(parent)
{
    setWindowTitle(QStringLiteral("等待窗体"));
    setBorderStyle(BorderStyle::None);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // Taking the focus would move it away from the caller's editor and back.
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(kWidth, kHeight);

    lbCaption_ = new QLabel(QStringLiteral("系统正在执行操作，请稍侯片刻......"), this);
    lbCaption_->setObjectName(QStringLiteral("lbCaption"));
    lbCaption_->setFont(HeiFont(16, true));
    lbCaption_->setAlignment(Qt::AlignCenter);
    lbCaption_->setWordWrap(true);
    lbCaption_->setTextFormat(Qt::PlainText);
    QPalette pal = lbCaption_->palette();
    pal.setColor(QPalette::WindowText, ColorFromBgr(0xB88721));
    lbCaption_->setPalette(pal);
    const int side = kPictureMargin + kPictureSize + 4;
    lbCaption_->setGeometry(side, 4, kWidth - 2 * side, kHeight - 8);
}

QString TFrmWaitForm::CaptionText() const
{
    return lbCaption_->text();
}

void TFrmWaitForm::SetCaptionText(const QString &text)
{
    lbCaption_->setText(text);
}

void TFrmWaitForm::ShowNow()
{
    show();
    raise();
    repaint();
}

// The panel: a background picture stretched over the window, the framed shape
// ($ECF2DB with a green pen of width 2) and the two wait pictures.
void TFrmWaitForm::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF all = rect();
    QLinearGradient picture(all.topLeft(), all.bottomLeft());
    picture.setColorAt(0, Qt::white);
    picture.setColorAt(1, ColorFromBgr(kFormColorBgr));
    painter.fillRect(all, picture);

    painter.setPen(QPen(QColor(0x00, 0x80, 0x00), 2));
    QColor shape = ColorFromBgr(0xECF2DB);
    shape.setAlpha(215); // lets the picture shine through a little
    painter.setBrush(shape);
    painter.drawRect(all.adjusted(1, 1, -1, -1));

    const qreal top = (kHeight - kPictureSize) / 2.0;
    drawHourglass(painter, QRectF(kPictureMargin, top, kPictureSize, kPictureSize));
    drawHourglass(painter, QRectF(kWidth - kPictureMargin - kPictureSize, top, kPictureSize, kPictureSize));
}

void ShowWaitForm(const QString &text)
{
    if (!WidgetsAvailable()) {
        qCDebug(lcMessages).noquote() << text;
        return;
    }
    std::unique_ptr<TFrmWaitForm> &slot = waitFormSlot();
    try {
        if (!slot) {
            slot = std::make_unique<TFrmWaitForm>();
            closeWaitFormWithApplication();
        }
        slot->SetCaptionText(text);
        slot->ShowNow();
    } catch (...) {
        slot.reset();
    }
}

void CloseWaitForm()
{
    std::unique_ptr<TFrmWaitForm> &slot = waitFormSlot();
    if (!slot)
        return;
    slot->close();
    slot.reset();
}

TFrmWaitForm *WaitForm()
{
    return waitFormSlot().get();
}

} // namespace zelkor
