// The customer management window.
#include "client/customers/tfrmclientlist.h"

#include "client/framework/forms/datefilter.h"
#include "client/customers/clientcolumns.h"
#include "client/customers/clientlistquery.h"
#include "client/customers/clientlogcard.h"
#include "client/customers/tfrmclientinfo.h"
#include "client/customers/tfrmfindclientinfo.h"
#include "client/customers/tfrmlinkmaninfo.h"
#include "client/framework/calendar/daterangepreset.h"
#include "client/framework/controls/ttreeinfo.h"
#include "client/framework/data/clienthome.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/reopen.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/forms/rowcommand.h"
#include "client/framework/grid/gridhelpers.h"
#include "client/framework/pickers/tfrmfinduserinfo.h"
#include "client/framework/registry/formregistry.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "common/waitform.h"
#include "platform/data/memtable.h"
#include "platform/data/sqltext.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datatreelist.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace zelkor::client {

namespace {

// Holds the window that Instance() hands out. The constructor stores each new window here, so the
// latest one wins, and it is null before the first window opens and after the registered one is
// destroyed. Code that uses Instance() must test for null.
TFrmClientList *clientListInstance = nullptr;

// 5 * 1024 * 1024 = 5,242,880 bytes. LoadContactPhoto compares with <=, so a file of exactly this
// size is still accepted.
constexpr qint64 kMaxPhotoBytes = 5 * 1024 * 1024;

// Each text serves twice in BuildTrees: as the caption of a branch and as the key matched against
// the CLASSIFY column. Changing a text here without changing the stored rows leaves that branch
// empty. The order here is the order of the branches.
const char *const kTreeKinds[] = {"客户分类", "行业分类", "客户来源", "地区编码"};

QPushButton *tabButton(QWidget *owner, QBoxLayout *row, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, owner);
    button->setObjectName(QLatin1String(name));
    row->addWidget(button);
    return button;
}

// Accepts a null or closed table, so callers can use it as the single check before they read a
// value from the current row.
bool tableHasRows(const data::MemTable *table)
{
    return table && table->isOpen() && !table->isEmpty();
}

// The classification rows of one kind, read once, as (code, parent, name).
struct ClassifyRow {
    QString code, parent, name;
};

// Adds the rows whose parent is parentCode, then calls itself for the children of each. ancestors
// holds only the codes on the path down to the present node, which stops circular data from
// recursing without end. With the rows (A, none), (B, A) and (A, B), the tree becomes A, then B,
// and the second A below B is skipped.
void addTreeLevel(QTreeWidgetItem *parent, const QList<ClassifyRow> &rows, const QString &parentCode,
                  const QString &kind, int depth, QSet<QString> &ancestors)
{
    for (const ClassifyRow &row : rows) {
        if (row.parent != parentCode || ancestors.contains(row.code))
            continue;
        auto *node = new QTreeWidgetItem(parent, {row.name});
        // The image follows the depth: BuildTrees gives the root 0 and a kind 1, and starts this
        // function at 2. The cap keeps deeper levels on image 2 instead of asking for images 3, 4
        // and so on.
        node->setData(0, TreeImageRole, std::min(depth, 2));
        node->setData(0, TreeSelectedImageRole, 3);
        // The kind travels with each node because a code alone does not tell which classification
        // it belongs to. treeSelectionChanged reads the pair back as key and extra.
        TTreeInfo{row.code, row.parent, row.name, kind}.attachTo(node);
        ancestors.insert(row.code);
        addTreeLevel(node, rows, row.code, kind, depth + 1, ancestors);
        // Taking the code out again after its subtree keeps the set a path and not a list of all
        // codes seen. Without it, a code listed under two parents would appear only under the
        // first.
        ancestors.remove(row.code);
    }
}

} // namespace

// The order of the build calls matters. BuildTrees uses the date boxes from buildFilterPanel and
// TV1 from buildTreePage, and the first tab can only be selected once buildDetailTabs has made
// PageCtrlDetail. BuildTrees blocks the signals of TV1, so filling the tree does not start a
// customer query.
TFrmClientList::TFrmClientList(QWidget *parent) : TZKRDataList(parent)
{
    setObjectName(QStringLiteral("TFrmClientList"));
    setTag(2001);
    FormCreate();
    setWindowTitle(QStringLiteral("客户信息管理[客户一栏]"));
    clientListInstance = this;
    SetListTable(DM->dtClientInfo);
    OpenCardFromToolBar();
    cxGrid1DBTableView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cxGrid1DBTableView1->showColumns(ClientColumns({{"CLIENTID", 50}, {"USERNAME", 80}, {"DEPTNAME", 90},
                                                    {"CLIENTSTATE", 80}, {"CLIENTNAME", 180}, {"CLIENTFINISH", 110},
                                                    {"LINKMAN", 80}, {"CONTACTPHONE", 110}, {"TELEPHONE", 110},
                                                    {"CABBR", 100}, {"CLIENTNO", 110}, {"CLIENTQQ", 90}}));
    cxGrid1DBTableView1->setRowNumberColumn(QStringLiteral("CLIENTID"));
    cxGrid1DBTableView1->setFooterVisible(true);
    cxGrid1DBTableView1->viewport()->installEventFilter(this);
    // Without mouse tracking, move events arrive only while a button is held down. eventFilter
    // needs them at other times too, to keep the tooltip up to date.
    cxGrid1DBTableView1->viewport()->setMouseTracking(true);
    // The count states the customers shown, also when the list shows rows read before it opened.
    cxGrid1DBTableView1->setFooterRowCount(QStringLiteral("CLIENTID"));

    pmAdd = GridPopupMenu->addAction(QStringLiteral("增加客户"));
    pmModify = GridPopupMenu->addAction(QStringLiteral("修改客户"));
    pmDelete = GridPopupMenu->addAction(QStringLiteral("删除客户"));
    GridPopupMenu->addSeparator();
    pmMerge = GridPopupMenu->addAction(QStringLiteral("客户合并"));
    pmHandOver = GridPopupMenu->addAction(QStringLiteral("客户交接"));
    GridPopupMenu->addSeparator();
    pmDeptPool = GridPopupMenu->addAction(QStringLiteral("归入部门公海"));
    pmCompanyPool = GridPopupMenu->addAction(QStringLiteral("归入公司公海"));
    ConnectAction(pmAdd, this, [this] { dxBLBAddClick(); });
    ConnectAction(pmModify, this, [this] { dxBLBModifyClick(); });
    ConnectAction(pmDelete, this, [this] { dxBLBDeleteClick(); });
    ConnectAction(pmMerge, this, [this] { MergeClient(); });
    ConnectAction(pmHandOver, this, [this] { HandOverSelectedClients(); });
    ConnectAction(pmDeptPool, this, [this] { PoolSelectedClients(HandoverKind::ToDepartmentPool); });
    ConnectAction(pmCompanyPool, this, [this] { PoolSelectedClients(HandoverKind::ToCompanyPool); });
    // A double click modifies the customer, with the checks of 修改 (查看详情 browses).
    disconnect(cxGrid1DBTableView1, &QAbstractItemView::doubleClicked, this, nullptr);
    // The disconnect above removes every doubleClicked connection from the grid to this window, so
    // this connection has to come after it or it would be dropped along with the inherited one.
    connect(cxGrid1DBTableView1, &QAbstractItemView::doubleClicked, this,
            [this] { RunAction([this] { dxBLBModifyClick(); }); });

    buildFilterPanel();
    buildTreePage();
    buildDetailTabs();
    QApplication::processEvents();
    RunAction([this] { BuildTrees(); });
    PageCtrlDetail->setCurrentIndex(0);
}

