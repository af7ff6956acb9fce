#pragma once
// TFrm_TaskBeta: the task list "备用任务" (candidate tasks, IS_VALID 0) over the data module's dtTaskList3.

#include "client/work/tasklistbase.h"

namespace zelkor::client {

class TFrm_TaskBeta : public TaskListBase
{
    Q_OBJECT
public:
    explicit TFrm_TaskBeta(QWidget *parent = nullptr);
};

} // namespace zelkor::client
