// The task progress view.
#include "client/work/tfrm_alltasklist.h"

#include "client/framework/calendar/schedulerrows.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/forms/browsepane.h"
#include "client/framework/forms/cardselectionguard.h"
#include "client/framework/forms/keptgridrows.h"
#include "client/framework/grid/gridhelpers.h"
#include "client/framework/layout/tfrmbillconfig.h"
#include "client/work/departmentemployees.h"
#include "client/work/tfrm_taskinfo.h"
#include "common/msgform.h"
#include "platform/data/memtable.h"
#include "platform/data/sqltext.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/schedulerview.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QPointer>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>

namespace zelkor::client {

namespace {

// The names of a task's owner, his department and its parent, as TASKLIST
// joins them. The view reads them for every employee at once before it reads
// the tasks, and its table computes them per row from OWNERID.
struct OwnerNames {
    QString name;
    QString pinyin;
    QString department;
    QString parentDepartment;
};

// Joins owner names to task rows on the client. readOwnerNames refills byId before the tasks are
// opened, and the calculated fields of prepareTaskTable call find for the row they are computed
// for.
struct OwnerLookup {
    QHash<qint64, OwnerNames> byId;
    QPointer<data::MemTable> table;  // the table the names are for
    int ownerField = -1;             // OWNERID in its rows; found again on each read

