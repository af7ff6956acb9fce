#pragma once
// TFrmUserList: the administrators' employee list ("人员信息维护") over the
// data module's cached employee list: a department tree (a department shows
// its whole subtree), a quick search, "隐藏已离职员工", the employee card
// for adding and modifying, deletion through the server's check, the Excel
// import, and two button columns: a short message to the employee and the
// drill-down to his work.

#include "client/framework/forms/tzkrdatalist.h"

#include <memory>

class QCheckBox;
class QLineEdit;

namespace zelkor::client {

class TFrmUserList : public TZKRDataList
{
    Q_OBJECT
public:
    explicit TFrmUserList(QWidget *parent = nullptr);

    // The longest id list one deletion sends.
    static constexpr int kMaxIdListLength = 2000;

    void BuildDeptTree();
    // departments: comma-separated ids, empty for all.
    void SearchUsers(const QString &departments);
    void TreeListFocusedNodeChanged();
    // Dispatches a click on the button columns by the column's caption.
    void cxGrid1DBTableView1CellClick(const QString &columnCaption);

    void dxBLBAddClick() override;
    void dxBLBModifyClick() override;
    void dxBLBDeleteClick() override;
    void dxBLBBrowserClick() override;
    void dxBLBFindClick() override;
    void dxBBImpClick() override;

    QLineEdit *cx_PYM = nullptr;
    QCheckBox *cxNoLeave = nullptr;
    data::MemTable *dtTreeList = nullptr;

protected:
    // The drill-down acts as the boss view where that differs.
    virtual bool IsBossView() const { return false; }
    // The employee card; the list is read again after it.
    QString KeyField() const override { return QStringLiteral("USERID"); }
    TZKRDataInfo *CreateCard() override;
    void InitializeCard(TZKRDataInfo *card) override;
    void ReloadList() override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildSearchPanel();
    void setupGrid();
    // Builds the tree afresh and focuses the department focused before.
    void rebuildDeptTree();
    data::MemTable *listRowsFor(const QString &action) const;

    bool m_listShown = false;
};

} // namespace zelkor::client
