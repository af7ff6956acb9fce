#pragma once
// TFrm_AllTaskList: the progress of the active tasks ("任务进度信息"): a
// tree of the departments with their employees, and on the page "部门任务"
// the grid of the tasks over the data module's dtTaskList and a read-only
// Gantt chart of the same rows, each bar showing TASKPERCENT. A click on a
// node narrows both to the tasks owned there; an extra condition set by the
// opener (the boss view's owner) is kept on every click.

#include "common/tzkrform.h"

class QAction;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace zelkor::widgets {
class DataGrid;
class SchedulerView;
}

namespace zelkor::client {

class TFrm_AllTaskList : public TZKRForm
{
    Q_OBJECT
public:
    explicit TFrm_AllTaskList(QWidget *parent = nullptr);
    ~TFrm_AllTaskList() override;

    // The one open window (null when none).
    static TFrm_AllTaskList *Instance;
    // The chart's least height: its weeks and days, four tasks and a scroll bar.
    static constexpr int kChartMinimumHeight = 2 * 22 + 4 * 36 + 18;

    QToolBar *dxBarManager1Bar1 = nullptr;
    QAction *tbView = nullptr;   // 查看详情
    QAction *tbCfg = nullptr;    // 数据列配置
    QAction *TbClose = nullptr;  // 关闭
    QTreeWidget *TreeView = nullptr;
    widgets::DataGrid *cxGrid1DBTableView1 = nullptr;
    widgets::SchedulerView *cxScheduler1 = nullptr;

    // Appended to every filter (" And  ownerid = 7" from the boss view); set before the window shows.
    QString ExtraWhere;

    void LoadDeptTree();
    // Reads every task and narrows the rows to a department's or an employee's name (empty: all).
    void QueryList(const QString &name);
    // Reads every task into dtTaskList (TASKPROGRESS: the columns the view
    // shows, filters and draws), the owner's names from one read of all
    // employees; the filter stays as it is.
    void ReadTasks();
    // The filter text for a node's name.
    QString FilterText(const QString &name) const;
    void TreeViewClick(QTreeWidgetItem *node);
    void tbViewClick();
    // The chart's double click: exactly one selected event opens its task.
    void SchedulerDblClick();
    // Fills the chart from the rows the filter leaves.
    void FillGantt();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void openTask(int taskId);
    void showColumns();
    bool m_firstShow = true;
    bool m_columnsShown = false;
    QString m_typeName;  // the kind of task the list was last queried for
};

} // namespace zelkor::client
