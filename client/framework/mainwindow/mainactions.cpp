// The main window's actions: every command with its icon, caption, right
// code and the window it opens, the menus and the tool bar that place them,
// and the hiding of the submenus that the operator's rights leave empty.
#include "client/framework/mainwindow/tfrmmainform.h"

#include "client/framework/data/actionguard.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace zelkor::client {

namespace {

// How an action of the table opens its window.
enum class Opens {
    Tab,         // a tabbed window of the class
    Classify,    // a classification tab with its kind and data-module table
    Modal,       // a card or dialog owned by the main window
    ModalAlone,  // a dialog without owner
    Own,         // handled by the main window itself
};

// One row drives one pass of the loop in createActions. className is null just in the Own rows,
// and kind and table are read just for Classify rows, so a new Classify row must fill both.
struct ActionRow {
    // The key by which action() and place() find the action. The lambda of the Tab rows also
    // compares it with two fixed names, so renaming a row means changing those places too.
    const char *name;
    const char *icon;                   // of the icon theme; empty for none
    const char *caption;
    // Reaches the action through AddAction, so just when createActions has to create it.
    int tag;
    Opens opens;
    const char *className;
    const char *kind;                   // classification kind
    // A pointer to a member of TDM, not to a table: it can be written down before any TDM exists
    // and is resolved against DM when the action is triggered.
    data::MemTable *TDM::*table;        // classification table
};

// Every action of the main window: name, icon, caption, right code, window.
const ActionRow kActions[] = {
    {"ActSysConfig", "configure", "系统配置", 1001, Opens::Modal, "TfrmSysConfig", nullptr, nullptr},
    {"ActOperList", "system-users", "操作员权限管理", 1003, Opens::Tab, "TFrmOperList", nullptr, nullptr},
    {"ActAnnounce", "view-pim-news", "系统公告管理", 1005, Opens::Tab, "TFrmAnnounceList", nullptr, nullptr},
    {"ActOperLog", "view-history", "系统操作日志", 1004, Opens::Tab, "TFrmOperLog", nullptr, nullptr},
    {"ActFlowInfo", "approved", "审核环节设置", 7006, Opens::Modal, "TFrmFlowInfo", nullptr, nullptr},
    {"ActRoleList", "user-group-properties", "角色信息维护", 1002, Opens::Tab, "TFrmRoleList", nullptr, nullptr},
    {"ActChangePass", "dialog-password", "修改操作员密码", 0, Opens::Modal, "TFrmChangePass", nullptr, nullptr},
    {"ActDeptList", "document-multiple", "部门信息维护", 1011, Opens::Tab, "TFrmDeptList", nullptr, nullptr},
    {"ActUserList", "user-identity", "人员信息维护", 1012, Opens::Tab, "TFrmUserList", nullptr, nullptr},
    {"ActDataDictList", "view-list-text", "数据资料维护", 1013, Opens::Tab, "TFrmDataDictList", nullptr, nullptr},
    {"ActClassfy", "view-list-tree", "分类信息", 1015, Opens::Tab, "TFrm_Classfy", nullptr, nullptr},
    {"Action2", "view-task", "备选任务", 5001, Opens::Tab, "TFrm_TaskBeta", nullptr, nullptr},
    {"Action3", "view-list-details", "所有任务列表", 5002, Opens::Tab, "TFrm_TaskList", nullptr, nullptr},
    {"Action4", "view-pim-tasks", "个人任务列表", 5003, Opens::Tab, "TFrm_TaskListSelf", nullptr, nullptr},
    {"Action5", "view-statistics", "任务进度信息", 5004, Opens::Tab, "TFrm_AllTaskList", nullptr, nullptr},
    {"Action6", "appointment-reminder", "任务提醒", 5005, Opens::Tab, "TFrm_TaskAlarm", nullptr, nullptr},
    {"ActOfficeLogList", "view-calendar-journal", "办公日志", 3001, Opens::Tab, "TFrmOfficeLogList", nullptr, nullptr},
    {"ActWorkPlanList", "view-calendar-tasks", "工作计划", 3002, Opens::Tab, "TFrmWorkPlanList", nullptr, nullptr},
    {"ActWorkSummaryList", "document-properties", "工作总结", 3003, Opens::Tab, "TFrmWorkSummaryList", nullptr, nullptr},
    {"ActDocMgrList", "folder-documents", "文档管理", 3004, Opens::Tab, "TFrmDocMgrList", nullptr, nullptr},
    {"ActNewsCommList", "mail-message", "消息沟通", 3005, Opens::Tab, "TFrmNewsCommList", nullptr, nullptr},
    {"ActQueryClientInfo", "system-search", "客户信息查询", 6001, Opens::Tab, "TFrmQueryClientInfo", nullptr, nullptr},
    {"ActQueryRelationRecord", "edit-find", "联系记录查询", 6003, Opens::Tab, "TFrmQueryRelationRecord", nullptr, nullptr},
    {"ActQueryClientLinkMan", "edit-find", "客户联系人查询", 6002, Opens::Tab, "TFrmQueryClientLinkMan", nullptr, nullptr},
    {"ActQueryClientClassify", "office-chart-pie", "客户分类情况分析", 6004, Opens::Tab, "TFrmQueryClientClassify", nullptr, nullptr},
    {"ActQueryClientState", "office-chart-pie", "客户状态情况分析", 6005, Opens::Tab, "TFrmQueryClientState", nullptr, nullptr},
    {"ActQueryClientRelation", "office-chart-bar", "客户联系情况分析", 6006, Opens::Tab, "TFrmQueryClientRelation", nullptr, nullptr},
    {"ActShowToolBar", "", "显示工具栏", 0, Opens::Own, nullptr, nullptr, nullptr},
    {"ActShowStatus", "", "显示状态栏", 0, Opens::Own, nullptr, nullptr, nullptr},
    {"ActHelp", "help-contents", "帮助主题", 0, Opens::Own, nullptr, nullptr, nullptr},
    {"ActAbout", "help-about", "关于本系统", 0, Opens::Modal, "TFrmAbout", nullptr, nullptr},
    {"Action1", "user-home", "员工中心", 0, Opens::Tab, "TFrm_MemberCenter", nullptr, nullptr},
    {"ActClientList", "x-office-address-book", "客户信息管理", 2001, Opens::Tab, "TFrmClientList", nullptr, nullptr},
    {"ActThesaurusList", "bookmarks", "知识宝库", 4001, Opens::Tab, "TFrmThesaurusList", nullptr, nullptr},
    {"ActSuggEst", "view-pim-notes", "建议汇总", 5007, Opens::Tab, "TFrm_SuggestList", nullptr, nullptr},
    {"ActBug", "tools-report-bug", "BUG管理", 5008, Opens::Tab, "TFrm_BugList", nullptr, nullptr},
    {"ActLogin", "system-switch-user", "更换操作员", 0, Opens::Own, nullptr, nullptr, nullptr},
    {"ActPlat", "user-desktop", "工作台", 5009, Opens::Tab, "Tfrm_Plat", nullptr, nullptr},
    {"ActQuit", "application-exit", "退出系统", 0, Opens::Own, nullptr, nullptr, nullptr},
    {"ActRegionList", "globe", "地区编码", 1014, Opens::Classify, "TFrmRegionList", "地区编码", &TDM::dtRegionList},
    {"ActClientKindList", "folder", "客户分类", 0, Opens::Classify, "TFrmClientKindList", "客户分类", &TDM::dtClientKindList},
    {"ActIndustryKindList", "folder", "行业分类", 1016, Opens::Classify, "TFrmIndustryKindList", "行业分类",
     &TDM::dtIndustryKindList},
    {"ActClientFromList", "folder", "客户来源", 1017, Opens::Classify, "TFrmClientFromList", "客户来源", &TDM::dtClientFromList},
    {"ActOfficeType", "folder", "办公类别", 1018, Opens::Classify, "TFrmOfficeLogType", "办公类别", &TDM::dtOfficeTypeList},
    {"ActDocMgrType", "folder", "文档类别", 1019, Opens::Classify, "TFrmDocMgrType", "文档类别", &TDM::dtDocTypeList},
    {"ActThesaurusType", "folder", "知识类别", 1020, Opens::Classify, "TFrmThesaurusType", "知识类别", &TDM::dtThesaurusType},
    {"ActSugType", "folder", "建议类别", 1021, Opens::Classify, "TFrm_suggesttype", "建议类别", &TDM::dtSuggType},
    {"ActGoSeaList", "view-calendar-upcoming-events", "归海延期审批", 2002, Opens::Tab, "TFrmGoSeaAppList", nullptr, nullptr},
    {"ActNav", "map-flat", "系统功能导航图", 0, Opens::Tab, "TFrmNav", nullptr, nullptr},
    {"ActCallLogmanage", "call-start", "通话记录管理", 0, Opens::Tab, "TFrmCalllogmanage", nullptr, nullptr},
    {"actcalldevsetup", "preferences-desktop-peripherals", "来电设备参数配置", 0, Opens::ModalAlone, "TFrmCallSetup", nullptr, nullptr},
    {"ActQueryWorkedPlan", "office-chart-bar", "员工计划完成情况分析", 0, Opens::Tab, "TFrmQueryWorkedPlan", nullptr, nullptr},
    {"ActUser", "user-identity", "员工界面", 5006, Opens::Tab, "TFrm_LaoBan", nullptr, nullptr},
};

} // namespace

