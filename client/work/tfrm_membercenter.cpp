// The employee centre.
#include "client/work/tfrm_membercenter.h"
#include "client/work/tfrm_plat.h"

#include "client/work/departmentemployees.h"

#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/forms/tzkrdatalist.h"
#include "client/framework/grid/gridhelpers.h"
#include "client/framework/mainwindow/menurights.h"
#include "client/framework/mainwindow/tabhost.h"
#include "client/framework/registry/formregistry.h"
#include "platform/data/memtable.h"
#include "platform/data/sqltext.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLineEdit>
#include <QMetaObject>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace zelkor::client {

namespace {

// Employee nodes are told from department nodes by this mark.
void markEmployee(QTreeWidgetItem *leaf)
{
    leaf->setData(0, Qt::UserRole + 1, QStringLiteral("employee"));
}

// One button of the group bar. group is an index into kGroups, action becomes the QAction's object
// name, module is its "tag" and the number OpenModule takes, and className is the key for the form
// registry and for moduleWindows().
struct ModuleItem {
    int group;
    const char *caption;
    const char *action;
    int module;
    const char *className;
};

// Buttons appear in this order within their group. A group value must stay below the number of
// titles in kGroups, because buildUi uses it unchecked as an index into Groups. Module numbers
// must stay unique, since moduleItem returns the first match.
const ModuleItem kModules[] = {
    {0, "办公日志", "ActOfficeLogList", 3001, "TFrmOfficeLogList"},
    {0, "工作计划", "ActWorkPlanList", 3002, "TFrmWorkPlanList"},
    {0, "工作总结", "ActWorkSummaryList", 3003, "TFrmWorkSummaryList"},
    {0, "客户管理", "ActClientList", 2001, "TFrmClientList"},
    {1, "BUG管理", "ActBug", 5008, "TFrm_BugList"},
    {1, "知识宝库", "ActThesaurusList", 4001, "TFrmThesaurusList"},
    {1, "备选任务", "Action2", 5001, "TFrm_TaskList"},
    {1, "文档管理", "ActDocMgrList", 3004, "TFrmDocMgrList"},
    {1, "建议汇总", "ActSuggEst", 5007, "TFrm_SuggestList"},
    {2, "工作台", "ActPlat", 5009, "Tfrm_Plat"},
    {2, "消息沟通", "ActNewsCommList", 3005, "TFrmNewsCommList"},
    {3, "人员信息维护", "ActUserList", 1012, "TFrmUserList"},
    {3, "分类信息", "ActClassfy", 1015, "TFrm_Classfy"},
    {3, "部门信息维护", "ActDeptList", 1011, "TFrmDeptList"},
    {4, "客户分类分析", "ActQueryClientClassify", 6004, "TFrmQueryClientClassify"},
    {4, "客户联系分析", "ActQueryClientRelation", 6006, "TFrmQueryClientRelation"},
    {4, "联系记录查询", "ActQueryRelationRecord", 6003, "TFrmQueryRelationRecord"},
};

// buildUi makes one box per title in this order, so the position here is the group number in
// kModules: 2 is 消息提醒, which holds 工作台 and 消息沟通.
const char *const kGroups[] = {"日常工作", "扩展功能", "消息提醒", "基本信息", "查询中心"};

const ModuleItem *moduleItem(int module)
{
    for (const ModuleItem &m : kModules)
        if (m.module == module)
            return &m;
    return nullptr;
}

QPointer<TFrm_MemberCenter> g_memberCentre;

// Module windows by upper-case class name. The map only observes them: an entry can outlive its
// window, and its QPointer is then null.
QHash<QString, QPointer<QWidget>> &moduleWindows()
{
    static QHash<QString, QPointer<QWidget>> windows;
    return windows;
}

// What undoes the centre's narrowing of a module window, by upper-case class name.
QHash<QString, std::function<void()>> &narrowings()
{
    // Inserting replaces an earlier undo of the same class, and ReturnToMenu takes the entry out
    // before running it, so each undo runs at most once.
    static QHash<QString, std::function<void()>> undo;
    return undo;
}

// Lifts a local filter the centre set, unless the list has set another since.
std::function<void()> liftFilter(data::MemTable *table, const QString &filter)
{
    // The undo may run long after OpenModule has returned, so it watches the table through a
    // QPointer and keeps its own copy of the filter text. If the list has put another text in the
    // table meanwhile, the comparison fails and that filter stays.
    return [table = QPointer<data::MemTable>(table), filter] {
        if (table && table->filter() == filter) {
            table->setFiltered(false);
            table->setFilter(QString());
        }
    };
}

} // namespace