TFrmClientList::~TFrmClientList()
{
    // The shared customer table outlives the window: its details go with it.
    for (data::MemTable *detail : {dtLinkMan, dtClientOfficeLog, dtClientVisibleRight, dtGOSEAAPPROVALINFO, dtClientFollowInfo})
        detail->setMaster(nullptr, {}, {});
    // A newer window may have registered itself meanwhile. Clearing the pointer without this test
    // would make Instance() return null although that window is still open.
    if (clientListInstance == this)
        clientListInstance = nullptr;
}

TFrmClientList *TFrmClientList::Instance()
{
    return clientListInstance;
}

QString TFrmClientList::KeyField() const
{
    return QStringLiteral("CLIENTID");
}

QString TFrmClientList::CreatorField() const
{
    return QStringLiteral("CREATEUSER");
}

// ---------------------------------------------------------------- building

void TFrmClientList::buildFilterPanel()
{
    auto *row = new QHBoxLayout(pnlFineCondition);
    row->setContentsMargins(6, 4, 6, 4);
    EdtSearchField = new QComboBox(pnlFineCondition);
    EdtSearchField->setObjectName(QStringLiteral("EdtSearchField"));
    // The second text of a pair becomes the item's data, and QueryClients passes it on as the
    // column to search. The first entry has an empty column, meaning that no field is chosen. A
    // new search field needs just another pair here, provided the list's query knows the column.
    const std::pair<const char *, const char *> columns[] = {
        {"无", ""},          {"客户编码", "CLIENTNO"},     {"客户名称", "CLIENTNAME"}, {"简    称", "CABBR"},
        {"助 记 码", "CLIENTPYM"}, {"客户地址", "CADDRESS"}, {"手机号码", "CONTACTPHONE"}, {"客户电话", "TELEPHONE"},
        {"客户QQ", "CLIENTQQ"},
    };
    for (const auto &[caption, column] : columns)
        EdtSearchField->addItem(QString::fromUtf8(caption), QString::fromLatin1(column));
    EdtSearchValue = new QLineEdit(pnlFineCondition);
    EdtSearchValue->setObjectName(QStringLiteral("EdtSearchValue"));
    auto *dateLabel = new QLabel(QStringLiteral("日期选择"), pnlFineCondition);
    cbxDate = new QComboBox(pnlFineCondition);
    cbxDate->setObjectName(QStringLiteral("cbxDate"));
    cbxDate->addItems(DateRangePresetTexts());
    // Set before currentIndexChanged is connected below, so the preset does not touch the dates
    // yet. They are first set when BuildTrees runs at the end of the constructor.
    cbxDate->setCurrentText(QStringLiteral("今天"));
    cxdt1 = new FilterDateEdit(pnlFineCondition);
    cxdt1->setObjectName(QStringLiteral("cxdt1"));
    cxdt1->setCalendarPopup(true);
    cxdt1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    cxdt1->setToolTip(QStringLiteral("起始日期"));
    cxdt2 = new FilterDateEdit(pnlFineCondition);
    cxdt2->setObjectName(QStringLiteral("cxdt2"));
    cxdt2->setCalendarPopup(true);
    cxdt2->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    cxdt2->setToolTip(QStringLiteral("结束日期"));
    row->addWidget(new QLabel(QStringLiteral("查询字段"), pnlFineCondition));
    row->addWidget(EdtSearchField);
    row->addWidget(EdtSearchValue, 1);
    row->addSpacing(12);
    row->addWidget(dateLabel);
    row->addWidget(cbxDate);
    row->addWidget(cxdt1);
    row->addWidget(new QLabel(QStringLiteral("至"), pnlFineCondition));
    row->addWidget(cxdt2);
    pnlFineCondition->setVisible(true);

    // Choosing a preset only changes the two date boxes. The list keeps its rows until the next
    // QueryClients, which reads both dates at that time.
    connect(cbxDate, &QComboBox::currentIndexChanged, this,
            [this] { SetDateRangeByPreset(cbxDate, cxdt1, cxdt2); });
    // activated fires only when the user picks an item, also when it is the same item again,
    // whereas a selection made by code starts no query. The empty code and kind mean that the
    // query ignores the node selected in the tree.
    connect(EdtSearchField, &QComboBox::activated, this,
            [this] { RunAction([this] { QueryClients(QString(), QString()); }); });
    // eventFilter turns Return and Enter in this box into a query.
    EdtSearchValue->installEventFilter(this);
}

void TFrmClientList::buildTreePage()
{
    // The inherited tree is only hidden, not deleted. The tab page with TV1 takes its place in the
    // left panel, and the code of this window works with TV1 alone.
    TreeList->setVisible(false);
    pcLeft = new QTabWidget(pnlLeft);
    pcLeft->setObjectName(QStringLiteral("pcLeft"));
    TV1 = new QTreeWidget(pcLeft);
    TV1->setObjectName(QStringLiteral("TV1"));
    TV1->setHeaderHidden(true);
    TV1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TV1->setSelectionBehavior(QAbstractItemView::SelectRows);
    pcLeft->addTab(TV1, QStringLiteral("常规"));
    if (pnlLeft->layout())
        pnlLeft->layout()->addWidget(pcLeft);
    // A right click selects the node under the mouse as well.
    connect(TV1, &QTreeWidget::currentItemChanged, this, [this] { RunAction([this] { treeSelectionChanged(); }); });
    TV1->setContextMenuPolicy(Qt::CustomContextMenu);
    // itemAt gives null over empty space, and the selection then stays as it is. Over another
    // node, setCurrentItem fires currentItemChanged, so a right click queries the customers of
    // that node just as a left click does.
    connect(TV1, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (QTreeWidgetItem *node = TV1->itemAt(at))
            TV1->setCurrentItem(node);
    });
}

