#pragma once
// WorkRecordList: what the plan list and the summary list are, told once:
// the shared table of the kind read in full and filtered locally by creation
// date, quick search, type, the visibility rights and departed employees; the
// card in modes 1 to 3 (the list read again afterwards, keeping its filter);
// modifying and deleting by approval state; approval, un-approval and the
// approval history. A list adds its item tabs below the grid.

#include "client/framework/forms/tzkrdatalist.h"
#include "client/work/workapproval.h"
#include "platform/widgets/datagrid.h"

#include <QPair>
#include <QVariant>
#include <QVariantMap>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QVBoxLayout;

namespace zelkor::client {

struct WorkListKind {
    WorkKind kind;
    int formNo;
    QString caption;         // 工作计划
    QString cardClass;       // TFrmWorkPlanInfo
    QString historyCaption;  // 查看审批过程
    QString approveText, unapproveText;
    QString typeCaption;     // 计划类别
    QString typeField;       // PLANTYPE
    QList<QPair<QVariant, QString>> typeTexts;
    QString searchHint;
    QStringList searchFields;
    QString allRight, deptRight;
    QList<widgets::DataGrid::Column> columns;
};

class WorkRecordList : public TZKRDataList
{
    Q_OBJECT
public:
    ~WorkRecordList() override;

    QComboBox *cbxDate = nullptr;
    QDateEdit *cxDT1 = nullptr, *cxDT2 = nullptr;
    QLineEdit *cxFastFind = nullptr;
    QComboBox *TypeCombo = nullptr;
    QCheckBox *cxNoLeave = nullptr;
    QAction *ApproveAction = nullptr;
    QAction *UnapproveAction = nullptr;

    // What an opener asks of the list (the employee windows' drill-down): the
    // request's extra "FindText" as the quick search of the first query, and
    // "HideEditButtons" (the boss view) without adding, modifying, deleting
    // and approving.
    void ApplyRequest(const QVariantMap &extra);
    // Searches the list again for one employee's records.
    Q_INVOKABLE void SearchByUserName(const QString &userName);

    void InitFilter();
    // The local filter of the list table by the conditions now set.
    QString BuildFilter() const;
    void QueryList();

    void dxBLBAddClick() override;
    void dxBLBModifyClick() override;
    void dxBLBDeleteClick() override;
    void dxBLBBrowserClick() override;
    void dxBLBFindClick() override;
    void dxBLBBtn2Click();  // the approval history

protected:
    WorkRecordList(WorkListKind kind, QWidget *parent);
    // The item tables below the grid, details of the list table.
    virtual QList<data::MemTable *> DetailTables() const = 0;
    // Their grids' columns, when the list first shows.
    virtual void ShowDetailColumns() = 0;
    // The layout of the page "浏览", for the item tabs.
    QVBoxLayout *BrowseLayout() const;
    // A remote item table of the list, a detail of the list table.
    data::MemTable *DetailTable(const char *name, const QString &logicalName, const QString &masterField);
    // An item grid whose press shows the item's text in the shared preview.
    widgets::DataGrid *ItemGrid(QWidget *parent, const char *name, data::MemTable *table);
    const WorkListKind &Kind() const { return m_kind; }
    void RunCard(const CardPresets &presets) override;
    void ReloadList() override;
    void AfterCard(const CardPresets &presets) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildFilterPanel();
    WorkListKind m_kind;
    bool m_firstShow = true;
};

} // namespace zelkor::client
