// The plan and summary lists' common part.
#include "client/work/workrecordlist.h"

#include "client/framework/calendar/daterangepreset.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/dialogs/saveconflict.h"
#include "client/framework/forms/browsepane.h"
#include "client/framework/forms/conditionrow.h"
#include "client/framework/forms/datefilter.h"
#include "client/framework/forms/rowcommand.h"
#include "client/framework/forms/tzkrdatainfo.h"
#include "client/framework/layout/gridcolumnlayout.h"
#include "client/framework/registry/formregistry.h"
#include "client/work/tfrm_info.h"
#include "client/work/worklistparts.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "platform/data/memtable.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace zelkor::client {

namespace workrecordlist {
// Runs the plan list and the summary list from one class, with the differences gathered in a Frame
// that frameOf builds from the kind. The conditions panel feeds BuildFilter, QueryList rereads the
// list table and applies that filter, and the item tables follow the list's focused row as
// details. Buttons check the focused row before they open a card, delete or show the approval
// history. Code that works on rows gets its table from ListRows, which is the shared table of the
// kind until a request asks for the window's own rows. AddItemPages must have run before FirstShow
// if item grids are to get their columns.
const QString kRecordId = QStringLiteral("ID");

// The list table and its item tables with their controls off while held; the
// items come back first, then the list table, which reads them again.
class QuietTables
{
public:
    // The list table goes quiet first, as m_list is declared before m_items, and then the items
    // one by one.
    QuietTables(data::MemTable *list, const QList<data::MemTable *> &items) : m_list(list)
    {
        for (data::MemTable *item : items)
            m_items.push_back(std::make_unique<data::ControlsDisabled>(item));
    }
    // Clearing by hand states the order the class relies on: the item guards end here, before
    // m_list ends with the object.
    ~QuietTables() { m_items.clear(); }

private:
    const data::ControlsDisabled m_list;
    std::vector<std::unique_ptr<data::ControlsDisabled>> m_items;
};
}
using namespace workrecordlist;
using namespace worklists;

// Derives the captions and field names from the kind, so a plan gets PLANTYPE and PLANSUBJECT and
// a summary SUMMTYPE and SUMMSUBJECT. The Frame is filled by position, so these values must stay
// in the order of its fields.
WorkRecordList::Frame WorkRecordList::frameOf(const WorkListKind &own)
{
    const bool plan = own.kind == WorkKind::Plan;
    const QString word = plan ? QStringLiteral("计划") : QStringLiteral("总结");
    const QString prefix = plan ? QStringLiteral("PLAN") : QStringLiteral("SUMM");
    Frame f{own.kind,
            own.formNo,
            QStringLiteral("工作") + word,
            own.cardClass,
            own.historyCaption,
            word + QStringLiteral("审批"),
            word + QStringLiteral("反审"),
            word + QStringLiteral("类别"),
            prefix + QStringLiteral("TYPE"),
            WorkTypeTexts(own.kind),
            own.searchHint,
            {QStringLiteral("CREATEUSER"), QStringLiteral("USERPYM"), prefix + QStringLiteral("SUBJECT"),
             QStringLiteral("DEPTNAME")},
            own.allRight,
            own.deptRight,
            {}};
    // Filled after the Frame exists because the type column reads f.typeField and f.typeCaption.
    // The kind's own columns stand before the approval state, its last columns behind it.
    f.columns = {{kRecordId, QStringLiteral("序号"), 50},
                 {QStringLiteral("CREATEUSER"), QStringLiteral("员工姓名"), 80},
                 {QStringLiteral("DEPTNAME"), QStringLiteral("所属部门"), 90},
                 {QStringLiteral("CREATEDATE"), own.createdCaption, 140},
                 {f.typeField, f.typeCaption, 70},
                 {prefix + QStringLiteral("SUBJECT"), word + QStringLiteral("主题"), 200},
                 {QStringLiteral("STARTTIME"), QStringLiteral("开始时间"), 140},
                 {QStringLiteral("ENDTIME"), QStringLiteral("结束时间"), 140}};
    f.columns << own.ownColumns;
    f.columns.append({QStringLiteral("CURPHASENAME"), QStringLiteral("审批状态"), 100});
    f.columns << own.lastColumns;
    return f;
}

