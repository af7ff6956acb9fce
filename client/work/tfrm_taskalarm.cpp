// The task alarms.
#include "client/work/tfrm_taskalarm.h"

#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/forms/browsepane.h"
#include "client/framework/mainwindow/tabhost.h"
#include "client/framework/mainwindow/tfrmmainform.h"
#include "client/framework/registry/formregistry.h"
#include "client/work/tfrm_tasklistself.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"

#include <QAction>
#include <QToolBar>
#include <QVBoxLayout>

namespace zelkor::client {

// Shows the rows of DM->dtAlarmList in a read-only grid and leads from an alarm to the personal
// task list. The constructor binds the grid without querying; rows are fetched by LoadAlarms,
// which the refresh button also runs. The table belongs to the data module, so its current row,
// not a selection kept here, decides what the detail action opens. A double-click and the 查看详情
// button end in the same handler.
TFrm_TaskAlarm::TFrm_TaskAlarm(QWidget *parent) : TZKRForm(parent)
{
    setObjectName(QStringLiteral("TFrm_TaskAlarm"));
    setWindowTitle(QStringLiteral("任务提醒"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    dxBarManager1Bar1 = NewLargeButtonBar(this, "dxBarManager1Bar1");
    dxBarLargeButton1 = AddLargeButton(dxBarManager1Bar1, "dxBarLargeButton1", "document-preview", QStringLiteral("查看详情"));
    dxBarLargeButton2 = AddLargeButton(dxBarManager1Bar1, "dxBarLargeButton2", "view-refresh", QStringLiteral("刷新"));
    dxBarLargeButton3 = AddLargeButton(dxBarManager1Bar1, "dxBarLargeButton3", "window-close", QStringLiteral("关闭"));
    layout->addWidget(dxBarManager1Bar1);
    cxGrid1DBTableView1 = new widgets::DataGrid(this);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setTable(DM->dtAlarmList);
    cxGrid1DBTableView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    showColumns();
    cxGrid1DBTableView1->setRowNumberColumn(QStringLiteral("ALARMORDER"));
    layout->addWidget(cxGrid1DBTableView1, 1);
    ConnectAction(dxBarLargeButton1, this, [this] { dxBarLargeButton1Click(); });
    ConnectAction(dxBarLargeButton2, this, [this] { LoadAlarms(); });
    ConnectAction(dxBarLargeButton3, this, [this] { CloseHostedWindow(this); });
    connect(cxGrid1DBTableView1, &QAbstractItemView::doubleClicked, this,
            [this] { RunAction([this] { dxBarLargeButton1Click(); }); });
}

void TFrm_TaskAlarm::LoadAlarms()
{
    data::MemTable *t = DM->dtAlarmList;
    // Holds the bound controls still until the function returns, so the grid does not follow the
    // close and reopen step by step.
    const data::ControlsDisabled off(t);
    // The table is closed before its parameters change, so that open runs the query afresh for the
    // operator logged in now.
    t->close();
    t->setParam(QStringLiteral("USERID"), OperData->OperID);
    t->setParam(QStringLiteral("FLAG"), 1);
    t->open();
    showColumns();
}

void TFrm_TaskAlarm::showColumns()
{
    cxGrid1DBTableView1->showColumns({{QStringLiteral("ALARMORDER"), QStringLiteral("序号"), 50},
                                      {QStringLiteral("ALARMNAME"), QStringLiteral("任务类型"), 160},
                                      {QStringLiteral("ALARMNOTE"), QStringLiteral("任务提示内容"), 420}});
}

void TFrm_TaskAlarm::dxBarLargeButton1Click()
{
    data::MemTable *t = DM->dtAlarmList;
    if (!t->isOpen() || t->isEmpty())
        return;
    // A null or non-numeric type becomes 0 and is dropped by the range test: 0 and 5 do nothing, 3
    // goes on as the deadline kind.
    const int kind = t->value(QStringLiteral("ALARMTYPE")).toInt();
    if (kind < 1 || kind > 4)
        return;
    QTabWidget *pages = FrmMainForm ? FrmMainForm->cxPageControl() : nullptr;
    const QString key = QStringLiteral("TFRM_TASKLISTSELF");
    // The kind just chosen is not applied to a list that is already open. Without a tab control,
    // or when no tab answers to the key, the list is brought forward as a window.
    if (TFrm_TaskListSelf::Instance) {
        // Already open: only activated, its rows and filter stay.
        if (!pages || !ActivateFormTab(key, pages)) {
            TFrm_TaskListSelf::Instance->show();
            TFrm_TaskListSelf::Instance->raise();
        }
        return;
    }
    auto *list = new TFrm_TaskListSelf;
    // The deadline view is set before the list is shown, in a tab or as a window that deletes
    // itself on closing.
    list->ShowByDeadline(kind);
    if (pages)
        ShowFormInTab(key, list, pages, true, -1);
    else {
        list->setAttribute(Qt::WA_DeleteOnClose);
        list->show();
    }
}

} // namespace zelkor::client
