// The task list "备用任务".
#include "client/work/tfrm_taskbeta.h"

#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"

#include <QAction>

namespace zelkor::client {

TFrm_TaskBeta::TFrm_TaskBeta(QWidget *parent)
    : TaskListBase(QStringLiteral("TFrm_TaskBeta"), QStringLiteral("备用任务"), DM->dtTaskList3, parent)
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
         {QStringLiteral("CREATETIME"), QStringLiteral("创建时间"), 130},
         {QStringLiteral("EXDATE1"), QStringLiteral("更新时间"), 130}});
    cxGrid1DBTableView1->setFooterVisible(true);
}

TFrm_TaskBeta::~TFrm_TaskBeta() = default;

QString TFrm_TaskBeta::BuildWhere(const QString &typeName) const
{
    return TaskTypeCondition(typeName) + QStringLiteral(" And  TaskType =1  And  is_valid= 0 ");
}

} // namespace zelkor::client
