// The notice dialog.
#include "server/dialogs/tfrmsendmsg.h"

#include "common/messagebox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelkor::server {

namespace {
// Composes a notice: a text, a recipient and a pop-up flag, which the caller reads after
// acceptance. The recipient box and m_sessionIds are parallel lists whose entry 0 means all
// clients and has an empty id. setRecipients() rebuilds both together, and sessionId() goes from
// the selected index to the id. The closing-notice box swaps in a fixed text and locks the editor.
const QString kEveryone = QStringLiteral("全部客户端用户");
}

TFrmSendMsg::TFrmSendMsg(QWidget *parent)
    : TZKRForm(parent),
      Memo1(new QPlainTextEdit(this)),
      cbReceive(new QComboBox(this)),
      CheckBox2(new QCheckBox(QStringLiteral("关闭服务器通知"), this)),
      CheckBox1(new QCheckBox(QStringLiteral("消息直接弹出显示"), this))
{
    setBorderStyle(BorderStyle::Dialog);
    setWindowTitle(QStringLiteral("发送消息通知"));
    cbReceive->setEditable(false);
    cbReceive->addItem(kEveryone);
    // Pairs with the entry just added, so the indexes match even before setRecipients() is called.
    m_sessionIds << QString();
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("发送(&S)"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFrmSendMsg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TFrmSendMsg::reject);
    connect(CheckBox2, &QCheckBox::toggled, this, &TFrmSendMsg::closingNotice);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("消息内容"), this));
    layout->addWidget(Memo1);
    layout->addWidget(new QLabel(QStringLiteral("发送到"), this));
    layout->addWidget(cbReceive);
    layout->addWidget(CheckBox2);
    layout->addWidget(CheckBox1);
    layout->addWidget(buttons);
    resize(420, 320);
}

// Both lists need the same order and length. Texts {A, B} with ids {7, 9} give the ids {"", 7, 9},
// so choosing B, at index 2, yields 9. The earlier selection is dropped in favour of all clients.
void TFrmSendMsg::setRecipients(const QStringList &texts, const QStringList &sessionIds)
{
    cbReceive->clear();
    m_sessionIds.clear();
    cbReceive->addItem(kEveryone);
    m_sessionIds << QString();
    cbReceive->addItems(texts);
    m_sessionIds << sessionIds;
    cbReceive->setCurrentIndex(0);
}

QString TFrmSendMsg::message() const
{
    return Memo1->toPlainText();
}

QString TFrmSendMsg::messageType() const
{
    return CheckBox1->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

QString TFrmSendMsg::sessionId() const
{
    const QString text = cbReceive->currentText().trimmed();
    if (text.isEmpty() || text == kEveryone)
        return {};
    const int i = cbReceive->currentIndex();
    // An index of -1, or one past a shorter id list, gives an empty id instead of reading out of
    // range.
    return i >= 0 && i < m_sessionIds.size() ? m_sessionIds[i] : QString();
}

void TFrmSendMsg::closingNotice(bool on)
{
    QPalette p = Memo1->palette();
    // The normal colour comes from the dialog's palette, because the memo's own copy may still
    // hold the tooltip colour.
    p.setColor(QPalette::Base, palette().color(on ? QPalette::ToolTipBase : QPalette::Base));
    Memo1->setPalette(p);
    Memo1->setReadOnly(on);
    if (on) {
        // Read-only stops typing, not this call. It replaces whatever was typed, and unticking the
        // box clears the memo without bringing that text back.
        Memo1->setPlainText(QStringLiteral("软件服务器稍后将关闭，请尽快保存数据并退出客户端！"));
        // The pop-up box is ticked but not locked, and it stays ticked when the closing notice is
        // switched off.
        CheckBox1->setChecked(true);
    } else {
        Memo1->clear();
    }
}

void TFrmSendMsg::accept()
{
    // Trimming serves the test only; message() returns the text with its spaces and line breaks.
    if (Memo1->toPlainText().trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("请输入消息内容，然后再执行发送操作！"));
        Memo1->setFocus();
        return;
    }
    TZKRForm::accept();
}

} // namespace zelkor::server
