// The one-value prompt.
#include "client/framework/data/actionguard.h"
#include "client/framework/dialogs/tfrmaddvalue.h"

#include "client/framework/controls/digitkeys.h"
#include "common/messagebox.h"

#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelkor::client {

// Both buttons are wired here, but the prompt is not known yet: the texts given are the design
// texts, which showEvent replaces once a prompt is set.
TFrmAddValue::TFrmAddValue(QWidget *parent)
    : TZKRForm(parent)
{
    setObjectName(QStringLiteral("FrmAddValue"));
    setWindowTitle(QStringLiteral("数据类别"));
    setBorderStyle(BorderStyle::Dialog);

    lbCaption = new QLabel(QStringLiteral("请输入数据："), this);
    lbCaption->setObjectName(QStringLiteral("lbCaption"));
    edtValue = new QLineEdit(this);
    edtValue->setObjectName(QStringLiteral("edtValue"));
    lbCaption->setBuddy(edtValue);
    btnOK = new QPushButton(QStringLiteral("确定(&S)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbCaption);
    layout->addWidget(edtValue);
    layout->addLayout(buttons);
    resize(320, sizeHint().height());

    // Typed keys go to the focused edit and not to the dialog, so the filter has to sit on the
    // edit itself.
    edtValue->installEventFilter(this);
    connect(btnOK, &QPushButton::clicked, this, Guarded(this, &TFrmAddValue::btnOKClick));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmAddValue::~TFrmAddValue() = default;

// Gives the text untrimmed: " 12 " passes the check in btnOKClick and comes back with its spaces.
QString TFrmAddValue::value() const
{
    return edtValue->text();
}

void TFrmAddValue::setValue(const QString &value)
{
    edtValue->setText(value);
}

// Only a text that is more than white space closes the dialog; otherwise the dialog stays open and
// the focus returns to the edit.
void TFrmAddValue::btnOKClick()
{
    if (!edtValue->text().trimmed().isEmpty()) {
        accept();
        return;
    }
    ShowInfo(m_prompt);
    edtValue->setFocus();
}

// The prompt takes effect here, so it must be set before the dialog is shown. "数量" gives the title
// "数量" and the label "数量："; an empty prompt leaves the design texts.
void TFrmAddValue::showEvent(QShowEvent *event)
{
    TZKRForm::showEvent(event);
    if (!m_prompt.isEmpty()) {
        setWindowTitle(m_prompt);
        lbCaption->setText(m_prompt + QStringLiteral("："));
    }
    edtValue->setFocus();
}

// Returning true swallows the event before the edit sees it. A value preset through setValue does
// not pass through here.
bool TFrmAddValue::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtValue && m_digitsOnly) {
        if (event->type() == QEvent::KeyPress && !DigitKeyAllowed(static_cast<QKeyEvent *>(event), true))
            return true;
        // Text from an input method is typed text as well.
        if (event->type() == QEvent::InputMethod && !IsDigitText(static_cast<QInputMethodEvent *>(event)->commitString()))
            return true;
    }
    return TZKRForm::eventFilter(watched, event);
}

} // namespace zelkor::client
