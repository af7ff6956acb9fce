// The plan-completion analysis.
#include "client/work/tfrmqueryworkedplan.h"

#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/work/workapproval.h"
#include "common/waitform.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"

#include <QComboBox>

namespace zelkor::client {

// Runs the plan-completion query for a date range and shows its rows in the grid. The constructor
// only prepares: it creates the remote table, binds the grid to it and preselects the date choice,
// but opens nothing. DoQuery takes the condition text it is given, appends the range on
// W.CREATEDATE and passes the result on as the parameter SQLWHERE. The columns are set after an
// open that succeeded.
TFrmQueryWorkedPlan::TFrmQueryWorkedPlan(QWidget *parent) : TZKRQueryForm(parent)
{
    setObjectName(QStringLiteral("FrmQueryWorkedPlan"));
    setWindowTitle(QStringLiteral("员工计划完成情况分析"));
    // A form number of its own, apart from the "0" the task windows' layouts use.
    setTag(6007);
    FormCreate();
    dtQueryWorkPlan = RemoteTable(this, "dtQueryWorkPlan", QStringLiteral("PR_QUERY_USERPLANPERCENT"));
    cxGrid1DBTableView1->setTable(dtQueryWorkPlan);
    cbxDate->setCurrentIndex(4);  // 本月
    // The analysis is not split by department: the empty tree panel is not shown.
    pnlLeft->setVisible(false);
}

void TFrmQueryWorkedPlan::DoQuery(const QString &where)
{
    TZKRQueryForm::DoQuery(where);
    // The summaries created in the date range.
    const QString condition = where + DateRangeCondition(QStringLiteral("W.CREATEDATE"));
    // Lasts until the method returns, so closing, refilling and setting the columns all happen
    // under it, and the early return ends it too.
    const data::ControlsDisabled off(dtQueryWorkPlan);
    ShowWaitForm(QStringLiteral("系统正在查询，请稍候..."));
    try {
        dtQueryWorkPlan->close();
        dtQueryWorkPlan->setParam(QStringLiteral("SQLWHERE"), condition);
        dtQueryWorkPlan->open();
    } catch (const std::exception &error) {
        // Both ways out close the wait window; here that comes before the report, so that it does
        // not stand over the message.
        CloseWaitForm();
        ReportFailure(QStringLiteral("查询员工计划完成情况"), error, FailureAudience::User);
        return;
    }
    CloseWaitForm();
    cxGrid1DBTableView1->showColumns({{QStringLiteral("DEPTNAME"), QStringLiteral("部门"), 100},
                                      {QStringLiteral("SUMMTYPE"), QStringLiteral("总结类型"), 80},
                                      {QStringLiteral("SUMMSUBJECT"), QStringLiteral("总结明细"), 220},
                                      {QStringLiteral("SUMMSTATE"), QStringLiteral("总结状态"), 70},
                                      {QStringLiteral("PLANTYPE"), QStringLiteral("关联计划类型"), 90},
                                      {QStringLiteral("DONE"), QStringLiteral("完成"), 60},
                                      {QStringLiteral("UNDO"), QStringLiteral("未完成"), 60},
                                      {QStringLiteral("OVERDO"), QStringLiteral("超额完成"), 70}});
    // SUMMTYPE holds a code. The grid shows the matching text from WorkTypeTexts, while the value
    // in the table stays the code.
    cxGrid1DBTableView1->setValueTextColumn(QStringLiteral("SUMMTYPE"), WorkTypeTexts(WorkKind::Summary));
}

} // namespace zelkor::client
