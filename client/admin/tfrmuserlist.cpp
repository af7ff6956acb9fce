// The employee list.
#include "client/admin/tfrmuserlist.h"

#include "client/admin/adminform.h"

#include "client/admin/employeework.h"
#include "client/admin/tfrm_workinfo.h"
#include "client/admin/tfrmuserinfo.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "client/framework/forms/conditionrow.h"
#include "client/framework/forms/departmenttree.h"
#include "client/framework/registry/formregistry.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "platform/data/memtable.h"
#include "platform/data/memtablemodel.h"
#include "platform/data/sqltext.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datatreelist.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>

namespace zelkor::client {

namespace {

// A grid column drawn as a push button with the column's caption.
class UserListButtonDelegate : public QStyledItemDelegate
{
public:
    UserListButtonDelegate(const QString &text, QObject *parent) : QStyledItemDelegate(parent), m_text(text) {}
    // The button is only drawn, with no widget behind it, and the cell's own value is ignored.
    // Clicks therefore arrive through the grid's clicked signal, which setupGrid connects.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        QStyleOptionButton button;
        // The button is inset two pixels left and right and one above and below, so a cell 80 wide
        // and 20 high holds a button of 76 by 18 and neighbouring buttons do not touch.
        button.rect = option.rect.adjusted(2, 1, -2, -1);
        button.text = m_text;
        button.state = QStyle::State_Enabled;
        QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter);
    }

private:
    QString m_text;
};

// These captions also identify the two button columns: the click and double-click handlers compare
// the header text with them. The grid must take its captions from here, otherwise the buttons stop
// reacting.
const QString kSendCaption = QStringLiteral("发送短消息");
const QString kDetailCaption = QStringLiteral("工作详情");

} // namespace

TFrmUserList::TFrmUserList(QWidget *parent) : TZKRDataList(parent)
{
    setObjectName(QStringLiteral("TFrmUserList"));
    setWindowTitle(QStringLiteral("人员信息维护"));
    setTag(1012);
    dxBLBAdd->setText(QStringLiteral("增加人员"));
    dxBLBModify->setText(QStringLiteral("修改人员"));
    dxBLBDelete->setText(QStringLiteral("删除人员"));
    dtTreeList = new data::MemTable(this);
    buildSearchPanel();
    setupGrid();
    {
        // The blocker covers the pending events as well as the building of the tree, and the focus
        // handler is connected only after this block, so filling the tree starts no search.
        const QSignalBlocker quiet(TreeList);
        QApplication::processEvents();
        BuildDeptTree();
    }
    connect(TreeList, &widgets::DataTreeList::currentKeyChanged, this,
            [this] { RunAction([this] { TreeListFocusedNodeChanged(); }); });
    // The cached employees are brought up to date here, but the first search waits for showEvent.
    if (DM && DM->TableChanged(QStringLiteral("USERINFO")))
        RefreshCachedTable(QStringLiteral("USERINFO"));
}

void TFrmUserList::buildSearchPanel()
{
    auto *row = new QHBoxLayout(pnlFineCondition);
    row->setContentsMargins(6, 4, 6, 4);
    row->addWidget(new QLabel(QStringLiteral("快速查找"), pnlFineCondition));
    cx_PYM = NewNamed<QLineEdit>("cx_PYM", pnlFineCondition);
    cx_PYM->setMaximumWidth(240);
    row->addWidget(cx_PYM);
    cxNoLeave = NewNamed<QCheckBox>("cxNoLeave", QStringLiteral("隐藏已离职员工"), pnlFineCondition);
    // Ticked from the start, so the first search already leaves out employees whose USERSTATE is
    // not 1.
    cxNoLeave->setChecked(true);
    row->addWidget(cxNoLeave);
    row->addStretch();
    pnlFineCondition->setVisible(true);
    // An empty department list is passed, so typing looks through all departments, whichever node
    // the tree has focused.
    connect(cx_PYM, &QLineEdit::textChanged, this, [this] { RunAction([this] { SearchUsers(QString()); }); });
    // The list follows the typing; Enter searches once more and keeps the box for the next search.
    SearchOnEnter(cx_PYM, [this] { SearchUsers(QString()); });
    // The clicked signal comes from the user's click and not from setChecked, so ticking the box
    // in code starts no search.
    connect(cxNoLeave, &QCheckBox::clicked, this, [this] { RunAction([this] { SearchUsers(QString()); }); });
    cx_PYM->installEventFilter(this);
}

