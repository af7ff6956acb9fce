// The task list "备用任务".
#include "client/work/tfrm_taskbeta.h"

#include "client/framework/data/tdm.h"

namespace zelkor::client {

// Sets up the shared task list over DM->dtTaskList3, limited to rows with TaskType 1 and is_valid
// 0.
TFrm_TaskBeta::TFrm_TaskBeta(QWidget *parent)
    : TaskListBase(QStringLiteral("TFrm_TaskBeta"), QStringLiteral("备用任务"), DM->dtTaskList3, parent)
{
    SetTeamList(QStringLiteral("创建时间"), QStringLiteral(" And  TaskType =1  And  is_valid= 0 "));
}

} // namespace zelkor::client