// ---------------------------------------------------------------- actions

QAction *TFrmMainForm::action(const char *name) const
{
    // The callers here use the result without a null test, so the name must be spelled as in
    // kActions, case included (actcalldevsetup is all lower case), and createActions must have
    // run.
    return FindAction(QLatin1String(name));
}

// Has to run before createMenus and createToolBar, which look these actions up by name and use the
// two close actions by pointer. The three skin actions are used here but not created here, so they
// must be there beforehand.
void TFrmMainForm::createActions()
{
    for (const ActionRow &row : kActions) {
        const QString name = QLatin1String(row.name);
        QAction *act = FindAction(name);
        // An action already known under this name is kept and just gets the icon, the window
        // property and the connection; the row's caption and tag go to a new action alone. The
        // row's caption still serves as the window title passed to OpenTab or OpenModal.
        if (!act)
            act = AddAction(name, QString::fromUtf8(row.caption), row.tag);
        // Tests the first character, so the field must be an empty string and not null for "no
        // icon". ActShowToolBar and ActShowStatus take this way out.
        if (*row.icon)
            act->setIcon(QIcon::fromTheme(QLatin1String(row.icon)));
        const QString caption = QString::fromUtf8(row.caption);
        // A null className becomes an empty string, which keeps the Own rows free of the
        // opensWindow property.
        const QString className = row.className ? QLatin1String(row.className) : QString();
        // The window it opens, by class, for whoever walks the menus by window.
        if (!className.isEmpty())
            act->setProperty("opensWindow", className);
        switch (row.opens) {
        case Opens::Tab:
            // Everything is captured by copy because the lambda runs long after this pass of the
            // loop has ended. The request is built anew on each trigger, so the extra set for
            // Action6 or the view mode set for ActUser cannot carry over to another window.
            ConnectAction(act, this, [this, name, className, caption] {
                WindowRequest request;
                // The two windows with a preparing step before their tab is shown.
                if (name == QLatin1String("Action6"))
                    request.extra.insert(QStringLiteral("LoadAlarms"), true);
                if (name == QLatin1String("ActUser"))
                    request.viewMode = 2;
                OpenTab(className, caption, request);
            });
            break;
        case Opens::Classify: {
            const QString kind = QString::fromUtf8(row.kind);
            data::MemTable *TDM::*table = row.table;
            ConnectAction(act, this, [this, className, caption, kind, table] {
                WindowRequest request;
                request.kind = kind;
                // DM is read at the moment of the click, so the actions can be created before the
                // data module. Without a DM the request carries a null table. With one,
                // ActRegionList for example passes DM->dtRegionList together with the kind 地区编码.
                request.table = DM ? DM->*table : nullptr;
                OpenTab(className, caption, request);
            });
            break;
        }
        case Opens::Modal:
        case Opens::ModalAlone: {
            // Modal passes the main window as the parent, ModalAlone passes null. In the table
            // actcalldevsetup is the one ModalAlone row.
            const bool owned = row.opens == Opens::Modal;
            ConnectAction(act, this, [this, className, caption, owned] {
                OpenModal(className, caption, owned ? this : nullptr);
            });
            break;
        }
        // These five rows get their handlers after the loop: ActShowToolBar, ActShowStatus,
        // ActHelp, ActLogin and ActQuit. A new Own row does nothing until it is connected there as
        // well.
        case Opens::Own:
            break;
        }
    }
    QAction *toolBar = action("ActShowToolBar");
    toolBar->setCheckable(true);
    // Checked before the connection below is made, so this first toggle does not call setVisible.
    // The handler listens to toggled rather than triggered, so a later setChecked from code moves
    // the bar too.
    toolBar->setChecked(true);
    connect(toolBar, &QAction::toggled, this, [this](bool on) { ToolBar()->setVisible(on); });
    QAction *status = action("ActShowStatus");
    status->setCheckable(true);
    status->setChecked(true);
    connect(status, &QAction::toggled, this, [this](bool on) { StatusBar()->setVisible(on); });
    ConnectAction(action("ActHelp"), this, [this] { ActHelpExecute(); });
    ConnectAction(action("ActLogin"), this, [this] { ActLoginExecute(); });
    // close() sends the window a close event, which a handler may refuse, so triggering this
    // action asks for the end of the window and does not force it.
    connect(action("ActQuit"), &QAction::triggered, this, &QWidget::close);

    // skin is captured by value, so each connection hands ActChangeSkin its own action and not the
    // last one of the list.
    for (QAction *skin : {dxBM_Windows, dxBM_Off2003, dxBM_Off2007})
        ConnectAction(skin, this, [this, skin] { ActChangeSkin(skin); });

    // Made directly rather than from a table row, and owned by the window. createMenus adds it by
    // pointer, which is why it has to exist before the menus are built.
    dxBM_CloseAllFrm = new QAction(QIcon::fromTheme(QStringLiteral("window-close")), QStringLiteral("关闭所有窗口"), this);
    dxBM_CloseAllFrm->setObjectName(QStringLiteral("dxBM_CloseAllFrm"));
    ConnectAction(dxBM_CloseAllFrm, this, [this] { dxBM_CloseAllFrmClick(); });
    dxBM_CloseCurFrm = new QAction(QIcon::fromTheme(QStringLiteral("tab-close")), QStringLiteral("关闭当前窗口"), this);
    dxBM_CloseCurFrm->setObjectName(QStringLiteral("dxBM_CloseCurFrm"));
    ConnectAction(dxBM_CloseCurFrm, this, [this] { dxBM_CloseCurFrmClick(); });
}

