#pragma once
// TFrmWorkPlanList: "工作计划", the tabbed list of work plans (WorkRecordList
// for plans) with the pending items of the focused plan below it. Other
// windows fill cxFastFind and call dxBLBFindClick.

#include "client/work/workrecordlist.h"

namespace zelkor::client {

class TFrmWorkPlanList : public WorkRecordList
{
    Q_OBJECT
public:
    explicit TFrmWorkPlanList(QWidget *parent = nullptr);

    // The plan's pending items, the items the plan card writes.
    data::MemTable *dtWorkPlanDetail = nullptr;
    widgets::DataGrid *cxGrid2DBTableView2 = nullptr;
};

} // namespace zelkor::client