// Makes a table that follows the current customer: the CLIENTID of the shared customer table
// supplies the named parameter. The parameter differs by source, USERPARENT for the contacts and
// CLIENTID for the other four. The window owns the table but not its master, which is why the
// destructor has to undo the link.
data::MemTable *TFrmClientList::detailTable(const char *logicalName, const char *param)
{
    auto *table = new data::MemTable(this);
    UseRemoteSource(*table, QLatin1String(logicalName));
    table->setMaster(DM->dtClientInfo, {QStringLiteral("CLIENTID")}, {QLatin1String(param)});
    return table;
}

void TFrmClientList::buildDetailTabs()
{
    // The grid and, below it, the tabs of the current customer.
    auto *split = new QSplitter(Qt::Vertical, tsBrowse);
    // The grid must leave the page's layout before the splitter takes it over, and the splitter
    // then fills the place it had. From here on the grid is a child of the splitter.
    if (QLayout *browse = tsBrowse->layout()) {
        browse->removeWidget(cxGrid1DBTableView1);
        browse->addWidget(split);
    }
    split->addWidget(cxGrid1DBTableView1);
    PageCtrlDetail = new QTabWidget(split);
    PageCtrlDetail->setObjectName(QStringLiteral("PageCtrlDetail"));
    split->addWidget(PageCtrlDetail);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    // The tables come before the pages because page() binds each grid to its table at once. The
    // same five are listed in the destructor, in QueryClients and in rereadDetails, so a further
    // detail table has to be added to those lists as well, or it would keep its link to the shared
    // table and show old rows.
    dtLinkMan = detailTable("LINKMAN", "USERPARENT");
    dtClientOfficeLog = detailTable("CLIENTOFFICELOG", "CLIENTID");
    dtClientVisibleRight = detailTable("CLIENTVISIBLERIGHT", "CLIENTID");
    dtGOSEAAPPROVALINFO = detailTable("GOSEAAPPROVALINFO_CLIENT", "CLIENTID");
    dtClientFollowInfo = detailTable("CLIENTFOLLOWINFO", "CLIENTID");

    // Builds one tab: a row for buttons on top and the grid below it. The button row goes back
    // through the last parameter because the return value is the grid. The first column also
    // carries the row number, so the column list must not be empty.
    const auto page = [this](const QString &caption, data::MemTable *table, const char *gridName,
                             const QList<widgets::DataGrid::Column> &columns, QHBoxLayout **buttons) {
        auto *host = new QWidget(PageCtrlDetail);
        auto *layout = new QVBoxLayout(host);
        layout->setContentsMargins(2, 2, 2, 2);
        *buttons = new QHBoxLayout;
        layout->addLayout(*buttons);
        auto *grid = new widgets::DataGrid(host);
        grid->setObjectName(QLatin1String(gridName));
        grid->setTable(table);
        grid->showColumns(columns);
        grid->setRowNumberColumn(columns.first().field);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        layout->addWidget(grid, 1);
        PageCtrlDetail->addTab(host, caption);
        return grid;
    };
    using C = widgets::DataGrid::Column;
    // Shared by all the pages: every call of page() points it at the new tab's button row. The
    // buttons and the closing stretch of a tab must therefore be added before the next call, or
    // they land on the wrong tab.
    QHBoxLayout *row = nullptr;
    grdLinkMan = page(QStringLiteral("联系人"), dtLinkMan, "grdLinkMan",
                      {C{QStringLiteral("USERID"), QStringLiteral("序号"), 40}, C{QStringLiteral("USERNAME"), QStringLiteral("姓名"), 80},
                       C{QStringLiteral("USERNO"), QStringLiteral("昵称"), 80}, C{QStringLiteral("USERSEX"), QStringLiteral("性别"), 40},
                       C{QStringLiteral("USERDUTY"), QStringLiteral("职位"), 80},
                       C{QStringLiteral("CONTACTPHONE"), QStringLiteral("手机号码"), 110},
                       C{QStringLiteral("HOMEPHONE"), QStringLiteral("办公电话"), 100}, C{QStringLiteral("USERQQ"), QStringLiteral("QQ"), 80},
                       C{QStringLiteral("USEREMAIL"), QStringLiteral("E-Mail"), 120},
                       C{QStringLiteral("HOMEADDRESS"), QStringLiteral("办公地址"), 150},
                       C{QStringLiteral("BIRTHDATE"), QStringLiteral("出生日期"), 90}, C{QStringLiteral("USERPYM"), QStringLiteral("助记码"), 60}},
                      &row);
    // The window is passed as the owner, but the row already belongs to the tab page's layout, so
    // adding the button makes it a child of that page. It is then shown and hidden together with
    // its tab.
    btnLinkAdd = tabButton(this, row, "btnLinkAdd", QStringLiteral("添加"));
    btnLinkModify = tabButton(this, row, "btnLinkModify", QStringLiteral("修改"));
    btnLinkDelete = tabButton(this, row, "btnLinkDelete", QStringLiteral("删除"));
    btnLoadPhoto = tabButton(this, row, "btnLoadPhoto", QStringLiteral("载入图片"));
    row->addStretch(1);
    imgPhoto = new QLabel(grdLinkMan->parentWidget());
    imgPhoto->setObjectName(QStringLiteral("imgPhoto"));
    imgPhoto->setFixedSize(120, 150);
    imgPhoto->setFrameShape(QFrame::Box);
    imgPhoto->setAlignment(Qt::AlignCenter);
    imgPhoto->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *preview = new QAction(QStringLiteral("  预 览  "), imgPhoto);
    imgPhoto->addAction(preview);
    imgPhoto->installEventFilter(this);
    // Puts the photo to the right of the contacts. The grid is taken out of the page's vertical
    // layout and returns inside a horizontal one, appended below the button row. Only the grid has
    // a stretch there, so it takes the width that the fixed photo frame leaves.
    if (auto *pageLayout = qobject_cast<QVBoxLayout *>(grdLinkMan->parentWidget()->layout())) {
        pageLayout->removeWidget(grdLinkMan);
        auto *beside = new QHBoxLayout;
        beside->addWidget(grdLinkMan, 1);
        beside->addWidget(imgPhoto);
        pageLayout->addLayout(beside, 1);
    }
    ConnectAction(preview, this, [this] { PreviewContactPhoto(); });
    // The picture has to follow both a move to another contact and a reload of the table, for
    // instance after a change of customer. showPhoto empties the frame when no contact is left.
    connect(dtLinkMan, &data::MemTable::currentRowChanged, this, [this] { showPhoto(); });
    connect(dtLinkMan, &data::MemTable::tableReset, this, [this] { showPhoto(); });

    grdOfficeLog = page(QStringLiteral("提醒记录"), dtClientOfficeLog, "grdOfficeLog",
                        {C{QStringLiteral("ID"), QStringLiteral("序号"), 40}, C{QStringLiteral("USERNAME"), QStringLiteral("操作员工"), 80},
                         C{QStringLiteral("DEPTNAME"), QStringLiteral("所属部门"), 90},
                         C{QStringLiteral("CREATETIME"), QStringLiteral("创建时间"), 130},
                         C{QStringLiteral("LOGTYPENAME"), QStringLiteral("联系类别"), 90}, C{QStringLiteral("SUBJECT"), QStringLiteral("主题"), 200},
                         C{QStringLiteral("PROCSTATE"), QStringLiteral("处理状态"), 70},
                         C{QStringLiteral("PRIORITYLEVEL"), QStringLiteral("优先级别"), 70}},
                        &row);
    grdOfficeLog->setValueTextColumn(QStringLiteral("PROCSTATE"), {{0, QStringLiteral("待办")}, {1, QStringLiteral("处理中")},
                                                                   {2, QStringLiteral("已完成")}});
    btnLogAdd = tabButton(this, row, "btnLogAdd", QStringLiteral("添加"));
    btnLogModify = tabButton(this, row, "btnLogModify", QStringLiteral("修改"));
    btnLogDelete = tabButton(this, row, "btnLogDelete", QStringLiteral("删除"));
    row->addStretch(1);

    grdVisibleRight = page(QStringLiteral("可见授权"), dtClientVisibleRight, "grdVisibleRight",
                           {C{QStringLiteral("ID"), QStringLiteral("序号"), 40}, C{QStringLiteral("USERNAME"), QStringLiteral("员工姓名"), 100},
                            C{QStringLiteral("RIGHTTIME"), QStringLiteral("授权时间"), 140}},
                           &row);
    btnRightAdd = tabButton(this, row, "btnRightAdd", QStringLiteral("添加"));
    btnRightDelete = tabButton(this, row, "btnRightDelete", QStringLiteral("删除"));
    row->addStretch(1);

    grdGoSea = page(QStringLiteral("归海延期"), dtGOSEAAPPROVALINFO, "grdGoSea",
                    {C{QStringLiteral("ID"), QStringLiteral("序号"), 40}, C{QStringLiteral("CLIENTNAME"), QStringLiteral("客户名称"), 150},
                     C{QStringLiteral("APPLYUSER"), QStringLiteral("申请人"), 80}, C{QStringLiteral("APPLYTIME"), QStringLiteral("申请时间"), 140},
                     C{QStringLiteral("APPLYDAYS"), QStringLiteral("申请天数"), 70},
                     C{QStringLiteral("CURPHASENAME"), QStringLiteral("当前状态"), 90},
                     C{QStringLiteral("CURPHASEUSER"), QStringLiteral("审批人"), 80},
                     C{QStringLiteral("CURPHASEDATE"), QStringLiteral("审批时间"), 140}},
                    &row);
    btnApply = tabButton(this, row, "btnApply", QStringLiteral("申请"));
    btnApplyModify = tabButton(this, row, "btnApplyModify", QStringLiteral("修改"));
    btnApplyCancel = tabButton(this, row, "btnApplyCancel", QStringLiteral("作废"));
    row->addStretch(1);
    grdGoSea->setContextMenuPolicy(Qt::ActionsContextMenu);
    pmViewPhases = new QAction(QStringLiteral("查看审批过程"), grdGoSea);
    grdGoSea->addAction(pmViewPhases);

    grdFollow = page(QStringLiteral("跟进员工"), dtClientFollowInfo, "grdFollow",
                     {C{QStringLiteral("ID"), QStringLiteral("序号"), 40}, C{QStringLiteral("CLIENTNAME"), QStringLiteral("客户名称"), 150},
                      C{QStringLiteral("LSTUSERNAME"), QStringLiteral("原隶属员工"), 90},
                      C{QStringLiteral("LSTDEPTNAME"), QStringLiteral("原隶属部门"), 90},
                      C{QStringLiteral("HANDOVERTIME"), QStringLiteral("交接时间"), 130},
                      C{QStringLiteral("CURUSERNAME"), QStringLiteral("现隶属员工"), 90},
                      C{QStringLiteral("CURDEPTNAME"), QStringLiteral("现隶属部门"), 90}},
                     &row);
    row->addStretch(1);

    // The array copies the button pointers, so it has to stay below the code that creates them.
    // Running the handlers through one loop gives each of them the same RunAction wrapper. A new
    // button needs an entry here to do anything.
    const std::pair<QPushButton *, void (TFrmClientList::*)()> buttons[] = {
        {btnLinkAdd, &TFrmClientList::AddContact},         {btnLinkModify, &TFrmClientList::ModifyContact},
        {btnLinkDelete, &TFrmClientList::DeleteContact},   {btnLoadPhoto, &TFrmClientList::LoadContactPhotoClick},
        {btnLogAdd, &TFrmClientList::AddOfficeLog},        {btnLogModify, &TFrmClientList::ModifyOfficeLog},
        {btnLogDelete, &TFrmClientList::DeleteOfficeLog},  {btnRightAdd, &TFrmClientList::AddVisibleUser},
        {btnRightDelete, &TFrmClientList::RemoveVisibleUser}, {btnApply, &TFrmClientList::ApplyDelay},
        {btnApplyModify, &TFrmClientList::ModifyDelay},    {btnApplyCancel, &TFrmClientList::CancelDelay},
    };
    // handler = handler copies the member pointer into the lambda. Captured by reference it would
    // dangle, since the loop variable is gone long before the first click.
    for (const auto &[button, handler] : buttons)
        connect(button, &QPushButton::clicked, this, [this, handler = handler] { RunAction([this, handler] { (this->*handler)(); }); });
    ConnectAction(pmViewPhases, this, [this] { ViewApprovalPhases(); });
    const std::pair<widgets::DataGrid *, void (TFrmClientList::*)()> doubleClicks[] = {
        {grdLinkMan, &TFrmClientList::BrowseContact},   {grdOfficeLog, &TFrmClientList::BrowseOfficeLog},
        {grdVisibleRight, &TFrmClientList::BrowseOfficeLog}, {grdFollow, &TFrmClientList::BrowseOfficeLog},
        {grdGoSea, &TFrmClientList::BrowseDelay},
    };
    for (const auto &[grid, handler] : doubleClicks)
        connect(grid, &QAbstractItemView::doubleClicked, this, [this, handler = handler] { RunAction([this, handler] { (this->*handler)(); }); });
}

