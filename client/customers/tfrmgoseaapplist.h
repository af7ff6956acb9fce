#pragma once
// TFrmGoSeaAppList: "【自动归海】延期审批" (form 2002), the list in which
// approvers work through the delay applications of a period, optionally of one
// customer: approve the next phase, take back the last one, void a pending
// application, view one and look at its approval history.

#include "client/framework/forms/tzkrdatalist.h"

namespace zelkor::client {

class ListClientBox;
class ListPeriod;

class TFrmGoSeaAppList : public TZKRDataList
{
    Q_OBJECT
public:
    explicit TFrmGoSeaAppList(QWidget *parent = nullptr);

    data::MemTable *dtGoSeaApp = nullptr;  // the window's own application table
    ListClientBox *client = nullptr;       // 客户名称 (cxClientName)
    ListPeriod *period = nullptr;          // 申请时间, this month at first
    QAction *dxBLBPhases = nullptr;        // 查看审批过程

    void QueryApplications();
    // The buttons by the focused row.
    void RowChanged();

    void dxBLBAddClick() override;       // 审批
    void dxBLBModifyClick() override;    // 反审
    void dxBLBDeleteClick() override;    // 作废
    void dxBLBBrowserClick() override;   // 查看详情
    void dxBBCfgClick() override;        // 数据列配置
    void ViewApprovalPhases();

protected:
    void RunCard(const CardPresets &presets) override;
    void ReloadList() override;
    void AfterCard(const CardPresets &presets) override;
    void showEvent(QShowEvent *event) override;
    void FirstShow() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildConditions();
    void hideStateColumn();
    bool hasRows() const;
    bool isApproverOf(int phase) const;
    // Whether there is a focused application; says so for the action (审批, 反审, 作废) when not.
    bool hasRowFor(const QString &action) const;
    // Whether the operator approves that phase; says so for the action when not.
    bool mayApprovePhase(int phase, const QString &action) const;
    // Whether the focused application is neither finished nor void; says so for the action (审批, 反审) when it is.
    bool isStillOpenFor(const QString &action) const;
    // The approval card in that mode on the focused application.
    void openApplication(int mode);
    bool m_inRowChange = false;
};

} // namespace zelkor::client