// m_kind is set in the initializer list because the whole body reads it. The panel has to be built
// before InitFilter, which fills its combo box and dates.
WorkRecordList::WorkRecordList(WorkListKind kind, QWidget *parent) : TZKRDataList(parent), m_kind(frameOf(kind))
{
    setWindowTitle(m_kind.caption);
    setTag(m_kind.formNo);
    FormCreate();
    SetListTable(WorkListTable(m_kind.kind));
    // Print, import and export are not offered on these lists, and they have no category tree.
    dxBLBPrint->setVisible(false);
    dxBLBImpExp->setVisible(false);
    pnlLeft->setVisible(false);
    dxBLBBtn2->setText(m_kind.historyCaption);
    dxBLBBtn2->setIcon(QIcon::fromTheme(QStringLiteral("view-history")));
    dxBLBBtn2->setVisible(true);
    dxBLBBtn3->setText(QStringLiteral("审核操作"));
    dxBLBBtn3->setIcon(QIcon::fromTheme(QStringLiteral("dialog-ok-apply")));
    dxBLBBtn3->setVisible(true);
    auto *approvals = new QMenu(this);
    ApproveAction = approvals->addAction(m_kind.approveText);
    UnapproveAction = approvals->addAction(m_kind.unapproveText);
    dxBLBBtn3->setMenu(approvals);
    ConnectAction(dxBLBBtn2, this, [this] { dxBLBBtn2Click(); });
    ConnectAction(dxBLBBtn3, this, [approvals] { approvals->popup(QCursor::pos()); });
    ConnectAction(ApproveAction, this, [this] { ApproveWorkRecord(m_kind.kind, this); });
    ConnectAction(UnapproveAction, this, [this] { UnapproveWorkRecord(m_kind.kind, this); });
    // A double click modifies the record.
    disconnect(cxGrid1DBTableView1, &QAbstractItemView::doubleClicked, this, nullptr);
    // All double-click connections to this window were dropped just above, so one double click
    // runs one handler.
    connect(cxGrid1DBTableView1, &QAbstractItemView::doubleClicked, this,
            [this] { RunAction([this] { dxBLBModifyClick(); }); });
    buildFilterPanel();
    InitFilter();
}

void WorkRecordList::buildFilterPanel()
{
    // The search box has a row of its own below the period, as wide as its
    // long hint, so the hint shows whole at 1024×700.
    auto *rows = new QVBoxLayout(pnlFineCondition);
    auto *row = new QHBoxLayout;
    auto *findRow = new QHBoxLayout;
    rows->addLayout(row);
    rows->addLayout(findRow);
    Period = CreateDateFilterEdits(pnlFineCondition);
    cxFastFind = new QLineEdit(pnlFineCondition);
    cxFastFind->setObjectName(QStringLiteral("cxFastFind"));
    cxFastFind->setPlaceholderText(m_kind.searchHint);
    cxFastFind->setToolTip(m_kind.searchHint);
    KeepPlaceholderWhole(cxFastFind);
    TypeCombo = new QComboBox(pnlFineCondition);
    cxNoLeave = new QCheckBox(QStringLiteral("隐藏已离职员工"), pnlFineCondition);
    cxNoLeave->setObjectName(QStringLiteral("cxNoLeave"));
    cxNoLeave->setChecked(true);
    AddDateFilter(row, QStringLiteral("创建时间"), Period);
    row->addWidget(new QLabel(m_kind.typeCaption, pnlFineCondition));
    row->addWidget(TypeCombo);
    row->addWidget(cxNoLeave);
    row->addStretch(1);
    findRow->addWidget(new QLabel(QStringLiteral("快速查询"), pnlFineCondition));
    findRow->addWidget(cxFastFind, 1);
    pnlFineCondition->setVisible(true);
    // Choosing a preset only rewrites the two dates; the list changes at the next query. The check
    // box queries at once, and through clicked, which setChecked() in code does not emit. The type
    // combo starts no query of its own.
    connect(Period.preset, &QComboBox::currentIndexChanged, this, [this] { SetDateRangeByPreset(Period.preset, Period.from, Period.to); });
    connect(cxNoLeave, &QCheckBox::clicked, this, [this] { RunAction([this] { QueryList(); }); });
    SearchOnEnter(cxFastFind, [this] { QueryList(); });
}