// An entry of a menu or the tool bar: the action itself, or, where the entry
// shows another caption, a button that follows the action's state and runs it.
QAction *TFrmMainForm::placed(QAction *target, const QString &caption)
{
    // The comparison is exact, spaces included. ActSysConfig is placed without a caption and goes
    // into the menu itself; ActOperList, placed as 权限管理 while the table's caption is 操作员权限管理, gets
    // a link.
    if (caption.isEmpty() || caption == target->text())
        return target;
    // The icon is copied once here and a later change of the target's icon is not followed. Nor is
    // a check mark, so the two checkable actions are placed without a caption of their own.
    auto *link = new QAction(target->icon(), caption, this);
    link->setObjectName(target->objectName() + QStringLiteral("_Link"));
    // Stored as a QObject pointer because HideEmptySubmenus reads the property back as exactly
    // that type; with another type it would not recognise the link.
    link->setProperty("linkedAction", QVariant::fromValue(static_cast<QObject *>(target)));
    // The changed signal reports later changes alone, so the present state has to be copied once
    // by hand.
    link->setVisible(target->isVisible());
    link->setEnabled(target->isEnabled());
    // The link has no handler of its own: it triggers the target, and whatever createActions
    // connected to the target then runs.
    connect(link, &QAction::triggered, target, &QAction::trigger);
    // The link is the context object, so the connection ends with it and the lambda cannot touch a
    // deleted link. State flows from target to link and not back, hence hiding must be done on the
    // target.
    connect(target, &QAction::changed, link, [link, target] {
        link->setVisible(target->isVisible());
        link->setEnabled(target->isEnabled());
    });
    return link;
}

