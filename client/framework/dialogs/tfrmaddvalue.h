#pragma once
// TFrmAddValue: the modal one-value prompt ("数据类别" by design). The caller
// sets the prompt (shown as the caption and, with "：", as the label), may
// allow digits only and preset the value, runs it and reads the value after
// OK; OK refuses a blank value by showing the prompt.

#include "common/tzkrform.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace zelkor::client {

class TFrmAddValue : public TZKRForm
{
    Q_OBJECT
public:
    explicit TFrmAddValue(QWidget *parent = nullptr);
    ~TFrmAddValue() override;

    void setPrompt(const QString &prompt) { m_prompt = prompt; }
    QString prompt() const { return m_prompt; }
    // Typed characters other than the digits 0 to 9 are discarded (Backspace,
    // Tab, Enter and Escape still act).
    void setDigitsOnly(bool digitsOnly) { m_digitsOnly = digitsOnly; }
    bool digitsOnly() const { return m_digitsOnly; }

    QString value() const;
    void setValue(const QString &value);

    void btnOKClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *lbCaption = nullptr;
    QLineEdit *edtValue = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QString m_prompt;
    bool m_digitsOnly = false;
};

} // namespace zelkor::client
