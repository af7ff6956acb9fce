#pragma once
// TFrm_TaskList: the task list "全部任务列表" (all tasks) over the data module's dtTaskList2.

#include "client/work/tasklistbase.h"

namespace zelkor::client {

class TFrm_TaskList : public TaskListBase
{
    Q_OBJECT
public:
    explicit TFrm_TaskList(QWidget *parent = nullptr);

protected:
    // "查看详情" and the double click modify here.
    int BrowseMode() const override { return 2; }
};

} // namespace zelkor::client