void TFrmUserList::setupGrid()
{
    if (DM)
        SetListTable(DM->dtUserList);
    SetCardFollowUp(CardFollowUp::ReloadAlways);
    widgets::DataGrid *grid = cxGrid1DBTableView1;
    // Several rows can be selected for deleting; modifying, browsing and messaging work on the
    // table's current row instead.
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->showColumns({{QStringLiteral("USERID"), QStringLiteral("序号"), 50},
                       {QStringLiteral("USERNO"), QStringLiteral("人员编码"), 90},
                       {QStringLiteral("USERNAME"), QStringLiteral("人员姓名"), 90},
                       {QStringLiteral("USERSEX"), QStringLiteral("性别"), 40},
                       {QStringLiteral("DEPTNAME"), QStringLiteral("部门名称"), 100},
                       {QStringLiteral("SENDMSG"), kSendCaption, 80},
                       {QStringLiteral("WORKDETAIL"), kDetailCaption, 80},
                       {QStringLiteral("USERSTATE"), QStringLiteral("状态"), 50},
                       {QStringLiteral("USERDUTY"), QStringLiteral("职位"), 80},
                       {QStringLiteral("CONTACTPHONE"), QStringLiteral("联系电话"), 100},
                       {QStringLiteral("USERQQ"), QStringLiteral("QQ"), 80},
                       {QStringLiteral("USEREMAIL"), QStringLiteral("E-Mail"), 120},
                       {QStringLiteral("HOMEADDRESS"), QStringLiteral("家庭住址"), 150},
                       {QStringLiteral("BIRTHDATE"), QStringLiteral("出生日期"), 90},
                       {QStringLiteral("ENTRYDATE"), QStringLiteral("入职日期"), 90},
                       {QStringLiteral("DIMISSIONDATE"), QStringLiteral("离职日期"), 90},
                       {QStringLiteral("USERPYM"), QStringLiteral("助记码"), 80}});
    grid->setRowNumberColumn(QStringLiteral("USERID"));
    // States 0 and 2 both read as 离职 and only 1 as 在职. This agrees with the check box, whose
    // condition USERSTATE = 1 hides both 0 and 2.
    grid->setValueTextColumn(QStringLiteral("USERSTATE"),
                             {{0, QStringLiteral("离职")}, {1, QStringLiteral("在职")}, {2, QStringLiteral("离职")}});
    const std::pair<QString, QString> buttons[] = {{QStringLiteral("SENDMSG"), kSendCaption},
                                                   {QStringLiteral("WORKDETAIL"), kDetailCaption}};
    for (const auto &[field, caption] : buttons) {
        // A field that has no column in the grid gives a negative index and is skipped.
        const int column = grid->columnOf(field);
        if (column >= 0)
            grid->setItemDelegateForColumn(column, new UserListButtonDelegate(caption, grid));
    }
    // The column is recognised by its header text rather than its position, so reordering the
    // columns in showColumns does not break the buttons.
    connect(grid, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        const QString caption = cxGrid1DBTableView1->model()->headerData(index.column(), Qt::Horizontal).toString();
        RunAction([this, caption] { cxGrid1DBTableView1CellClick(caption); });
    });
    // A double click modifies the employee here (the boss view drills down instead).
    disconnect(grid, &QAbstractItemView::doubleClicked, this, nullptr);
    // This has to follow the disconnect, which drops every double-click connection from the grid
    // to this form and would take this one with it.
    connect(grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        const QString caption = cxGrid1DBTableView1->model()->headerData(index.column(), Qt::Horizontal).toString();
        // The first click of a double click has already triggered the button, so opening the card
        // as well would run two actions.
        if (caption == kSendCaption || caption == kDetailCaption)
            return;
        RunAction([this] { IsBossView() ? dxBLBBrowserClick() : dxBLBModifyClick(); });
    });
}

// ---------------------------------------------------------------- the tree

void TFrmUserList::BuildDeptTree()
{
    if (!DM)
        return;
    FillDepartmentTree(dtTreeList);
    TreeList->setTable(dtTreeList, QStringLiteral("DEPTID"), QStringLiteral("DEPTPARENT"), {QStringLiteral("DEPTNAME")},
                       {QStringLiteral("DEPTID")});
    TreeList->setHeaderHidden(true);
    TreeList->rebuild();
    if (QTreeWidgetItem *root = TreeList->nodeOf(kDepartmentRootKey))
        root->setExpanded(true);
}

