// The task list "个人任务界面".
#include "client/work/tfrm_tasklistself.h"

#include "client/framework/data/failurereport.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"

#include <QAction>
#include "client/framework/calendar/dateutils.h"
#include "platform/data/sqltext.h"

#include <QCloseEvent>

namespace zelkor::client {

// Shows the operator's own active tasks and can narrow them locally by deadline. BuildWhere sets
// the condition of a query, while ShowByDeadline stores a kind, reopens the table and has
// applyDeadline put the matching filter on its rows. AfterQuery applies the filter again, so a
// later query keeps the view. Closing the window resets the kind and the filter, because the data
// module's table stays open and would otherwise keep them.
TFrm_TaskListSelf::TFrm_TaskListSelf(QWidget *parent)
    : TaskListBase(QStringLiteral("TFrm_TaskListSelf"), QStringLiteral("个人任务界面"), DM->dtTaskList1, parent)
{
    SetColumns(
        {{QStringLiteral("IS_SELECT"), QStringLiteral("序号"), 50},
         {QStringLiteral("TASKID"), QStringLiteral("任务ID"), 60},
         {QStringLiteral("TASKSUBJECT"), QStringLiteral("任务主题"), 240},
         {QStringLiteral("TASKPERCENT"), QStringLiteral("完成比"), 60},
         {QStringLiteral("PLATFORM"), QStringLiteral("平台"), 80},
         {QStringLiteral("PROJECT"), QStringLiteral("项目"), 80},
         {QStringLiteral("LEVEL"), QStringLiteral("优先级别"), 70},
         {QStringLiteral("IMPORTANT"), QStringLiteral("重要程度"), 70},
         {QStringLiteral("TASKSTATE"), QStringLiteral("任务状态"), 70},
         {QStringLiteral("CREATEUSERNAME"), QStringLiteral("提交人"), 70},
         {QStringLiteral("EXFIELD8"), QStringLiteral("测试状态"), 80},
         {QStringLiteral("EXFIELD2"), QStringLiteral("领导批示"), 160},
         {QStringLiteral("EXDATE1"), QStringLiteral("更新时间"), 130},
         {QStringLiteral("PRODONETIME"), QStringLiteral("开始时间"), 130},
         {QStringLiteral("CLOSETIME"), QStringLiteral("计划完成时间"), 130}});
    cxGrid1DBTableView1->setRowNumberColumn(QStringLiteral("IS_SELECT"));
    cxGrid1DBTableView1->setFooterVisible(true);
    Instance = this;
}

TFrm_TaskListSelf::~TFrm_TaskListSelf()
{
    // A window made later may have taken over Instance, so it is cleared only while it still names
    // this one.
    if (Instance == this)
        Instance = nullptr;
}

QString TFrm_TaskListSelf::BuildWhere(const QString &typeName) const
{
    return TaskTypeCondition(typeName) + QStringLiteral("  And ownerid = %1").arg(OperData->OperID) +
           QStringLiteral(" And  TaskType =1  And  is_valid= 1 ");
}

TFrm_TaskListSelf *TFrm_TaskListSelf::Instance = nullptr;
std::function<QDateTime()> TFrm_TaskListSelf::Clock = [] { return QDateTime::currentDateTime(); };

QString TFrm_TaskListSelf::DeadlineFilter(int kind, const QDateTime &now)
{
    const auto day = [](const QDateTime &at) { return data::QuotedStr(at.date().toString(QStringLiteral("yyyy-MM-dd"))); };
    const QString t = day(now);
    // For kind 3 on 2024-05-10 the end is 2024-05-17: either date may fall from the 10th up to,
    // but not on, the 17th.
    const auto within = [&](const QString &end) {
        return QStringLiteral(" ( closetime <%1 And  closetime >= %2) or ( PRODONETIME <%1 And  PRODONETIME >= %2)")
            .arg(end, t);
    };
    switch (kind) {
    case 1:
        // Compared with the bare date, a task due today is not yet overdue.
        return QStringLiteral(" closetime <") + t;
    case 2:
        return QStringLiteral(" closetime >%1 Or PRODONETIME <= %1").arg(t);
    case 3:
        return within(day(AddWeeks(now, 1)));
    case 4:
        return within(day(AddMonths(now, 1)));
    default:
        return QString();
    }
}

void TFrm_TaskListSelf::ShowByDeadline(int kind)
{
    // An unknown kind leaves before anything changes, so the view already set stays.
    if (DeadlineFilter(kind, Clock()).isEmpty())
        return;
    m_deadlineKind = kind;
    data::MemTable *t = Table();
    const data::ControlsDisabled off(t);
    if (t->isOpen())
        t->close();
    try {
        t->open();
    } catch (const std::exception &error) {
        // The first query of the window reads it again.
        ReportFailure(QStringLiteral("读取到期任务"), error, FailureAudience::Log);
    }
    // After a failed open this does nothing, but the kind is kept and AfterQuery applies it to the
    // next rows read.
    applyDeadline();
}

void TFrm_TaskListSelf::applyDeadline()
{
    data::MemTable *t = Table();
    if (m_deadlineKind == 0 || !t->isOpen())
        return;
    // The filter is built anew from the clock each time, so a query after midnight works with the
    // new day.
    t->setFilter(DeadlineFilter(m_deadlineKind, Clock()));
    t->setFiltered(true);
}

void TFrm_TaskListSelf::AfterQuery()
{
    applyDeadline();
}

void TFrm_TaskListSelf::closeEvent(QCloseEvent *event)
{
    TaskListBase::closeEvent(event);
    // A refused close leaves the window open, so its deadline view must stay too.
    if (!event->isAccepted())
        return;
    // The deadline view ends with the window; the table itself stays open.
    m_deadlineKind = 0;
    data::MemTable *t = Table();
    t->setFiltered(false);
    t->setFilter(QString());
}

} // namespace zelkor::client
