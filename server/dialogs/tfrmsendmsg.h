#pragma once
// TFrmSendMsg: a notice from the server's operator: the text, the recipient
// (all clients or one session) and whether it pops up at once.

#include "common/tzkrform.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;

namespace zelkor::server {

class TFrmSendMsg : public TZKRForm
{
    Q_OBJECT
public:
    explicit TFrmSendMsg(QWidget *parent = nullptr);

    // The recipient list: "全部客户端用户" (no session) first, then one entry per client.
    void setRecipients(const QStringList &texts, const QStringList &sessionIds);
    QString message() const;
    QString messageType() const;  // "1": pops up at once
    // The chosen entry's session id; empty for every client.
    QString sessionId() const;

    QPlainTextEdit *Memo1;
    QComboBox *cbReceive;
    QCheckBox *CheckBox2;
    QCheckBox *CheckBox1;

private:
    void closingNotice(bool on);
public:
    // The dialog's OK button.
    void accept() override;

private:
    QStringList m_sessionIds;
};

} // namespace zelkor::server