void TFrmUserList::rebuildDeptTree()
{
    // The focused department stays focused; the list is not searched again.
    const QString focused = TreeList->currentKey();
    // The blocker lives until the function returns, so it covers both the rebuilding and the
    // setCurrentKey calls below. Without it, restoring the focus would run
    // TreeListFocusedNodeChanged and replace the current search.
    const QSignalBlocker quiet(TreeList);
    BuildDeptTree();
    // When nothing was focused, or the department is no longer in the tree, the focus goes to the
    // root.
    if (focused.isEmpty() || !TreeList->setCurrentKey(focused))
        TreeList->setCurrentKey(kDepartmentRootKey);
}

void TFrmUserList::TreeListFocusedNodeChanged()
{
    // The keys go on as one comma-separated text: if subtreeKeys gives 5, 7 and 8, SearchUsers
    // receives "5,7,8". The root passes an empty text, which means no department condition.
    const QString key = TreeList->currentKey();
    if (key.isEmpty())
        return;
    // The root stands for every department; a department for its whole subtree.
    SearchUsers(key == kDepartmentRootKey ? QString() : TreeList->subtreeKeys(key).join(QLatin1Char(',')));
}

// ---------------------------------------------------------------- searching

void TFrmUserList::SearchUsers(const QString &departments)
{
    if (!DM)
        return;
    // Up to three conditions are joined with And: departments, typed text and state. Each is
    // optional, and each one that contains Or is wrapped in parentheses so that the And applies to
    // the whole of it.
    QString filter;
    if (!departments.trimmed().isEmpty()) {
        // The local filter language has no In: one equality per department.
        QStringList parts;
        // "5,7" becomes " (USERDEPT = 5 Or USERDEPT = 7)". Each id passes through a number, so
        // text that is not numeric turns into 0 and never reaches the filter as typed.
        for (const QString &id : departments.split(QLatin1Char(','), Qt::SkipEmptyParts))
            parts << QStringLiteral("USERDEPT = %1").arg(id.trimmed().toLongLong());
        filter = QStringLiteral(" (") + parts.join(QStringLiteral(" Or ")) + QStringLiteral(")");
    }
    // The text in the box also narrows a search started from the tree or the check box, because it
    // is read on every call.
    const QString text = cx_PYM->text().trimmed();
    if (!text.isEmpty()) {
        // Quotes typed are doubled; % and _ stay wildcards. Like ignores case, so the
        // mnemonic is found whether it was stored in upper or lower case.
        const QString pattern = data::QuotedStr(QLatin1Char('%') + text + QLatin1Char('%'));
        const QString upper = data::QuotedStr(QLatin1Char('%') + text.toUpper() + QLatin1Char('%'));
        // Both values must go in through a single arg call, which replaces the markers in one
        // pass. Typing 2 gives the pattern '%2%', and a second chained arg would take the %2
        // inside it for its own marker and corrupt the condition.
        const QString part = QStringLiteral(" ((USERNO Like %1) Or (USERNAME Like %1) Or (CONTACTPHONE Like %1)"
                                            " Or (USERPYM Like %2)) ")
                                 .arg(pattern, upper);
        // The parts are concatenated and not passed through arg, since the typed text may contain
        // percent signs followed by digits.
        filter = filter.isEmpty() ? part : filter + QStringLiteral(" and ") + part;
    }
    if (cxNoLeave->isChecked())
        filter += filter.isEmpty() ? QStringLiteral("   USERSTATE =1 ") : QStringLiteral(" And  USERSTATE =1 ");
    data::MemTable *list = DM->dtUserList;
    {
        // The controls stay disabled for this block only, so that refreshing and filtering do not
        // show in the grid step by step. The block ends before the empty check below.
        const data::ControlsDisabled off(list);
        // Changed employees are fetched before the filter is set, so the filter works on current
        // rows.
        if (DM->TableChanged(QStringLiteral("USERINFO")))
            RefreshCachedTable(QStringLiteral("USERINFO"));
        list->setFilter(filter);
        list->setFiltered(true);
    }
    // Not while the text is typed: a selected text would be typed over by the next key.
    if (list->isEmpty() && !text.isEmpty() && !cx_PYM->hasFocus()) {
        // The text is kept but selected, so the next key typed starts a new search.
        cx_PYM->setFocus();
        cx_PYM->selectAll();
    }
}

