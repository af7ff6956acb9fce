#pragma once
// TFrmAddText: the modal prompt for one free text ("文本输入"): an approval
// opinion, a reason, a remark, a follow-up. OK refuses a blank text (the
// prompt is shown) and a text longer than MaxLength bytes of GBK ("输入文本过
// 长！"). Two optional controls: the 退回 check box that confirmation steps
// read, and the 转交 button that hands a bug or a suggestion to assignees
// (assigneetransfer.h) while the prompt is open.

#include "client/framework/handover/assigneetransfer.h"
#include "common/tzkrform.h"

#include <optional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace zelkor::client {

class TFrmAddText : public TZKRForm
{
    Q_OBJECT
public:
    explicit TFrmAddText(QWidget *parent = nullptr);
    ~TFrmAddText() override;

    QLabel *lbCaption = nullptr;
    QPlainTextEdit *EdtValue = nullptr;
    QPushButton *btnOK = nullptr;      // 确定(&S)
    QPushButton *btnCancle = nullptr;  // 取消(&C)
    QPushButton *cxBo = nullptr;       // 转交, hidden unless a transfer is set
    QCheckBox *ckReturn = nullptr;     // 退回, hidden unless asked for

    QString PromptText;
    int MaxLength = 500;
    int RecordId = 0;
    // The names of the last completed transfer; empty when none completed.
    QString OwnerNames;

    // Shows 转交: it hands this record to assignees of that kind.
    void SetTransfer(const AssigneeKind &kind, const TransferRecord &record);
    void SetReturnVisible(bool visible);
    // The typed text, trimmed.
    QString Text() const;

    void btnOKClick();
    void cxBoClick();

    // The usual use: a fresh prompt, run modally; the trimmed text after OK,
    // nothing after Cancel.
    static std::optional<QString> Ask(QWidget *owner, const QString &prompt, int maxLength = 500);

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::optional<AssigneeKind> m_kind;
    TransferRecord m_record;
};

} // namespace zelkor::client
