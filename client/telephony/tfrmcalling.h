#pragma once
// TFrmCalling: the incoming-call window ("来电弹屏"). It shows the number on
// a line, its area, the caller's customer, the recent calls of the number
// and of its customer, the recording state of the call's line, and takes
// the call's kind and a note. One window serves the calls until the user
// closes it; a new number while it shows one is asked about first.

#include "common/tzkrform.h"

#include <QTimer>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;

namespace zelkor::data {
class MemTable;
}
namespace zelkor::widgets {
class DataGrid;
}

namespace zelkor::client {

class TFrmCalling : public TZKRForm
{
    Q_OBJECT
public:
    explicit TFrmCalling(QWidget *parent = nullptr);
    ~TFrmCalling() override;

    Q_INVOKABLE void ShowIncomingCall(const QString &number);
    Q_INVOKABLE void ShowCall(const QString &number);
    // Stores the kind and note boxes in the row; false when it is not found or the write failed.
    bool SaveCallNote(const QString &rowId);
    void ShowRecordingState(const QString &rowId, bool recording);
    // Shakes the window a few pixels, on a timer.
    void Shake();
    bool Shaking() const { return m_shake.isActive(); }
    bool TopMost() const;

    void imgStopRecClick();
    void btnAddClientClick();
    void btnViewClientClick();
    void btnSearchNumberClick();
    void btnCallKindClick();
    // The search address of "一键搜号码" for a number (its query key "word").
    static QUrl SearchUrl(const QString &number);

    QString ShownNumber;
    QString ShownRowId = QStringLiteral("0");
    QString ClientId, LinkmanId, MemberId, LinkType, LinkName;
    bool ShownOnce = false;

    QLabel *lbCall_Phone = nullptr;
    QLabel *lbPhone_Area = nullptr;
    QToolButton *imgStopRec = nullptr;
    QToolButton *imgStartRec = nullptr;
    QToolButton *imgClose = nullptr;
    QLabel *StatusPanel1 = nullptr;
    QTabWidget *cxPageControl = nullptr;
    QWidget *cxTabSheet1 = nullptr;
    QWidget *cxTabSheet2 = nullptr;
    QWidget *cxTabSheet3 = nullptr;
    QToolButton *btnAddClient = nullptr;
    QToolButton *btnSendSms = nullptr;
    QToolButton *btnSearchNumber = nullptr;
    QToolButton *btnMore = nullptr;
    QLineEdit *edtClientName = nullptr, *edtDeptName = nullptr, *edtUserName = nullptr, *edtLinkman = nullptr,
              *edtTelephone = nullptr, *edtMobile = nullptr, *edtFax = nullptr, *edtAddress = nullptr;
    widgets::DataGrid *gridLinkman = nullptr;
    QLineEdit *cxTextEdit1 = nullptr;
    QLineEdit *cxTextEdit2 = nullptr;
    QComboBox *cbCall_Kind = nullptr;
    QToolButton *btnCallKind = nullptr;
    QPlainTextEdit *cxMemo1 = nullptr;
    widgets::DataGrid *cxGrid1 = nullptr;

    data::MemTable *dtCalllog() const { return m_calllog.get(); }
    data::MemTable *dtClient() const { return m_client.get(); }
    data::MemTable *dtLinkman() const { return m_linkman.get(); }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildUi();
    QWidget *buildClientPage();
    QWidget *buildNotePage();
    void setTopMost(bool on);
    // Asks whether to show a new call instead of the one on screen.
    bool askToSwitch(const QString &question);
    void clearShownCall();
    void showArea(const QString &number);
    bool matchLine(const QString &number);
    void readShownRow();
    void loadRecentCalls(const QString &number);
    void updateCaption();
    void showCustomer();
    void clearCustomer();
    void shakeStep();

    std::unique_ptr<data::MemTable> m_calllog;
    std::unique_ptr<data::MemTable> m_client;
    std::unique_ptr<data::MemTable> m_linkman;
    QTimer m_shake;
    int m_shakeStep = 0;
    QPoint m_shakeOrigin;
    bool m_asking = false;
};

} // namespace zelkor::client
