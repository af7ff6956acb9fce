#pragma once
// TFrmWorkPlanList: "工作计划", the tabbed list of work plans over the data
// module's shared table, filtered locally by creation date, quick search,
// plan type, the operator's visibility rights and departed employees; below
// it the pending items of the focused plan. It opens the plan card, deletes
// plans nobody approved yet, and approves, takes back and shows the
// approval history. Other windows fill cxFastFind and call dxBLBFindClick.

#include "client/framework/forms/tzkrdatalist.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;

namespace zelkor::client {

class TFrmWorkPlanList : public TZKRDataList
{
    Q_OBJECT
public:
    explicit TFrmWorkPlanList(QWidget *parent = nullptr);
    ~TFrmWorkPlanList() override;

    QComboBox *cbxDate = nullptr;
    QDateEdit *cxDT1 = nullptr, *cxDT2 = nullptr;
    QLineEdit *cxFastFind = nullptr;
    QComboBox *cxPlanType = nullptr;
    QCheckBox *cxNoLeave = nullptr;
    QAction *dxBBPlanApproval = nullptr;    // 计划审批
    QAction *dxBBPlanNoApproval = nullptr;  // 计划反审
    data::MemTable *dtWorkPlanDetail = nullptr;
    widgets::DataGrid *cxGrid2DBTableView2 = nullptr;

    void InitFilter();
    // The local filter of the list table by the conditions now set.
    QString BuildFilter() const;
    void QueryList();

    void dxBLBAddClick() override;
    void dxBLBModifyClick() override;
    void dxBLBDeleteClick() override;
    void dxBLBBrowserClick() override;
    void dxBLBFindClick() override;
    void dxBLBBtn2Click();  // 查看审批过程

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildFilterPanel();
    void buildDetails();
    bool hasRows() const;
    void runCard(int mode, int id);
    // After a card: the list read again from the server, keeping its filter, on that plan (or the last one).
    void reloadList(const QVariant &locateId);
    bool m_firstShow = true;
};

} // namespace zelkor::client
