/*
 * Builds the dial pad and sends the typed number as tones over a line that is already off the
 * hook. The key buttons edit the number field; the call button picks a line, has the driver note
 * the call and then hands the digits to the device. A single guarded pointer remembers the open
 * pad, so ShowDialPad reuses it until closing deletes the window and clears the pointer. Errors
 * the user can act on are shown as message boxes.
 */
#include "client/telephony/tcallout.h"

#include "client/framework/data/actionguard.h"
#include "client/framework/data/failurereport.h"
#include "client/telephony/callboxes.h"
#include "client/telephony/phoneboxdriver.h"
#include "client/telephony/phonedevice.h"
#include "client/telephony/telephonymodule.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

namespace zelkor::client {

namespace {

// A QPointer turns null by itself when the pad is deleted, so a closed pad is never mistaken for
// an open one.
QPointer<TCallOut> &currentPad()
{
    static QPointer<TCallOut> pad;
    return pad;
}

// The line state that says the handset is lifted.
constexpr int kOffHook = 3;

} // namespace

TCallOut::TCallOut(QWidget *parent) : TZKRForm(parent)
{
    setObjectName(QStringLiteral("TCallOut"));
    setWindowTitle(QStringLiteral("电话号码盘"));
    setAttribute(Qt::WA_DeleteOnClose);
    setBorderStyle(BorderStyle::Dialog);
    FormCreate();
    auto *layout = new QGridLayout(this);
    EdtValue = new QLineEdit(this);
    EdtValue->setObjectName(QStringLiteral("EdtValue"));
    EdtValue->setToolTip(QStringLiteral("请输入电话号码"));
    EdtValue->setPlaceholderText(QStringLiteral("请输入电话号码"));
    const QFont big = LargerBoldFont(EdtValue->font(), 6);
    EdtValue->setFont(big);
    layout->addWidget(EdtValue, 0, 0, 1, 3);
    // The order matters: Keys[0] to Keys[9] are the digits themselves, Keys[10] is "*" and
    // Keys[11] is "#", and the layout below picks the buttons by these indexes. Digit 6, for
    // example, goes to row 1 + 5 / 3 = 2, column 5 % 3 = 2.
    const QString keys = QStringLiteral("0123456789*#");
    for (int i = 0; i < keys.size(); ++i) {
        auto *key = new QToolButton(this);
        const QChar c = keys[i];
        key->setObjectName(QStringLiteral("imgKey") + (c.isDigit() ? QString(c) : c == u'*' ? QStringLiteral("Star") : QStringLiteral("Hash")));
        key->setText(QString(c));
        key->setFont(big);
        key->setMinimumSize(56, 40);
        // Without this a click would take the focus away from the number field, where the key's
        // character goes in at the caret.
        key->setFocusPolicy(Qt::NoFocus);
        connect(key, &QToolButton::clicked, this, Guarded([this, c] { KeyClick(c); }));
        Keys << key;
    }
    // The phone's layout: 1 2 3 / 4 5 6 / 7 8 9 / * 0 #.
    for (int digit = 1; digit <= 9; ++digit)
        layout->addWidget(Keys[digit], 1 + (digit - 1) / 3, (digit - 1) % 3);
    layout->addWidget(Keys[10], 4, 0);
    layout->addWidget(Keys[0], 4, 1);
    layout->addWidget(Keys[11], 4, 2);
    imgCall = CallToolButton(this, "imgCall", QStringLiteral("拨号"), "call-start");
    imgCancel = CallToolButton(this, "imgCancel", QStringLiteral("挂机"), "call-stop");
    for (QToolButton *button : {imgCall, imgCancel}) {
        button->setMinimumHeight(40);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    layout->addWidget(imgCall, 5, 0, 1, 2);
    layout->addWidget(imgCancel, 5, 2);
    connect(imgCall, &QToolButton::clicked, this, Guarded(this, &TCallOut::imgCallClick));
    connect(imgCancel, &QToolButton::clicked, this, Guarded(this, &TCallOut::imgCancelClick));
    // Keeps the window at the size its layout asks for; the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

TCallOut::~TCallOut() = default;

TCallOut *TCallOut::Current()
{
    return currentPad();
}

void TCallOut::SetNumber(const QString &number)
{
    EdtValue->setText(number);
    EdtValue->setCursorPosition(int(number.size()));
}

void TCallOut::KeyClick(QChar key)
{
    EdtValue->insert(QString(key));
}

// Dials in three steps: find a lifted line, note the call in the driver, send the digits. Without
// a box or a lifted handset it stops with a message and leaves the call record alone.
void TCallOut::imgCallClick()
{
    PhoneBoxDriver &box = PhoneBox();
    if (box.LineHandle1() == 0 && box.LineHandle2() == 0) {
        CallInfoBox(QStringLiteral("系统未检测到来电显示设备，无法通过系统拨打电话！"));
        return;
    }
    int line = 0;
    if (box.LineHandle1() != 0 && box.Device().LineState(box.LineHandle1()) == kOffHook)
        line = box.LineHandle1();
    else if (box.LineHandle2() != 0 && box.Device().LineState(box.LineHandle2()) == kOffHook)
        line = box.LineHandle2();
    if (line == 0) {
        CallInfoBox(QStringLiteral("拨打电话前，请确认已经摘机（拿起电话）！"));
        return;
    }
    const QString number = EdtValue->text().trimmed();
    const QString &prefix = box.Settings().CallAddNoValue;
    // With the prefix "9", the number 02112345678 is sent as "9,02112345678"; without a prefix it
    // goes out as typed.
    const QString digits = prefix.isEmpty() ? number : prefix + QLatin1Char(',') + number;
    // The call record is ready before the digits go out: a device that
    // echoes them as keys finds them expected.
    TCallInfo saved = box.CallInfoOf(line);
    box.DialledFromPad(line, number, digits);
    if (box.Device().SendDtmf(line, digits) != 0) {
        // CallInfoOf gives access to the driver's own record, so this undoes what DialledFromPad
        // noted. Otherwise the line would keep a number that was not dialled.
        box.CallInfoOf(line) = saved;
        CallInfoBox(QStringLiteral("系统拨号失败，请手动在电话机上拨号！"));
    }
}

// Only tells the user to hang up by hand; neither the device nor the call record is touched.
void TCallOut::imgCancelClick()
{
    CallInfoBox(QStringLiteral("当前设备不支持软件挂机，请手动挂机！"));
}

void ShowDialPad(const QString &number)
{
    // A reference to the shared pointer, so that assigning a new pad here also changes what
    // Current returns.
    QPointer<TCallOut> &pad = currentPad();
    try {
        if (!pad)
            pad = new TCallOut;
        pad->SetNumber(number);
        pad->show();
        pad->raise();
        pad->activateWindow();
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("打开电话号码盘"), error, FailureAudience::User);
        // Removes a pad that failed on its way to the screen, and the pointer becomes null so the
        // next call builds a new one. If the constructor itself threw, the pointer is still null
        // and the delete does nothing.
        delete pad.data();
    }
}

} // namespace zelkor::client
