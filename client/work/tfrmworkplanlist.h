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
    ~TFrmWorkPlanList() override;

    QComboBox *cxPlanType = nullptr;        // the type combo
    QAction *dxBBPlanApproval = nullptr;    // 计划审批
    QAction *dxBBPlanNoApproval = nullptr;  // 计划反审
    data::MemTable *dtWorkPlanDetail = nullptr;
    widgets::DataGrid *cxGrid2DBTableView2 = nullptr;

protected:
    QList<data::MemTable *> DetailTables() const override { return {dtWorkPlanDetail}; }
    void ShowDetailColumns() override;
};

} // namespace zelkor::client
