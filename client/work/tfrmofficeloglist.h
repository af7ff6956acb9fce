#pragma once
// TFrmOfficeLogList: the list of office logs, contact records, reminders and
// to-dos ("办公日志", form 3001) in a tab of the main window. Two pages over
// the data module's dtOfficeLogList: a read-only scheduler ("办公日程") and the
// grid ("办公浏览"); a category tree of the office categories; the date range,
// the customer box and "隐藏已离职员工". The query goes to the procedure
// dataset as SQLWHERE, every value quoted.

#include "client/framework/forms/tzkrdatalist.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;

namespace zelkor::widgets {
class SchedulerView;
}

namespace zelkor::client {

class TFrmOfficeLogList : public TZKRDataList
{
    Q_OBJECT
public:
    explicit TFrmOfficeLogList(QWidget *parent = nullptr);
    ~TFrmOfficeLogList() override;

    QComboBox *cbxDate = nullptr;
    QDateEdit *cxDT1 = nullptr, *cxDT2 = nullptr;
    QLineEdit *cx_PYM = nullptr;
    QCheckBox *cxNoLeave = nullptr;
    QWidget *tsScheduler = nullptr;  // 办公日程
    widgets::SchedulerView *cxScheduler1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    data::MemTable *dtTreeList = nullptr;

    // The condition text of the query (without the leading " and ").
    QString BuildWhere() const;
    void QueryList();
    // A local filter that stays over later queries (the employee centre's).
    Q_INVOKABLE void FilterList(const QString &filterText);
    void LoadCategoryTree();
    QString CategoryCode() const { return m_categoryCode; }

    void dxBLBAddClick() override;
    void dxBLBModifyClick() override;
    void dxBLBDeleteClick() override;
    void dxBLBBrowserClick() override;
    void dxBLBFindClick() override;
    void cx_PYMDblClick();
    void TreeListFocusedNodeChanged(const QString &key);

    // The ID of the log the current page points at: the grid's current row,
    // or the one selected event of the scheduler; none otherwise.
    std::optional<int> SelectedLogId() const;
    bool OnSchedulerPage() const;

protected:
    void RunCard(const CardPresets &presets) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildConditions();
    void buildScheduler();
    void fillScheduler();
    bool m_firstShow = true;
    QString m_categoryCode;
};

} // namespace zelkor::client