void TFrmUserList::dxBLBFindClick()
{
    TZKRDataList::dxBLBFindClick();
    if (!DM)
        return;
    data::MemTable *list = DM->dtUserList;
    const data::ControlsDisabled off(list);
    // Closing and reopening reads the list again with an empty filter. The department, text and
    // state conditions apply again only when SearchUsers next runs.
    list->close();
    list->setFilter(QString());
    list->setFiltered(true);
    list->open();
    // The list has just been read, so the change mark is cleared; otherwise the next search would
    // refresh it a second time.
    DM->SetTableChanged(QStringLiteral("USERINFO"), false);
}

// ---------------------------------------------------------------- the card

TZKRDataInfo *TFrmUserList::CreateCard()
{
    return new TFrmUserInfo(this);
}

void TFrmUserList::InitializeCard(TZKRDataInfo *card)
{
    // The cast relies on CreateCard of this class having made the card; a different card type
    // there must be changed here too.
    static_cast<TFrmUserInfo *>(card)->PrepareForm();
}

void TFrmUserList::ReloadList()
{
    if (DM->TableChanged(QStringLiteral("USERINFO")))
        RefreshCachedTable(QStringLiteral("USERINFO"));
    // The grid does not follow the moment in which the table is closed. Unlike dxBLBFindClick,
    // this leaves the filter text alone.
    const data::ControlsDisabled off(DM->dtUserList);
    DM->dtUserList->close();
    DM->dtUserList->open();
}

void TFrmUserList::dxBLBAddClick()
{
    TZKRDataList::dxBLBAddClick();
    AddRecord();
}

// The cached employee list when it has rows; otherwise tells that the action cannot run.
data::MemTable *TFrmUserList::listRowsFor(const QString &action) const
{
    data::MemTable *list = DM ? DM->dtUserList : nullptr;
    if (list && list->isOpen() && !list->isEmpty())
        return list;
    // The action completes the sentence: "执行修改操作" gives "列表中无有效记录，无法执行修改操作！". Callers simply
    // return on null, as the user has already been told.
    ShowMsg(QStringLiteral("列表中无有效记录，无法%1！").arg(action), 1);
    return nullptr;
}

void TFrmUserList::dxBLBModifyClick()
{
    TZKRDataList::dxBLBModifyClick();
    data::MemTable *list = listRowsFor(QStringLiteral("执行修改操作"));
    if (!list)
        return;
    // The id is read before the refresh, which may move the current row. Locating it afterwards
    // puts the list back on the employee whose card opens.
    const int userId = list->value(QStringLiteral("USERID")).toInt();
    if (DM->TableChanged(QStringLiteral("USERINFO"))) {
        RefreshCachedTable(QStringLiteral("USERINFO"));
        list->locate({QStringLiteral("USERID")}, {userId});
    }
    OpenCard(TZKRDataInfo::ModeModify, userId);
}

// ---------------------------------------------------------------- deleting

void TFrmUserList::dxBLBDeleteClick()
{
    TZKRDataList::dxBLBDeleteClick();
    data::MemTable *list = listRowsFor(QStringLiteral("执行删除操作"));
    if (!list)
        return;
    // The number is compared in upper case, so "admin" and "Admin" count as the administrator too.
    const auto isAdmin = [list](int row) {
        return list->value(row, list->fieldIndex(QStringLiteral("USERNO"))).toString().toUpper() ==
               QLatin1String("ADMIN");
    };
    // The current row is tested separately because with extended selection it need not be among
    // the selected rows.
    if (isAdmin(list->currentRow())) {
        ShowWarning(QStringLiteral("超级用户无法删除！"));
        return;
    }
    const QModelIndexList selected =
        cxGrid1DBTableView1->selectionModel() ? cxGrid1DBTableView1->selectionModel()->selectedRows() : QModelIndexList();
    if (selected.isEmpty()) {
        ShowWarning(QStringLiteral("请选择要删除的人员！"));
        return;
    }
    const QString question =
        selected.size() == 1
            ? QStringLiteral("您确定要删除当前选择的人员信息【%1】吗？").arg(list->value(QStringLiteral("USERNAME")).toString())
            : QStringLiteral("您确定要删除当前选择的%1个人员信息吗？").arg(selected.size());
    if (!ShowQuestion(question))
        return;
    QStringList ids;
    // The grid's row numbers are used directly as table rows, so the view must show the rows in
    // the table's own order. Sorting in the view alone would collect the wrong ids.
    for (const QModelIndex &index : selected) {
        // One administrator row ends the whole action. Nothing has been deleted by then, since
        // this loop only collects ids.
        if (isAdmin(index.row())) {
            ShowWarning(QStringLiteral("超级用户不能被选择，请重新选择人员！"));
            return;
        }
        ids << list->value(index.row(), list->fieldIndex(QStringLiteral("USERID"))).toString();
    }
    const QString idList = ids.join(QLatin1Char(','));
    // The limit counts characters, not employees: the ids 3, 8 and 12 give "3,8,12", which is six.
    // Longer ids therefore allow fewer employees at once.
    if (idList.size() > kMaxIdListLength) {
        ShowWarning(QStringLiteral("当前选择的人员数量过多，不能删除，请重新选择！"));
        return;
    }
    if (CheckDataBeforeDelete(idList, QStringLiteral("USERINFO")))
        RefreshCachedTable(QStringLiteral("USERINFO"));
}

