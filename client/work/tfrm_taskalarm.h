#pragma once
// TFrm_TaskAlarm: the operator's task alarms ("任务提醒") from the server's
// PR_GETALARMLIST2 in the data module's dtAlarmList. An alarm opens the
// personal task list in the deadline view of its ALARMTYPE (1 to 4); an open
// personal list is only activated.

#include "common/tzkrform.h"

class QAction;
class QToolBar;

namespace zelkor::widgets {
class DataGrid;
}

namespace zelkor::client {

class TFrm_TaskAlarm : public TZKRForm
{
    Q_OBJECT
public:
    explicit TFrm_TaskAlarm(QWidget *parent = nullptr);

    QToolBar *dxBarManager1Bar1 = nullptr;
    QAction *dxBarLargeButton1 = nullptr;  // 查看详情
    QAction *dxBarLargeButton2 = nullptr;  // 刷新
    QAction *dxBarLargeButton3 = nullptr;  // 关闭
    widgets::DataGrid *cxGrid1DBTableView1 = nullptr;

    void LoadAlarms();
    // Opens the personal list for the current alarm row.
    void dxBarLargeButton1Click();

private:
    void showColumns();
};

} // namespace zelkor::client
