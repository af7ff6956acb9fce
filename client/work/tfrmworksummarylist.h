#pragma once
// TFrmWorkSummaryList: "工作总结", the tabbed list of work summaries over the
// data module's shared table, filtered locally like the plan list; below it
// the pending items of the linked plan and the summary's own items. It opens
// the summary card, the linked plan read-only, approves, takes back and shows
// the approval history. Other windows fill cxFastFind and call dxBLBFindClick.

#include "client/framework/forms/tzkrdatalist.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;

namespace zelkor::client {

class TFrmWorkSummaryList : public TZKRDataList
{
    Q_OBJECT
public:
    explicit TFrmWorkSummaryList(QWidget *parent = nullptr);
    ~TFrmWorkSummaryList() override;

    QComboBox *cbxDate = nullptr;
    QDateEdit *cxDT1 = nullptr, *cxDT2 = nullptr;
    QLineEdit *cxFastFind = nullptr;
    QComboBox *cxSummType = nullptr;
    QCheckBox *cxNoLeave = nullptr;
    QAction *dxBBSummApproval = nullptr;    // 总结审批
    QAction *dxBBSummNoApproval = nullptr;  // 总结反审
    data::MemTable *dtWorkPlanDetail = nullptr;     // the linked plan's pending items
    data::MemTable *dtWorkSummaryDetail = nullptr;  // the summary's items
    widgets::DataGrid *cxGrid2DBTableView1 = nullptr, *cxGridDBTableView2 = nullptr;

    void InitFilter();
    QString BuildFilter() const;
    void QueryList();

    void dxBLBAddClick() override;
    void dxBLBModifyClick() override;
    void dxBLBDeleteClick() override;
    void dxBLBBrowserClick() override;
    void dxBLBFindClick() override;
    void dxBLBBtn2Click();  // 查看办理过程
    void dxBLBBtn4Click();  // 查看计划

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildFilterPanel();
    void buildDetails();
    bool hasRows() const;
    void runCard(int mode, int id);
    void reloadList(const QVariant &locateId);
    bool m_firstShow = true;
};

} // namespace zelkor::client