// ---------------------------------------------------------------- import, drill-down, buttons

void TFrmUserList::dxBBImpClick()
{
    TZKRDataList::dxBBImpClick();
    WindowRequest request;
    request.kind = FormNo();
    request.extra.insert(QStringLiteral("TargetTable"), QStringLiteral("USERINFO"));
    request.extra.insert(QStringLiteral("CaptionText"), QStringLiteral("从Excle文件导入人员信息资料"));
    request.extra.insert(QStringLiteral("SaveOnFinish"), true);
    // The import window answers Accepted when it saved rows.
    const auto result = FormRegistry::RunModalOrSayNotAvailable(QStringLiteral("TFrmImportExcel"),
                                                                QStringLiteral("数据导入"), this, request);
    // The result may be empty, so it is tested before it is read. Any answer other than Accepted
    // leaves the list and the tree as they are.
    if (result && *result == QDialog::Accepted) {
        // This also clears the filter, so imported employees show whatever department or text was
        // searched before.
        dxBLBFindClick();
        // The import may have created departments: the tree shows them.
        rebuildDeptTree();
    }
}

void TFrmUserList::dxBLBBrowserClick()
{
    TZKRDataList::dxBLBBrowserClick();
    data::MemTable *list = DM ? DM->dtUserList : nullptr;
    if (!list || !list->isOpen() || list->isEmpty())
        return;
    // Name and id are copied before the picker opens, because the current row can change while the
    // modal window handles events.
    const QString userName = list->value(QStringLiteral("USERNAME")).toString();
    const int userId = list->value(QStringLiteral("USERID")).toInt();
    QString kind;
    {
        // The inner block destroys the picker before the work window opens, so the chosen kind is
        // copied out first.
        TFrm_WorkInfo picker(this);
        if (picker.exec() != QDialog::Accepted)
            return;
        kind = picker.WorkKind;
    }
    OpenEmployeeWork(kind, userId, userName, IsBossView(), this);
}

void TFrmUserList::cxGrid1DBTableView1CellClick(const QString &columnCaption)
{
    if (columnCaption == kSendCaption) {
        // The rows are checked here because a message needs a name from the current row; the
        // detail button leaves that check to dxBLBBrowserClick.
        if (DM && DM->dtUserList->isOpen() && !DM->dtUserList->isEmpty())
            WriteShortMessage(DM->dtUserList->value(QStringLiteral("USERNAME")).toString(), this);
    } else if (columnCaption == kDetailCaption) {
        dxBLBBrowserClick();
    }
}

// ---------------------------------------------------------------- life

bool TFrmUserList::eventFilter(QObject *watched, QEvent *event)
{
    // The Down key in the search box goes on to the list.
    if (watched == cx_PYM && event->type() == QEvent::KeyRelease &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down)
        cxGrid1DBTableView1->setFocus();
    // The key event is passed on rather than consumed, so the box and the base class still handle
    // it.
    return TZKRDataList::eventFilter(watched, event);
}

void TFrmUserList::showEvent(QShowEvent *event)
{
    TZKRDataList::showEvent(event);
    // The first showing searches and every later one only refreshes the tree, so returning to the
    // tab keeps the user's search.
    if (m_listShown) {
        // Back on this tab: departments made meanwhile show in the tree.
        rebuildDeptTree();
        return;
    }
    m_listShown = true;
    cx_PYM->setFocus();
    // With the box empty and the check box still ticked, this first search filters on USERSTATE =
    // 1 alone.
    RunAction([this] { SearchUsers(QString()); });
}

} // namespace zelkor::client
