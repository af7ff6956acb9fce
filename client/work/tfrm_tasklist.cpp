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
    SetColumns(TeamTaskColumns(QStringLiteral("提交时间")));
    dxBLBAdd->setVisible(false);
    cxGrid1DBTableView1->setFooterVisible(true);
}

TFrm_TaskList::~TFrm_TaskList() = default;

QString TFrm_TaskList::BuildWhere(const QString &typeName) const
{
    return TaskTypeCondition(typeName) + QStringLiteral(" And  TaskType =1   ");
}

} // namespace zelkor::client
