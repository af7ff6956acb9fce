#pragma once
// WorkRecordList: what the plan list and the summary list are, told once:
// the shared table of the kind read in full and filtered locally by creation
// date, quick search, type, the visibility rights and departed employees; the
// card in modes 1 to 3 (the list read again afterwards, keeping its filter);
// modifying and deleting by approval state; approval, un-approval and the
// approval history. A list adds its item tabs below the grid.

#include "client/framework/forms/datefilter.h"
#include "client/framework/forms/tzkrdatalist.h"
#include "client/work/workapproval.h"
#include "platform/widgets/datagrid.h"

#include <QPair>
#include <QVariant>
#include <QVariantMap>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace zelkor::client {

// What a plan or summary list tells of its own. The rest follows from the
// kind: the caption (工作计划), the type field and its texts, the approval
// captions, the quick search's fields and the columns both lists show.
struct WorkListKind {
    WorkKind kind;
    int formNo;
    QString cardClass;       // TFrmWorkPlanInfo
    QString historyCaption;  // 查看审批过程
    QString searchHint;
    QString allRight, deptRight;
    QString createdCaption;  // the creation date's column
    QList<widgets::DataGrid::Column> ownColumns;   // after the period, before the approval state
    QList<widgets::DataGrid::Column> lastColumns;  // after the approval state
};

// An item tab below the list's grid: a remote table, a detail of the list
// table, in a grid of its own.
struct WorkItemPage {
    const char *tableName;
    QString logicalName;
    QString masterField;  // the list table's field the items' WORKID holds
    const char *gridName;
    QString caption;      // the tab's
    QList<widgets::DataGrid::Column> columns;
    bool configurable = false;  // the grid takes the form's saved column layout ("FD")
};

class WorkRecordList : public TZKRDataList
{
    Q_OBJECT
public:
    DateFilterEdits Period;  // the creation dates: cbxDate, cxDT1, cxDT2
    QLineEdit *cxFastFind = nullptr;
    QComboBox *TypeCombo = nullptr;
    QCheckBox *cxNoLeave = nullptr;
    QAction *ApproveAction = nullptr;
    QAction *UnapproveAction = nullptr;

    // What an opener asks of the list (the employee windows' drill-down): the
    // request's extra "FindText" as the quick search of the first query, and
    // "HideEditButtons" (the boss view) without adding, modifying, deleting
    // and approving, and "OwnWindow" (the boss view too) with rows of its own
    // instead of the data module's list table.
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
    // Adds the item tabs below the grid (side by side when there are more
    // than one); the tables and grids in the order of the pages.
    QList<QPair<data::MemTable *, widgets::DataGrid *>> AddItemPages(const QList<WorkItemPage> &pages);
    void RunCard(const CardPresets &presets) override;
    void ReloadList() override;
    void AfterCard(const CardPresets &presets) override;
    void FirstShow() override;
    // The table the list shows: the data module's, or its own when it only looks on.
    data::MemTable *ListRows() const;

private:
    // The kind with what follows from it.
    struct Frame {
        WorkKind kind;
        int formNo;
        QString caption;         // 工作计划
        QString cardClass;
        QString historyCaption;
        QString approveText, unapproveText;
        QString typeCaption;     // 计划类别
        QString typeField;       // PLANTYPE
        QList<QPair<QVariant, QString>> typeTexts;
        QString searchHint;
        QStringList searchFields;
        QString allRight, deptRight;
        QList<widgets::DataGrid::Column> columns;
    };
    static Frame frameOf(const WorkListKind &kind);
    struct ItemPage {
        WorkItemPage page;
        data::MemTable *table;
        widgets::DataGrid *grid;
    };
    void buildFilterPanel();
    // An item grid whose press shows the item's text in the shared preview.
    widgets::DataGrid *itemGrid(QWidget *parent, const WorkItemPage &page, data::MemTable *table);
    void showItemColumns();
    QList<data::MemTable *> itemTables() const;
    // The list table on a row, or null after telling that the list has none
    // to act on (what: the act's words).
    data::MemTable *currentRecord(const QString &what) const;
    // A window of its opener's own (the boss view's): rows of its own.
    void readOwnRows();
    Frame m_kind;
    QList<ItemPage> m_items;
    data::MemTable *m_ownRows = nullptr;
};

} // namespace zelkor::client
