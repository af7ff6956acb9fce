// The base of the list windows.
#include "client/framework/forms/tzkrdatalist.h"

#include "client/framework/data/actionguard.h"
#include "client/framework/data/logagain.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/tlogdata.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/dialogs/saveconflict.h"
#include "client/framework/export/gridexport.h"
#include "client/framework/forms/browsepane.h"
#include "client/framework/forms/cardselectionguard.h"
#include "client/framework/forms/categorytree.h"
#include "client/framework/forms/keptgridrows.h"
#include "client/framework/forms/rowcommand.h"
#include "client/framework/forms/tzkrdatainfo.h"
#include "client/framework/grid/rowsbykey.h"
#include "client/framework/layout/gridcolumnlayout.h"
#include "client/framework/layout/tfrmbillconfig.h"
#include "client/framework/registry/formregistry.h"
#include "client/framework/report/showreportprint.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datatreelist.h"

#include <QAction>
#include <QHBoxLayout>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace zelkor::client {

// Closing the window deletes it, so nothing may use a list window after it has closed. buildUi
// must run first, because everything after it touches actions that it creates.
TZKRDataList::TZKRDataList(QWidget *parent) : TZKRForm(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    buildUi();
    // Export and list printing are offered by the lists that show them again.
    dxBBExp->setVisible(false);
    dxBLBImpExp->setText(QStringLiteral("导入资料"));
    dxBLBPrint->setVisible(false);
    // Hiding dxBBExp has left the menu with one visible item. This call settles the button once
    // the constructor has set every action, whichever change signals came before.
    fitImpExpButton();
}

// Turns the import/export button into a plain button when its menu would offer one item, and back
// into a drop-down otherwise. With dxBBExp hidden, shown is {dxBBImp}: the menu is taken off and
// the button copies that item's caption, tip and enabled state. With both items visible, or none,
// the menu is put back. buildUi connects it to the changed signals of the two items but not to
// that of dxBLBImpExp, so the changes made here do not start it again.
void TZKRDataList::fitImpExpButton()
{
    QList<QAction *> shown;
    for (QAction *item : ImpExpMenu->actions())
        if (item->isVisible() && !item->isSeparator())
            shown << item;
    m_impExpSingle = shown.size() == 1 ? shown.front() : nullptr;
    dxBLBImpExp->setMenu(m_impExpSingle ? nullptr : ImpExpMenu);
    if (m_impExpSingle) {
        dxBLBImpExp->setText(m_impExpSingle->text());
        dxBLBImpExp->setToolTip(m_impExpSingle->toolTip());
        dxBLBImpExp->setEnabled(m_impExpSingle->isEnabled());
    } else {
        dxBLBImpExp->setEnabled(true);
    }
    // InstantPopup would swallow the click to open a menu, so a button standing for one item needs
    // the other mode to be clicked normally. The tool bar has a widget for the action only after
    // the action was added; before that the cast gives null and the step is skipped.
    if (auto *button = qobject_cast<QToolButton *>(dxToolBar->widgetForAction(dxBLBImpExp)))
        button->setPopupMode(m_impExpSingle ? QToolButton::DelayedPopup : QToolButton::InstantPopup);
}

TZKRDataList::~TZKRDataList() = default;

// Called on the first show and again whenever SetListTable changes the table of a shown window.
// The KeptGridRows is made once, as a child of the window, and later calls only watch again. It
// gets the key field through a lambda, so KeyField() is asked when it is needed and not fixed
// here.
void TZKRDataList::keepRowsWhileDisconnected()
{
    if (!m_kept) {
        m_kept = new KeptGridRows(cxGrid1DBTableView1, [this] { ReadAgain(); }, this);
        m_kept->SetKeyFields([this] { return QStringList{KeyField()}; });
    }
    m_kept->Watch();
}

