#pragma once
// TFrmNewsCommInfo: the short message card ("短消息", form 3005). Mode 1 writes
// a new message, mode 2 shows a received one with 回复, mode 3 shows any
// message read-only.
//
// Sending stores the SMSINFO row, then for each receiver name (the text is
// split at ","): finds the operator of that name, pushes "sender:content" to
// the operator's running client through the server when he is logged in,
// keeps one SMSRECVINFO row for him, and posts the text to his enterprise
// messaging account; the receiver rows are stored once the message row is.
// Names that match no operator get no row; the sender is told which.

#include "client/framework/forms/tzkrdatainfo.h"

#include <QStringList>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zelkor::client {

class WeChatPoster;

// The poster every message card shares; it lives for the whole run, so posts
// in flight outlive the card that started them.
WeChatPoster &SharedWeChatPoster();

class TFrmNewsCommInfo : public TZKRDataInfo
{
    Q_OBJECT
public:
    explicit TFrmNewsCommInfo(QWidget *parent = nullptr);

    static constexpr int kMaxContentBytes = 200;
    static constexpr int kMaxReceiverText = 800;

    data::MemTable *dtSMSINFO = nullptr;
    data::MemTable *dtSMSRECVINFO = nullptr;
    QLineEdit *EdtSENDUSERNAME = nullptr;
    QLineEdit *EdtRECVUSERNAME = nullptr;
    QPushButton *Btn_EdtRECVUSERNAME = nullptr;
    QPlainTextEdit *EdtSMCONTEXT = nullptr;

    // Preset receiver (-1: none); a mode-2 load takes the message's sender.
    int PresetReceiverID = -1;
    QString PresetReceiverName;

    void InitForm();
    // In mode 1 after InitForm: the receivers' names as one text ("," between names).
    void SetReceiver(const QString &name);
    // Stores and delivers the message; true when it was stored with its receiver rows.
    bool SaveAndSend(bool showToast);
    // Whether the card shows the text of the message it was opened on (its read succeeded).
    bool MessageShown() const;
    // The names of the last send that matched no operator.
    const QStringList &UnknownReceivers() const { return m_unknownReceivers; }

    void tbAddClick() override;      // 发送
    void tbAddCopyClick() override;  // 回复

    QString ContinueQuestion() const override;
    QString CloseQuestion() const override;

protected:
    data::MemTable *MainTable() const override { return dtSMSINFO; }
    QList<data::MemTable *> CardTables() const override { return {dtSMSINFO, dtSMSRECVINFO}; }
    void OpenRecord(int id) override;
    void SetDefaults() override;
    bool CheckModule() override;
    void RecordLoaded() override;

private:
    // The operators marked in the picker become the receivers, one row each.
    std::optional<Picked> pickReceivers();
    struct Receiver {
        QString name;
        int operId = 0;
        QString operNo;
    };
    void buildUi();
    QStringList receiverNames() const;
    std::optional<Receiver> findOperator(const QString &name) const;
    void pushToClient(const Receiver &receiver, const QString &text);
    void keepReceiverRow(int operId, int messageId);
    void postToWeChat(const Receiver &receiver, const QString &sender, const QString &content);
    bool storeReceiverRows(int messageId);

    bool m_replying = false;
    bool m_messageShown = false;
    QStringList m_unknownReceivers;
};

} // namespace zelkor::client
