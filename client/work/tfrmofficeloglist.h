#pragma once
// TFrmOfficeLogList: the list of office logs, contact records, reminders and
// to-dos ("办公日志", form 3001) in a tab of the main window. Two pages over
// the data module's dtOfficeLogList: a read-only scheduler ("办公日程") and the
// grid ("办公浏览"); a category tree of the office categories; the date range,
// the customer box and "隐藏已离职员工". The query goes to the procedure
// dataset as SQLWHERE, every value quoted.

#include "client/framework/forms/tzkrdatalist.h"

class QCheckBox;
class QMenu;

namespace zelkor::widgets {
class SchedulerView;
}

namespace zelkor::client {

class ListClientBox;
class ListPeriod;

class TFrmOfficeLogList : public TZKRDataList
{
    Q_OBJECT
public:
    explicit TFrmOfficeLogList(QWidget *parent = nullptr);

    ListPeriod *period = nullptr;     // 创建时间, today at first
    ListClientBox *client = nullptr;  // 客户名称 (cx_PYM)
    QCheckBox *cxNoLeave = nullptr;
    QWidget *tsScheduler = nullptr;  // 办公日程
    widgets::SchedulerView *cxScheduler1 = nullptr;
    QMenu *PopupMenu1 = nullptr;

    // The condition text of the query (without the leading " and ").
    QString BuildWhere() const;
    void QueryList();
    // A local filter that stays over later queries (the employee centre's).
    Q_INVOKABLE void FilterList(const QString &filterText);

    void dxBLBAddClick() override;
    void dxBLBModifyClick() override;
    void dxBLBDeleteClick() override;
    void dxBLBBrowserClick() override;

    // The ID of the log the current page points at: the grid's current row,
    // or the one selected event of the scheduler; none otherwise.
    std::optional<int> SelectedLogId() const;
    bool OnSchedulerPage() const;
    // That log, for the action named (修改, 删除); none, said so, when the page shows none.
    std::optional<int> LogToActOn(const QString &action);

protected:
    void RunCard(const CardPresets &presets) override;
    void FirstShow() override;

private:
    void buildConditions();
    void buildScheduler();
    void fillScheduler();
};

} // namespace zelkor::client