void TZKRDataList::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    dxToolBar = new QToolBar(this);
    dxToolBar->setObjectName(QStringLiteral("dxToolBar"));
    dxToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    dxToolBar->setIconSize(QSize(16, 16));
    dxBLBAdd = NewToolAction(this, "dxBLBAdd", QStringLiteral("增加(A)"), QKeySequence(Qt::CTRL | Qt::Key_A), "list-add");
    dxBLBModify = NewToolAction(this, "dxBLBModify", QStringLiteral("修改(M)"), QKeySequence(Qt::CTRL | Qt::Key_M), "document-edit");
    dxBLBDelete = NewToolAction(this, "dxBLBDelete", QStringLiteral("删除(D)"), QKeySequence(Qt::CTRL | Qt::Key_D), "edit-delete");
    dxBLBBrowser = NewToolAction(this, "dxBLBBrowser", QStringLiteral("查看详情"), QKeySequence(Qt::CTRL | Qt::Key_F), "document-preview");
    dxBLBFind = NewToolAction(this, "dxBLBFind", QStringLiteral("查询(R)"), QKeySequence(Qt::CTRL | Qt::Key_R), "edit-find");
    dxBBPrint = NewToolAction(this, "dxBBPrint", QStringLiteral("打印"), QKeySequence(Qt::CTRL | Qt::Key_P));
    dxBBPreview = NewToolAction(this, "dxBBPreview", QStringLiteral("打印预览"), QKeySequence(Qt::CTRL | Qt::Key_W));
    dxBBDesign = NewToolAction(this, "dxBBDesign", QStringLiteral("打印模板设置"));
    PrintMenu = NewPrintMenu(this, dxBBPrint, dxBBPreview, dxBBDesign);
    dxBLBPrint = NewToolAction(this, "dxBLBPrint", QStringLiteral("打印列表"), {}, "document-print");
    dxBLBPrint->setMenu(PrintMenu);
    dxBBImp = NewToolAction(this, "dxBBImp", QStringLiteral("导入资料"));
    dxBBExp = NewToolAction(this, "dxBBExp", QStringLiteral("导出资料"));
    ImpExpMenu = new QMenu(this);
    ImpExpMenu->addAction(dxBBImp);
    ImpExpMenu->addAction(dxBBExp);
    dxBLBImpExp = NewToolAction(this, "dxBLBImpExp", QStringLiteral("导入导出"), {}, "document-import");
    dxBLBImpExp->setMenu(ImpExpMenu);
    dxBBCfg = NewToolAction(this, "dxBBCfg", QStringLiteral("数据列配置"), {}, "configure");
    dxBLBExit = NewToolAction(this, "dxBLBExit", QStringLiteral("关闭(Q)"), QKeySequence(Qt::CTRL | Qt::Key_Q), "window-close");
    // The addresses of the five members are kept so that one loop can create the actions and a
    // later one can add them to the bar. For i = 0 the member dxBLBBtn1 gets the object name
    // "dxBLBBtn1" and the caption "扩展1".
    QAction **extensions[] = {&dxBLBBtn1, &dxBLBBtn2, &dxBLBBtn3, &dxBLBBtn4, &dxBLBBtn5};
    for (int i = 0; i < 5; ++i) {
        const QByteArray name = "dxBLBBtn" + QByteArray::number(i + 1);
        *extensions[i] = NewToolAction(this, name.constData(), QStringLiteral("扩展%1").arg(i + 1));
        (*extensions[i])->setVisible(false);
    }
    for (QAction *action : {dxBLBAdd, dxBLBModify, dxBLBDelete})
        dxToolBar->addAction(action);
    dxToolBar->addSeparator();
    dxToolBar->addAction(dxBLBBrowser);
    dxToolBar->addSeparator();
    dxToolBar->addAction(dxBLBFind);
    dxToolBar->addSeparator();
    dxToolBar->addAction(dxBLBPrint);
    dxToolBar->addAction(dxBLBImpExp);
    for (QAction *dropDown : {dxBLBPrint, dxBLBImpExp}) {
        // The two buttons open their menus; they run nothing themselves.
        if (auto *button = qobject_cast<QToolButton *>(dxToolBar->widgetForAction(dropDown)))
            button->setPopupMode(QToolButton::InstantPopup);
    }
    // A drop-down that would hold one item is that item's button.
    for (QAction *item : {dxBBImp, dxBBExp})
        connect(item, &QAction::changed, this, &TZKRDataList::fitImpExpButton);
    // Acts only in the one-item state that fitImpExpButton sets up. It goes through the item's own
    // trigger(), so the item's connected handler runs with its right check, and a disabled item
    // does nothing.
    connect(dxBLBImpExp, &QAction::triggered, this, [this] {
        if (!dxBLBImpExp->menu() && m_impExpSingle)
            m_impExpSingle->trigger();
    });
    dxToolBar->addSeparator();
    dxToolBar->addAction(dxBBCfg);
    dxToolBar->addSeparator();
    dxToolBar->addAction(dxBLBExit);
    // The extension actions are already on the bar but hidden, so a list that wants one needs to
    // give it a caption and make it visible.
    for (QAction **extension : extensions)
        dxToolBar->addAction(*extension);
    KeepSeparatorsTidy(dxToolBar);
    layout->addWidget(dxToolBar);

    pnlFineCondition = new QWidget(this);
    pnlFineCondition->setObjectName(QStringLiteral("pnlFineCondition"));
    // Empty until a subclass puts its search conditions in.
    pnlFineCondition->setVisible(false);
    layout->addWidget(NewConditionStrip(this, pnlFineCondition));

    // The pane comes as a struct of finished widgets, and its parts are copied into members. This
    // has to precede the connections below, which use cxGrid1DBTableView1.
    const BrowsePane pane = NewBrowsePane(this, &TZKRDataList::TreeListGetNodeImageIndex);
    cxSplitter1 = pane.splitter;
    pnlLeft = pane.left;
    lblCategory = pane.heading;
    TreeList = pane.tree;
    PageCtrlList = pane.pages;
    tsBrowse = pane.browsePage;
    cxGrid1DBTableView1 = pane.grid;
    layout->addWidget(cxSplitter1, 1);

    GridPopupMenu = new QMenu(this);
    cxGrid1DBTableView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxGrid1DBTableView1, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // An empty menu is not shown at all. The position a scroll area reports for its context
        // menu is in viewport coordinates, so it is mapped from the viewport and not from the grid
        // itself.
        if (!GridPopupMenu->isEmpty())
            GridPopupMenu->popup(cxGrid1DBTableView1->viewport()->mapToGlobal(at));
    });

    // Pairs each action with its handler. A call through a member pointer still dispatches
    // virtually, so a subclass's override of a virtual handler is the one that runs. The
    // init-capture copies the handler, because the loop's structured binding is gone by the time
    // the action is triggered.
    const std::pair<QAction *, void (TZKRDataList::*)()> handlers[] = {
        {dxBLBAdd, &TZKRDataList::dxBLBAddClick},       {dxBLBModify, &TZKRDataList::dxBLBModifyClick},
        {dxBLBDelete, &TZKRDataList::dxBLBDeleteClick}, {dxBLBBrowser, &TZKRDataList::dxBLBBrowserClick},
        {dxBLBFind, &TZKRDataList::dxBLBFindClick},     {dxBBPrint, &TZKRDataList::dxBBPrintClick},
        {dxBBPreview, &TZKRDataList::dxBBPreviewClick}, {dxBBDesign, &TZKRDataList::dxBBDesignClick},
        {dxBBImp, &TZKRDataList::dxBBImpClick},         {dxBBExp, &TZKRDataList::dxBBExpClick},
        {dxBBCfg, &TZKRDataList::dxBBCfgClick},         {dxBLBExit, &TZKRDataList::dxBLBExitClick},
    };
    for (const auto &[action, handler] : handlers)
        ConnectAction(action, this, [this, handler = handler] { (this->*handler)(); });
    // A double click modifies only when the list asks for it and the operator holds both 9002, the
    // right of the modify button, and 9023, the right to change other people's records. Anyone
    // else gets the browse card, even on a record of their own; the modify button stays their way
    // to edit it.
    connect(cxGrid1DBTableView1, &QAbstractItemView::doubleClicked, this, [this] {
        RunAction([this] {
            if (m_doubleClickModifies && HoldsRight(QStringLiteral("9002")) && HoldsRight(QStringLiteral("9023")))
                dxBLBModifyClick();
            else
                dxBLBBrowserClick();
        });
    });
    // Every move, resize, show or hide of a column is stored at once.
    connect(cxGrid1DBTableView1, &widgets::DataGrid::columnLayoutChanged, this, [this] {
        // The layout is stored under the form number, so a window without one stores nothing.
        // showEvent applies the stored columns under the same condition.
        if (!FormNo().isEmpty())
            SaveGridColumnLayout(FormNo(), cxGrid1DBTableView1);
    });
}