void TFrmClientList::BuildTrees()
{
    // Rebuilding the trees also applies the chosen preset to the two date boxes again. It is done
    // first, so the dates are set even if reading the classifications fails afterwards.
    SetDateRangeByPreset(cbxDate, cxdt1, cxdt2);
    // Removing the old nodes and adding new ones can change the current item. With the signals
    // blocked this does not reach treeSelectionChanged, which would query the customers while the
    // tree is half built.
    const QSignalBlocker quiet(TV1);
    TV1->setUpdatesEnabled(false);
    // Turns the repainting of the tree on again when the function is left, also by an exception
    // from reading the classifications. Otherwise the tree would stay frozen on the screen.
    struct Resume {
        QTreeWidget *tree;
        ~Resume() { tree->setUpdatesEnabled(true); }
    } resume{TV1};
    FreeTreeNodeData(TV1, true);
    auto *root = new QTreeWidgetItem(TV1, {QStringLiteral("我的客户")});
    root->setData(0, TreeImageRole, 0);
    root->setData(0, TreeSelectedImageRole, 0);
    data::MemTable *classify = DM->dtClassifyInfo;
    QHash<QString, QList<ClassifyRow>> rowsOfKind;
    {
        const data::ControlsDisabled off(classify);
        // Codes other clients added meanwhile show up too.
        if (classify->isOpen())
            classify->refresh();
        else
            classify->open();
        // The classification table is shared, and a filter set elsewhere would hide rows that the
        // tree needs. The filter is switched off for the loop and then put back, text and state,
        // so that other users of the table find it unchanged.
        const QString savedFilter = classify->filter();
        const bool savedFiltered = classify->filtered();
        classify->setFiltered(false);
        // The column positions are looked up once, before the loop, instead of by name for every
        // row.
        const int kindField = classify->fieldIndex(QStringLiteral("CLASSIFY"));
        const int codeField = classify->fieldIndex(QStringLiteral("CODE"));
        const int parentField = classify->fieldIndex(QStringLiteral("PARENTCODE"));
        const int nameField = classify->fieldIndex(QStringLiteral("NAME"));
        for (int r = 0; r < classify->rowCount(); ++r)
            rowsOfKind[classify->value(r, kindField).toString()].append(
                {classify->value(r, codeField).toString(), classify->value(r, parentField).toString(),
                 classify->value(r, nameField).toString()});
        classify->setFilter(savedFilter);
        classify->setFiltered(savedFiltered);
    }
    for (const char *kindName : kTreeKinds) {
        const QString kind = QString::fromUtf8(kindName);
        auto *kindNode = new QTreeWidgetItem(root, {kind});
        kindNode->setData(0, TreeImageRole, 1);
        kindNode->setData(0, TreeSelectedImageRole, 3);
        // Starts empty for each kind, so equal codes in two kinds do not get in each other's way.
        // A kind without rows gets an empty list from value() and is shown as a node with no
        // children.
        QSet<QString> ancestors;
        // Top-level codes have no parent code (null or empty).
        addTreeLevel(kindNode, rowsOfKind.value(kind), QString(), kind, 2, ancestors);
    }
    root->setExpanded(true);
}

