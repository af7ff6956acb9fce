// The free-text prompt.
#include "client/framework/handover/tfrmaddtext.h"

#include "client/framework/data/failurereport.h"
#include "client/framework/data/rightgate.h"
#include "common/gbk.h"
#include "common/messagebox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelkor::client {

// Builds and runs a modal dialog that collects one block of text. The constructor creates the
// controls and hides the two optional ones; a caller then sets PromptText and MaxLength before
// exec, because showEvent copies PromptText into the title and the label. btnOKClick closes the
// dialog with success once the blank and length checks pass. SetTransfer stores a kind and a
// record, which cxBoClick hands to TransferAssignees while the dialog stays open, keeping the
// returned names in OwnerNames.
TFrmAddText::TFrmAddText(QWidget *parent) : TZKRForm(parent)
{
    setObjectName(QStringLiteral("FrmAddText"));
    setWindowTitle(QStringLiteral("文本输入"));
    setBorderStyle(BorderStyle::Dialog);

    lbCaption = new QLabel(QStringLiteral("请输入文本："), this);
    lbCaption->setObjectName(QStringLiteral("lbCaption"));
    EdtValue = new QPlainTextEdit(this);
    EdtValue->setObjectName(QStringLiteral("EdtValue"));
    lbCaption->setBuddy(EdtValue);
    ckReturn = new QCheckBox(QStringLiteral("退回"), this);
    ckReturn->setObjectName(QStringLiteral("ckReturn"));
    ckReturn->setVisible(false);
    cxBo = new QPushButton(QStringLiteral("转交"), this);
    cxBo->setObjectName(QStringLiteral("cxBo"));
    cxBo->setVisible(false);
    btnOK = new QPushButton(QStringLiteral("确定(&S)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancle = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancle->setObjectName(QStringLiteral("btnCancle"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ckReturn);
    buttons->addWidget(cxBo);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancle);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbCaption);
    layout->addWidget(EdtValue, 1);
    layout->addLayout(buttons);
    resize(420, 240);

    connect(btnOK, &QPushButton::clicked, this, Guarded(this, &TFrmAddText::btnOKClick));
    connect(btnCancle, &QPushButton::clicked, this, &QDialog::reject);
    connect(cxBo, &QPushButton::clicked, this, [this] { RunAction([this] { cxBoClick(); }); });
}

TFrmAddText::~TFrmAddText() = default;

void TFrmAddText::SetTransfer(const AssigneeKind &kind, const TransferRecord &record)
{
    m_kind = kind;
    m_record = record;
    // RecordId is public and may be changed after this call; cxBoClick copies it back into
    // m_record just before the transfer.
    RecordId = record.recordId;
    cxBo->setVisible(true);
}

void TFrmAddText::SetReturnVisible(bool visible)
{
    ckReturn->setVisible(visible);
}

QString TFrmAddText::Text() const
{
    return EdtValue->toPlainText().trimmed();
}

void TFrmAddText::showEvent(QShowEvent *event)
{
    TZKRForm::showEvent(event);
    // Read on showing rather than in the constructor, since Ask fills PromptText after
    // construction.
    setWindowTitle(PromptText);
    lbCaption->setText(PromptText + QStringLiteral("："));
    EdtValue->setFocus(Qt::OtherFocusReason);
}

void TFrmAddText::btnOKClick()
{
    const QString text = Text();
    if (text.isEmpty()) {
        ShowInfo(PromptText);
        EdtValue->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The limit counts GBK bytes, where a Chinese character takes two: the default of 500 admits
    // 250 such characters or 500 ASCII letters.
    if (GbkByteLength(text) > MaxLength) {
        ShowInfo(QStringLiteral("输入文本过长！"));
        EdtValue->setFocus(Qt::OtherFocusReason);
        return;
    }
    accept();
}

void TFrmAddText::cxBoClick()
{
    // Empty until SetTransfer has run, so the click then does nothing.
    if (!m_kind)
        return;
    m_record.recordId = RecordId;
    try {
        // An empty result leaves the names of an earlier transfer in OwnerNames, as an exception
        // does.
        if (const std::optional<QString> names = TransferAssignees(this, *m_kind, m_record))
            OwnerNames = *names;
    } catch (const std::exception &error) {
        // Rows applied before the failure stay; the user reads the server's reason.
        ReportFailure(QStringLiteral("转交"), error, FailureAudience::User);
    }
}

std::optional<QString> TFrmAddText::Ask(QWidget *owner, const QString &prompt, int maxLength)
{
    TFrmAddText dialog(owner);
    dialog.PromptText = prompt;
    dialog.MaxLength = maxLength;
    // Cancel bypasses the checks of btnOKClick and gives nullopt, so a caller can tell it from an
    // accepted text.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Text();
}

} // namespace zelkor::client