int TZKRDataList::TreeListGetNodeImageIndex(int level, bool selected)
{
    return ListTreeImageIndex(level, selected);
}

data::MemTable *TZKRDataList::ListTable() const
{
    // The grid holds the table and is asked each time, so there is no second pointer to keep in
    // step. The answer is null until a table has been set.
    return cxGrid1DBTableView1->table();
}

void TZKRDataList::SetListTable(data::MemTable *table)
{
    cxGrid1DBTableView1->setTable(table);
    // Before the first show the watching is left to showEvent, which starts it after FirstShow.
    // Once shown, a new table has to be watched from here.
    if (m_shown)
        keepRowsWhileDisconnected();
}

QString TZKRDataList::KeyField() const
{
    // Card ids, finding a row after a reload, restoring the selection and deleting all go through
    // this field, so the list table must have it and it must identify a row.
    return QStringLiteral("ID");
}

// ---------------------------------------------------------------- gates

void TZKRDataList::dxBLBAddClick()
{
    // The right is asked for even where the tool bar opens no card. With m_toolBarOpensCard unset
    // the handler is the gate alone, and the list opens its card in its own way.
    RequireRight(QStringLiteral("9001"));
    if (m_toolBarOpensCard)
        AddRecord();
}

void TZKRDataList::dxBLBModifyClick()
{
    RequireRight(QStringLiteral("9002"));
    if (m_toolBarOpensCard)
        ModifyRecord();
}