TFrm_MemberCenter *TFrm_MemberCenter::Instance()
{
    return g_memberCentre.data();
}

// Null means either that no window was registered for the class or that the registered one has
// been destroyed.
QWidget *TFrm_MemberCenter::ModuleWindow(const QString &className)
{
    return moduleWindows().value(className.toUpper()).data();
}

void TFrm_MemberCenter::SetModuleWindow(const QString &className, QWidget *window)
{
    moduleWindows().insert(className.toUpper(), window);
}

void TFrm_MemberCenter::ReturnToMenu(const QString &className, QWidget *window)
{
    if (!window)
        return;
    // Only a window sitting in the centre's panel is taken out; one that is elsewhere keeps its
    // parent. Afterwards it has no parent, so the caller must give it a new place, or
    // FreeLooseModuleWindows will delete it.
    if (TFrm_MemberCenter *centre = Instance(); centre && window->parentWidget() == centre->Panel2) {
        window->hide();
        centre->Panel2->layout()->removeWidget(window);
        window->setParent(nullptr);
    }
    // embed hides this button for modules other than 1011, 1015 and 5009, while a list in a tab
    // needs it again.
    if (auto *list = qobject_cast<TZKRDataList *>(window); list && list->dxBLBExit)
        list->dxBLBExit->setVisible(true);
    // take removes the undo while reading it. For a class that was not narrowed it yields an empty
    // function, which tests false, so nothing runs.
    if (const std::function<void()> undo = narrowings().take(className.toUpper()))
        RunAction(undo);
}

void TFrm_MemberCenter::FreeLooseModuleWindows()
{
    // The loop header has no increment because erase already returns the next entry; only an entry
    // that stays is stepped over with ++it.
    for (auto it = moduleWindows().begin(); it != moduleWindows().end();) {
        if (it->isNull()) {
            it = moduleWindows().erase(it);
            continue;
        }
        // A window with a parent is left to that parent, which deletes it in Qt's usual way.
        // Without one nobody else would, so it is deleted here and its entry goes too.
        if (!(*it)->parentWidget()) {
            delete it->data();
            it = moduleWindows().erase(it);
            continue;
        }
        ++it;
    }
}

TFrm_MemberCenter::TFrm_MemberCenter(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Frm_MemberCenter"));
    setWindowTitle(QStringLiteral("员工中心"));
    // Set before the first module is opened, so that Instance() already answers while that
    // module's window is being created.
    g_memberCentre = this;
    // This one table serves both the employee lists and the name lookup in TreeViewClick, so its
    // rows last only until the next query.
    m_scratch = new data::MemTable(this);
    buildUi();
    // FormCreate: the employee cache first when another client changed it.
    if (DM && DM->TableChanged(QStringLiteral("USERINFO")))
        RunAction([] { RefreshCachedTable(QStringLiteral("USERINFO")); });
    LoadDeptTree();
    // The centre starts on the workbench. No employee is picked yet, so m_pickedName is still
    // empty.
    OpenModule(5009);
}

TFrm_MemberCenter::~TFrm_MemberCenter()
{
    // The list windows outlive the centre; the workbench lives as long as the
    // panel or tab that shows it.
    for (QWidget *w : Panel2->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // findChildren has returned a list of its own, so deleting or reparenting a child here
        // does not disturb the loop.
        if (w == Tfrm_Plat::Instance()) {
            delete w;
            continue;
        }
        // Without this detaching, Qt would delete the list windows together with Panel2, their
        // parent.
        w->hide();
        w->setParent(nullptr);
    }
    // If a newer centre has registered itself meanwhile, its pointer must survive the end of this
    // one.
    if (g_memberCentre == this)
        g_memberCentre = nullptr;
}

