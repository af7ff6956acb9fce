// The task list "全部任务列表".
#include "client/work/tfrm_tasklist.h"

#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"

#include <QAction>

namespace zelkor::client {

TFrm_TaskList::TFrm_TaskList(QWidget *parent)
    : TaskListBase(QStringLiteral("TFrm_TaskList"), QStringLiteral("全部任务列表"), DM->dtTaskList2, parent)
{
    SetColumns(
        {{QStringLiteral("TASKID"), QStringLiteral("任务ID"), 60},
         {QStringLiteral("TASKSUBJECT"), QStringLiteral("任务主题"), 240},
         {QStringLiteral("TASKTYPENAME"), QStringLiteral("任务类别"), 90},
         {QStringLiteral("EXFIELD8"), QStringLiteral("测试状态"), 80},
         {QStringLiteral("PLATFORM"), QStringLiteral("平台"), 80},
         {QStringLiteral("PROJECT"), QStringLiteral("项目"), 80},
         {QStringLiteral("DEPTNAME"), QStringLiteral("部门"), 80},
         {QStringLiteral("LEVEL"), QStringLiteral("优先级别"), 70},
         {QStringLiteral("IMPORTANT"), QStringLiteral("重要性"), 70},
         {QStringLiteral("TASKSTATE"), QStringLiteral("任务状态"), 70},
         {QStringLiteral("CREATEUSERNAME"), QStringLiteral("提交人"), 70},
         {QStringLiteral("OWNERNAME"), QStringLiteral("负责人"), 70},
         {QStringLiteral("PRODONETIME"), QStringLiteral("开始时间"), 130},
         {QStringLiteral("CLOSETIME"), QStringLiteral("计划完成时间"), 130},
         {QStringLiteral("CREATETIME"), QStringLiteral("提交时间"), 130},
         {QStringLiteral("EXDATE1"), QStringLiteral("更新时间"), 130}});
    dxBLBAdd->setVisible(false);
    cxGrid1DBTableView1->setFooterVisible(true);
}

TFrm_TaskList::~TFrm_TaskList() = default;

QString TFrm_TaskList::BuildWhere(const QString &typeName) const
{
    return TaskTypeCondition(typeName) + QStringLiteral(" And  TaskType =1   ");
}

} // namespace zelkor::client
