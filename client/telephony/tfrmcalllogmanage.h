#pragma once
// TFrmCalllogmanage: the call log ("通话记录管理"), a tab of the main window.
// It lists the calls of one kind (incoming, outgoing, missed) in a date
// range, by call kind and by number or name; it deletes calls, calls a
// number back through the dial pad, plays a call's recording and can make
// up an incoming call to try the call windows.

#include "common/tzkrform.h"

#include <memory>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace zelkor::data {
class MemTable;
}
namespace zelkor::widgets {
class DataGrid;
}

namespace zelkor::client {

class TFrmCalllogmanage : public TZKRForm
{
    Q_OBJECT
public:
    explicit TFrmCalllogmanage(QWidget *parent = nullptr);
    ~TFrmCalllogmanage() override;

    void InitView();
    void QueryCallLog(const QString &callType);
    // The where text of a query (without the call type, which filters locally).
    QString WhereText() const;
    void FillPrintParams();
    // Shows the calls of navigation item 0 (来电记录), 1 (去电记录) or 2 (未接来电).
    void SelectItem(int item);

    void actDeleteExecute();
    void actCallBackExecute();
    void actPlayExecute();
    void actExportExecute();
    void actRefreshExecute();
    void actSimulateExecute();
    // Says how many calls wait for their row (none: the line is hidden).
    void ShowPendingCalls(int count);
    // What the phone box found of queue files it could not read and set aside.
    void ShowDamagedQueue();

    QString CallType = QStringLiteral("2");

    QListWidget *NavBar = nullptr;
    QLabel *lbDate = nullptr, *lbKind = nullptr, *lbLinkName = nullptr;
    QComboBox *cbxDate = nullptr;
    QDateEdit *DT1 = nullptr, *DT2 = nullptr;
    QComboBox *cbCall_Kind = nullptr;
    QToolButton *btnCallKind = nullptr;
    QLineEdit *edtLinkName = nullptr;
    QPushButton *btnQuery = nullptr;
    QLabel *lbPending = nullptr;
    QLabel *lbQueueDamaged = nullptr;
    QAction *actDelete = nullptr, *actCallBack = nullptr, *actSendSms = nullptr, *actPlay = nullptr, *actPrint = nullptr,
            *actExport = nullptr, *actRefresh = nullptr, *actSimulate = nullptr, *actClose = nullptr;
    widgets::DataGrid *cxGrid1 = nullptr;

    data::MemTable *dtCalllog() const { return m_calllog.get(); }
    data::MemTable *dtPrintData() const { return m_printData.get(); }
    // Selected rows of the grid, in list order.
    QList<int> SelectedRows() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    void setDatesFromPreset();
    void showColumns();
    bool listHasRows() const;

    std::unique_ptr<data::MemTable> m_calllog;
    std::unique_ptr<data::MemTable> m_printData;
    bool m_initialised = false;
    int m_pendingShown = 0;
};

} // namespace zelkor::client