void TFrmClientList::treeSelectionChanged()
{
    // There may be no current item, for example after the tree has been emptied, and then the list
    // stays as it is.
    QTreeWidgetItem *node = TV1->currentItem();
    if (!node)
        return;
    // True from the third level down. The root 我的客户 has no parent; a kind such as 行业分类 has the
    // root as its parent but no grandparent; a code directly below a kind has both. Selecting the
    // root or a kind therefore queries without a classification.
    const bool belowKinds = node->parent() && node->parent()->parent();
    const std::optional<TTreeInfo> info = TTreeInfo::of(node);
    if (belowKinds && info)
        QueryClients(info->key, info->extra);
    else
        QueryClients(QString(), QString());
}

// ---------------------------------------------------------------- the query

void TFrmClientList::QueryClients(const QString &code, const QString &kind)
{
    // Gathers the tree choice, the search box and the dates into one condition, reads the
    // customers with it and then reads the five detail tables anew. The last condition is kept in
    // m_lastWhere, also when the read fails. What the operator may see is added as a separate
    // part, whatever has been entered.
    ClientListQuery query;
    query.code = code;
    query.kind = kind;
    query.searchColumn = EdtSearchField->currentData().toString();
    query.searchValue = EdtSearchValue->text();
    query.from = cxdt1->date();
    query.to = cxdt2->date();
    data::MemTable *table = DM->dtClientInfo;
    m_lastWhere = BuildClientListWhere(query, BuildClientVisibilityFilter(ClientFilterShape::List));
    ShowWaitForm(QStringLiteral("正在查询数据，请稍候..."));
    // The read below holds up the window's event loop, so the wait form gets its chance to be
    // drawn here.
    QApplication::processEvents();
    // Closes the wait form on every way out of the function, an exception included, so it cannot
    // be left standing over the window.
    struct CloseWait {
        ~CloseWait() { CloseWaitForm(); }
    } closeWait;
    {
        const data::ControlsDisabled off(table);
        // This one read is the cached table's refresh as well: it takes in
        // whatever another client changed, so a raised change flag asks for
        // no read of its own. A failed read leaves the flag as it was.
        const bool changedElsewhere = DM->TableChanged(QStringLiteral("CLIENTINFO"));
        // Lowered before the read and not after it: if another change raises the flag while the
        // read is running, it stays raised and is not lost.
        DM->SetTableChanged(QStringLiteral("CLIENTINFO"), false);
        try {
            ReopenWhere(*table, m_lastWhere);
        } catch (const std::exception &error) {
            // The table stays closed and the grid shows nothing.
            DM->SetTableChanged(QStringLiteral("CLIENTINFO"), changedElsewhere);
            ReportFailure(QStringLiteral("查询客户信息"), error, FailureAudience::Log);
        }
    }
    // Each table has its own try, so a failure in one tab does not keep the others from being
    // read. After a failed customer query the main table is closed, and the details are left alone
    // because there is no customer to read them for.
    for (data::MemTable *detail : {dtLinkMan, dtClientOfficeLog, dtClientVisibleRight, dtGOSEAAPPROVALINFO, dtClientFollowInfo}) {
        try {
            if (table->isOpen()) {
                const data::ControlsDisabled off(detail);
                detail->close();
                detail->open();
            }
        } catch (const std::exception &error) {
            ReportFailure(QStringLiteral("读取客户明细"), error, FailureAudience::Log);
        }
    }
}

