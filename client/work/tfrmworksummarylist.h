#pragma once
// TFrmWorkSummaryList: "工作总结", the tabbed list of work summaries
// (WorkRecordList for summaries) with the linked plan's pending items and the
// summary's own items side by side below it, and "查看计划". Other windows
// fill cxFastFind and call dxBLBFindClick.

#include "client/work/workrecordlist.h"

namespace zelkor::client {

class TFrmWorkSummaryList : public WorkRecordList
{
    Q_OBJECT
public:
    explicit TFrmWorkSummaryList(QWidget *parent = nullptr);

    data::MemTable *dtWorkPlanDetail = nullptr;     // the linked plan's pending items
    data::MemTable *dtWorkSummaryDetail = nullptr;  // the summary's items
    widgets::DataGrid *cxGrid2DBTableView1 = nullptr, *cxGridDBTableView2 = nullptr;

    void dxBLBBtn4Click();  // 查看计划
};

} // namespace zelkor::client