// The same action may be placed more than once: ActClientList sits in dxBS_CustomMgr as itself and
// on the tool bar as a link with the caption 客户管理.
void TFrmMainForm::place(QMenu *menu, const char *name, const QString &caption)
{
    menu->addAction(placed(action(name), caption));
}

void TFrmMainForm::place(QToolBar *bar, const char *name, const QString &caption)
{
    bar->addAction(placed(action(name), caption));
}

// Runs after createActions and before createToolBar, which hangs four of the menus made here under
// its navigation button.
void TFrmMainForm::createMenus()
{
    const auto submenu = [this](const char *name, const QString &title) {
        auto *menu = new QMenu(title, this);
        menu->setObjectName(QLatin1String(name));
        // The menu's action is the entry that a menu bar or a parent menu shows, and it is what
        // HideEmptySubmenus shows or hides. It carries the same object name as the menu.
        menu->menuAction()->setObjectName(QLatin1String(name));
        return menu;
    };
    dxBS_System = submenu("dxBS_System", QStringLiteral("系统管理(&S)"));
    dxBS_BaseInfo = submenu("dxBS_BaseInfo", QStringLiteral("基本信息(&D)"));
    dxBB_TaskManage = submenu("dxBB_TaskManage", QStringLiteral("任务管理（&T）"));
    dxBS_EmployeeCenter = submenu("dxBS_EmployeeCenter", QStringLiteral("员工中心(&E)"));
    dxBS_QueryCenter = submenu("dxBS_QueryCenter", QStringLiteral("查询中心(&Q)"));
    dxBS_ClientMgrQuery = submenu("dxBS_ClientMgrQuery", QStringLiteral("客户管理"));
    dxBS_EmployeeCenterQuery = submenu("dxBS_EmployeeCenterQuery", QStringLiteral("员工中心"));
    dxBS_Windows = submenu("dxBS_Windows", QStringLiteral("窗口(&W)"));
    dxBS_Help = submenu("dxBS_Help", QStringLiteral("帮助(&H)"));
    dxBS_Classify = submenu("dxBS_Classify", QStringLiteral("分类编码信息"));
    dxBS_CustomMgr = submenu("dxBS_CustomMgr", QStringLiteral("客户管理(&C)"));
    dxBS_AidFunc = submenu("dxBS_AidFunc", QStringLiteral("辅助功能(&X)"));
    dxBS_StudyCenter = submenu("dxBS_StudyCenter", QStringLiteral("学习中心(&T)"));
    dxBS_StudyCenterQuery = submenu("dxBS_StudyCenterQuery", QStringLiteral("学习中心"));

    place(dxBS_System, "ActSysConfig");
    place(dxBS_System, "ActOperList", QStringLiteral("权限管理"));
    dxBS_System->addSeparator();
    place(dxBS_System, "ActAnnounce", QStringLiteral("系统公告"));
    place(dxBS_System, "ActOperLog", QStringLiteral("操作日志"));
    dxBS_System->addSeparator();
    place(dxBS_System, "ActFlowInfo", QStringLiteral("审核设置"));
    place(dxBS_System, "ActRoleList", QStringLiteral("角色信息"));
    place(dxBS_System, "ActChangePass", QStringLiteral("修改密码"));

    place(dxBS_BaseInfo, "ActDeptList", QStringLiteral("部门信息"));
    place(dxBS_BaseInfo, "ActUserList", QStringLiteral("人员信息"));
    dxBS_BaseInfo->addSeparator();
    place(dxBS_BaseInfo, "ActDataDictList", QStringLiteral("数据资料"));
    place(dxBS_BaseInfo, "ActClassfy");

    for (const char *name : {"Action2", "Action3", "Action4", "Action5", "Action6"})
        place(dxBB_TaskManage, name);

    place(dxBS_EmployeeCenter, "ActOfficeLogList");
    dxBS_EmployeeCenter->addSeparator();
    place(dxBS_EmployeeCenter, "ActWorkPlanList");
    place(dxBS_EmployeeCenter, "ActWorkSummaryList");
    dxBS_EmployeeCenter->addSeparator();
    place(dxBS_EmployeeCenter, "ActDocMgrList");
    dxBS_EmployeeCenter->addSeparator();
    place(dxBS_EmployeeCenter, "ActNewsCommList");

    // dxBS_QueryCenter holds nothing but submenus, so after the rights are applied its visibility
    // depends wholly on the actions inside them.
    dxBS_QueryCenter->addMenu(dxBS_ClientMgrQuery);
    dxBS_QueryCenter->addMenu(dxBS_EmployeeCenterQuery);
    place(dxBS_ClientMgrQuery, "ActQueryClientInfo");
    place(dxBS_ClientMgrQuery, "ActQueryRelationRecord");
    place(dxBS_ClientMgrQuery, "ActQueryClientLinkMan");
    dxBS_ClientMgrQuery->addSeparator();
    place(dxBS_ClientMgrQuery, "ActQueryClientClassify");
    place(dxBS_ClientMgrQuery, "ActQueryClientState");
    place(dxBS_ClientMgrQuery, "ActQueryClientRelation");

    place(dxBS_Windows, "ActShowToolBar");
    place(dxBS_Windows, "ActShowStatus");
    // This menu is not built by the lambda above, so it must already exist when createMenus runs.
    dxBS_Skin->setIcon(QIcon::fromTheme(QStringLiteral("preferences-desktop-theme")));
    dxBS_Windows->addMenu(dxBS_Skin);
    dxBS_Windows->addSeparator();
    // Added by pointer and not through place(), since the two close actions have no row in
    // kActions.
    dxBS_Windows->addAction(dxBM_CloseAllFrm);
    dxBS_Windows->addAction(dxBM_CloseCurFrm);

    place(dxBS_Help, "ActHelp");
    place(dxBS_Help, "ActAbout", QStringLiteral("关于系统"));

    // The actions that no menu of the bar holds, by theme.
    for (const char *name : {"ActRegionList", "ActClientKindList", "ActIndustryKindList", "ActClientFromList"})
        place(dxBS_Classify, name);
    dxBS_Classify->addSeparator();
    for (const char *name : {"ActOfficeType", "ActDocMgrType", "ActThesaurusType", "ActSugType"})
        place(dxBS_Classify, name);
    place(dxBS_CustomMgr, "ActClientList");
    place(dxBS_CustomMgr, "ActGoSeaList");
    place(dxBS_AidFunc, "ActNav");
    place(dxBS_AidFunc, "ActUser");
    place(dxBS_AidFunc, "ActQueryWorkedPlan");
    dxBS_AidFunc->addSeparator();
    place(dxBS_AidFunc, "ActCallLogmanage");
    place(dxBS_AidFunc, "actcalldevsetup");
    place(dxBS_StudyCenter, "ActThesaurusList");
    dxBS_StudyCenter->addMenu(dxBS_StudyCenterQuery);

    // The order of this list is the order in the menu bar. dxBS_Classify, dxBS_CustomMgr,
    // dxBS_AidFunc and dxBS_StudyCenter are left out on purpose of the layout: createToolBar gives
    // them their place.
    for (QMenu *menu : {dxBS_System, dxBS_BaseInfo, dxBB_TaskManage, dxBS_EmployeeCenter, dxBS_QueryCenter,
                        dxBS_Windows, dxBS_Help})
        MainMenu()->addMenu(menu);
}