void TZKRDataList::dxBLBDeleteClick()
{
    // The gate alone: nothing is deleted here. DeleteSelectedRows and MayDeleteOwnRow do not ask
    // for 9003 themselves, so a list calls this before them.
    RequireRight(QStringLiteral("9003"));
}

void TZKRDataList::dxBLBBrowserClick()
{
    // Browsing asks for no right here, unlike adding, modifying and deleting.
    if (m_toolBarOpensCard)
        BrowseRecord();
}

void TZKRDataList::dxBLBFindClick()
{
    if (m_toolBarQuery)
        m_toolBarQuery();
}

void TZKRDataList::dxBBPrintClick()
{
    RequireRight(QStringLiteral("9007"));
}

void TZKRDataList::dxBBPreviewClick()
{
}

void TZKRDataList::dxBBDesignClick()
{
    RequireRight(QStringLiteral("9006"));
}

void TZKRDataList::dxBBImpClick()
{
    RequireRight(QStringLiteral("9004"));
}

void TZKRDataList::dxBBExpClick()
{
    // The gate alone, as for printing and importing. ExportList does the export and does not ask
    // for this right itself.
    RequireRight(QStringLiteral("9005"));
}

void TZKRDataList::dxBBCfgClick()
{
    RequireRight(QStringLiteral("9008"));
    ShowGridColumnConfig(FormNo(), cxGrid1DBTableView1);
}

void TZKRDataList::dxBLBExitClick()
{
    CloseHostedWindow(this);
}

// ---------------------------------------------------------------- the list pattern

