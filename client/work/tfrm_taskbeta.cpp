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
    SetColumns(TeamTaskColumns(QStringLiteral("创建时间")));
    cxGrid1DBTableView1->setFooterVisible(true);
}

TFrm_TaskBeta::~TFrm_TaskBeta() = default;

QString TFrm_TaskBeta::BuildWhere(const QString &typeName) const
{
    return TaskTypeCondition(typeName) + QStringLiteral(" And  TaskType =1  And  is_valid= 0 ");
}

} // namespace zelkor::client