// Works in two passes: first the detail tables, then their grids, because the layout depends on
// the number of pages. Call it once, since the second pass walks all of m_items and would build
// grids again for earlier pages. The returned pairs let the caller reach each table with its grid.
QList<QPair<data::MemTable *, widgets::DataGrid *>> WorkRecordList::AddItemPages(const QList<WorkItemPage> &pages)
{
    QList<QPair<data::MemTable *, widgets::DataGrid *>> made;
    for (const WorkItemPage &page : pages) {
        data::MemTable *table = RemoteTable(this, page.tableName, page.logicalName);
        // Links the item's WORKID to the page's master field in the list, so the items shown are
        // those of the focused record.
        table->setMaster(ListRows(), {page.masterField}, {QStringLiteral("WORKID")});
        m_items.append({page, table, nullptr});
    }
    // One page is a tab row of its own; more stand side by side.
    QWidget *below = nullptr;
    QSplitter *split = pages.size() > 1 ? new QSplitter(Qt::Horizontal, tsBrowse) : nullptr;
    // Taken by reference because the new grid is stored back into m_items, where showItemColumns
    // looks for it.
    for (ItemPage &item : m_items) {
        auto *tabs = new QTabWidget(split ? static_cast<QWidget *>(split) : tsBrowse);
        item.grid = itemGrid(tabs, item.page, item.table);
        tabs->addTab(item.grid, item.page.caption);
        below = split ? static_cast<QWidget *>(split) : tabs;
        made.append({item.table, item.grid});
    }
    // With no pages below stays null and nothing is added to the tab.
    if (auto *layout = qobject_cast<QVBoxLayout *>(tsBrowse->layout()); layout && below)
        layout->addWidget(below, 1);
    return made;
}

QList<data::MemTable *> WorkRecordList::itemTables() const
{
    QList<data::MemTable *> tables;
    for (const ItemPage &item : m_items)
        tables << item.table;
    return tables;
}

widgets::DataGrid *WorkRecordList::itemGrid(QWidget *parent, const WorkItemPage &page, data::MemTable *table)
{
    auto *grid = new widgets::DataGrid(parent);
    grid->setObjectName(QLatin1String(page.gridName));
    grid->setTable(table);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A press on an item shows its full text in the shared preview.
    connect(grid, &QAbstractItemView::pressed, this, [this, grid, table] {
        // A press with no focused row leaves the tool tip and the preview as they were.
        if (table->currentRow() < 0)
            return;
        const QString text = table->value(QStringLiteral("DETAILCONTEXT")).toString();
        grid->setToolTip(text);
        Tfrm_info::ShowText(this, text);
    });
    return grid;
}

// The page's own columns go in first, so that the column configuration has something to work on.
// Its key is the form number plus FD, the same for each configurable page of the list.
void WorkRecordList::showItemColumns()
{
    for (const ItemPage &item : m_items) {
        item.grid->showColumns(item.page.columns);
        item.grid->setRowNumberColumn(kRecordId);
        if (item.page.configurable)
            ApplyGridColumnConfig(FormNo() + QStringLiteral("FD"), item.grid, true);
    }
}

// Returns the table itself, not a copy of the record: values read later come from whichever row is
// focused then. On null the user has already been told, so callers just return.
data::MemTable *WorkRecordList::currentRecord(const QString &what) const
{
    if (HasCurrentRow())
        return ListRows();
    ShowMsg(QStringLiteral("列表中无有效记录，无法%1！").arg(what), 1);
    return nullptr;
}

void WorkRecordList::InitFilter()
{
    TypeCombo->clear();
    TypeCombo->addItem(QStringLiteral("全部"), -1);
    for (const auto &[value, text] : m_kind.typeTexts)
        TypeCombo->addItem(text, value);
    // Entry 0 is "全部" with the value -1, which adds no type condition.
    TypeCombo->setCurrentIndex(0);
    Period.preset->setCurrentIndex(8);  // 最近7天
    // Called directly because the combo box signals only a change of index; if the preset already
    // stood at 8, the dates would not be set.
    SetDateRangeByPreset(Period.preset, Period.from, Period.to);
}

QString WorkRecordList::BuildFilter() const
{
    WorkListConditions c;
    c.search = cxFastFind->text().trimmed();
    c.searchFields = m_kind.searchFields;
    c.from = Period.from->date();
    c.to = Period.to->date();
    c.typeField = m_kind.typeField;
    // The index is one ahead of the type texts because of "全部": index 3 is the third text, whose
    // value is 2. Index 0, or -1 for no selection, gives -1.
    c.type = TypeCombo->currentIndex() > 0 ? TypeCombo->currentData().toInt() : -1;
    c.allRight = m_kind.allRight;
    c.deptRight = m_kind.deptRight;
    c.hideDeparted = cxNoLeave->isChecked();
    return WorkListFilter(c);
}

