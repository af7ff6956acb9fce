// The client's main window: menus, tool bar, module windows, the right-hand
// panel, birthdays, incoming calls and the change of operator.
#include "client/framework/mainwindow/tfrmmainform.h"

#include "client/framework/data/clienthome.h"
#include "client/framework/data/globals.h"
#include "client/framework/mainwindow/mainpanelqueries.h"
#include "client/framework/mainwindow/reminderduequery.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/mainwindow/tabhost.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/tlogdata.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/data/tpubvars.h"
#include "client/framework/data/tzkrparams.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "common/widgetplacement.h"
#include "platform/data/memtable.h"
#include "platform/data/memtablemodel.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace zelkor::client {

TFrmMainForm *FrmMainForm = nullptr;

namespace {

// How an action of the table opens its window.
enum class Opens {
    Tab,         // a tabbed window of the class
    Classify,    // a classification tab with its kind and data-module table
    Modal,       // a card or dialog owned by the main window
    ModalAlone,  // a dialog without owner
    Own,         // handled by the main window itself
};

struct ActionRow {
    const char *name;
    const char *caption;
    int tag;
    Opens opens;
    const char *className;
    const char *kind;                   // classification kind
    data::MemTable *TDM::*table;        // classification table
};

// Every action of the main window: name, caption, right code, window.
const ActionRow kActions[] = {
    {"ActSysConfig", "系统配置", 1001, Opens::Modal, "TfrmSysConfig", nullptr, nullptr},
    {"ActOperList", "操作员权限管理", 1003, Opens::Tab, "TFrmOperList", nullptr, nullptr},
    {"ActAnnounce", "系统公告管理", 1005, Opens::Tab, "TFrmAnnounceList", nullptr, nullptr},
    {"ActOperLog", "系统操作日志", 1004, Opens::Tab, "TFrmOperLog", nullptr, nullptr},
    {"ActFlowInfo", "审核环节设置", 7006, Opens::Modal, "TFrmFlowInfo", nullptr, nullptr},
    {"ActRoleList", "角色信息维护", 1002, Opens::Tab, "TFrmRoleList", nullptr, nullptr},
    {"ActChangePass", "修改操作员密码", 0, Opens::Modal, "TFrmChangePass", nullptr, nullptr},
    {"ActDeptList", "部门信息维护", 1011, Opens::Tab, "TFrmDeptList", nullptr, nullptr},
    {"ActUserList", "人员信息维护", 1012, Opens::Tab, "TFrmUserList", nullptr, nullptr},
    {"ActDataDictList", "数据资料维护", 1013, Opens::Tab, "TFrmDataDictList", nullptr, nullptr},
    {"ActClassfy", "分类信息", 1015, Opens::Tab, "TFrm_Classfy", nullptr, nullptr},
    {"Action2", "备选任务", 5001, Opens::Tab, "TFrm_TaskBeta", nullptr, nullptr},
    {"Action3", "所有任务列表", 5002, Opens::Tab, "TFrm_TaskList", nullptr, nullptr},
    {"Action4", "个人任务列表", 5003, Opens::Tab, "TFrm_TaskListSelf", nullptr, nullptr},
    {"Action5", "任务进度信息", 5004, Opens::Tab, "TFrm_AllTaskList", nullptr, nullptr},
    {"Action6", "任务提醒", 5005, Opens::Tab, "TFrm_TaskAlarm", nullptr, nullptr},
    {"ActOfficeLogList", "办公日志", 3001, Opens::Tab, "TFrmOfficeLogList", nullptr, nullptr},
    {"ActWorkPlanList", "工作计划", 3002, Opens::Tab, "TFrmWorkPlanList", nullptr, nullptr},
    {"ActWorkSummaryList", "工作总结", 3003, Opens::Tab, "TFrmWorkSummaryList", nullptr, nullptr},
    {"ActDocMgrList", "文档管理", 3004, Opens::Tab, "TFrmDocMgrList", nullptr, nullptr},
    {"ActNewsCommList", "消息沟通", 3005, Opens::Tab, "TFrmNewsCommList", nullptr, nullptr},
    {"ActQueryClientInfo", "客户信息查询", 6001, Opens::Tab, "TFrmQueryClientInfo", nullptr, nullptr},
    {"ActQueryRelationRecord", "联系记录查询", 6003, Opens::Tab, "TFrmQueryRelationRecord", nullptr, nullptr},
    {"ActQueryClientLinkMan", "客户联系人查询", 6002, Opens::Tab, "TFrmQueryClientLinkMan", nullptr, nullptr},
    {"ActQueryClientClassify", "客户分类情况分析", 6004, Opens::Tab, "TFrmQueryClientClassify", nullptr, nullptr},
    {"ActQueryClientState", "客户状态情况分析", 6005, Opens::Tab, "TFrmQueryClientState", nullptr, nullptr},
    {"ActQueryClientRelation", "客户联系情况分析", 6006, Opens::Tab, "TFrmQueryClientRelation", nullptr, nullptr},
    {"ActShowToolBar", "显示工具栏", 0, Opens::Own, nullptr, nullptr, nullptr},
    {"ActShowStatus", "显示状态栏", 0, Opens::Own, nullptr, nullptr, nullptr},
    {"ActHelp", "帮助主题", 0, Opens::Own, nullptr, nullptr, nullptr},
    {"ActAbout", "关于本系统", 0, Opens::Modal, "TFrmAbout", nullptr, nullptr},
    {"Action1", "员工中心", 0, Opens::Tab, "TFrm_MemberCenter", nullptr, nullptr},
    {"ActClientList", "客户信息管理", 2001, Opens::Tab, "TFrmClientList", nullptr, nullptr},
    {"ActThesaurusList", "知识宝库", 4001, Opens::Tab, "TFrmThesaurusList", nullptr, nullptr},
    {"ActSuggEst", "建议汇总", 5007, Opens::Tab, "TFrm_SuggestList", nullptr, nullptr},
    {"ActBug", "BUG管理", 5008, Opens::Tab, "TFrm_BugList", nullptr, nullptr},
    {"ActLogin", "更换操作员", 0, Opens::Own, nullptr, nullptr, nullptr},
    {"ActPlat", "工作台", 5009, Opens::Tab, "Tfrm_Plat", nullptr, nullptr},
    {"ActQuit", "退出系统", 0, Opens::Own, nullptr, nullptr, nullptr},
    {"ActRegionList", "地区编码", 1014, Opens::Classify, "TFrmRegionList", "地区编码", &TDM::dtRegionList},
    {"ActClientKindList", "客户分类", 0, Opens::Classify, "TFrmClientKindList", "客户分类", &TDM::dtClientKindList},
    {"ActIndustryKindList", "行业分类", 1016, Opens::Classify, "TFrmIndustryKindList", "行业分类",
     &TDM::dtIndustryKindList},
    {"ActClientFromList", "客户来源", 1017, Opens::Classify, "TFrmClientFromList", "客户来源", &TDM::dtClientFromList},
    {"ActOfficeType", "办公类别", 1018, Opens::Classify, "TFrmOfficeLogType", "办公类别", &TDM::dtOfficeTypeList},
    {"ActDocMgrType", "文档类别", 1019, Opens::Classify, "TFrmDocMgrType", "文档类别", &TDM::dtDocTypeList},
    {"ActThesaurusType", "知识类别", 1020, Opens::Classify, "TFrmThesaurusType", "知识类别", &TDM::dtThesaurusType},
    {"ActSugType", "建议类别", 1021, Opens::Classify, "TFrm_suggesttype", "建议类别", &TDM::dtSuggType},
    {"ActGoSeaList", "归海延期审批", 2002, Opens::Tab, "TFrmGoSeaAppList", nullptr, nullptr},
    {"ActNav", "系统功能导航图", 0, Opens::Tab, "TFrmNav", nullptr, nullptr},
    {"ActCallLogmanage", "通话记录管理", 0, Opens::Tab, "TFrmCalllogmanage", nullptr, nullptr},
    {"actcalldevsetup", "来电设备参数配置", 0, Opens::ModalAlone, "TFrmCallSetup", nullptr, nullptr},
    {"ActQueryWorkedPlan", "员工计划完成情况分析", 0, Opens::Tab, "TFrmQueryWorkedPlan", nullptr, nullptr},
    {"ActUser", "员工界面", 5006, Opens::Tab, "TFrm_LaoBan", nullptr, nullptr},
};

TFrmMainForm::BirthdayHooks &birthdayHooks()
{
    static TFrmMainForm::BirthdayHooks hooks;
    return hooks;
}

TFrmMainForm::PhoneDeviceHook &phoneDeviceHook()
{
    static TFrmMainForm::PhoneDeviceHook hook;
    return hook;
}

// A Boolean parameter as the system writes it ("True"/"False", or a number);
// nothing for an empty or unreadable text.
std::optional<bool> readBoolean(const QString &text)
{
    const QString value = text.trimmed();
    if (value.isEmpty())
        return std::nullopt;
    if (value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? std::optional<bool>(number != 0) : std::nullopt;
}

// An integer id held in a text column; nothing when it is not one.
std::optional<int> integerId(const QVariant &value)
{
    bool ok = false;
    const int id = value.toString().trimmed().toInt(&ok);
    return ok ? std::optional<int>(id) : std::nullopt;
}

// Opens a shared table of the data module that is not open yet; a failure
// leaves it closed (the card then loads its own row by id).
void ensureOpen(data::MemTable *table)
{
    if (table->isOpen())
        return;
    try {
        table->close();
        table->open();
    } catch (const std::exception &) {
    }
}

QString textOf(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

QWidget *figureLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setMinimumWidth(40);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}
} // namespace

void TFrmMainForm::SetBirthdayHooks(BirthdayHooks hooks)
{
    birthdayHooks() = std::move(hooks);
}

void TFrmMainForm::SetPhoneDeviceHook(PhoneDeviceHook hook)
{
    phoneDeviceHook() = std::move(hook);
}

TFrmMainForm::TFrmMainForm(QWidget *parent) : TZKRMainForm(parent)
{
    setObjectName(QStringLiteral("FrmMainForm"));
    setWindowTitle(QStringLiteral("Zelkor客户管理系统"));
    FrmMainForm = this;
    createActions();
    createMenus();
    createToolBar();
    cxTabSheet1 = createWorkbench();
    cxPageControl()->insertTab(0, cxTabSheet1, QStringLiteral("工作台"));
    cxPageControl()->setCurrentIndex(0);
    cxPageControl()->setTabsClosable(true);
    connect(cxPageControl(), &QTabWidget::tabCloseRequested, this, &TFrmMainForm::cxPageControlCanClose);
    connect(cxPageControl(), &QTabWidget::tabBarDoubleClicked, this, [this] { dxBM_CloseCurFrmClick(); });
    createRightPanel();
    createTimers();
}

TFrmMainForm::~TFrmMainForm()
{
    if (FrmMainForm == this)
        FrmMainForm = nullptr;
}

// ---------------------------------------------------------------- actions

QAction *TFrmMainForm::action(const char *name) const
{
    return FindAction(QLatin1String(name));
}

void TFrmMainForm::createActions()
{
    for (const ActionRow &row : kActions) {
        const QString name = QLatin1String(row.name);
        QAction *act = FindAction(name);
        if (!act)
            act = AddAction(name, QString::fromUtf8(row.caption), row.tag);
        const QString caption = QString::fromUtf8(row.caption);
        const QString className = row.className ? QLatin1String(row.className) : QString();
        switch (row.opens) {
        case Opens::Tab:
            connect(act, &QAction::triggered, this, [this, name, className, caption] {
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
            connect(act, &QAction::triggered, this, [this, className, caption, kind, table] {
                WindowRequest request;
                request.kind = kind;
                request.table = DM ? DM->*table : nullptr;
                OpenTab(className, caption, request);
            });
            break;
        }
        case Opens::Modal:
        case Opens::ModalAlone: {
            const bool owned = row.opens == Opens::Modal;
            connect(act, &QAction::triggered, this, [this, className, caption, owned] {
                OpenModal(className, caption, owned ? this : nullptr);
            });
            break;
        }
        case Opens::Own:
            break;
        }
    }
    QAction *toolBar = action("ActShowToolBar");
    toolBar->setCheckable(true);
    toolBar->setChecked(true);
    connect(toolBar, &QAction::toggled, this, [this](bool on) { ToolBar()->setVisible(on); });
    QAction *status = action("ActShowStatus");
    status->setCheckable(true);
    status->setChecked(true);
    connect(status, &QAction::toggled, this, [this](bool on) { StatusBar()->setVisible(on); });
    connect(action("ActHelp"), &QAction::triggered, this, &TFrmMainForm::ActHelpExecute);
    connect(action("ActLogin"), &QAction::triggered, this, &TFrmMainForm::ActLoginExecute);
    connect(action("ActQuit"), &QAction::triggered, this, &QWidget::close);

    for (QAction *skin : {dxBM_Windows, dxBM_Off2003, dxBM_Off2007})
        connect(skin, &QAction::triggered, this, [this, skin] { ActChangeSkin(skin); });

    dxBM_CloseAllFrm = new QAction(QStringLiteral("关闭所有窗口"), this);
    dxBM_CloseAllFrm->setObjectName(QStringLiteral("dxBM_CloseAllFrm"));
    connect(dxBM_CloseAllFrm, &QAction::triggered, this, &TFrmMainForm::dxBM_CloseAllFrmClick);
    dxBM_CloseCurFrm = new QAction(QStringLiteral("关闭当前窗口"), this);
    dxBM_CloseCurFrm->setObjectName(QStringLiteral("dxBM_CloseCurFrm"));
    connect(dxBM_CloseCurFrm, &QAction::triggered, this, &TFrmMainForm::dxBM_CloseCurFrmClick);
}

// An entry of a menu or the tool bar: the action itself, or, where the entry
// shows another caption, a button that follows the action's state and runs it.
QAction *TFrmMainForm::placed(QAction *target, const QString &caption)
{
    if (caption.isEmpty() || caption == target->text())
        return target;
    auto *link = new QAction(caption, this);
    link->setObjectName(target->objectName() + QStringLiteral("_Link"));
    link->setProperty("linkedAction", QVariant::fromValue(static_cast<QObject *>(target)));
    link->setVisible(target->isVisible());
    link->setEnabled(target->isEnabled());
    connect(link, &QAction::triggered, target, &QAction::trigger);
    connect(target, &QAction::changed, link, [link, target] {
        link->setVisible(target->isVisible());
        link->setEnabled(target->isEnabled());
    });
    return link;
}

void TFrmMainForm::place(QMenu *menu, const char *name, const QString &caption)
{
    menu->addAction(placed(action(name), caption));
}

void TFrmMainForm::place(QToolBar *bar, const char *name, const QString &caption)
{
    bar->addAction(placed(action(name), caption));
}

void TFrmMainForm::createMenus()
{
    const auto submenu = [this](const char *name, const QString &title) {
        auto *menu = new QMenu(title, this);
        menu->setObjectName(QLatin1String(name));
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
    dxBS_Windows->addMenu(dxBS_Skin);
    dxBS_Windows->addSeparator();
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

    for (QMenu *menu : {dxBS_System, dxBS_BaseInfo, dxBB_TaskManage, dxBS_EmployeeCenter, dxBS_QueryCenter,
                        dxBS_Windows, dxBS_Help})
        MainMenu()->addMenu(menu);
}

void TFrmMainForm::createToolBar()
{
    // 功能导航 carries no action of its own; its drop-down holds the menus
    // that the menu bar does not show.
    dxBM_Nav = new QAction(QStringLiteral("功能导航"), this);
    dxBM_Nav->setObjectName(QStringLiteral("dxBM_Nav"));
    auto *navMenu = new QMenu(this);
    for (QMenu *menu : {dxBS_Classify, dxBS_CustomMgr, dxBS_AidFunc, dxBS_StudyCenter})
        navMenu->addMenu(menu);
    dxBM_Nav->setMenu(navMenu);
    ToolBar()->addAction(dxBM_Nav);
    if (auto *button = qobject_cast<QToolButton *>(ToolBar()->widgetForAction(dxBM_Nav)))
        button->setPopupMode(QToolButton::InstantPopup);
    place(ToolBar(), "Action1");
    place(ToolBar(), "ActClientList", QStringLiteral("客户管理"));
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
    for (QMenu *menu : {dxBS_System, dxBS_BaseInfo, dxBS_Classify, dxBS_CustomMgr, dxBS_AidFunc, dxBS_QueryCenter,
                        dxBS_ClientMgrQuery, dxBS_EmployeeCenter, dxBS_StudyCenter, dxBS_EmployeeCenterQuery,
                        dxBS_StudyCenterQuery, dxBB_TaskManage})
        HideEmptySubmenus(menu);
}

void TFrmMainForm::HideEmptySubmenus(QMenu *submenu)
{
    // The action an entry runs: its own, or the one a caption button follows;
    // entries without an action of the list count for nothing.
    const auto actionOf = [this](QAction *entry) -> QAction * {
        if (auto *linked = qobject_cast<QAction *>(entry->property("linkedAction").value<QObject *>()))
            return linked;
        return ActionList1().contains(entry) ? entry : nullptr;
    };
    const auto holdsVisibleAction = [&](QMenu *menu) {
        for (QAction *entry : menu->actions()) {
            if (entry->isSeparator() || entry->menu())
                continue;
            if (QAction *act = actionOf(entry); act && act->isVisible())
                return true;
        }
        return false;
    };
    bool show = holdsVisibleAction(submenu);
    for (QAction *entry : submenu->actions()) {
        if (show)
            break;
        if (QMenu *nested = entry->menu())
            show = holdsVisibleAction(nested);
    }
    submenu->menuAction()->setVisible(show);
}

// ---------------------------------------------------------------- opening windows

void TFrmMainForm::OpenTab(const QString &className, const QString &caption, const WindowRequest &request)
{
    const QString key = className.toUpper();
    if (ActivateFormTab(key, cxPageControl()))
        return;
    if (!FormRegistry::HasTab(className)) {
        FormRegistry::ShowNotAvailable(caption);
        return;
    }
    try {
        if (QWidget *form = FormRegistry::CreateTab(className, request))
            ShowFormInTab(key, form, cxPageControl(), true, -1);
    } catch (const std::exception &e) {
        ShowWarning(textOf(e));
    }
}

std::optional<int> TFrmMainForm::OpenModal(const QString &className, const QString &caption, QWidget *owner,
                                           const WindowRequest &request)
{
    if (!FormRegistry::HasModal(className)) {
        FormRegistry::ShowNotAvailable(caption);
        return std::nullopt;
    }
    return FormRegistry::RunModal(className, owner, request);
}

// ---------------------------------------------------------------- tabs

void TFrmMainForm::dxBM_CloseAllFrmClick()
{
    while (cxPageControl()->count() > 1) {
        const int last = cxPageControl()->count() - 1;
        const int before = cxPageControl()->count();
        CloseFormTab(cxPageControl(), last);
        if (cxPageControl()->count() == before)  // a page that hosts no window stays
            cxPageControl()->removeTab(last);
    }
}

void TFrmMainForm::dxBM_CloseCurFrmClick()
{
    cxPageControlCanClose(cxPageControl()->currentIndex());
}

void TFrmMainForm::cxPageControlCanClose(int index)
{
    if (index < 0)
        return;
    if (cxPageControl()->widget(index) == cxTabSheet1) {
        ShowMsg(QStringLiteral("系统功能导航窗不能关闭"), 1);
        return;
    }
    CloseFormTab(cxPageControl(), index);
}

// ---------------------------------------------------------------- commands

void TFrmMainForm::ActChangeSkin(QAction *button)
{
    const int style = ActionTag(button);
    if (DM)
        DM->ApplySkin(style);
    button->setChecked(true);
    if (!PubVars)
        return;
    PubVars->DispStyle = QString::number(style);
    try {
        PubVars->WriteSetting(QStringLiteral("SKIN"), QStringLiteral("DispStyle"), QString::number(style));
    } catch (const std::exception &e) {
        ShowWarning(textOf(e));
    }
}

void TFrmMainForm::ActHelpExecute()
{
    const QString file = ClientHome() + QStringLiteral("Help.chm");
    if (!QFileInfo::exists(file) || !QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        ShowWarning(QStringLiteral("无法打开帮助文件：") + file);
}

void TFrmMainForm::ActLoginExecute()
{
    if (cxPageControl()->count() > 1) {
        ShowInfo(QStringLiteral("更换操作员前，请先关闭已打开的窗口"));
        return;
    }
    const QString name = OperData ? OperData->OperName : QString();
    if (!ShowQuestion(QStringLiteral("您真的注销当前操作员（%1）吗？").arg(name)))
        return;
    if (DM && DM->ChannelActive()) {
        // Failures of a connection being given up are no longer the user's concern.
        DM->SetLoggedIn(false);
        try {
            DM->LoginService().Logout();
        } catch (const std::exception &) {
        }
        DM->DeactivateChannel();
        DM->DeactivateServerEvents();
        ShowConnectionState(false);
    }
    if (!DoLogin()) {
        // A cancelled login ends the program, without a question or a log row.
        m_terminating = true;
        exitWithoutQuestion = true;
        close();
        QCoreApplication::quit();
        return;
    }
    applyPanelParameter(false);
}

void TFrmMainForm::closeEvent(QCloseEvent *event)
{
    if (m_terminating) {
        event->accept();
        return;
    }
    TZKRMainForm::closeEvent(event);
}

// ---------------------------------------------------------------- showing

void TFrmMainForm::FormShow()
{
    StartPanelRefresh();
    applyPanelParameter(true);
}

// "登录显示告示栏": at the first show only false collapses the panel; after a
// change of operator true opens it and false collapses it. Empty or
// unreadable values leave it as it is.
void TFrmMainForm::applyPanelParameter(bool atShow)
{
    TZKRParams params;
    const std::optional<bool> open = readBoolean(params.GetParamStr(QStringLiteral("登录显示告示栏")));
    if (!open || (atShow && *open))
        return;
    pnlRight()->setVisible(*open);
}

int TFrmMainForm::PanelRefreshIntervalMs(const QString &paramValue)
{
    constexpr int kDefaultSeconds = 60;
    constexpr int kLongestSeconds = 24 * 3600;  // keeps the milliseconds within the timer's range
    bool ok = false;
    const int seconds = paramValue.trimmed().toInt(&ok);
    if (!ok || seconds <= 0)
        return kDefaultSeconds * 1000;
    return std::min(seconds, kLongestSeconds) * 1000;
}

void TFrmMainForm::StartPanelRefresh()
{
    TZKRParams params;
    T_ResfreshUI->setInterval(
        PanelRefreshIntervalMs(params.GetParamStr(QStringLiteral("公告、待办、提醒事宜系统刷新间隔时间"))));
    AnnounceRefreshDue = true;
    T_ResfreshUI->start();
    T_RemBirth->start();
    StartPhoneBox();
}

// ---------------------------------------------------------------- workbench and panel

QWidget *TFrmMainForm::createWorkbench()
{
    // A fixed layout: the live workbench is the 工作台 tab of its module.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("cxTabSheet1"));
    auto *layout = new QGridLayout(page);

    auto *week = new QGroupBox(QStringLiteral("本周统计"), page);
    auto *weekLayout = new QFormLayout(week);
    for (const char *figure : {"新增用户数", "新增联系记录", "优质客户数目", "上门服务", "远程服务"})
        weekLayout->addRow(QString::fromUtf8(figure), figureLabel(QString(), week));
    layout->addWidget(week, 0, 0, 2, 1);

    for (int view = 0; view < 2; ++view) {
        auto *chances = new QGroupBox(QStringLiteral("销售机会数量"), page);
        auto *chanceLayout = new QFormLayout(chances);
        for (const char *stage : {"了解客户需求-20%", "项目资金确定-30%", "有力客户倡议-50%", "提交建议方案-60%",
                                  "方案演示验证-70%", "买卖商务谈判-90%", "业务成交-100%", "无状态", "客户总数"})
            chanceLayout->addRow(QString::fromUtf8(stage), figureLabel(QString(), chances));
        layout->addWidget(chances, view, 1);
    }

    auto *work = new QGroupBox(QStringLiteral("工作视图"), page);
    auto *workLayout = new QHBoxLayout(work);
    for (int grid = 0; grid < 2; ++grid) {
        auto *table = new QTableWidget(0, 2, work);
        table->setHorizontalHeaderLabels({QStringLiteral("工作项目"), QStringLiteral("数量")});
        table->verticalHeader()->hide();
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        workLayout->addWidget(table);
    }
    layout->addWidget(work, 2, 0, 1, 2);
    layout->setRowStretch(2, 1);
    return page;
}

void TFrmMainForm::showPanelColumns(QTableView *grid, const QList<QPair<QString, int>> &columns)
{
    auto *model = qobject_cast<data::MemTableModel *>(grid->model());
    data::MemTable *table = model ? model->table() : nullptr;
    if (!table)
        return;
    for (int column = 0; column < model->columnCount(); ++column)
        grid->setColumnHidden(column, true);
    for (const auto &[field, width] : columns) {
        const int column = table->fieldIndex(field);
        if (column < 0)
            continue;
        grid->setColumnHidden(column, false);
        if (width > 0)
            grid->setColumnWidth(column, width);
    }
}

QTableView *TFrmMainForm::panelGrid(data::MemTable *table, const QList<QPair<QString, int>> &columns)
{
    auto *grid = new QTableView;
    auto *model = new data::MemTableModel(table, grid);
    grid->setModel(model);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->horizontalHeader()->setStretchLastSection(true);
    connect(model, &QAbstractItemModel::modelReset, grid, [this, grid, columns] { showPanelColumns(grid, columns); });
    return grid;
}

void TFrmMainForm::createRightPanel()
{
    const auto windowTable = [this](const char *name) {
        auto *table = new data::MemTable(this);
        table->setObjectName(QLatin1String(name));
        return table;
    };
    dtGetAnnInfo = windowTable("dtGetAnnInfo");
    dtForDoSth = windowTable("dtForDoSth");
    dtReminderSth = windowTable("dtReminderSth");
    dtSMS = windowTable("dtSMS");

    auto *panelLayout = new QVBoxLayout(pnlRight());
    panelLayout->setContentsMargins(0, 0, 0, 0);
    const auto section = [this, panelLayout](const char *name, const QString &caption, int height, int stretch) {
        auto *box = new QWidget(pnlRight());
        box->setObjectName(QLatin1String(name));
        if (height > 0)
            box->setFixedHeight(height);
        auto *layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(1);
        auto *title = new QLabel(caption, box);
        title->setObjectName(QLatin1String(name) + QStringLiteral("_Caption"));
        layout->addWidget(title);
        panelLayout->addWidget(box, stretch);
        return layout;
    };

    QVBoxLayout *announce = section("P_AnnounceInfo", QString(), 200, 0);
    auto *announceTitle = static_cast<QLabel *>(announce->itemAt(0)->widget());
    announceTitle->setText(QStringLiteral("<a href=\"#\"> 系统公告栏</a>"));
    announceTitle->setTextFormat(Qt::RichText);
    RichEdit1 = new QTextEdit;
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);
    RichEdit1->setLineWrapMode(QTextEdit::NoWrap);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->viewport()->setCursor(Qt::PointingHandCursor);
    RichEdit1->viewport()->setMouseTracking(true);
    RichEdit1->viewport()->installEventFilter(this);
    announce->addWidget(RichEdit1, 1);

    QVBoxLayout *toDos = section("P_ForDoSth", QStringLiteral(" 待办事宜"), 0, 1);
    DBGridEh1 = panelGrid(dtForDoSth, {{QStringLiteral("SUBJECT"), 280}});
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    toDos->addWidget(DBGridEh1, 1);

    QVBoxLayout *reminders = section("P_ReminderSth", QStringLiteral(" 提醒事件"), 0, 1);
    spRemBirth = new QToolButton;
    spRemBirth->setObjectName(QStringLiteral("spRemBirth"));
    spRemBirth->setText(QStringLiteral("[生日提醒]"));
    spRemBirth->setToolTip(QStringLiteral("点击此处弹出生日便签"));
    spRemBirth->setAutoRaise(true);
    connect(spRemBirth, &QToolButton::clicked, this, &TFrmMainForm::spRemBirthClick);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(reminders->itemAt(0)->widget());
    titleRow->addStretch(1);
    titleRow->addWidget(spRemBirth);
    reminders->insertLayout(0, titleRow);
    DBGridEh2 = panelGrid(dtReminderSth, {{QStringLiteral("SUBJECT"), 0}});
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    reminders->addWidget(DBGridEh2, 1);

    QVBoxLayout *messages = section("P_SMS", QStringLiteral(" 短消息"), 100, 0);
    DBGridEh3 = panelGrid(dtSMS, {{QStringLiteral("SENDUSERNAME"), 70}, {QStringLiteral("CREATETIME"), 210}});
    DBGridEh3->setObjectName(QStringLiteral("DBGridEh3"));
    messages->addWidget(DBGridEh3, 1);

    const auto onDoubleClick = [this](QTableView *grid, data::MemTable *table, void (TFrmMainForm::*handler)()) {
        connect(grid, &QAbstractItemView::doubleClicked, this, [this, table, handler](const QModelIndex &index) {
            if (table->isOpen() && index.isValid())
                table->setCurrentRow(index.row());
            (this->*handler)();
        });
    };
    onDoubleClick(DBGridEh1, dtForDoSth, &TFrmMainForm::DBGridEh1DblClick);
    onDoubleClick(DBGridEh2, dtReminderSth, &TFrmMainForm::DBGridEh2DblClick);
    onDoubleClick(DBGridEh3, dtSMS, &TFrmMainForm::DBGridEh3DblClick);
}

void TFrmMainForm::createTimers()
{
    const auto timer = [this](const char *name, int interval, void (TFrmMainForm::*tick)()) {
        auto *t = new QTimer(this);
        t->setObjectName(QLatin1String(name));
        t->setInterval(interval);
        connect(t, &QTimer::timeout, this, tick);
        return t;
    };
    T_ResfreshUI = timer("T_ResfreshUI", 60000, &TFrmMainForm::T_ResfreshUITimer);
    T_ScrollAnnounce = timer("T_ScrollAnnounce", 50000000, &TFrmMainForm::T_ScrollAnnounceTimer);
    T_RemBirth = timer("T_RemBirth", 1000, &TFrmMainForm::T_RemBirthTimer);
    Timercall = timer("Timercall", 2000, &TFrmMainForm::TimercallTimer);
    TimerShowMsg = timer("TimerShowMsg", 1000, &TFrmMainForm::TimerShowMsgTimer);
}

bool TFrmMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (RichEdit1 && watched == RichEdit1->viewport()) {
        if (event->type() == QEvent::MouseMove)
            RichEdit3MouseMove();
        else if (event->type() == QEvent::MouseButtonRelease)
            // After the editor has placed its caret for this click.
            QMetaObject::invokeMethod(this, &TFrmMainForm::RichEdit3MouseUp, Qt::QueuedConnection);
    }
    return TZKRMainForm::eventFilter(watched, event);
}

// Reads the statement into a scratch table and only on success shows its rows,
// so that a failed read leaves the grid as it was.
bool TFrmMainForm::readPanelRows(const QString &sql, data::MemTable *target)
{
    data::MemTable scratch;
    if (!DM || !OpenTableBySQL(sql, &scratch))
        return false;
    try {
        target->cloneFrom(scratch);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void TFrmMainForm::T_ResfreshUITimer()
{
    if (AnnounceRefreshDue)
        RefreshAnnouncements();
    LoadToDos();
    LoadReminders();
    LoadUnreadMessages();
}

void TFrmMainForm::LoadAnnouncements()
{
    RichEdit1->clear();
    m_announceIds.clear();
    m_announceCount = 0;
    const int deptId = OperData ? OperData->DeptID : 0;
    if (!readPanelRows(BuildAnnouncementQuery(deptId, QDateTime::currentDateTime()), dtGetAnnInfo))
        return;
    QStringList lines;
    for (int row = 0; row < dtGetAnnInfo->rowCount(); ++row) {
        dtGetAnnInfo->setCurrentRow(row);
        lines << QStringLiteral("%1:%2").arg(row + 1).arg(dtGetAnnInfo->value(QStringLiteral("SUBJECT")).toString());
        m_announceIds << dtGetAnnInfo->value(QStringLiteral("ANNID")).toString();
    }
    m_announceCount = int(lines.size());
    if (m_announceCount > 0) {
        // Blank lines below the list let the scrolling bring the last one to the top.
        for (int i = GetVisibleLineCount(RichEdit1->viewport()); i > 0; --i)
            lines << QString();
    }
    RichEdit1->setPlainText(lines.join(QLatin1Char('\n')));
}

void TFrmMainForm::RefreshAnnouncements()
{
    try {
        LoadAnnouncements();
    } catch (const std::exception &) {
        return;
    }
    if (m_announceCount > 0) {
        RichEdit1->verticalScrollBar()->setValue(0);
        T_ScrollAnnounce->start();
    } else {
        T_ScrollAnnounce->stop();
        AnnounceRefreshDue = true;
    }
}

void TFrmMainForm::T_ScrollAnnounceTimer()
{
    AnnounceRefreshDue = false;
    QScrollBar *bar = RichEdit1->verticalScrollBar();
    const int before = bar->value();
    bar->setValue(before + QFontMetrics(RichEdit1->font()).lineSpacing());
    if (bar->value() == before) {
        T_ScrollAnnounce->stop();
        AnnounceRefreshDue = true;
    }
}

void TFrmMainForm::RichEdit3MouseMove()
{
    if (!T_ScrollAnnounce->isActive())
        return;
    T_ScrollAnnounce->stop();
    AnnounceRefreshDue = true;
}

void TFrmMainForm::RichEdit3MouseUp()
{
    try {
        const QTextBlock block = RichEdit1->document()->findBlock(RichEdit1->textCursor().selectionStart());
        const int line = block.blockNumber();
        if (!block.isValid() || block.text().isEmpty() || line < 0 || line >= m_announceIds.size())
            return;
        const std::optional<int> annId = integerId(m_announceIds.at(line));
        if (annId)
            ShowAnnouncement(*annId);
    } catch (const std::exception &) {
        ShowWarning(QStringLiteral("获得系统公告失败！"));
    }
}

void TFrmMainForm::ShowAnnouncement(int annId)
{
    WindowRequest request;
    request.recordId = annId;
    request.mode = 3;
    request.table = nullptr;
    request.extra.insert(QStringLiteral("DeptID"), -1);
    OpenModal(QStringLiteral("TFrmAnnounceInfo"), QStringLiteral("系统公告"), this, request);
}

void TFrmMainForm::LoadToDos()
{
    if (OperData)
        readPanelRows(BuildToDoQuery(OperData->OperID), dtForDoSth);
}

void TFrmMainForm::DBGridEh1DblClick()
{
    if (!dtForDoSth->isOpen() || dtForDoSth->currentRow() < 0)
        return;
    const std::optional<int> id = integerId(dtForDoSth->value(QStringLiteral("ID")));
    if (!id)
        return;
    const QVariant kind = dtForDoSth->value(QStringLiteral("EXTEXT2"));
    const QString kindText = kind.toString().trimmed();
    if (kind.isNull() || kindText.isEmpty()) {
        OpenToDo(*id);
        return;
    }
    const bool bug = kindText == QLatin1String("bug");
    if (!bug && kindText != QLatin1String("sug"))
        return;
    // The id of the suggestion or bug: only an integer opens anything.
    const std::optional<int> owner = integerId(dtForDoSth->value(QStringLiteral("EXTEXT1")));
    if (!owner)
        return;
    if (bug)
        openDispatchedCard(QStringLiteral("TFrm_Buginfo"), QStringLiteral("BUG管理"), DM->dtBugList,
                           QStringLiteral("BUGID"), *owner);
    else
        openDispatchedCard(QStringLiteral("TFrm_SuggestInfo"), QStringLiteral("建议汇总"), DM->dtSuggList,
                           QStringLiteral("ID"), *owner);
}

// The card of a suggestion or bug to-do, in mode 2 with its id as record and
// navigation id, after its list table was opened and the row located.
void TFrmMainForm::openDispatchedCard(const QString &className, const QString &caption, data::MemTable *list,
                                      const QString &keyField, int id)
{
    if (!FormRegistry::HasModal(className)) {
        FormRegistry::ShowNotAvailable(caption);
        return;
    }
    ensureOpen(list);
    try {
        if (list->isOpen())
            list->locate({keyField}, {id});
    } catch (const std::exception &) {
    }
    WindowRequest request;
    request.recordId = id;
    request.mode = 2;
    request.navigationId = id;
    request.table = nullptr;
    OpenModal(className, caption, this, request);
}

void TFrmMainForm::OpenToDo(int id)
{
    const QString className = QStringLiteral("TFrmOfficeLogInfo");
    if (!FormRegistry::HasModal(className)) {
        FormRegistry::ShowNotAvailable(QStringLiteral("办公日志"));
        return;
    }
    data::MemTable *list = DM->dtOfficeLogList;
    ensureOpen(list);
    try {
        if (list->isOpen())
            list->locate({QStringLiteral("ID")}, {id});
    } catch (const std::exception &) {
    }
    WindowRequest request;
    request.recordId = id;
    request.mode = 2;
    request.navigationId = id;
    request.table = list;
    OpenModal(className, QStringLiteral("办公日志"), this, request);
}

void TFrmMainForm::LoadReminders()
{
    if (OperData)
        readPanelRows(BuildDueReminderQuery(OperData->OperID, QDateTime::currentDateTime()), dtReminderSth);
}

void TFrmMainForm::DBGridEh2DblClick()
{
    if (!dtReminderSth->isOpen() || dtReminderSth->currentRow() < 0)
        return;
    if (const std::optional<int> id = integerId(dtReminderSth->value(QStringLiteral("ID"))))
        OpenToDo(*id);
}

void TFrmMainForm::LoadUnreadMessages()
{
    if (OperData)
        readPanelRows(BuildUnreadMessageQuery(OperData->OperID), dtSMS);
}

void TFrmMainForm::DBGridEh3DblClick()
{
    if (dtSMS->isOpen() && dtSMS->currentRow() >= 0) {
        const std::optional<int> id = integerId(dtSMS->value(QStringLiteral("ID")));
        const std::optional<int> smsId = integerId(dtSMS->value(QStringLiteral("SMSID")));
        if (id && smsId)
            OpenShortMessage(*smsId, *id, dtSMS->value(QStringLiteral("ISREAD")).toInt());
    }
    LoadUnreadMessages();
}

void TFrmMainForm::OpenShortMessage(int smsId, int id, int wasRead)
{
    const QString className = QStringLiteral("TFrmNewsCommInfo");
    const QString caption = QStringLiteral("消息沟通");
    // Without the card the message stays unread: it has not been shown.
    if (!FormRegistry::HasModal(className)) {
        FormRegistry::ShowNotAvailable(caption);
        return;
    }
    data::MemTable *list = DM->dtSMSList;
    const QStringList keys{QStringLiteral("SMSID"), QStringLiteral("ID")};
    const QVariantList values{smsId, id};
    try {
        RefreshCachedTable(QStringLiteral("SMSINFO"));
        if (!list->isOpen()) {
            // Nobody reads the shared message table yet: this operator's received messages.
            list->setWhere(QStringLiteral("R.RECVUSER = %1").arg(OperData ? OperData->OperID : -1));
            list->open();
        }
        list->locate(keys, values);
    } catch (const std::exception &) {
    }
    WindowRequest request;
    request.recordId = smsId;
    request.mode = 2;
    FormRegistry::RunModal(className, nullptr, request);
    if (wasRead != 0)
        return;
    try {
        if (!list->isOpen() || !list->locate(keys, values))
            return;
        list->disableControls();
        try {
            list->edit();
            list->setValue(QStringLiteral("ISREAD"), 1);
            list->setValue(QStringLiteral("READTIME"), QDateTime::currentDateTime());
            list->post();
            list->applyUpdates();
        } catch (const std::exception &) {
            // Refused: the message stays unread and comes back at the next refresh.
            if (list->state() != data::MemTable::State::Browse)
                list->cancel();
            list->cancelPendingChanges();
        }
        list->enableControls();
    } catch (const std::exception &) {
    }
}

// ---------------------------------------------------------------- birthdays

void TFrmMainForm::CheckBirthdays(bool manual)
{
    const BirthdayHooks &hooks = birthdayHooks();
    QString visibility;
    if (hooks.VisibilityClause) {
        visibility = hooks.VisibilityClause();
    } else if (!OperData || !OperData->HasRight(QStringLiteral("9011"))) {
        // Without the customer module's visibility rule only operators who see every customer can be counted.
        if (manual)
            FormRegistry::ShowNotAvailable(QStringLiteral("生日提醒"));
        return;
    }
    const QDate today = QDate::currentDate();
    int counts[3] = {0, 0, 0};
    const BirthdayWindow windows[3] = {BirthdayWindow::Today, BirthdayWindow::Tomorrow, BirthdayWindow::NextSevenDays};
    for (int i = 0; i < 3; ++i) {
        if (OpenTableBySQL(BuildBirthdayCountQuery(windows[i], today, visibility), DM->dtTemp) && !DM->dtTemp->isEmpty()) {
            DM->dtTemp->first();
            counts[i] = DM->dtTemp->value(QStringLiteral("NCOUNT")).toInt();
        }
    }
    if (counts[0] > 0 || counts[1] > 0 || counts[2] > 0) {
        if (hooks.ShowBirthdayToast)
            hooks.ShowBirthdayToast(counts[0], counts[1], counts[2]);
        else if (manual)
            FormRegistry::ShowNotAvailable(QStringLiteral("生日提醒"));
        return;
    }
    if (manual)
        ShowMsg(QStringLiteral("无生日提醒信息"), 1);
}

void TFrmMainForm::T_RemBirthTimer()
{
    T_RemBirth->stop();
    CheckBirthdays(false);
}

void TFrmMainForm::spRemBirthClick()
{
    CheckBirthdays(true);
}

// ---------------------------------------------------------------- telephony

void TFrmMainForm::StartPhoneBox()
{
    QSettings ini(ClientHome() + QStringLiteral("PhoneBoxParm.ini"), QSettings::IniFormat);
    const bool usePhoneBox = ini.value(QStringLiteral("CommParm/UsePhoneBox")).toString() == QLatin1String("True");
    ShowCallingForm = ini.value(QStringLiteral("CommParm/ShowCallingForm"), QStringLiteral("True")).toString();
    if (!usePhoneBox)
        SetStatusPanel(5, QString());
    if (phoneDeviceHook())
        phoneDeviceHook()(*this, usePhoneBox);
}

void TFrmMainForm::TimercallTimer()
{
    Timercall->stop();
    if (ShowCallingForm == QLatin1String("True"))
        ShowCallingWindow(IncomingNumber);
    else
        ShowCallToast(IncomingNumber, IncomingName);
}

void TFrmMainForm::TimerShowMsgTimer()
{
    TimerShowMsg->stop();
    ShowMsg(PendingNotice, 1);
}

void TFrmMainForm::ShowCallingWindow(const QString &number)
{
    if (m_calling) {
        const QString shown = number.trimmed().isEmpty() ? QStringLiteral("新来电") : number;
        QMetaObject::invokeMethod(m_calling, "ShowCall", Q_ARG(QString, shown));
        return;
    }
    const QString className = QStringLiteral("TFrmCalling");
    if (!FormRegistry::HasTab(className)) {
        // A corner notice: a box would stop the user in the middle of a call.
        ShowMsg(FormRegistry::NotAvailableText(QStringLiteral("来电弹屏")), 1);
        return;
    }
    QWidget *window = nullptr;
    try {
        window = FormRegistry::CreateTab(className, {});
        if (!window)
            return;
        m_calling = window;
        window->show();
        QMetaObject::invokeMethod(window, "ShowIncomingCall", Q_ARG(QString, number));
        window->raise();
        window->activateWindow();
    } catch (const std::exception &) {
        delete window;
    }
}

void TFrmMainForm::ShowCallToast(const QString &number, const QString &name)
{
    if (!m_callMsg) {
        const QString className = QStringLiteral("TFrmCallMsg");
        if (!FormRegistry::HasTab(className)) {
            ShowMsg(FormRegistry::NotAvailableText(QStringLiteral("来电提示")), 1);
            return;
        }
        try {
            m_callMsg = FormRegistry::CreateTab(className, {});
        } catch (const std::exception &) {
            return;
        }
        if (!m_callMsg)
            return;
    }
    try {
        const QString trimmed = number.trimmed();
        m_callMsg->setProperty("CallNumber", trimmed.isEmpty() ? QString() : number);
        if (auto *phone = m_callMsg->findChild<QLabel *>(QStringLiteral("lbCall_Phone")))
            phone->setText(trimmed.isEmpty() ? QStringLiteral("您有新来电！") : QStringLiteral("来电号码：") + trimmed);
        if (auto *linkName = m_callMsg->findChild<QLabel *>(QStringLiteral("lbLinkName")))
            linkName->setText(name.trimmed().isEmpty() ? QStringLiteral("双击可打开来电弹屏窗口") : name.trimmed());
        m_callMsg->show();
        m_callMsg->raise();
    } catch (const std::exception &) {
        delete m_callMsg;
    }
}

} // namespace zelkor::client