void TFrmClientList::FilterByUserName(const QString &userName)
{
    // Narrows the rows already in the shared table and reads nothing itself. The filter belongs to
    // the table and not to this window, so it stays in force until some code changes it or
    // switches it off.
    data::MemTable *table = DM->dtClientInfo;
    table->setFilter(QStringLiteral(" username = ") + data::QuotedStr(userName));
    table->setFiltered(true);
}

void TFrmClientList::RefreshApplications()
{
    const data::ControlsDisabled off(dtGOSEAAPPROVALINFO);
    try {
        dtGOSEAAPPROVALINFO->close();
        dtGOSEAAPPROVALINFO->open();
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("刷新归海延期申请"), error, FailureAudience::Log);
    }
    // Placed after the catch so that the filter is dropped in both cases. After a successful read
    // all applications of the customer are visible, including one just added that the old filter
    // would have hidden.
    dtGOSEAAPPROVALINFO->setFiltered(false);
    dtGOSEAAPPROVALINFO->setFilter(QString());
}

bool TFrmClientList::eventFilter(QObject *watched, QEvent *event)
{
    // Return and Enter are consumed here. Afterwards the text is selected again, so the user can
    // type the next search value straight over the old one.
    if (watched == EdtSearchValue && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RunAction([this] { QueryClients(QString(), QString()); });
            EdtSearchValue->setFocus();
            EdtSearchValue->selectAll();
            return true;
        }
    }
    if (watched == cxGrid1DBTableView1->viewport() &&
        (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress)) {
        // The tip gives the name of the current customer, not of the row under the pointer, and is
        // emptied when the list has no rows. The event is not consumed, so the grid still handles
        // the click or the move.
        const data::MemTable *table = DM->dtClientInfo;
        cxGrid1DBTableView1->setToolTip(tableHasRows(table) ? table->value(QStringLiteral("CLIENTNAME")).toString()
                                                            : QString());
    }
    if (watched == imgPhoto && event->type() == QEvent::MouseButtonDblClick) {
        RunAction([this] { PreviewContactPhoto(); });
        return true;
    }
    return TZKRDataList::eventFilter(watched, event);
}

// ---------------------------------------------------------------- add, modify, browse

TZKRDataInfo *TFrmClientList::CreateCard()
{
    // Passing the list's own table is what lets the card edit the current row directly. Any other
    // table would make the card read the customer by key into a table of its own, and the list
    // would not show the saved values at once.
    return new TFrmClientInfo(DM->dtClientInfo);
}

void TFrmClientList::AfterCard(const CardPresets &presets)
{
    // After an add the list goes to its last row. This comes before the details are read, so the
    // tabs are loaded for the customer the list ends up on.
    if (presets.mode == TZKRDataInfo::ModeAdd && tableHasRows(DM->dtClientInfo))
        DM->dtClientInfo->last();
    // The card adds contacts, follow-ups and reminders of the customer by
    // tables of its own: the tabs show what it saved.
    rereadDetails();
}

void TFrmClientList::rereadDetails()
{
    // The details take their parameter from the current customer, and a closed customer table
    // cannot supply one.
    if (!DM->dtClientInfo->isOpen())
        return;
    for (data::MemTable *detail : {dtLinkMan, dtClientOfficeLog, dtClientVisibleRight, dtGOSEAAPPROVALINFO, dtClientFollowInfo}) {
        try {
            const data::ControlsDisabled off(detail);
            detail->close();
            detail->open();
        } catch (const std::exception &error) {
            ReportFailure(QStringLiteral("读取客户明细"), error, FailureAudience::Log);
        }
    }
}

void TFrmClientList::dxBLBFindClick()
{
    TZKRDataList::dxBLBFindClick();
    QueryClients(QString(), QString());
}

void TFrmClientList::dxBLBDeleteClick()
{
    TZKRDataList::dxBLBDeleteClick();
    DeleteSelectedClients();
}

void TFrmClientList::dxBBImpClick()
{
    TZKRDataList::dxBBImpClick();
    WindowRequest request;
    request.extra.insert(QStringLiteral("formNo"), QStringLiteral("2001"));
    request.extra.insert(QStringLiteral("tableName"), QStringLiteral("CLIENTINFO"));
    request.extra.insert(QStringLiteral("title"), QStringLiteral("从Excle文件导入客户信息资料"));
    request.extra.insert(QStringLiteral("openTable"), true);
    // The dialog answers 1 when it imported rows.
    const std::optional<int> imported =
        FormRegistry::RunModalOrSayNotAvailable(QStringLiteral("TFrmImportExcel"), QStringLiteral("数据导入"), this, request);
    // Both tests are needed: the optional is empty when there is no answer from the dialog, and an
    // answer other than 1 means that nothing was imported. In both cases the list keeps its rows
    // and its position.
    if (imported && *imported == 1)
        QueryClients(QString(), QString());
}

// ---------------------------------------------------------------- grants

bool TFrmClientList::ownsCurrentClient() const
{
    // Without a logged-in operator nobody counts as the owner. A null CREATEUSER becomes 0 in
    // toInt(), so such a customer matches only an operator whose OperID is 0. Needs a current
    // customer row.
    return OperData && DM->dtClientInfo->value(QStringLiteral("CREATEUSER")).toInt() == OperData->OperID;
}

void TFrmClientList::AddVisibleUser()
{
    if (!tableHasRows(DM->dtClientInfo))
        return;
    // Checked before the picker opens, so the user does not choose an employee in vain.
    // AddVisibleUserOf checks again, because it can be called without this method.
    if (!ownsCurrentClient()) {
        ShowWarning(QStringLiteral("不允许对他人客户进行添加授权员工！"));
        return;
    }
    TUserData employee;
    const QPoint at = btnRightAdd->mapToGlobal(btnRightAdd->rect().bottomLeft());
    TFrmFindUserInfo::PickUser(at.x(), at.y(), 1, QString(), employee);
    AddVisibleUserOf(employee);
}