// Reads the list anew and then sets the filter from the panel. The inner block ends before the
// items are opened, so the controls are back on and the list has its filtered rows by then.
void WorkRecordList::QueryList()
{
    data::MemTable *t = ListRows();
    {
        const QuietTables quiet(t, itemTables());
        t->close();
        t->open();
        t->setFilter(BuildFilter());
        t->setFiltered(true);
    }
    for (data::MemTable *item : itemTables())
        item->open();
}

// The columns must be in the grid before their texts and configuration are applied. The type
// column shows the text for its number, so 2 appears as the week's text. The first query runs
// here, with whatever the conditions hold by now, including a search text from ApplyRequest.
void WorkRecordList::FirstShow()
{
    cxGrid1DBTableView1->showColumns(m_kind.columns);
    cxGrid1DBTableView1->setRowNumberColumn(kRecordId);
    cxGrid1DBTableView1->setValueTextColumn(m_kind.typeField, m_kind.typeTexts);
    ApplyGridColumnConfig(FormNo(), cxGrid1DBTableView1, true);
    RunQuery(QStringLiteral("查询") + m_kind.caption, [this] { QueryList(); });
    showItemColumns();
    Period.preset->setFocus(Qt::OtherFocusReason);
}

void WorkRecordList::RunCard(const CardPresets &presets)
{
    RunRegisteredCard(m_kind.cardClass, m_kind.caption, presets);
}

// Does not call BuildFilter, so conditions edited since the last query take effect only at the
// next one.
void WorkRecordList::ReloadList()
{
    data::MemTable *t = ListRows();
    const data::ControlsDisabled off(t);
    t->refresh();
}

// The list read again from the server, keeping its filter, on the saved record (or the last one).
void WorkRecordList::AfterCard(const CardPresets &presets)
{
    // Browsing saves nothing, so the reread is spared.
    if (presets.mode == TZKRDataInfo::ModeBrowse)
        return;
    data::MemTable *t = ListRows();
    try {
        ReloadList();
        // After an add the preset ID is not looked up and the last row is taken. A modified record
        // is found by its ID; if its new values no longer pass the filter, locate fails and the
        // last row is taken too.
        if (presets.mode == TZKRDataInfo::ModeAdd || !t->locate({kRecordId}, {presets.id}))
            t->last();
    } catch (const std::exception &error) {
        // A failed reread is only logged and does not escape to the caller.
        ReportFailure(QStringLiteral("刷新") + m_kind.caption, error, FailureAudience::Log);
    }
}

void WorkRecordList::dxBLBAddClick()
{
    TZKRDataList::dxBLBAddClick();
    AddRecord();
}

void WorkRecordList::dxBLBBrowserClick()
{
    TZKRDataList::dxBLBBrowserClick();
    BrowseRecord();
}

void WorkRecordList::dxBLBModifyClick()
{
    TZKRDataList::dxBLBModifyClick();
    data::MemTable *t = currentRecord(QStringLiteral("执行修改操作"));
    if (!t || !MayModifyRecordOf(t, QStringLiteral("USERID")))
        return;
    // Either sign is enough to refuse: a state above 1 or a phase number above 0. State 1 with
    // phase 0 can still be modified.
    if (t->value(WorkStateField(m_kind.kind)).toInt() > 1 || t->value(QStringLiteral("CURPHASENUM")).toInt() > 0) {
        ShowWarning(QStringLiteral("该%1已进入审批流程，无法进行修改！").arg(m_kind.caption));
        return;
    }
    OpenCard(TZKRDataInfo::ModeModify, t->value(kRecordId).toInt());
}