    const OwnerNames *find(const data::Row &row)
    {
        // Looked up late, because the place of OWNERID is known only once the table has its
        // columns; while it is not found, the next call tries again.
        if (ownerField < 0 && table)
            ownerField = table->fieldIndex(QStringLiteral("OWNERID"));
        if (ownerField < 0 || ownerField >= row.size() || row[ownerField].isNull())
            return nullptr;
        const auto found = byId.constFind(row[ownerField].toLongLong());
        // The pointer leads into the hash and holds only until the next refill, so callers use it
        // at once and do not keep it.
        return found == byId.constEnd() ? nullptr : &*found;
    }
};

// One for the data module's table, which outlives every view.
OwnerLookup &ownerLookup()
{
    static OwnerLookup lookup;
    return lookup;
}

// dtTaskList reads TASKPROGRESS, and its owner names come from the lookup.
void prepareTaskTable(data::MemTable *table)
{
    table->setLogicalName(QStringLiteral("TASKPROGRESS"));
    // Runs in the constructor and before each read, so fields that already exist must not be added
    // again.
    if (table->fieldIndex(QStringLiteral("OWNERNAME")) >= 0)
        return;
    // Pairs each calculated field with the member of OwnerNames it shows, so one loop can add all
    // four.
    const struct {
        const char *field;
        QString OwnerNames::*name;
    } columns[] = {{"OWNERNAME", &OwnerNames::name},
                   {"USER_PYM", &OwnerNames::pinyin},
                   {"OWNERDEPTNAME", &OwnerNames::department},
                   {"PARENTDEPTNAME", &OwnerNames::parentDepartment}};
    for (const auto &column : columns) {
        // The lambda outlives the loop, so it takes its own copy of the member pointer.
        QString OwnerNames::*name = column.name;
        table->addCalculatedField(QLatin1String(column.field), data::FieldType::Text, [name](const data::Row &row) {
            const OwnerNames *owner = ownerLookup().find(row);
            // An unknown owner or a missing name gives a null value, not an empty text.
            return owner && !(owner->*name).isNull() ? QVariant(owner->*name) : QVariant();
        });
    }
}

// Every employee's names, read once for a read of the tasks; throws when the read fails.
void readOwnerNames(data::MemTable *table)
{
    data::MemTable employees;
    employees.setDataSource(&DM->DADataAdapter());
    // The left joins keep employees without a department and departments without a parent; the
    // names they lack come back as null.
    employees.openBySql(QStringLiteral(
        "SELECT u.USERID, u.USERNAME, u.USERPYM, d.DEPTNAME, p.DEPTNAME AS PARENTDEPTNAME FROM USERINFO u "
        "LEFT JOIN DEPTINFO d ON d.DEPTID = u.USERDEPT LEFT JOIN DEPTINFO p ON p.DEPTID = d.DEPTPARENT"));
    OwnerLookup &lookup = ownerLookup();
    // Emptied only after the read has succeeded: if openBySql throws, the names of the last read
    // stay in use.
    lookup.byId.clear();
    lookup.byId.reserve(employees.rowCount());
    for (int row = 0; row < employees.rowCount(); ++row) {
        const auto text = [&](int field) {
            const QVariant v = employees.value(row, field);
            return v.isNull() ? QString() : v.toString();
        };
        // The numbers follow the SELECT list: column 0 is the key, and columns 1 to 4 fill
        // OwnerNames in the order its members are declared.
        lookup.byId.insert(employees.value(row, 0).toLongLong(), {text(1), text(2), text(3), text(4)});
    }
    lookup.table = table;
    // The coming read may place OWNERID elsewhere, so the remembered column is dropped.
    lookup.ownerField = -1;
}

} // namespace

// The view constructed last, or null once that one is destroyed.
TFrm_AllTaskList *TFrm_AllTaskList::Instance = nullptr;

// Sets a department tree beside a grid and a timeline that both show DM->dtTaskList. No task is
// read here: the first show does that through QueryList, and a click in the tree queries again
// with another filter. The grid is attached to the table itself, while the chart holds copies that
// FillGantt makes anew at each reset of the table. Opening a task goes through openTask, which
// reads the tasks again afterwards.
TFrm_AllTaskList::TFrm_AllTaskList(QWidget *parent) : TZKRForm(parent)
{
    setObjectName(QStringLiteral("TFrm_AllTaskList"));
    setWindowTitle(QStringLiteral("任务进度信息"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    dxBarManager1Bar1 = NewLargeButtonBar(this, "dxBarManager1Bar1");
    tbView = AddLargeButton(dxBarManager1Bar1, "tbView", "document-preview", QStringLiteral("查看详情"));
    tbCfg = AddLargeButton(dxBarManager1Bar1, "tbCfg", "configure", QStringLiteral("数据列配置"));
    TbClose = AddLargeButton(dxBarManager1Bar1, "TbClose", "window-close", QStringLiteral("关闭"));
    layout->addWidget(dxBarManager1Bar1);

    auto *split = new QSplitter(Qt::Horizontal, this);
    TreeView = new QTreeWidget(split);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    TreeView->setMinimumWidth(180);
    auto *pages = new QTabWidget(split);
    pages->setObjectName(QStringLiteral("cxPageControl1"));
    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto *rows = new QSplitter(Qt::Vertical, page);
    // Before the grid gets the table, so that the owner columns exist when showColumns asks for
    // them.
    prepareTaskTable(DM->dtTaskList);
    cxGrid1DBTableView1 = new widgets::DataGrid(rows);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setTable(DM->dtTaskList);
    cxGrid1DBTableView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1DBTableView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    showColumns();
    cxGrid1DBTableView1->setRowNumberColumn(QStringLiteral("IS_SELECT"));
    cxScheduler1 = new widgets::SchedulerView(rows);
    cxScheduler1->setObjectName(QStringLiteral("cxScheduler1"));
    cxScheduler1->setView(widgets::SchedulerView::View::Timeline);
    cxScheduler1->setGanttScale(true, 45, {1, 2, 3, 4, 5, 6});
    cxScheduler1->ViewSwitcher->setVisible(false);
    cxScheduler1->DateNavigator->setVisible(false);
    // The chart keeps room for its days and a few tasks on a small screen;
    // the grid and the chart share the page.
    cxScheduler1->setMinimumHeight(kChartMinimumHeight);
    cxGrid1DBTableView1->setMinimumHeight(120);
    rows->setChildrenCollapsible(false);
    rows->setStretchFactor(0, 1);
    rows->setStretchFactor(1, 1);
    // Equal sizes are scaled to the real height, so the grid and the chart start with the same
    // share as far as their minimum heights allow.
    rows->setSizes({1, 1});
    pageLayout->addWidget(rows);
    pages->addTab(page, QStringLiteral("部门任务"));
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);
    resize(1100, 700);

    ConnectAction(tbView, this, [this] { tbViewClick(); });
    ConnectAction(tbCfg, this, [this] { ShowGridColumnConfig(FormNo(), cxGrid1DBTableView1); });
    ConnectAction(TbClose, this, [this] { CloseHostedWindow(this); });
    // Only a click filters; moving with the keyboard does not.
    connect(TreeView, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *node) { RunAction([this, node] { TreeViewClick(node); }); });
    connect(cxGrid1DBTableView1, &QAbstractItemView::doubleClicked, this, [this] { RunAction([this] { tbViewClick(); }); });
    connect(cxScheduler1, &widgets::SchedulerView::eventDoubleClicked, this,
            [this] { RunAction([this] { SchedulerDblClick(); }); });
    // The table outlives the view; with this as context the connection ends when the view is
    // destroyed.
    connect(DM->dtTaskList, &data::MemTable::tableReset, this, [this] { FillGantt(); });
    // Without the server the tasks shown stay, said to be old; after the login again they read anew.
    auto *kept = new KeptGridRows(cxGrid1DBTableView1, [this] { QueryList(m_typeName); }, this);
    kept->SetKeyFields([] { return QStringList{QStringLiteral("TASKID")}; });
    kept->Watch();
    Instance = this;
    LoadDeptTree();
}

TFrm_AllTaskList::~TFrm_AllTaskList()
{
    // A newer view may have taken Instance over; only the view still entered there clears it.
    if (Instance == this)
        Instance = nullptr;
}

// Called by the constructor and, if the task columns were not there yet, once more by QueryList
// after a read.
void TFrm_AllTaskList::showColumns()
{
    cxGrid1DBTableView1->showColumns({{QStringLiteral("IS_SELECT"), QStringLiteral("序号"), 50},
                                      {QStringLiteral("TASKSUBJECT"), QStringLiteral("任务主题"), 260},
                                      {QStringLiteral("TASKTYPENAME"), QStringLiteral("任务类别"), 90},
                                      {QStringLiteral("OWNERNAME"), QStringLiteral("负责人"), 80},
                                      {QStringLiteral("TASKPERCENT"), QStringLiteral("进度"), 60},
                                      {QStringLiteral("PRODONETIME"), QStringLiteral("开始时间"), 150},
                                      {QStringLiteral("CLOSETIME"), QStringLiteral("计划完成时间"), 150}});
    // The calculated names exist before the first read; the task columns come with it.
    m_columnsShown = DM->dtTaskList->fieldIndex(QStringLiteral("TASKSUBJECT")) >= 0;
}

// Builds the tree in two passes, first the departments below a root for all of them, then the
// employees below the departments. Repainting is held off until both are done.
void TFrm_AllTaskList::LoadDeptTree()
{
    TreeView->setUpdatesEnabled(false);
    FreeTreeNodeData(TreeView, true);
    auto *root = new QTreeWidgetItem(TreeView, {QStringLiteral("所有部门")});
    root->setData(0, TreeImageRole, 0);
    try {
        CurrentDepartments();
    } catch (const std::exception &error) {
        // The departments read before still make the tree.
        ReportFailure(QStringLiteral("读取部门信息"), error, FailureAudience::Log);
    }
    FillTreeView(TreeView, root, DM->dtDeptInfo, QStringLiteral("0"), QStringLiteral("DEPTID"),
                 QStringLiteral("DEPTPARENT"), QStringLiteral("DEPTNAME"), QString(), true);
    // Every department node gets the employees of the departments of its name.
    QList<QTreeWidgetItem *> departments;
    // The nodes are collected before any employee is added, because children added during the walk
    // would be walked as well.
    for (QTreeWidgetItemIterator it(TreeView); *it; ++it)
        if (*it != root && TTreeInfo::of(*it))
            departments.append(*it);
    AddEmployeesByDepartmentName(departments,
                                 QStringLiteral(" Select u.username as user_name, d.deptname as dept_name from  userinfo u "
                                                "left join deptinfo d on u.userdept=d.deptid where  d.deptname is not null "
                                                "and u.usertype = 1"));
    TreeView->setUpdatesEnabled(true);
}

// One name serves department and employee nodes alike. For 销售部 the filter keeps tasks whose owner
// has that name, belongs to that department or belongs to one directly below it; deeper levels do
// not match. An empty name keeps the tasks of all owners.
QString TFrm_AllTaskList::FilterText(const QString &name) const
{
    const QString extra = ExtraWhere.trimmed().isEmpty() ? QString() : ExtraWhere;
    const QString trimmed = name.trimmed();
    QString filter;
    if (!trimmed.isEmpty()) {
        const QString quoted = data::QuotedStr(trimmed);
        filter = QStringLiteral(" ( OWNERDEPTNAME = %1 or parentdeptname = %1 or  ownername = %1 ) and  tasktype =1  "
                                "and  is_valid =1 ")
                     .arg(quoted);
    } else {
        filter = QStringLiteral(" tasktype = 1 and  is_valid =1 ");
    }
    // ExtraWhere is appended as it stands, so it must bring its own leading "and".
    return filter + extra;
}

void TFrm_AllTaskList::QueryList(const QString &name)
{
    // Kept so that KeptGridRows can repeat the same query after a new login.
    m_typeName = name;
    const QString filter = FilterText(name);
    data::MemTable *t = DM->dtTaskList;
    {
        // The inner block makes the controls come back before showBarsNear runs, which needs the
        // chart already filled with the new tasks.
        const data::ControlsDisabled off(t);
        RefreshCachedTable(QStringLiteral("USERINFO"));
        t->close();
        ReadTasks();
        // Set on the table and not sent as a where text, because the owner names it compares exist
        // only as calculated fields here.
        t->setFilter(filter);
        t->setFiltered(true);
    }
    // The table's reset when its controls come back fills the chart; each
    // query opens it at today's tasks, or at the task nearest today.
    cxScheduler1->showBarsNear(QDate::currentDate());
    if (!m_columnsShown)
        showColumns();
}

// Reads the tasks without a condition and leaves narrowing to the table's filter. Both callers
// hold the controls meanwhile, and a failure is thrown on to them.
void TFrm_AllTaskList::ReadTasks()
{
    data::MemTable *t = DM->dtTaskList;
    prepareTaskTable(t);
    // Must come before the open, since the calculated fields take their names from this lookup.
    readOwnerNames(t);
    // The table is shared, so a condition set on it elsewhere is cleared first.
    t->setWhere(QString());
    t->open();
}

void TFrm_AllTaskList::FillGantt()
{
    const data::MemTable *t = DM->dtTaskList;
    // Each bar shows the task's progress and its owner.
    const int percent = t->fieldIndex(QStringLiteral("TASKPERCENT")), owner = t->fieldIndex(QStringLiteral("OWNERNAME"));
    cxScheduler1->setEvents(SchedulerEventsOfRows(
        t,
        {QStringLiteral("TASKID"), QStringLiteral("TASKSUBJECT"), QStringLiteral("PRODONETIME"), QStringLiteral("CLOSETIME"),
         QStringLiteral("ALOGCOLOR")},
        [t, percent, owner](int row, widgets::SchedulerEvent &event) {
            const QVariant done = t->value(row, percent);
            // No value counts as 0, and the rest is kept within the bar: 130 becomes 100 and -5
            // becomes 0.
            event.progress = done.isNull() ? 0 : std::clamp(done.toDouble(), 0.0, 100.0);
            event.details = owner >= 0 ? t->value(row, owner).toString() : QString();
        }));
}

void TFrm_AllTaskList::showEvent(QShowEvent *event)
{
    TZKRForm::showEvent(event);
    if (!m_firstShow)
        return;
    // Cleared before the query, so that a failed first read is not repeated by each later show.
    m_firstShow = false;
    TreeView->expandAll();
    RunAction([this] { QueryList(QString()); });
}

void TFrm_AllTaskList::closeEvent(QCloseEvent *event)
{
    TZKRForm::closeEvent(event);
    // The base class may refuse the close; the tasks are dropped only when the window really goes.
    if (event->isAccepted())
        DM->dtTaskList->close();
}

void TFrm_AllTaskList::TreeViewClick(QTreeWidgetItem *node)
{
    if (!node)
        return;
    // The root has no parent and asks for all tasks; any other node passes its text, be it a
    // department or an employee.
    QueryList(node->parent() ? node->text(0) : QString());
}

void TFrm_AllTaskList::tbViewClick()
{
    data::MemTable *t = DM->dtTaskList;
    if (!t->isOpen() || t->isEmpty()) {
        ShowMsg(QStringLiteral("列表中无有效记录，无法执行修改操作！"), 1);
        return;
    }
    openTask(t->value(QStringLiteral("TASKID")).toInt());
}

void TFrm_AllTaskList::SchedulerDblClick()
{
    const QList<QVariant> ids = cxScheduler1->selectedIds();
    // With no bar or several bars selected it is not clear which task is meant, so nothing opens.
    if (ids.size() != 1)
        return;
    data::MemTable *t = DM->dtTaskList;
    // Moves the table, and the grid with it, to the task of the bar; a task no longer among the
    // rows is not opened.
    if (!t->isOpen() || !t->locate({QStringLiteral("TASKID")}, {ids.first()}))
        return;
    openTask(ids.first().toInt());
}

// Shows the card as a modal dialog and then reads the tasks again, whatever the card answered. The
// block around the card ends it and the selection guard before the table is read anew.
void TFrm_AllTaskList::openTask(int taskId)
{
    data::MemTable *t = DM->dtTaskList;
    t->locate({QStringLiteral("TASKID")}, {taskId});
    {
        const CardSelectionGuard held(cxGrid1DBTableView1);
        TFrm_TaskInfo card(this);
        card.RecordID = taskId;
        card.Mode = TZKRDataInfo::ModeModify;
        card.ListTable = t;
        card.InitForm();
        card.exec();
    }
    {
        const data::ControlsDisabled off(t);
        ReadTasks();
    }
    // The new read may leave the table on another row, so it is led back to the task that was
    // open.
    t->locate({QStringLiteral("TASKID")}, {taskId});
    // Fills the chart without showBarsNear, so unlike a query this does not send it to today's
    // tasks.
    FillGantt();
}

} // namespace zelkor::client