void TFrmClientList::AddVisibleUserOf(const TUserData &employee)
{
    // A USERID of -1 stands for no employee. The method then ends without a message, as it does
    // when there is no customer.
    if (employee.USERID == -1 || !tableHasRows(DM->dtClientInfo))
        return;
    if (!ownsCurrentClient()) {
        ShowWarning(QStringLiteral("不允许对他人客户进行添加授权员工！"));
        return;
    }
    data::MemTable *grants = dtClientVisibleRight;
    const bool added = ApplyRowChange(SaveContext(this), grants, QStringLiteral("添加授权员工"), [&] {
        grants->insert();
        grants->setValue(QStringLiteral("USERID"), employee.USERID);
        grants->setValue(QStringLiteral("USERNAME"), employee.USERNAME);
        // A new grant takes the client's time of the moment.
        const QDateTime now = QDateTime::currentDateTime();
        // Keeps the local clock reading and only labels it UTC, so no later conversion shifts it.
        // At 14:30 in a UTC+8 zone the value says 14:30, where toUTC() would have made it 06:30.
        grants->setValue(QStringLiteral("RIGHTTIME"), QDateTime(now.date(), now.time(), Qt::UTC));
    });
    if (!added) {
        ShowWarning(QStringLiteral("添加失败，请检查后重试！"));
        return;
    }
    ShowMsg(QStringLiteral("添加成功！"), 1);
}

void TFrmClientList::RemoveVisibleUser()
{
    data::MemTable *grants = dtClientVisibleRight;
    if (!tableHasRows(grants))
        return;
    if (!ownsCurrentClient()) {
        ShowWarning(QStringLiteral("不允许对他人客户进行删除授权员工！"));
        return;
    }
    // The grant chosen now is the one deleted, wherever a re-read moved it.
    DeleteChosenRowAsked(SaveContext(this), ChosenRow(grants, QStringLiteral("ID")), QStringLiteral("您确认要删除当前授权员工吗？"),
                         QStringLiteral("删除授权员工"));
}

// ---------------------------------------------------------------- contacts

void TFrmClientList::AddContact()
{
    if (!tableHasRows(DM->dtClientInfo))
        return;
    // The 0 stands where the other modes pass the contact's USERID, since a new contact has none
    // yet.
    TFrmLinkManInfo::Run(this, dtLinkMan, TFrmLinkManInfo::ModeAdd, 0, grdLinkMan);
}

void TFrmClientList::ModifyContact()
{
    if (!HasRowFor(dtLinkMan, QStringLiteral("修改")))
        return;
    TFrmLinkManInfo::Run(this, dtLinkMan, TFrmLinkManInfo::ModeModify, dtLinkMan->value(QStringLiteral("USERID")).toInt(),
                         grdLinkMan);
}

void TFrmClientList::BrowseContact()
{
    // Reached by a double click on the grid, so an empty table is passed over silently. Modifying
    // and deleting go through HasRowFor with the name of the action instead.
    if (!tableHasRows(dtLinkMan))
        return;
    TFrmLinkManInfo::Run(this, dtLinkMan, TFrmLinkManInfo::ModeBrowse, dtLinkMan->value(QStringLiteral("USERID")).toInt(),
                         grdLinkMan);
}

void TFrmClientList::DeleteContact()
{
    if (!HasRowFor(dtLinkMan, QStringLiteral("删除")))
        return;
    DeleteChosenRowAsked(SaveContext(this), ChosenRow(dtLinkMan, QStringLiteral("USERID")), QStringLiteral("您确定要删除当前记录吗？"),
                         QStringLiteral("删除记录"));
}

void TFrmClientList::LoadContactPhotoClick()
{
    if (!tableHasRows(dtLinkMan) || dtLinkMan->value(QStringLiteral("USERID")).isNull())
        return;
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("选择联系人图片"), QString(),
                                                      QStringLiteral("*.jpg (*.jpg)"));
    if (!file.isEmpty())
        LoadContactPhoto(file);
}

