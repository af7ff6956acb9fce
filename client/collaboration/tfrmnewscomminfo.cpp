// The short message card and the delivery of a message.
#include "client/collaboration/tfrmnewscomminfo.h"

#include "client/framework/data/actionguard.h"

#include "client/collaboration/wechatpost.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/data/tpubvars.h"
#include "client/framework/dialogs/saveconflict.h"
#include "client/framework/forms/boundeditor.h"
#include "client/framework/pickers/tfrmfindoperator.h"
#include "common/gbk.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "contract/constants.h"
#include "contract/tloginservice_proxy.h"
#include "platform/data/memtable.h"
#include "platform/data/sqltext.h"
#include "platform/widgets/databinder.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>

namespace zelkor::client {

namespace {
// Writes, sends and shows a short message. Sending first resolves the receiver names to operators,
// then stores the message row, and with its final id goes through the receivers: an online push, a
// receiver row in memory and a corporate WeChat post. The receiver rows are stored last. A failed
// push or post is logged and the rest goes on, while a failed lookup or save ends the sending.
// RecordLoaded switches the card between writing and reading and keeps the sender of a message
// read, which is what a reply is addressed to.
constexpr int kShortMessageForm = 3005;
const QString kSendFailed = QStringLiteral("发送失败，请检查后重试！");

// Enter in the content sends while sending is offered; Shift+Enter too (a message is one paragraph).
class EnterSends : public QObject
{
public:
    // The filter is a child of the editor it watches and is deleted with it, so buildUi can create
    // it without keeping a pointer.
    EnterSends(QWidget *watched, QAction *send) : QObject(watched), m_send(send) { watched->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Return is the main key and Enter the one on the number pad. RecordLoaded hides the
            // send action while a message is being read, and the key then goes to the editor as
            // usual.
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_send->isVisible()) {
                m_send->trigger();
                // The key is swallowed, otherwise the editor would also add a line break to the
                // content.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QAction *m_send;
};
} // namespace

// Created on first use and owned by the application object, so a post can go on after the card
// that started it is closed. When the poster is destroyed the static pointer is cleared, and a
// later call makes a new one instead of returning a dangling reference.
WeChatPoster &SharedWeChatPoster()
{
    static WeChatPoster *poster = nullptr;
    if (!poster) {
        poster = new WeChatPoster(QCoreApplication::instance());
        QObject::connect(poster, &QObject::destroyed, [] { poster = nullptr; });
    }
    return *poster;
}

TFrmNewsCommInfo::TFrmNewsCommInfo(QWidget *parent)
    : TZKRDataInfo(parent, "FrmNewsCommInfo", kShortMessageForm, QStringLiteral("短消息"))
{
    dtSMSINFO = MainRemoteTable("dtSMSINFO", QStringLiteral("SMSINFO"), QStringLiteral("ID"));
    // The receiver rows are stored after the message row, with its final id.
    dtSMSRECVINFO = RemoteTable(this, "dtSMSRECVINFO", QStringLiteral("SMSRECVINFO"));
    // Gives the parameter a value before the first OpenRecord. Receiver rows of a message not yet
    // stored carry the same 0.
    dtSMSRECVINFO->setParam(QStringLiteral("SMSID"), 0);
    buildUi();
}

QString TFrmNewsCommInfo::ContinueQuestion() const
{
    return QStringLiteral("当前消息还未发送，是否继续？");
}

QString TFrmNewsCommInfo::CloseQuestion() const
{
    return QStringLiteral("当前消息还未发送，继续关闭当前窗口吗？");
}

void TFrmNewsCommInfo::buildUi()
{
    // The base's toolbar is reused: its add button sends, handled by tbAddClick, and its copy
    // button replies, handled by tbAddCopyClick.
    tbAdd->setText(QStringLiteral(" 发送(&N)"));
    tbAddCopy->setText(QStringLiteral("回复(&R)"));
    tbAddCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    for (QAction *hidden : {tbLast, tbNext, tbSave, tbSaveAdd, tbSaveClose})
        hidden->setVisible(false);
    cxPageCtl->setTabText(0, QStringLiteral("消息信息"));
    cxNormal->setMinimumSize(520, 300);
    const auto label = [this](const QString &caption, const QString &editor, int top) {
        auto *l = new QLabel(caption, cxNormal);
        l->setObjectName(QStringLiteral("Lbl_") + editor);
        l->setGeometry(10, top, 64, 22);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    };
    EdtSENDUSERNAME = FieldEditor<QLineEdit>(cxNormal, "SENDUSERNAME");
    EdtSENDUSERNAME->setReadOnly(true);
    EdtSENDUSERNAME->setGeometry(78, 10, 200, 24);
    label(QStringLiteral("发 送 人"), EdtSENDUSERNAME->objectName(), 11);
    EdtRECVUSERNAME = FieldEditor<QLineEdit>(cxNormal, "RECVUSERNAME");
    // The names are not typed by hand; they come from the picker, a preset or SetReceiver.
    // SaveAndSend still looks them up.
    EdtRECVUSERNAME->setReadOnly(true);
    EdtRECVUSERNAME->setGeometry(78, 40, 400, 24);
    label(QStringLiteral("接 收 人*"), EdtRECVUSERNAME->objectName(), 41);
    Btn_EdtRECVUSERNAME = new QPushButton(QStringLiteral("…"), cxNormal);
    Btn_EdtRECVUSERNAME->setObjectName(QStringLiteral("Btn_EdtRECVUSERNAME"));
    Btn_EdtRECVUSERNAME->setToolTip(QStringLiteral("选择接收人员"));
    Btn_EdtRECVUSERNAME->setGeometry(480, 40, 24, 24);
    EdtSMCONTEXT = FieldEditor<QPlainTextEdit>(cxNormal, "SMCONTEXT");
    EdtSMCONTEXT->setGeometry(10, 72, 494, 210);
    new EnterSends(EdtSMCONTEXT, tbAdd);
    resize(540, 390);
    AttachPicker(EdtRECVUSERNAME, [this] { return pickReceivers(); });
}

void TFrmNewsCommInfo::InitForm()
{
    Initialize();
}

// ---------------------------------------------------------------- loading

void TFrmNewsCommInfo::OpenRecord(int id)
{
    dtSMSINFO->close();
    dtSMSRECVINFO->close();
    dtSMSINFO->setParam(QStringLiteral("ID"), id);
    dtSMSRECVINFO->setParam(QStringLiteral("SMSID"), id);
    try {
        dtSMSINFO->open();
        dtSMSRECVINFO->open();
    } catch (const std::exception &error) {
        // A failed read is just logged and may leave the tables closed, which is why later methods
        // ask isOpen before touching them.
        ReportFailure(QStringLiteral("读取短消息"), error, FailureAudience::Log);
    }
}

bool TFrmNewsCommInfo::MessageShown() const
{
    return m_messageShown;
}

void TFrmNewsCommInfo::SetDefaults()
{
    dtSMSINFO->setValue(QStringLiteral("SENDUSER"), OperData->OperID);
    dtSMSINFO->setValue(QStringLiteral("SENDUSERNAME"), OperData->OperName);
    // An id of -1 means no receiver was preset. For a reply, RecordLoaded has put the original
    // sender here.
    if (PresetReceiverID != -1) {
        dtSMSINFO->setValue(QStringLiteral("RECVUSERNAME"), PresetReceiverName);
        if (dtSMSRECVINFO->isOpen()) {
            // The message's id is given to its receiver rows when it is stored.
            dtSMSRECVINFO->insert();
            dtSMSRECVINFO->setValue(QStringLiteral("SMSID"), 0);
            dtSMSRECVINFO->setValue(QStringLiteral("RECVUSER"), PresetReceiverID);
            dtSMSRECVINFO->setValue(QStringLiteral("ISREAD"), 0);
            dtSMSRECVINFO->post();
        }
    }
    dtSMSINFO->setValue(QStringLiteral("ISDELETE"), 0);
}

void TFrmNewsCommInfo::RecordLoaded()
{
    // ModeAdd is writing, whether a new message or a reply; ModeModify is reading a stored one,
    // where replying is offered instead of sending.
    const bool writing = Mode == ModeAdd;
    tbAdd->setVisible(writing);
    tbAddCopy->setVisible(Mode == ModeModify);
    // Hidden again after each load, so the saving and browsing buttons stay away even if something
    // showed them since buildUi.
    for (QAction *hidden : {tbLast, tbNext, tbSave, tbSaveAdd, tbSaveClose})
        hidden->setVisible(false);
    // A reply keeps its one receiver.
    Btn_EdtRECVUSERNAME->setVisible(writing && !m_replying);
    EdtSMCONTEXT->setReadOnly(!writing);
    // A message read by its id has been shown (a reply written afterwards keeps that).
    if (Mode != ModeAdd && RecordID > 0 && dtSMSINFO->isOpen() && !dtSMSINFO->isEmpty()
        && dtSMSINFO->value(QStringLiteral("ID")).toInt() == RecordID)
        m_messageShown = true;
    if (Mode == ModeModify && dtSMSINFO->isOpen() && !dtSMSINFO->isEmpty()) {
        // Kept while the message is still loaded, because a reply clears the record before
        // SetDefaults needs the sender: a message from operator 12 makes 12 the receiver of the
        // reply.
        PresetReceiverID = dtSMSINFO->value(QStringLiteral("SENDUSER")).toInt();
        PresetReceiverName = dtSMSINFO->value(QStringLiteral("SENDUSERNAME")).toString();
    }
}

void TFrmNewsCommInfo::SetReceiver(const QString &name)
{
    // A new row not yet posted may leave the table counted as empty, so the Insert state is let
    // through as well.
    if (!dtSMSINFO->isOpen() || (dtSMSINFO->isEmpty() && dtSMSINFO->state() != data::MemTable::State::Insert))
        return;
    // Sets the name text alone; the matching receiver row is made by keepReceiverRow when the
    // message is sent.
    FillPicked(Picked{{{QStringLiteral("RECVUSERNAME"), name}}, {}});
}

void TFrmNewsCommInfo::tbAddCopyClick()
{
    // The flag, mode and id must be set before LoadRecord: RecordLoaded reads the flag to hide the
    // picker button, and the id 0 makes the card start an empty message.
    m_replying = true;
    Mode = ModeAdd;
    RecordID = 0;
    LoadRecord();
    EdtSMCONTEXT->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- receivers

std::optional<TZKRDataInfo::Picked> TFrmNewsCommInfo::pickReceivers()
{
    // Also refuses when the button is hidden, as a reply keeps its receiver and a message being
    // read must not change.
    if (Mode != ModeAdd || m_replying)
        return std::nullopt;
    std::unique_ptr<TFrmFindOperator> picker(TFrmFindOperator::Instance() ? TFrmFindOperator::Instance()
                                                                           : new TFrmFindOperator(this));
    picker->ResetSelection();
    if (picker->exec() != QDialog::Accepted)
        return std::nullopt;
    // The picker leaves its marks in the ISSELECT column of the shared operator table. They are
    // read by row number, which does not move that table's current row.
    data::MemTable *operators = DM->dtOperInfo;
    QList<std::pair<int, QString>> marked;
    for (int row = 0; row < operators->rowCount(); ++row) {
        if (operators->value(row, operators->fieldIndex(QStringLiteral("ISSELECT"))).toInt() != 1)
            continue;
        marked.append({operators->value(row, operators->fieldIndex(QStringLiteral("OPERID"))).toInt(),
                       operators->value(row, operators->fieldIndex(QStringLiteral("OPERNAME"))).toString()});
    }
    // Operators no longer marked lose their rows; the marked ones have one each.
    PostIfEditing(dtSMSRECVINFO);
    // Goes from the last row up because a deletion moves the later rows: once row 1 of 0 to 2 is
    // gone, the old row 2 is row 1, and it has already been looked at.
    for (int row = dtSMSRECVINFO->rowCount() - 1; row >= 0; --row) {
        dtSMSRECVINFO->setCurrentRow(row);
        const int operId = dtSMSRECVINFO->value(QStringLiteral("RECVUSER")).toInt();
        if (std::none_of(marked.cbegin(), marked.cend(), [operId](const auto &m) { return m.first == operId; }))
            dtSMSRECVINFO->deleteCurrent();
    }
    QStringList names;
    for (const auto &[operId, name] : marked) {
        names << name;
        // An operator picked before keeps his existing row, so a second round of picking adds no
        // duplicate.
        if (!dtSMSRECVINFO->locate({QStringLiteral("RECVUSER")}, {operId})) {
            dtSMSRECVINFO->insert();
            // For a new message this is still 0; storeReceiverRows puts in the real id once the
            // message is stored.
            dtSMSRECVINFO->setValue(QStringLiteral("SMSID"), RecordID);
            dtSMSRECVINFO->setValue(QStringLiteral("RECVUSER"), operId);
            dtSMSRECVINFO->setValue(QStringLiteral("ISREAD"), 0);
            dtSMSRECVINFO->post();
        }
    }
    // The comma is the separator receiverNames splits on, so both must change together.
    return Picked{{{QStringLiteral("RECVUSERNAME"), names.join(QLatin1Char(','))}}, {}};
}

// Splits the receiver text at commas, trims the parts and drops empty ones: "A, ,B" gives A and B.
QStringList TFrmNewsCommInfo::receiverNames() const
{
    QStringList names;
    for (const QString &part : EdtRECVUSERNAME->text().split(QLatin1Char(','))) {
        if (!part.trimmed().isEmpty())
            names << part.trimmed();
    }
    return names;
}

// ---------------------------------------------------------------- the check

bool TFrmNewsCommInfo::CheckModule()
{
    const QString content = EdtSMCONTEXT->toPlainText();
    // Spaces and line breaks alone count as no content.
    if (content.trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("短消息内容不能为空！"));
        EdtSMCONTEXT->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // The limit is in GBK bytes and not in characters: a Chinese character counts 2 and a Latin
    // letter 1, so 60 Chinese characters and 10 letters make 130.
    if (GbkByteLength(content) > kMaxContentBytes) {
        ShowInfo(QStringLiteral("短消息长度不能超过200！"));
        EdtSMCONTEXT->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (receiverNames().isEmpty()) {
        ShowInfo(QStringLiteral("接收人不能为空，请选择接收人！"));
        return false;
    }
    // Unlike the content, this text is measured in UTF-16 units as held by QString, not in GBK
    // bytes.
    if (EdtRECVUSERNAME->text().size() > kMaxReceiverText) {
        ShowInfo(QStringLiteral("接收人名单不能超过800个字符，请减少接收人后再发送！"));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- sending

void TFrmNewsCommInfo::tbAddClick()
{
    if (!CheckInput())
        return;
    SaveAndSend(true);
}

// An empty result means no operator has this name; a failed lookup throws instead, so that a
// server error is not reported as an unknown receiver. Where operators share a name, the order by
// OPERID picks the lowest id: of 7 and 19 it returns 7.
std::optional<TFrmNewsCommInfo::Receiver> TFrmNewsCommInfo::findOperator(const QString &name) const
{
    data::MemTable found;
    const QString sql = QStringLiteral("SELECT OPERNO, OPERID FROM OPERINFO WHERE OPERNAME = %1 ORDER BY OPERID")
                            .arg(data::QuotedStr(name));
    if (!OpenTableBySQL(sql, &found)) {
        // Without the server the action asks to log in again and ends here.
        StopIfLostConnection();
        throw std::runtime_error("查找接收人失败");
    }
    if (found.isEmpty())
        return std::nullopt;
    found.first();
    return Receiver{name, found.value(QStringLiteral("OPERID")).toInt(), found.value(QStringLiteral("OPERNO")).toString()};
}

// Returns true once the message and its receiver rows are stored, even if some names were unknown;
// those are kept in m_unknownReceivers. The steps must stay in this order, since the receiver rows
// need the id the message gets on saving.
bool TFrmNewsCommInfo::SaveAndSend(bool showToast)
{
    const QString sender = EdtSENDUSERNAME->text();
    const QString content = EdtSMCONTEXT->toPlainText();
    QList<Receiver> receivers;
    // Cleared first, so a second attempt does not warn about names from the one before.
    m_unknownReceivers.clear();
    try {
        // The names are resolved before anything is stored, so a failed lookup leaves neither a
        // message nor a push behind.
        for (const QString &name : receiverNames()) {
            if (const auto receiver = findOperator(name))
                receivers << *receiver;
            else
                m_unknownReceivers << name;
        }
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("发送短消息"), error, kSendFailed);
        return false;
    }
    // Sending stops here only when no name is known. With two of three names known, those two get
    // the message and the third is named in the warning at the end.
    if (receivers.isEmpty()) {
        ShowWarning(QStringLiteral("以下接收人不是系统操作员，消息未发送：") + m_unknownReceivers.join(QStringLiteral("、")));
        return false;
    }

    // The message row first; the input stays in the card when it is refused.
    try {
        // After an earlier attempt the row may already be posted; it is opened again so that the
        // content and time below can be written to the same message.
        if (dtSMSINFO->state() == data::MemTable::State::Browse && !dtSMSINFO->isEmpty())
            dtSMSINFO->edit();
        if (dtSMSINFO->state() != data::MemTable::State::Browse) {
            dtSMSINFO->setValue(QStringLiteral("SMCONTEXT"), content);
            // The time comes from the server, so messages from computers with differing clocks
            // still sort correctly.
            dtSMSINFO->setValue(QStringLiteral("CREATETIME"), GetServerTimeText());
        }
        PostIfEditing(dtSMSINFO);
        PostIfEditing(dtSMSRECVINFO);
        const data::ControlsDisabled off(dtSMSINFO);
        SaveTablesIn(SavingContext(), {dtSMSINFO});
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("发送短消息"), error, kSendFailed);
        return false;
    }
    // Read after the save, when the row holds its final id.
    const int messageId = dtSMSINFO->value(QStringLiteral("ID")).toInt();
    // The push is a single text of the form "sender:content"; the WeChat post gets the two parts
    // separately.
    const QString pushText = sender + QLatin1Char(':') + content;
    for (const Receiver &receiver : receivers) {
        pushToClient(receiver, pushText);
        keepReceiverRow(receiver.operId, messageId);
        postToWeChat(receiver, sender, content);
    }
    // By now the message is stored and the pushes have been tried; a failure here still returns
    // false and leaves the card in its writing mode.
    if (!storeReceiverRows(messageId))
        return false;
    // The card now stands for the stored message, so its mode and id are those of an existing
    // record.
    if (Mode == ModeAdd) {
        Mode = ModeModify;
        RecordID = messageId;
    }
    if (showToast)
        ShowMsg(QStringLiteral("发送成功"), 1);
    if (!m_unknownReceivers.isEmpty())
        ShowWarning(QStringLiteral("以下接收人不是系统操作员，未收到消息：") + m_unknownReceivers.join(QStringLiteral("、")));
    return true;
}

// The push is a courtesy: a receiver who misses it finds the message in his list.
void TFrmNewsCommInfo::pushToClient(const Receiver &receiver, const QString &text)
{
    // Caught for each receiver, so that one who cannot be reached does not keep the others from
    // their message.
    try {
        QString message, session;
        const bool online = DM->LoginService().GetUserOnLine(contract::AKey, PubVars ? PubVars->AccountName : QString(),
                                                             receiver.operNo, message, session);
        // The session filled in by GetUserOnLine is the address of the push; without one there is
        // nowhere to send it.
        if (online && !session.isEmpty())
            DM->LoginService().OnSendMessageNow(QStringLiteral("0"), session, text);
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("推送短消息给") + receiver.name, error, FailureAudience::Log);
    }
}

// Keeps one row per operator. Rows made by SetDefaults or the picker are found and left alone; a
// receiver set by name alone gets his row here, and a name listed twice adds nothing the second
// time.
void TFrmNewsCommInfo::keepReceiverRow(int operId, int messageId)
{
    if (dtSMSRECVINFO->locate({QStringLiteral("RECVUSER")}, {operId}))
        return;
    dtSMSRECVINFO->insert();
    dtSMSRECVINFO->setValue(QStringLiteral("SMSID"), messageId);
    dtSMSRECVINFO->setValue(QStringLiteral("RECVUSER"), operId);
    dtSMSRECVINFO->setValue(QStringLiteral("ISREAD"), 0);
    dtSMSRECVINFO->post();
}

void TFrmNewsCommInfo::postToWeChat(const Receiver &receiver, const QString &sender, const QString &content)
{
    try {
        const CorpMessaging corp = ReadCorpMessaging();
        // Without a token there is nothing to post with, and the receiver is skipped without a
        // message to the user.
        if (corp.token.isEmpty())
            return;
        QString weixin;
        data::MemTable found;
        // With no user row, or if the query fails, the WeChat account stays empty; the post is
        // still handed over with the receiver's name.
        if (OpenTableBySQL(QStringLiteral("SELECT WEIXIN FROM USERINFO WHERE USERID = %1").arg(receiver.operId), &found) &&
            !found.isEmpty()) {
            found.first();
            weixin = found.value(QStringLiteral("WEIXIN")).toString();
        }
        SharedWeChatPoster().Post(corp, weixin, receiver.name, WeChatMessageText(sender, content));
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("发送企业微信消息给") + receiver.name, error, FailureAudience::Log);
    }
}

// Gives the receiver rows the message's id and stores them in one save. A row made while the
// message was new has SMSID 0 and becomes, say, 315; a row that already has the id is passed over
// and so not marked as changed.
bool TFrmNewsCommInfo::storeReceiverRows(int messageId)
{
    try {
        const data::ControlsDisabled off(dtSMSRECVINFO);
        for (int row = 0; row < dtSMSRECVINFO->rowCount(); ++row) {
            // Editing works on the current row, so the loop has to move there; controls are
            // disabled meanwhile to keep bound views from following.
            dtSMSRECVINFO->setCurrentRow(row);
            if (dtSMSRECVINFO->value(QStringLiteral("SMSID")).toInt() == messageId)
                continue;
            dtSMSRECVINFO->edit();
            dtSMSRECVINFO->setValue(QStringLiteral("SMSID"), messageId);
            dtSMSRECVINFO->post();
        }
        SaveTablesIn(SavingContext(), {dtSMSRECVINFO});
    } catch (const std::exception &error) {
        // The message is stored; its receiver rows stay in the card for the next 发送.
        ReportFailure(QStringLiteral("保存短消息接收人"), error, kSendFailed);
        // Tells SaveAndSend to stop before it changes the card's mode or reports success.
        return false;
    }
    return true;
}

} // namespace zelkor::client