void WorkRecordList::dxBLBDeleteClick()
{
    TZKRDataList::dxBLBDeleteClick();
    data::MemTable *t = currentRecord(QStringLiteral("执行删除操作"));
    if (!t)
        return;
    // Remembers the record by its ID so that it can be compared with the focused row again after
    // the question.
    const ChosenRow chosen(t, kRecordId);
    if (!chosen.Current())
        return;
    // Deleting is for the record's own user; no right is consulted that would widen this.
    if (t->value(QStringLiteral("USERID")).toInt() != OperData->OperID) {
        ShowWarning(QStringLiteral("对不起，您不能删除他人数据！"));
        return;
    }
    // Stricter than the test for modifying: the state must be exactly 1. State 0 with phase 0
    // passes there but is refused here.
    if (t->value(WorkStateField(m_kind.kind)).toInt() != 1 || t->value(QStringLiteral("CURPHASENUM")).toInt() != 0) {
        ShowInfo(QStringLiteral("待审批的%1才能进行删除操作！").arg(m_kind.caption));
        return;
    }
    // The question box lets other events run, so the focus may have moved meanwhile. The second
    // check keeps the deletion on the record the user was asked about.
    if (!ShowQuestion(QStringLiteral("您确定要删除当前记录吗？")) || !chosen.Current())
        return;
    try {
        // The guard lives inside the try block, so on failure the controls are on again before the
        // handler takes the change back.
        const QuietTables quiet(t, itemTables());
        t->deleteCurrent();
        SaveTablesIn(SaveContext(this), {t});
    } catch (const std::exception &error) {
        // The row was removed locally before the save, so a refused save has to undo that or the
        // list would hide a record the server still has.
        t->cancelPendingChanges();
        // The server's reason (an approval that came first, a row another user holds) follows.
        ReportFailure(QStringLiteral("删除") + m_kind.caption, error,
                      WithReason(QStringLiteral("删除失败，请检查后重试！"), RefusalReason(error)));
        return;
    }
    ShowMsg(QStringLiteral("删除成功！"), 1);
}

// Sets the window up from the opener's request. The search text is only put into the box and works
// from the next query on; own rows are switched in before that query can touch the shared table.
void WorkRecordList::ApplyRequest(const QVariantMap &extra)
{
    if (extra.contains(QStringLiteral("FindText")))
        cxFastFind->setText(extra.value(QStringLiteral("FindText")).toString());
    if (extra.value(QStringLiteral("OwnWindow")).toBool())
        readOwnRows();
    // The boss view looks on: no editing, and no approving (the 审核操作 button goes with its menu).
    if (extra.value(QStringLiteral("HideEditButtons")).toBool())
        for (QAction *action : {dxBLBAdd, dxBLBModify, dxBLBDelete, dxBLBBtn3, ApproveAction, UnapproveAction})
            if (action)
                action->setVisible(false);
}

// Query, reload, card and button code take their table from here, so setting m_ownRows redirects
// them together.
data::MemTable *WorkRecordList::ListRows() const
{
    return m_ownRows ? m_ownRows : WorkListTable(m_kind.kind);
}

void WorkRecordList::readOwnRows()
{
    // The boss view's list is a window of its own beside the operator's list
    // of the menu or 员工中心: its search and rows must not become theirs.
    if (m_ownRows)
        return;
    // Built on the same logical name as the shared table, but as a separate table owned by this
    // window, so filter and focus are separate too.
    m_ownRows = RemoteTable(this, "dtOwnRows", WorkListTable(m_kind.kind)->logicalName());
    SetListTable(m_ownRows);
    // The item tables were linked to the shared list in AddItemPages; without this they would go
    // on following its focused row.
    for (ItemPage &item : m_items)
        item.table->setMaster(m_ownRows, {item.page.masterField}, {QStringLiteral("WORKID")});
}

// Searches as if the user had typed the name and pressed the button, so it is looked for in all
// search fields, and the dates, type and rights still limit the result.
void WorkRecordList::SearchByUserName(const QString &userName)
{
    cxFastFind->setText(userName);
    dxBLBFindClick();
}

void WorkRecordList::dxBLBFindClick()
{
    TZKRDataList::dxBLBFindClick();
    QueryList();
}

void WorkRecordList::dxBLBBtn2Click()
{
    const data::MemTable *t = currentRecord(QStringLiteral("查看审批过程"));
    if (!t)
        return;
    WindowRequest request;
    // Both values travel as text. DATATYPE tells plans (2) from summaries (3), as an ID alone does
    // not say which of the two it belongs to.
    request.extra.insert(QStringLiteral("DATAID"), t->value(kRecordId).toString());
    request.extra.insert(QStringLiteral("DATATYPE"), QString::number(WorkDataType(m_kind.kind)));
    FormRegistry::RunModalOrSayNotAvailable(QStringLiteral("TFrmViewWorkPhase"), QStringLiteral("查看审批过程"), this, request);
}

} // namespace zelkor::client
