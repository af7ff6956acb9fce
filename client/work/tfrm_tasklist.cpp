// The task list "全部任务列表".
#include "client/work/tfrm_tasklist.h"

#include "client/framework/data/tdm.h"

#include <QAction>

namespace zelkor::client {

// Builds the list of all tasks over the data module's dtTaskList2, narrowed to TaskType 1, with
// the add action hidden.
TFrm_TaskList::TFrm_TaskList(QWidget *parent)
    : TaskListBase(QStringLiteral("TFrm_TaskList"), QStringLiteral("全部任务列表"), DM->dtTaskList2, parent)
{
    SetTeamList(QStringLiteral("提交时间"), QStringLiteral(" And  TaskType =1   "));
    dxBLBAdd->setVisible(false);
}

} // namespace zelkor::client