void TFrmMainForm::createToolBar()
{
    // 功能导航 carries no action of its own; its drop-down holds the menus
    // that the menu bar does not show.
    dxBM_Nav = new QAction(QIcon::fromTheme(QStringLiteral("application-menu")), QStringLiteral("功能导航"), this);
    dxBM_Nav->setObjectName(QStringLiteral("dxBM_Nav"));
    // Owned by the window, because QAction::setMenu does not take ownership of the menu. The
    // submenus added to it likewise stay children of the window.
    auto *navMenu = new QMenu(this);
    for (QMenu *menu : {dxBS_Classify, dxBS_CustomMgr, dxBS_AidFunc, dxBS_StudyCenter})
        navMenu->addMenu(menu);
    dxBM_Nav->setMenu(navMenu);
    ToolBar()->addAction(dxBM_Nav);
    // The tool bar creates the button while adding the action, so it can be fetched only after
    // addAction. InstantPopup makes a plain click open the menu, which is needed since the action
    // itself has no handler.
    if (auto *button = qobject_cast<QToolButton *>(ToolBar()->widgetForAction(dxBM_Nav)))
        button->setPopupMode(QToolButton::InstantPopup);
    place(ToolBar(), "Action1");
    place(ToolBar(), "ActClientList", QStringLiteral("客户管理"));
    // The trailing spaces belong to the caption. They make it differ from the action's own text,
    // so placed() returns a link here, as it does for 知识宝库 and 更换操作员 below, while Action1 goes in
    // as itself.
    place(ToolBar(), "ActOfficeLogList", QStringLiteral("办公日志  "));
    place(ToolBar(), "ActThesaurusList", QStringLiteral("知识宝库 "));
    place(ToolBar(), "ActSuggEst");
    place(ToolBar(), "ActBug");
    place(ToolBar(), "ActLogin", QStringLiteral("更换操作员 "));
    place(ToolBar(), "ActPlat");
    ToolBar()->addSeparator();
    place(ToolBar(), "ActQuit");
}