QList<int> TZKRDataList::selectedRows() const
{
    // Qt reports a row here only when it is selected across all its columns, and in no promised
    // order. Sorting makes the result follow the list: rows picked as 5, 2, 9 come back as 2, 5,
    // 9.
    QList<int> rows;
    if (const QItemSelectionModel *selection = cxGrid1DBTableView1->selectionModel())
        for (const QModelIndex &index : selection->selectedRows())
            rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TZKRDataList::OpenCard(int mode, int id)
{
    CardPresets presets;
    presets.mode = mode;
    presets.id = id;
    OpenCard(presets);
}

void TZKRDataList::OpenCard(const CardPresets &presets)
{
    // Works on a copy so that a missing table can be filled in with the list's own; RunCard and
    // AfterCard then see the same presets.
    CardPresets run = presets;
    if (!run.table)
        run.table = ListTable();
    {
        // The guard covers just the run of the card. The inner block ends it before AfterCard,
        // which may reload the list and move its current row.
        const CardSelectionGuard held(cxGrid1DBTableView1);
        RunCard(run);
    }
    // The card has closed: without the server the list keeps its rows and
    // nothing asks (the person closed a window; that sends nothing).
    const QuietAboutLostConnection closed;
    // Must stay inside the lifetime of closed above, since this is the step that may read from the
    // server.
    AfterCard(run);
}

void TZKRDataList::RunCard(const CardPresets &presets)
{
    // The card belongs to this method and is destroyed when it returns, after exec has ended. A
    // list without a card of its own answers null and no window opens; OpenCard goes on to
    // AfterCard all the same.
    std::unique_ptr<TZKRDataInfo> card(CreateCard());
    if (!card)
        return;
    data::MemTable *table = presets.table;
    // The state has to be complete before InitializeCard, because Initialize loads the record by
    // the card's id and mode.
    card->RecordID = presets.id;
    card->Mode = presets.mode;
    card->ListTable = table;
    // A closed or empty list has no current row to name, so the key stays an invalid QVariant and
    // no value is read.
    card->ListKey = table && table->isOpen() && !table->isEmpty() ? table->value(KeyField()) : QVariant();
    InitializeCard(card.get());
    card->exec();
}

void TZKRDataList::InitializeCard(TZKRDataInfo *card)
{
    card->Initialize();
}

void TZKRDataList::RunRegisteredCard(const QString &className, const QString &caption, const CardPresets &presets)
{
    // For a card known to the registry by its class name, where CreateCard is not used. The
    // presets travel in the request; caption is what names the card to the user if it cannot be
    // opened.
    WindowRequest request;
    request.recordId = presets.id;
    request.mode = presets.mode;
    request.table = presets.table;
    request.extra = presets.extra;
    FormRegistry::RunModalOrSayNotAvailable(className, caption, this, request);
}

void TZKRDataList::AfterCard(const CardPresets &presets)
{
    // The mode decides here, not whether anything was saved: under ReloadAfterSave a modify card
    // that was closed unchanged still reloads the list, and only browsing skips it.
    if (m_cardFollowUp == CardFollowUp::None ||
        (m_cardFollowUp == CardFollowUp::ReloadAfterSave && presets.mode == TZKRDataInfo::ModeBrowse))
        return;
    // An added record's key is not known here, since presets.id is what the card was opened with.
    // The invalid key makes ReloadAndLocate go to the last row; after modifying record 17 it goes
    // back to 17.
    ReloadAndLocate(presets.mode == TZKRDataInfo::ModeAdd ? QVariant() : QVariant(presets.id));
}

void TZKRDataList::ReloadList()
{
    data::MemTable *table = ListTable();
    QItemSelectionModel *selection = cxGrid1DBTableView1->selectionModel();
    // Row numbers may mean other records after the read, so the selection is remembered by key
    // beforehand and restored afterwards. The table must be set, as it is used below without a
    // null check.
    const RowsByKey chosen(table, selection, {KeyField()});
    {
        // Keeps the controls from following the table while it is being read. The block ends
        // before the selection is restored, so the restore works on a grid that shows the new
        // rows, and the controls come back even if the read throws.
        const data::ControlsDisabled off(table);
        if (table->isOpen())
            table->refresh();
        else
            table->open();
    }
    chosen.restore(table, selection);
}

void TZKRDataList::ReloadAndLocate(const QVariant &key)
{
    // The reload comes first, because it restores the earlier selection and could otherwise undo
    // the move to the wanted row.
    ReloadList();
    data::MemTable *table = ListTable();
    if (key.isValid())
        table->locate({KeyField()}, {key});
    else
        table->last();
}

bool TZKRDataList::HasCurrentRow() const
{
    const data::MemTable *table = ListTable();
    // The order matters: the null and open checks protect the calls after them. currentRow() may
    // be negative in a table that has rows, hence the last test.
    return table && table->isOpen() && !table->isEmpty() && table->currentRow() >= 0;
}

void TZKRDataList::ShowColumnsAfterFirstRead(const std::function<void()> &show)
{
    const data::MemTable *table = ListTable();
    // A table that is not open leaves the flag unset, so the call can be repeated after every
    // query and takes effect on the first that gave an open table.
    if (m_columnsShownAfterRead || !table || !table->isOpen())
        return;
    // Set before show() runs, so a call coming back here from inside it does not do the work
    // twice.
    m_columnsShownAfterRead = true;
    show();
    // show() changes columns, so the user's stored configuration is applied again on top of it.
    ApplyGridColumnConfig(FormNo(), cxGrid1DBTableView1, true);
}

data::MemTable *TZKRDataList::NewCategoryTable(const char *name, const QStringList &captions)
{
    // The window owns the table. The tree is built from the fields TREEKEY and TREEPARENT, so
    // whatever fills the table must supply both.
    auto *table = new data::MemTable(this);
    table->setObjectName(QLatin1String(name));
    TreeList->setTable(table, QStringLiteral("TREEKEY"), QStringLiteral("TREEPARENT"), captions);
    return table;
}

void TZKRDataList::OnCategoryChosen(std::function<void(const QString &key)> chosen)
{
    // The connection keeps its own copy of the callback for as long as it exists; the inner lambda
    // only refers to that copy.
    connect(TreeList, &widgets::DataTreeList::currentKeyChanged, this,
            [chosen = std::move(chosen)](const QString &key) { RunAction([&chosen, key] { chosen(key); }); });
}

void TZKRDataList::ShowCategoryTree(const QString &rootKey)
{
    // Setting the current key would otherwise reach the slot from OnCategoryChosen and run a query
    // each time the tree is shown. The rebuild has to come first, since a key can only be made
    // current once its node exists.
    const QSignalBlocker quiet(TreeList);
    TreeList->rebuild();
    TreeList->expandAllNodes();
    TreeList->setCurrentKey(rootKey);
}

namespace {
// The leading control character keeps the root's key apart from an ordinary category code. The key
// stays inside the tree: m_categoryCode holds an empty string for the root.
const QString kClassifyRootKey = QStringLiteral("\x01root");
} // namespace

void TZKRDataList::UseClassifyTree(data::MemTable *source, const QString &kind, const QString &rootPym,
                                   std::function<void()> chosen)
{
    // LoadClassifyTree reads these three members on every reload, so they are set first and source
    // must stay valid as long as the window does. Call this once per window: each call makes
    // another table and adds further connections.
    m_classifySource = source;
    m_classifyKind = kind;
    m_classifyRootPym = rootPym;
    dtTreeList = NewCategoryTable("dtTreeList", {QStringLiteral("NAME"), QStringLiteral("CODE")});
    // Without the server the tree shows the categories the client holds, as old; after the login again it reads anew.
    m_classifyKept = new KeptGridRows(TreeList, [this] { reloadClassifyTreeKeepingChoice(); }, this);
    // The keeper exists before the first load, so a load that gets old categories can already mark
    // them.
    m_classifyKept->Watch();
    LoadClassifyTree();
    OnCategoryChosen([this, chosen = std::move(chosen)](const QString &key) {
        // Updated before the callback runs, which can then build its query from it. An empty code
        // means the root, that is, no restriction to a category.
        m_categoryCode = key == kClassifyRootKey ? QString() : key;
        chosen();
    });
    // A category saved here or by another client shows at once, the chosen one kept.
    connect(DM, &TDM::tableChanged, this, [this](const QString &tableName) {
        if (tableName == QLatin1String("CLASSIFYINFO"))
            RunAction([this] { reloadClassifyTreeKeepingChoice(); });
    });
}

void TZKRDataList::reloadClassifyTreeKeepingChoice()
{
    // The tree read again chooses nothing: the list stays as it was queried.
    const QSignalBlocker quiet(TreeList);
    // Saved first because LoadClassifyTree clears m_categoryCode. ShowCategoryTree has a signal
    // blocker of its own, but when that one ends it restores the blocked state it found, so the
    // tree stays quiet until this method returns.
    const QString kept = m_categoryCode;
    LoadClassifyTree();
    DM->SetTableChanged(QStringLiteral("CLASSIFYINFO"), false);
    // When the chosen category no longer exists, the key is not found: the tree stays on the root
    // and the code stays empty, although the list still shows the rows of its last query.
    if (!kept.isEmpty() && TreeList->setCurrentKey(kept))
        m_categoryCode = kept;
}

void TZKRDataList::LoadClassifyTree()
{
    dtTreeList->close();
    const bool fresh = FillCategoryTree(dtTreeList, m_classifySource, m_classifyKind, kClassifyRootKey, m_classifyRootPym);
    // A fill that is not fresh shows categories the client already held, so they are marked old.
    if (!fresh && m_classifyKept)
        m_classifyKept->MarkOld();
    dtTreeList->first();  // the root: every category
    ShowCategoryTree(kClassifyRootKey);
    // The tree now stands on the root, but its signals were blocked, so the code has to be brought
    // in line by hand.
    m_categoryCode.clear();
}

void TZKRDataList::HintFieldOfPressedRow(const QString &field)
{
    connect(cxGrid1DBTableView1, &QAbstractItemView::pressed, this, [this, field] {
        // The press has already moved the current row when this signal comes. The text is read
        // from the table's current row, not from the pressed index.
        if (HasCurrentRow())
            cxGrid1DBTableView1->setToolTip(ListTable()->value(field).toString());
    });
}

void TZKRDataList::CountRowsInFooter(const QString &column)
{
    cxGrid1DBTableView1->setFooterVisible(true);
    cxGrid1DBTableView1->setFooterRowCount(column);
}

void TZKRDataList::AddRecord()
{
    // A new record has no id yet, so 0 is passed; the add mode is what tells the card to start a
    // new row.
    OpenCard(TZKRDataInfo::ModeAdd, 0);
}

void TZKRDataList::ModifyRecord()
{
    data::MemTable *table = ListTable();
    if (!HasCurrentRow()) {
        ShowMsg(QStringLiteral("列表中无有效记录，无法执行修改操作！"), 1);
        return;
    }
    const QString creator = CreatorField();
    // A list that names no creator field lets everyone past the modify gate edit any row.
    // Otherwise the row must be the operator's own or the operator must hold 9023, and
    // MayModifyRecordOf gives the warning.
    if (!creator.isEmpty() && OperData && !MayModifyRecordOf(table, creator))
        return;
    OpenCard(TZKRDataInfo::ModeModify, table->value(KeyField()).toInt());
}

bool TZKRDataList::MayModifyRecordOf(const data::MemTable *table, const QString &ownerField) const
{
    // With OperID 12, a row whose owner field holds 12 passes at once; a row of 15 passes only
    // with right 9023. OperData is used without a check, so the caller makes sure somebody is
    // logged in.
    if (table->value(ownerField).toInt() == OperData->OperID || HoldsRight(QStringLiteral("9023")))
        return true;
    ShowWarning(QStringLiteral("对不起，您不能修改他人数据！") + NeededRightText(QStringLiteral("9023")));
    return false;
}

void TZKRDataList::BrowseRecord()
{
    // Without a current row this does nothing and says nothing, where ModifyRecord shows a
    // message.
    if (!HasCurrentRow())
        return;
    OpenCard(TZKRDataInfo::ModeBrowse, ListTable()->value(KeyField()).toInt());
}

// The keys of the rows a delete chose.
const ChoiceKey<QVariantList> kKeysToDelete {"删除.记录"};

bool TZKRDataList::DeleteSelectedRows()
{
    // Asks once for all chosen rows, deletes them in the local table and then sends them in one
    // save. True means the save went through; a refusal, an answer of no or a failure gives false.
    data::MemTable *table = ListTable();
    if (!table || !table->isOpen() || table->isEmpty()) {
        ShowMsg(QStringLiteral("列表中无有效记录，无法执行删除操作！"), 1);
        return false;
    }
    QList<int> rows = selectedRows();
    // With no full row selected, the current row is the one to delete.
    if (rows.isEmpty())
        rows = {table->currentRow()};
    // The keys first: rows move while they are deleted, and a run again after
    // a login deletes what was chosen, whatever the list read anew shows.
    QVariantList chosen;
    for (int row : rows)
        chosen.append(table->value(row, table->fieldIndex(KeyField())));
    const QVariantList keys = KeptChoice(kKeysToDelete, chosen);
    const QString question = keys.size() > 1
                                 ? QStringLiteral("您确定要删除选中的%1条记录吗？").arg(keys.size())
                                 : QStringLiteral("您确定要删除当前记录吗？");
    if (!ShowQuestion(question))
        return false;
    try {
        // Declared inside the try, so the controls are enabled again before the catch block puts
        // the rows back.
        const data::ControlsDisabled off(table);
        int found = 0;
        for (const QVariant &key : keys) {
            // Each row is looked up by key because the positions shift: after row 2 is deleted,
            // the former row 3 is at 2. A key no longer in the list is passed over, and the others
            // are still deleted.
            if (table->locate({KeyField()}, {key})) {
                table->deleteCurrent();
                ++found;
            }
        }
        // The list was read again meanwhile and holds none of them: nothing to delete, and no "删除成功！".
        if (found == 0) {
            ShowMsg(QStringLiteral("所选记录已被删除或不在列表中，请刷新后重试！"), 1);
            return false;
        }
        // Nothing has reached the server until here; the loop above changed only the local table.
        SaveTablesIn(SaveContext(this), {table});
    } catch (const std::exception &error) {
        // The table returns to the server's state: the rows are back.
        table->cancelPendingChanges();
        ReportFailure(QStringLiteral("删除%1").arg(windowTitle()), error, QStringLiteral("删除失败，请检查后重试！"));
        return false;
    }
    ShowMsg(QStringLiteral("删除成功！"), 1);
    return true;
}

bool TZKRDataList::DeleteCurrentRow(data::MemTable *table, const QString &purpose)
{
    return DeleteCurrentRowAsked(SaveContext(this), table, QString(), purpose);
}

bool TZKRDataList::MayDeleteOwnRow(const QString &ownerField)
{
    // Checks in order that there is a row, that the operator owns it and that the user agrees; the
    // caller does the deleting. Right 9023 does not help here: other people's rows are refused
    // even to those who may modify them.
    if (!HasCurrentRow()) {
        ShowMsg(QStringLiteral("列表中无有效记录，无法执行删除操作！"), 1);
        return false;
    }
    // Takes note of the row by its key before any question is open, so that the check after the
    // answer can tell whether the current row is still the same one.
    const ChosenRow chosen(ListTable(), KeyField());
    if (!chosen.Current())
        return false;
    if (ListTable()->value(ownerField).toInt() != OperData->OperID) {
        ShowWarning(QStringLiteral("对不起，您不能删除他人数据！"));
        return false;
    }
    // The list may have been read again while the question was open: the
    // caller deletes the current row, which is the one the question was about.
    return ShowQuestion(QStringLiteral("您确定要删除当前记录吗？")) && chosen.Current();
}

void TZKRDataList::DeleteReadRecord(data::MemTable &record, const QString &purpose, const std::function<void()> &gone)
{
    // Reads the record afresh before deleting. If the read fails, that is reported and nothing is
    // deleted. If it finds no row, the record has gone already and gone() runs in place of the
    // question and the delete.
    try {
        record.open();
    } catch (const std::exception &error) {
        ReportFailure(purpose, error, QStringLiteral("删除失败，请检查后重试！"));
        return;
    }
    if (record.isEmpty())
        gone();
    else
        DeleteCurrentRowAsked(SaveContext(this), &record, QString(), purpose);
}

void TZKRDataList::RunQuery(const QString &purpose, const std::function<void()> &query)
{
    // The catch sits inside RunAction so that a failed query is reported under its own purpose.
    // Whatever does not derive from std::exception still goes on to RunAction.
    RunAction([&] {
        try {
            query();
        } catch (const std::exception &error) {
            ReportFailure(purpose, error, FailureAudience::User);
        }
    });
}

void TZKRDataList::ExportList()
{
    ExportGridToFile(nullptr, windowTitle(), cxGrid1DBTableView1);
}

void TZKRDataList::PrintList()
{
    ShowReportPrint(FormNo(), windowTitle(), ListTable(), nullptr, nullptr, nullptr, nullptr,
                    cxGrid1DBTableView1);
}

// ---------------------------------------------------------------- life

void TZKRDataList::showEvent(QShowEvent *event)
{
    TZKRForm::showEvent(event);
    // Qt sends a show event each time the window reappears, while the entry log, the columns and
    // FirstShow belong to the first one only.
    if (m_shown)
        return;
    // Set before FirstShow, so a SetListTable called from it already starts the watching of its
    // table.
    m_shown = true;
    m_entryLog.Enter(windowTitle());
    if (!FormNo().isEmpty())
        ApplyGridColumnConfig(FormNo(), cxGrid1DBTableView1, true);
    FirstShow();
    // Also creates m_kept if nothing has yet, which is why it can be used below without a null
    // check.
    keepRowsWhileDisconnected();
    // Its first read met the lost connection: what it shows is not the
    // server's, and it reads after the login.
    if (DM && DM->Disconnected())
        m_kept->MarkOld();
}

void TZKRDataList::closeEvent(QCloseEvent *event)
{
    // Closes the log entry that the first show opened, under the title the window has now.
    m_entryLog.Leave(windowTitle());
    TZKRForm::closeEvent(event);
}

} // namespace zelkor::client