void TFrm_MemberCenter::buildUi()
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *left = new QVBoxLayout;
    TreeView = new QTreeWidget(this);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    TreeView->setMinimumWidth(180);
    connect(TreeView, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { RunAction([this, item] { TreeViewClick(item); }); });
    left->addWidget(TreeView, 1);

    RzGroupBar1 = new QWidget(this);
    RzGroupBar1->setObjectName(QStringLiteral("RzGroupBar1"));
    const QColor style = DM && DM->Styles().background.isValid() ? DM->Styles().background : palette().window().color();
    // The style colour softened toward white, so that the dark captions stay
    // readable down to the last group even on a dark colour.
    const QColor end = QColor::fromRgbF(0.6 + 0.4 * style.redF(), 0.6 + 0.4 * style.greenF(), 0.6 + 0.4 * style.blueF());
    // The selector limits the gradient to the bar itself and spares the widgets inside it. Each
    // channel of the end colour is 0.6 plus 0.4 times the style's value, so a black style ends in
    // #999999 and a white one stays white.
    RzGroupBar1->setStyleSheet(QStringLiteral("#RzGroupBar1 { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                              "stop:0 white, stop:1 %1); }")
                                   .arg(end.name()));
    auto *bar = new QVBoxLayout(RzGroupBar1);
    // The boxes must all exist before the next loop, which looks them up as Groups[m.group] and
    // adds to the layout installed here.
    for (const char *title : kGroups) {
        auto *group = new QGroupBox(QString::fromUtf8(title), RzGroupBar1);
        group->setFlat(true);
        new QVBoxLayout(group);
        bar->addWidget(group);
        Groups << group;
    }
    bar->addStretch(1);
    for (const ModuleItem &m : kModules) {
        auto *action = new QAction(QString::fromUtf8(m.caption), this);
        action->setObjectName(QLatin1String(m.action));
        action->setProperty("tag", m.module);
        const int module = m.module;
        ConnectAction(action, this, [this, module] { OpenModule(module); });
        ActionMember << action;
        auto *button = new QToolButton(Groups[m.group]);
        // The button takes its text and enabled state from the action and triggers it when
        // clicked, so a click on the button and a trigger of the action reach OpenModule the same
        // way.
        button->setDefaultAction(action);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        Groups[m.group]->layout()->addWidget(button);
        m_buttons.append({m.module, button});
    }
    // The groups scroll on a short window instead of stretching the main window.
    auto *groupScroll = new QScrollArea(this);
    groupScroll->setObjectName(QStringLiteral("GroupBarScroll"));
    groupScroll->setWidgetResizable(true);
    groupScroll->setFrameShape(QFrame::NoFrame);
    groupScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    groupScroll->setWidget(RzGroupBar1);
    // The horizontal scroll bar is switched off, so the width leaves room for the vertical one;
    // otherwise it would cover the ends of the captions as soon as it appears.
    groupScroll->setMinimumWidth(RzGroupBar1->sizeHint().width() + groupScroll->verticalScrollBar()->sizeHint().width());
    left->addWidget(groupScroll, 3);
    layout->addLayout(left);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto *right = new QVBoxLayout(Panel2);
    right->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Panel2, 1);
}