// ---------------------------------------------------------------- rights

void TFrmMainForm::AfterApplyRights()
{
    // The order of the list does not matter: a parent is judged by the actions inside its submenus
    // and not by whether those submenus are shown, so dxBS_QueryCenter may come before
    // dxBS_ClientMgrQuery. dxBS_Windows and dxBS_Help are not listed and keep their visibility
    // whatever the rights are.
    for (QMenu *menu : {dxBS_System, dxBS_BaseInfo, dxBS_Classify, dxBS_CustomMgr, dxBS_AidFunc, dxBS_QueryCenter,
                        dxBS_ClientMgrQuery, dxBS_EmployeeCenter, dxBS_StudyCenter, dxBS_EmployeeCenterQuery,
                        dxBS_StudyCenterQuery, dxBB_TaskManage})
        HideEmptySubmenus(menu);
}

// Shows the submenu's entry if at least one listed action in it, or in a menu directly below it,
// is visible, and hides it otherwise. It reads the visibility of the actions, so it must run after
// the rights have been applied to them.
void TFrmMainForm::HideEmptySubmenus(QMenu *submenu)
{
    // The action an entry runs: its own, or the one a caption button follows;
    // entries without an action of the list count for nothing.
    const auto actionOf = [this](QAction *entry) -> QAction * {
        // An entry without the property yields a null pointer and falls through to the list test.
        // A link is resolved to its target here, because it is the target that the rights act on.
        if (auto *linked = qobject_cast<QAction *>(entry->property("linkedAction").value<QObject *>()))
            return linked;
        return ActionList1().contains(entry) ? entry : nullptr;
    };
    const auto holdsVisibleAction = [&](QMenu *menu) {
        for (QAction *entry : menu->actions()) {
            // A separator is itself a visible QAction and must not keep an otherwise empty menu
            // alive. Entries that open a menu are left to the loop further down.
            if (entry->isSeparator() || entry->menu())
                continue;
            if (QAction *act = actionOf(entry); act && act->isVisible())
                return true;
        }
        return false;
    };
    // The direct entries are checked first, and the nested menus are scanned only if none of them
    // is visible. For dxBS_QueryCenter this gives false at first; a visible ActQueryClientInfo
    // inside dxBS_ClientMgrQuery then turns it to true.
    bool show = holdsVisibleAction(submenu);
    for (QAction *entry : submenu->actions()) {
        if (show)
            break;
        // Looks one level down and no further, so an action placed two menus deep would not keep
        // this submenu visible.
        if (QMenu *nested = entry->menu())
            show = holdsVisibleAction(nested);
    }
    // Set in both directions, so a submenu hidden for one operator comes back when the method runs
    // again and finds a visible action.
    submenu->menuAction()->setVisible(show);
}

} // namespace zelkor::client