bool TFrmClientList::LoadContactPhoto(const QString &fileName)
{
    if (!tableHasRows(dtLinkMan) || dtLinkMan->value(QStringLiteral("USERID")).isNull())
        return false;
    // The size is compared before the file is opened, so a file over the limit is never read into
    // memory. Too large, missing and unreadable files all leave bytes empty and end in the same
    // warning below.
    QFile file(fileName);
    QByteArray bytes;
    if (file.size() <= kMaxPhotoBytes && file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    QImageReader reader(fileName);
    // The extension is not enough: a PNG renamed to .jpg is refused because the reader also looks
    // at the data. What gets stored are the bytes of the file as they are, without scaling or
    // encoding them again.
    if (bytes.isEmpty() || reader.format() != "jpeg" || !reader.canRead()) {
        ShowWarning(QStringLiteral("图片载入错误！"));
        return false;
    }
    // A failure leaves the tab showing the server's state again.
    if (!ApplyRowChange(SaveContext(this), dtLinkMan, QStringLiteral("保存联系人图片"), [&] {
            dtLinkMan->edit();
            dtLinkMan->setValue(QStringLiteral("USERPHOTO"), bytes);
        }))
        return false;
    // The signals tied to showPhoto report a move to another row or a reset of the table, not a
    // new value in the current row, so the frame is redrawn explicitly.
    showPhoto();
    return true;
}

void TFrmClientList::showPhoto()
{
    // The pixmap stays null when there is no contact, no USERPHOTO column, no photo or data that
    // cannot be decoded, and a null pixmap clears the frame. A real picture is fitted into 120 x
    // 150 without distortion: for 600 x 1000 the smaller factor is 0.15, which gives 90 x 150.
    QPixmap picture;
    if (tableHasRows(dtLinkMan) && dtLinkMan->fieldIndex(QStringLiteral("USERPHOTO")) >= 0)
        picture.loadFromData(dtLinkMan->value(QStringLiteral("USERPHOTO")).toByteArray());
    imgPhoto->setPixmap(picture.isNull() ? QPixmap()
                                         : picture.scaled(imgPhoto->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TFrmClientList::PreviewContactPhoto()
{
    if (!tableHasRows(dtLinkMan))
        return;
    const QByteArray bytes = dtLinkMan->value(QStringLiteral("USERPHOTO")).toByteArray();
    if (bytes.isEmpty())
        return;
    // One fixed name is used, so each preview overwrites the one before and no files pile up. The
    // file is not removed here because the viewer is a separate program that may open it only
    // after this method has returned.
    QFile file(ClientHome() + QStringLiteral("/tmpImagefile.jpg"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        ShowWarning(QStringLiteral("照片加载失败！"));
        return;
    }
    // Closing writes out what is still buffered. The viewer started next could otherwise find an
    // incomplete picture.
    file.close();
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file.fileName())))
        ShowWarning(QStringLiteral("照片加载失败！"));
}

// ---------------------------------------------------------------- contact records

void TFrmClientList::openOfficeLog(int mode, bool changeCaption)
{
    // The id is taken before the card runs, because the current row can be another one afterwards.
    // The refresh uses it to return to the same record. In mode 1, a new record, the old id would
    // lead back to the wrong row, so an empty value is passed. If the card reports no change,
    // nothing is read again.
    const QVariant id = CurrentLogId(dtClientOfficeLog);
    if (RunClientLogCard(this, dtClientOfficeLog, mode, DM->dtClientInfo,
                         changeCaption ? QStringLiteral("提醒记录") : QString()))
        RefreshClientLogs(dtClientOfficeLog, mode == 1 ? QVariant() : id);
}

void TFrmClientList::AddOfficeLog()
{
    if (!tableHasRows(DM->dtClientInfo))
        return;
    openOfficeLog(1, true);
}

void TFrmClientList::ModifyOfficeLog()
{
    if (!HasRowFor(dtClientOfficeLog, QStringLiteral("修改")))
        return;
    // The right is checked against the customer and not against the record, and only after it is
    // certain that there is a record to modify. Browsing does without this check.
    if (!MayChangeClientRecords(DM->dtClientInfo))
        return;
    openOfficeLog(2, true);
}

void TFrmClientList::BrowseOfficeLog()
{
    if (!tableHasRows(dtClientOfficeLog))
        return;
    openOfficeLog(3, false);
}

void TFrmClientList::DeleteOfficeLog()
{
    DeleteOwnClientLog(SaveContext(this), dtClientOfficeLog, QStringLiteral("删除记录"));
}

// ---------------------------------------------------------------- pool-delay applications

namespace {

// The application card belongs to the public-pool windows; it takes the
// mode, the application's id (0 for a new one) and the customer.
void runDelayCard(QWidget *owner, int mode, int id, data::MemTable *client)
{
    // The callers use mode 1 for a new application (id 0) and also for changing one (its own id),
    // mode 3 to cancel and mode 5 to browse. The card's answer is not passed back, so the callers
    // that may change data refresh the applications in any case.
    WindowRequest request;
    request.mode = mode;
    request.recordId = id;
    request.extra.insert(QStringLiteral("CLIENTID"), client->value(QStringLiteral("CLIENTID")));
    request.extra.insert(QStringLiteral("CLIENTNAME"), client->value(QStringLiteral("CLIENTNAME")));
    // Without a logged-in operator both applicant entries are left out of the request, instead of
    // being sent with made-up values.
    if (OperData) {
        request.extra.insert(QStringLiteral("APPLYUSERID"), OperData->OperID);
        request.extra.insert(QStringLiteral("APPLYUSER"), OperData->OperName);
    }
    request.extra.insert(QStringLiteral("APPLYTIME"), QDateTime::currentDateTime());
    FormRegistry::RunModalOrSayNotAvailable(QStringLiteral("TFrmGoSeaApprovalInfo"), QStringLiteral("归海延期申请"), owner,
                                            request);
}

} // namespace

void TFrmClientList::ApplyDelay()
{
    if (!tableHasRows(DM->dtClientInfo))
        return;
    runDelayCard(this, 1, 0, DM->dtClientInfo);
    RefreshApplications();
}

void TFrmClientList::ModifyDelay()
{
    data::MemTable *apps = dtGOSEAAPPROVALINFO;
    if (!HasRowFor(apps, QStringLiteral("修改")))
        return;
    if (!MayChangeClientRecords(DM->dtClientInfo))
        return;
    // An application can be changed only while APPLYSTATE is below 2 and no phase has begun. State
    // 1 with phase 0 passes, while state 1 with phase 1 is refused. Null values count as 0 and so
    // pass.
    if (apps->value(QStringLiteral("APPLYSTATE")).toInt() >= 2 || apps->value(QStringLiteral("CURPHASENUM")).toInt() > 0) {
        ShowWarning(QStringLiteral("该申请数据已进入审批流程，无法进行修改！"));
        return;
    }
    runDelayCard(this, 1, apps->value(QStringLiteral("ID")).toInt(), DM->dtClientInfo);
    RefreshApplications();
}

void TFrmClientList::CancelDelay()
{
    data::MemTable *apps = dtGOSEAAPPROVALINFO;
    if (!HasRowFor(apps, QStringLiteral("作废")))
        return;
    // Stricter than the test for modifying, since the state must be exactly 1. An application with
    // state 0 and phase 0 can still be modified but not cancelled.
    if (apps->value(QStringLiteral("APPLYSTATE")).toInt() != 1 || apps->value(QStringLiteral("CURPHASENUM")).toInt() != 0) {
        ShowInfo(QStringLiteral("待审批的申请数据才能进行作废操作！"));
        return;
    }
    runDelayCard(this, 3, apps->value(QStringLiteral("ID")).toInt(), DM->dtClientInfo);
    RefreshApplications();
}

void TFrmClientList::BrowseDelay()
{
    if (!tableHasRows(dtGOSEAAPPROVALINFO))
        return;
    // Mode 5 only shows the application, so no refresh follows here, unlike after the other calls
    // of the card.
    runDelayCard(this, 5, dtGOSEAAPPROVALINFO->value(QStringLiteral("ID")).toInt(), DM->dtClientInfo);
}

void TFrmClientList::ViewApprovalPhases()
{
    // Called from the grid's context menu, which is also available when the grid is empty, so the
    // user is told why nothing opens.
    if (!tableHasRows(dtGOSEAAPPROVALINFO)) {
        ShowMsg(QStringLiteral("列表中无有效记录，无法查看审批过程！"), 1);
        return;
    }
    WindowRequest request;
    request.extra.insert(QStringLiteral("DATAID"), dtGOSEAAPPROVALINFO->value(QStringLiteral("ID")).toString());
    request.extra.insert(QStringLiteral("DATATYPE"), QStringLiteral("1"));
    FormRegistry::RunModalOrSayNotAvailable(QStringLiteral("TFrmViewWorkPhase"), QStringLiteral("查看审批过程"), this, request);
}

} // namespace zelkor::client