QAction *TFrm_MemberCenter::FindAction(const QString &name) const
{
    for (QAction *a : ActionMember)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

QToolButton *TFrm_MemberCenter::ItemButton(int module) const
{
    for (const auto &b : m_buttons)
        if (b.first == module)
            return b.second;
    return nullptr;
}

QWidget *TFrm_MemberCenter::CurrentWindow() const
{
    // The test below asks isHidden, not isVisible: a child counts as visible only while its
    // ancestors are shown, but isHidden tells of the child alone. The answer therefore also holds
    // while the centre itself is not on screen.
    for (QWidget *w : Panel2->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (!w->isHidden())
            return w;
    return nullptr;
}

void TFrm_MemberCenter::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs at every show event, not just the first, so the menu control and the view rights are
    // applied again each time the centre appears.
    FormShow();
}

void TFrm_MemberCenter::FormShow()
{
    // The order matters. ApplyViewRights may rebuild the tree, whose new nodes are collapsed until
    // expandAll, and HideEmptyGroups reads the visibility of the actions, so it has to follow the
    // menu control.
    ApplyMenuControl();
    ApplyViewRights();
    TreeView->expandAll();
    HideEmptyGroups();
}

void TFrm_MemberCenter::addEmployees(QTreeWidgetItem *node, const QString &sql)
{
    if (!OpenTableBySQL(sql, m_scratch))
        return;
    // The statement passed in must name a column user_name; without it no employee is added.
    const int field = m_scratch->fieldIndex(QStringLiteral("USER_NAME"));
    if (field < 0)
        return;
    for (int row = 0; row < m_scratch->rowCount(); ++row)
        markEmployee(new QTreeWidgetItem(node, QStringList{m_scratch->value(row, field).toString()}));
}

void TFrm_MemberCenter::LoadDeptTree()
{
    // Keeps the tree's signals quiet while its nodes are replaced; the blocker ends with the
    // method, whichever way it is left.
    const QSignalBlocker quiet(TreeView);
    TreeView->setUpdatesEnabled(false);
    TreeView->clear();
    auto *root = new QTreeWidgetItem(TreeView, QStringList{QStringLiteral("所有部门")});
    if (DM) {
        // A failed read of the departments is reported and the method goes on, so the tree still
        // has its root and its updates are switched on again at the end.
        try {
            FillTreeView(TreeView, root, CurrentDepartments(), QStringLiteral("0"), QStringLiteral("deptid"),
                         QStringLiteral("DEPTPARENT"), QStringLiteral("deptname"), QString(), true);
        } catch (const std::exception &error) {
            ReportFailure(QStringLiteral("读取部门"), error, FailureAudience::User);
        }
    }
    // Every department node gets its active, in-service employees.
    QList<QTreeWidgetItem *> departments;
    // Walks the tree level by level and collects every node below the root: a root with A and B,
    // where A holds A1, gives A, B, A1. The walk must end before employees are added, or their
    // leaves would be collected as departments.
    QList<QTreeWidgetItem *> pending{root};
    while (!pending.isEmpty()) {
        QTreeWidgetItem *node = pending.takeFirst();
        for (int i = 0; i < node->childCount(); ++i) {
            departments << node->child(i);
            pending << node->child(i);
        }
    }
    // One statement reads the employees of all departments, each row carrying its department's
    // name. The conditions on p and d also drop the rows that the left joins would keep with
    // nulls, such as an employee without an operinfo row.
    const QList<QTreeWidgetItem *> leaves = AddEmployeesByDepartmentName(
        departments, QStringLiteral(" Select u.username as user_name, d.deptname as dept_name from  userinfo u  left join "
                                    "operinfo p on u.userid=p.operid left join deptinfo d on u.userdept=d.deptid where  "
                                    "p.isuse=1 and u.userstate=1 and  d.deptname is not null"));
    for (QTreeWidgetItem *leaf : leaves)
        markEmployee(leaf);
    TreeView->setUpdatesEnabled(true);
}

void TFrm_MemberCenter::LoadOwnDeptTree()
{
    // Replaces the whole tree with a single root, the operator's department. Its employees hang
    // directly below it, so TreeViewClick accepts them and ignores the department itself.
    const QSignalBlocker quiet(TreeView);
    TreeView->clear();
    const QString dept = OperData ? OperData->DeptName : QString();
    auto *root = new QTreeWidgetItem(TreeView, QStringList{dept});
    addEmployees(root, QStringLiteral(" Select u.username as user_name from  userinfo u   left join operinfo o on "
                                      "u.userid=o.operid left join deptinfo d on u.userdept=d.deptid where  o.isuse=1 "
                                      "and  d.deptname = ") +
                           data::QuotedStr(dept));
}

void TFrm_MemberCenter::ApplyMenuControl()
{
    // The client:: prefix picks the free function; the bare name would find this method, which
    // takes no argument.
    client::ApplyMenuControl(ActionMember);
}

void TFrm_MemberCenter::ApplyViewRights()
{
    // This right is tested first and wins over 9018: the tree stays as LoadDeptTree built it. With
    // 9018 alone the tree is rebuilt for the operator's own department, and with neither it is
    // hidden.
    if (HoldsRight(QStringLiteral("9017"))) {
        TreeView->show();
        return;
    }
    if (HoldsRight(QStringLiteral("9018"))) {
        LoadOwnDeptTree();
        TreeView->show();
        return;
    }
    TreeView->hide();
}

void TFrm_MemberCenter::HideEmptyGroups()
{
    for (QGroupBox *group : Groups) {
        // The action's own visible flag is asked, which does not depend on whether the box is
        // shown, so a group hidden earlier comes back once one of its actions is visible again.
        bool any = false;
        for (QToolButton *button : group->findChildren<QToolButton *>())
            any = any || (button->defaultAction() && button->defaultAction()->isVisible());
        group->setVisible(any);
    }
}

void TFrm_MemberCenter::TreeViewClick(QTreeWidgetItem *item)
{
    if (!item || !item->parent())
        return;  // the root
    m_pickedName = item->text(0);
    m_scratch->close();
    // The caption of the clicked node is looked up as a user name, and the current module is
    // reopened only when exactly one row matches. No row or several leave the shown window as it
    // is.
    if (OpenTableBySQL(QStringLiteral("Select * from userinfo where username = ") + data::QuotedStr(m_pickedName),
                       m_scratch) &&
        m_scratch->rowCount() == 1)
        OpenModuleForUser();
    Panel2->update();
}

void TFrm_MemberCenter::OpenModuleForUser()
{
    // Reopening lets OpenModule apply the new name. Modules outside the list, such as 1011 or
    // 6003, stay untouched.
    switch (m_module) {
    case 2001: case 3001: case 3002: case 3003: case 3004: case 3005:
    case 4001: case 5001: case 5007: case 5008: case 5009:
        OpenModule(m_module);
        break;
    default:
        break;
    }
}

QWidget *TFrm_MemberCenter::takeWindow(const QString &className, const QString &caption)
{
    // Three sources are tried in turn: a main-window tab, the window registered for the class,
    // then the registry's factory. On null, OpenModule leaves the panel and the highlighted button
    // as they are.
    const QString key = className.toUpper();
    // A window open in a main-window tab moves here; its tab closes without freeing it.
    if (QTabWidget *pages = MainPageControl) {
        for (int i = 0; i < pages->count(); ++i) {
            auto *sheet = qobject_cast<TMycxTabSheet *>(pages->widget(i));
            if (!sheet || sheet->ControlFormName != key || !sheet->ControlForm())
                continue;
            // This tab contains the centre, so moving its form into the panel would place the
            // centre inside itself.
            if (sheet->isAncestorOf(this))
                return nullptr;
            QWidget *form = sheet->ControlForm();
            // The form must have left the sheet, here and through setParent(nullptr), before the
            // sheet is deleted, because Qt deletes a widget's children with it.
            sheet->SetControlForm(nullptr);
            form->hide();
            form->setParent(nullptr);
            pages->removeTab(i);
            sheet->deleteLater();
            SetModuleWindow(className, form);
            return form;
        }
    }
    // The one the centre holds already stays here; the registry's factory would hand it to the menu.
    if (QWidget *held = ModuleWindow(className))
        return held;
    if (!FormRegistry::HasTab(className)) {
        FormRegistry::ShowNotAvailable(caption);
        return nullptr;
    }
    QWidget *form = FormRegistry::CreateTab(className);
    if (form)
        SetModuleWindow(className, form);
    return form;
}

void TFrm_MemberCenter::embed(QWidget *window, bool keepCloseButton)
{
    // The other windows are hidden but stay children of the panel, so they keep their state until
    // they are opened again.
    for (QWidget *w : Panel2->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (w != window)
            w->hide();
    if (window->parentWidget() != Panel2) {
        // Qt::Widget makes a former top-level window an ordinary child. setParent also hides the
        // window, which is why show() has to come at the end.
        window->setParent(Panel2, Qt::Widget);
        Panel2->layout()->addWidget(window);
    }
    if (auto *list = qobject_cast<TZKRDataList *>(window); list && list->dxBLBExit)
        list->dxBLBExit->setVisible(keepCloseButton);
    window->show();
}

void TFrm_MemberCenter::OpenModule(int module)
{
    const ModuleItem *item = moduleItem(module);
    if (!item)
        return;
    const QString className = QLatin1String(item->className);
    QWidget *window = takeWindow(className, QString::fromUtf8(item->caption));
    if (!window)
        return;
    const QString key = className.toUpper();
    if (module == 2001) {
        FilterCustomers(window, [window, this](data::MemTable *) {
            // Called by name through Qt's meta-object, so the list must keep an invokable
            // FilterByUserName taking one QString; renaming it would not be noticed when
            // compiling. The undo below stores whatever filter text the table holds after this
            // call.
            QMetaObject::invokeMethod(window, "FilterByUserName", Q_ARG(QString, m_pickedName));
        });
        if (DM)
            narrowings().insert(key, liftFilter(DM->dtClientInfo, DM->dtClientInfo->filter()));
    }
    const bool keepClose = module == 1011 || module == 1015 || module == 5009;
    embed(window, keepClose);
    // Without a picked employee the logs keep the filter they have. For a pick abc the text is
    // username ='abc', and the undo must get exactly this text because it compares it with the
    // table's filter.
    if (module == 3001 && !m_pickedName.isEmpty()) {
        const QString filter = QStringLiteral("username =") + data::QuotedStr(m_pickedName);
        QMetaObject::invokeMethod(window, "FilterList", Q_ARG(QString, filter));
        if (DM)
            narrowings().insert(key, liftFilter(DM->dtOfficeLogList, filter));
    }
    // Plans and summaries are narrowed through their own search: the name goes into the quick-find
    // box and the search is run. Without a pick the box is emptied and the search runs as well.
    if (module == 3002 || module == 3003) {
        auto *find = window->findChild<QLineEdit *>(QStringLiteral("cxFastFind"));
        if (find)
            find->setText(m_pickedName);
        auto *list = qobject_cast<TZKRDataList *>(window);
        if (list)
            RunAction([list] { list->dxBLBFindClick(); });
        // The menu's list searches for what its own user types, not for the centre's pick.
        if (find && list && !m_pickedName.isEmpty())
            narrowings().insert(key, [find = QPointer<QLineEdit>(find), list = QPointer<TZKRDataList>(list),
                                      name = m_pickedName] {
                // Undo only if both widgets still exist and the box still holds the centre's name;
                // otherwise the user has typed a search of his own.
                if (!find || !list || find->text() != name)
                    return;
                find->clear();
                list->dxBLBFindClick();
            });
    }
    highlight(module);
}

void TFrm_MemberCenter::highlight(int module)
{
    // Reopening the current module must not shift the two numbers, or the previous one would be
    // lost. After 5009 and then 3001, 3001 is red and 5009 has the highlight colour, and opening
    // 3001 again changes nothing.
    if (module != m_module) {
        m_previousModule = m_module;
        m_module = module;
    }
    for (const auto &b : m_buttons) {
        if (b.first == m_module)
            b.second->setStyleSheet(QStringLiteral("color: red;"));
        else if (b.first == m_previousModule)
            b.second->setStyleSheet(QStringLiteral("color: palette(highlight);"));
        else
            b.second->setStyleSheet(QString());
    }
}

} // namespace zelkor::client
