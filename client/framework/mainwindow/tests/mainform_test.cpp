// The main window on the offscreen platform, against the real server where it
// reads or writes: actions and menus by right, tabs and modal windows through
// the registry, the right-hand panel, the to-do and message dispatch, the
// birthday check, the incoming-call entry points, the change of operator and
// the disconnected state.
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/uitesting.h"
#include "client/framework/mainwindow/tests/mainformtestwindows.h"

#include "client/framework/data/clientcontext.h"
#include "client/framework/data/clienthome.h"
#include "client/framework/data/errorlog.h"
#include "client/framework/registry/formregistry.h"
#include "client/framework/data/globals.h"
#include "client/framework/calendar/lunarcalendar.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/mainwindow/tabhost.h"
#include "client/framework/data/tdm.h"
#include "client/framework/mainwindow/mainrightpanel.h"
#include "client/framework/mainwindow/tfrmmainform.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/data/tpubvars.h"
#include "common/msgform.h"
#include "common/uilook.h"
#include "common/tzkrform.h"
#include "platform/data/memtable.h"
#include "platform/data/sqltext.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QIcon>
#include <QMessageBox>
#include <QSet>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace mainform_test {

using zelkor::client::testing::NoticeTexts;

using zelkor::TMsgForm;
using zelkor::client::DM;
using zelkor::client::FormRegistry;
using zelkor::client::OperData;
using zelkor::client::TFrmMainForm;
using zelkor::client::TZKRMainForm;
using zelkor::client::WindowRequest;
using zelkor::client::testing::ClientFixture;
namespace data = zelkor::data;

// Answers every message box that comes up while it lives and keeps its text.
class BoxAnswerer
{
public:
    explicit BoxAnswerer(QMessageBox::StandardButton answer = QMessageBox::Ok) : m_answer(answer)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            texts << box->text();
            QAbstractButton *button = box->button(m_answer);
            if (!button)
                button = box->button(QMessageBox::Ok);
            button->click();
        });
        m_timer.start();
    }
    QStringList texts;

private:
    QMessageBox::StandardButton m_answer;
    QTimer m_timer;
};

// Registers stand-ins for business windows and removes them again.
class StandIns
{
public:
    struct Call {
        QString className;
        QWidget *owner;
        WindowRequest request;
    };
    ~StandIns()
    {
        for (const QString &name : m_names)
            FormRegistry::Unregister(name);
    }
    // A tabbed window captioned caption; every creation is recorded.
    void tab(const QString &className, const QString &caption = QStringLiteral("测试窗口"))
    {
        m_names << className;
        FormRegistry::RegisterTab(className, [this, className, caption](const WindowRequest &request) {
            created.push_back({className, nullptr, request});
            auto *form = new zelkor::TZKRForm;
            form->setWindowTitle(caption);
            return form;
        });
    }
    void modal(const QString &className, int result = 1)
    {
        m_names << className;
        FormRegistry::RegisterModal(className, [this, className, result](QWidget *owner, const WindowRequest &request) {
            ran.push_back({className, owner, request});
            return result;
        });
    }
    void factory(const QString &className, FormRegistry::TabFactory make)
    {
        m_names << className;
        FormRegistry::RegisterTab(className, std::move(make));
    }
    void runner(const QString &className, FormRegistry::ModalRunner run)
    {
        m_names << className;
        FormRegistry::RegisterModal(className, std::move(run));
    }
    std::vector<Call> created;
    std::vector<Call> ran;

private:
    QStringList m_names;
};

// A main window logged in through the fixture, as the program's start-up does it.
class Session
{
public:
    explicit Session(ClientFixture &f, int operId = 1, const QString &password = QString())
    {
        logins = std::make_shared<std::vector<std::pair<int, QString>>>();
        logins->push_back({operId, password});
        auto next = logins;
        auto count = std::make_shared<int>(0);
        calls = count;
        TZKRMainForm::SetLoginRunner([&f, next, count](QWidget *) {
            const auto [id, pwd] = next->at(std::min<size_t>(size_t(*count), next->size() - 1));
            ++*count;
            return f.LogIn(id, pwd);
        });
        form = std::make_unique<TFrmMainForm>();
        form->exitWithoutQuestion = true;
        started = form->InitApplication();
    }
    ~Session()
    {
        form.reset();
        TZKRMainForm::SetLoginRunner({});
    }
    // The operator of the next login (a change of operator).
    void thenLogIn(int operId, const QString &password) { logins->push_back({operId, password}); }
    int loginCount() const { return *calls; }

    std::unique_ptr<TFrmMainForm> form;
    bool started = false;

private:
    std::shared_ptr<std::vector<std::pair<int, QString>>> logins;
    std::shared_ptr<int> calls;
};

// A data module without a server, for tests that only need its tables.
class LocalDataModule
{
public:
    LocalDataModule()
    {
        if (!zelkor::client::ClientContext::Current())
            m_own = std::make_unique<zelkor::client::ClientContext>();
    }

private:
    std::unique_ptr<zelkor::client::ClientContext> m_own;
};

void setParam(ClientFixture &f, const QString &name, const QString &value)
{
    f.execOnAccount(QStringLiteral("UPDATE SYSPARAMINFO SET SYSPARAMVALUE = %1 WHERE SYSPARAMNAME = %2")
                        .arg(data::QuotedStr(value), data::QuotedStr(name)));
}

// Entries of a menu as captions, "|" for a separator, "name>" for a submenu.
QStringList entries(const QMenu *menu)
{
    QStringList list;
    for (QAction *entry : menu->actions()) {
        if (entry->isSeparator())
            list << QStringLiteral("|");
        else if (entry->menu())
            list << entry->text() + QStringLiteral(">");
        else
            list << entry->text();
    }
    return list;
}

// ---------------------------------------------------------------- actions and menus

TEST(MainFormActions, EveryActionHasItsCaptionAndRightCode)
{
    struct Row {
        const char *name, *caption;
        int tag;
    };
    const Row rows[] = {
        {"ActSysConfig", "系统配置", 1001}, {"ActOperList", "操作员权限管理", 1003}, {"ActAnnounce", "系统公告管理", 1005},
        {"ActOperLog", "系统操作日志", 1004}, {"ActFlowInfo", "审核环节设置", 7006}, {"ActRoleList", "角色信息维护", 1002},
        {"ActChangePass", "修改操作员密码", 0}, {"ActDeptList", "部门信息维护", 1011}, {"ActUserList", "人员信息维护", 1012},
        {"ActDataDictList", "数据资料维护", 1013}, {"ActClassfy", "分类信息", 1015}, {"Action2", "备选任务", 5001},
        {"Action3", "所有任务列表", 5002}, {"Action4", "个人任务列表", 5003}, {"Action5", "任务进度信息", 5004},
        {"Action6", "任务提醒", 5005}, {"ActOfficeLogList", "办公日志", 3001}, {"ActWorkPlanList", "工作计划", 3002},
        {"ActWorkSummaryList", "工作总结", 3003}, {"ActDocMgrList", "文档管理", 3004}, {"ActNewsCommList", "消息沟通", 3005},
        {"ActQueryClientInfo", "客户信息查询", 6001}, {"ActQueryRelationRecord", "联系记录查询", 6003},
        {"ActQueryClientLinkMan", "客户联系人查询", 6002}, {"ActQueryClientClassify", "客户分类情况分析", 6004},
        {"ActQueryClientState", "客户状态情况分析", 6005}, {"ActQueryClientRelation", "客户联系情况分析", 6006},
        {"ActShowToolBar", "显示工具栏", 0}, {"ActShowStatus", "显示状态栏", 0}, {"ActHelp", "帮助主题", 0},
        {"ActAbout", "关于本系统", 0}, {"Action1", "员工中心", 0}, {"ActClientList", "客户信息管理", 2001},
        {"ActThesaurusList", "知识宝库", 4001}, {"ActSuggEst", "建议汇总", 5007}, {"ActBug", "BUG管理", 5008},
        {"ActLogin", "更换操作员", 0}, {"ActPlat", "工作台", 5009}, {"ActQuit", "退出系统", 0},
        {"ActRegionList", "地区编码", 1014}, {"ActClientKindList", "客户分类", 0}, {"ActIndustryKindList", "行业分类", 1016},
        {"ActClientFromList", "客户来源", 1017}, {"ActOfficeType", "办公类别", 1018}, {"ActDocMgrType", "文档类别", 1019},
        {"ActThesaurusType", "知识类别", 1020}, {"ActSugType", "建议类别", 1021}, {"ActGoSeaList", "归海延期审批", 2002},
        {"ActNav", "系统功能导航图", 0}, {"ActCallLogmanage", "通话记录管理", 0}, {"actcalldevsetup", "来电设备参数配置", 0},
        {"ActQueryWorkedPlan", "员工计划完成情况分析", 0}, {"ActUser", "员工界面", 5006},
    };
    TFrmMainForm form;
    EXPECT_EQ(form.ActionList1().size(), qsizetype(std::size(rows)));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QAction *action = form.FindAction(QLatin1String(row.name));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromUtf8(row.caption));
        EXPECT_EQ(TZKRMainForm::ActionTag(action), row.tag);
    }
}

TEST(MainFormActions, MenusAndToolBarInTheirOrderAndGroups)
{
    TFrmMainForm form;
    QStringList top;
    for (QAction *entry : form.MainMenu()->actions())
        top << entry->text();
    EXPECT_EQ(top, (QStringList{"系统管理(&S)", "基本信息(&D)", "任务管理（&T）", "员工中心(&E)", "查询中心(&Q)", "窗口(&W)",
                                "帮助(&H)"}));
    EXPECT_EQ(entries(form.dxBS_System),
              (QStringList{"系统配置", "权限管理", "|", "系统公告", "操作日志", "|", "审核设置", "角色信息", "修改密码"}));
    EXPECT_EQ(entries(form.dxBS_BaseInfo), (QStringList{"部门信息", "人员信息", "|", "数据资料", "分类信息"}));
    EXPECT_EQ(entries(form.dxBB_TaskManage),
              (QStringList{"备选任务", "所有任务列表", "个人任务列表", "任务进度信息", "任务提醒"}));
    EXPECT_EQ(entries(form.dxBS_EmployeeCenter),
              (QStringList{"办公日志", "|", "工作计划", "工作总结", "|", "文档管理", "|", "消息沟通"}));
    EXPECT_EQ(entries(form.dxBS_QueryCenter), (QStringList{"客户管理>", "员工中心>"}));
    EXPECT_EQ(entries(form.dxBS_ClientMgrQuery), (QStringList{"客户信息查询", "联系记录查询", "客户联系人查询", "|",
                                                             "客户分类情况分析", "客户状态情况分析", "客户联系情况分析"}));
    EXPECT_TRUE(form.dxBS_EmployeeCenterQuery->actions().isEmpty());
    EXPECT_EQ(entries(form.dxBS_Windows),
              (QStringList{"显示工具栏", "显示状态栏", "系统界面风格>", "|", "关闭所有窗口", "关闭当前窗口"}));
    EXPECT_EQ(entries(form.dxBS_Help), (QStringList{"帮助主题", "关于系统"}));

    QStringList bar;
    for (QAction *entry : form.ToolBar()->actions())
        bar << (entry->isSeparator() ? QStringLiteral("|") : entry->text());
    EXPECT_EQ(bar, (QStringList{"功能导航", "员工中心", "客户管理", "办公日志  ", "知识宝库 ", "建议汇总", "BUG管理",
                                "更换操作员 ", "工作台", "|", "退出系统"}));

    // Every action lies in some menu or on the tool bar.
    QSet<QAction *> placed;
    const std::function<void(const QList<QAction *> &)> collect = [&](const QList<QAction *> &list) {
        for (QAction *entry : list) {
            if (QMenu *menu = entry->menu())
                collect(menu->actions());
            else if (auto *linked = qobject_cast<QAction *>(entry->property("linkedAction").value<QObject *>()))
                placed.insert(linked);
            else
                placed.insert(entry);
        }
    };
    collect(form.MainMenu()->actions());
    collect(form.ToolBar()->actions());
    for (QAction *action : form.ActionList1())
        EXPECT_TRUE(placed.contains(action)) << action->objectName().toStdString();
}

TEST(MainFormActions, ToolBarButtonsAndMenuEntriesCarryImagesOfTheIconTheme)
{
    const QString before = QIcon::themeName();
    zelkor::UseIconTheme();
    {
        LocalDataModule dm;
        TFrmMainForm form;
        const auto drawn = [](const QAction *action) {
            return !action->icon().isNull() && !action->icon().pixmap(22, 22).isNull();
        };
        for (QAction *button : form.ToolBar()->actions()) {
            if (!button->isSeparator())
                EXPECT_TRUE(drawn(button)) << button->text().toStdString();
        }
        // Every entry of the menus except the two check items of the window menu.
        const QStringList plain{QStringLiteral("ActShowToolBar"), QStringLiteral("ActShowStatus")};
        std::function<void(QMenu *)> visit = [&](QMenu *menu) {
            for (QAction *entry : menu->actions()) {
                if (entry->isSeparator())
                    continue;
                if (entry->menu()) {
                    visit(entry->menu());
                    continue;
                }
                if (!plain.contains(entry->objectName()) && !entry->isCheckable())
                    EXPECT_TRUE(drawn(entry)) << menu->title().toStdString() << " / " << entry->text().toStdString();
            }
        };
        for (QMenu *menu : {form.dxBS_System, form.dxBS_BaseInfo, form.dxBB_TaskManage, form.dxBS_EmployeeCenter,
                            form.dxBS_QueryCenter, form.dxBS_Windows, form.dxBS_Help, form.dxBS_Classify,
                            form.dxBS_CustomMgr, form.dxBS_AidFunc, form.dxBS_StudyCenter})
            visit(menu);
        // The text stays beside the image.
        EXPECT_EQ(form.ToolBar()->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    }
    QIcon::setThemeName(before);
}

TEST(MainFormActions, HideEmptySubmenusCountsOnlyVisibleActionsDirectlyOrOneLevelDown)
{
    TFrmMainForm form;
    QAction *listed = form.FindAction(QStringLiteral("ActClientList"));
    struct Case {
        const char *name;
        bool actionVisible;
        bool nested;
        bool plainButtonToo;
        bool shown;
    };
    const Case cases[] = {
        {"visible action", true, false, false, true},
        {"hidden action", false, false, false, false},
        {"visible action in a nested submenu", true, true, false, true},
        {"hidden action in a nested submenu", false, true, false, false},
        {"a button without an action does not count", false, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QMenu outer;
        QMenu inner;
        QMenu *holder = c.nested ? &inner : &outer;
        if (c.nested) {
            outer.addMenu(&inner);
            inner.menuAction()->setVisible(false);  // a nested submenu's own state is not consulted
        }
        holder->addAction(listed);
        if (c.plainButtonToo)
            outer.addAction(QStringLiteral("无动作按钮"));
        listed->setVisible(c.actionVisible);
        form.HideEmptySubmenus(&outer);
        EXPECT_EQ(outer.menuAction()->isVisible(), c.shown);
        outer.clear();
        inner.clear();
    }
}

TEST(MainFormRights, MenusFollowTheRightsOfTheOperator)
{
    struct Case {
        const char *name;
        int operId;
        const char *password;
        const char *menuControl;
        bool taggedVisible;
        bool taggedEnabled;
        QStringList hiddenMenus;
    };
    const QStringList allMenus{"dxBS_System", "dxBS_BaseInfo", "dxBB_TaskManage", "dxBS_EmployeeCenter",
                               "dxBS_QueryCenter", "dxBS_ClientMgrQuery", "dxBS_Classify", "dxBS_CustomMgr"};
    const Case cases[] = {
        {"ADMIN holds every right", 1, "", "0", true, true, {}},
        {"no rights, hidden", 2, "secret", "0", false, true,
         {"dxBS_BaseInfo", "dxBB_TaskManage", "dxBS_EmployeeCenter", "dxBS_QueryCenter", "dxBS_ClientMgrQuery",
          "dxBS_CustomMgr"}},
        {"no rights, disabled", 2, "secret", "1", true, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClientFixture f;
        ASSERT_TRUE(f.ok());
        setParam(f, QStringLiteral("菜单控制方式"), QLatin1String(c.menuControl));
        Session s(f, c.operId, QLatin1String(c.password));
        ASSERT_TRUE(s.started);
        for (QAction *action : s.form->ActionList1()) {
            SCOPED_TRACE(action->objectName().toStdString());
            const bool tagged = TZKRMainForm::ActionTag(action) != 0;
            EXPECT_EQ(action->isVisible(), tagged ? c.taggedVisible : true);
            if (action->isVisible()) {  // Qt reads an invisible action as disabled as well
                EXPECT_EQ(action->isEnabled(), tagged ? c.taggedEnabled : true);
            }
        }
        for (const QString &name : allMenus) {
            auto *menu = s.form->findChild<QMenu *>(name);
            ASSERT_NE(menu, nullptr) << name.toStdString();
            EXPECT_EQ(menu->menuAction()->isVisible(), !c.hiddenMenus.contains(name)) << name.toStdString();
        }
        // 修改密码 carries no right code, so 系统管理 stays; the empty query submenu never shows.
        EXPECT_TRUE(s.form->dxBS_System->menuAction()->isVisible());
        EXPECT_FALSE(s.form->dxBS_EmployeeCenterQuery->menuAction()->isVisible());
        // A caption button follows its action.
        for (QAction *entry : s.form->dxBS_System->actions()) {
            if (entry->text() == QStringLiteral("权限管理")) {
                EXPECT_EQ(entry->isVisible(), c.taggedVisible);
            }
        }
    }
}

TEST(MainFormRights, TagMinusTenIsNeverVisible)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    Session s(f);
    ASSERT_TRUE(s.started);
    QAction *never = s.form->AddAction(QStringLiteral("ActNeverShown"), QStringLiteral("永不显示"), -10);
    s.form->dxBS_AidFunc->addAction(never);
    s.form->ApplyMenuRights();
    EXPECT_FALSE(never->isVisible());
    EXPECT_TRUE(s.form->FindAction(QStringLiteral("ActSysConfig"))->isVisible());
}

// ---------------------------------------------------------------- opening windows and tabs

TEST(MainFormTabs, ARegisteredTabOpensOnceAndIsActivatedAfterwards)
{
    StandIns windows;
    windows.tab(QStringLiteral("TFrmClientList"), QStringLiteral("客户信息管理[客户一栏]"));
    TFrmMainForm form;
    QAction *open = form.FindAction(QStringLiteral("ActClientList"));
    open->trigger();
    ASSERT_EQ(form.cxPageControl()->count(), 2);
    QWidget *page = form.cxPageControl()->widget(1);
    EXPECT_EQ(form.cxPageControl()->tabText(1), QStringLiteral("  客户信息管理[客户一栏]  "));
    form.cxPageControl()->setCurrentIndex(0);
    open->trigger();
    EXPECT_EQ(windows.created.size(), 1u);
    EXPECT_EQ(form.cxPageControl()->count(), 2);
    EXPECT_EQ(form.cxPageControl()->currentWidget(), page);

    form.dxBM_CloseCurFrmClick();
    EXPECT_EQ(form.cxPageControl()->count(), 1);
    open->trigger();  // a closed tab's window is created anew
    EXPECT_EQ(windows.created.size(), 2u);
}

TEST(MainFormTabs, ClassificationAndPreparedTabsGetTheirRequest)
{
    LocalDataModule dm;
    struct Case {
        const char *action;
        const char *className;
        const char *kind;
        zelkor::data::MemTable *table;
        int viewMode;
        bool loadAlarms;
    };
    const Case cases[] = {
        {"ActRegionList", "TFrmRegionList", "地区编码", DM->dtRegionList, 0, false},
        {"ActClientKindList", "TFrmClientKindList", "客户分类", DM->dtClientKindList, 0, false},
        {"ActIndustryKindList", "TFrmIndustryKindList", "行业分类", DM->dtIndustryKindList, 0, false},
        {"ActClientFromList", "TFrmClientFromList", "客户来源", DM->dtClientFromList, 0, false},
        {"ActOfficeType", "TFrmOfficeLogType", "办公类别", DM->dtOfficeTypeList, 0, false},
        {"ActDocMgrType", "TFrmDocMgrType", "文档类别", DM->dtDocTypeList, 0, false},
        {"ActThesaurusType", "TFrmThesaurusType", "知识类别", DM->dtThesaurusType, 0, false},
        {"ActSugType", "TFrm_suggesttype", "建议类别", DM->dtSuggType, 0, false},
        {"Action6", "TFrm_TaskAlarm", "", nullptr, 0, true},
        {"ActUser", "TFrm_LaoBan", "", nullptr, 2, false},
        {"ActNav", "TFrmNav", "", nullptr, 0, false},
        {"ActPlat", "Tfrm_Plat", "", nullptr, 0, false},
    };
    TFrmMainForm form;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        StandIns windows;
        windows.tab(QLatin1String(c.className));
        form.FindAction(QLatin1String(c.action))->trigger();
        ASSERT_EQ(windows.created.size(), 1u);
        const WindowRequest &request = windows.created[0].request;
        EXPECT_EQ(request.kind, QString::fromUtf8(c.kind));
        EXPECT_EQ(request.table, c.table);
        EXPECT_EQ(request.viewMode, c.viewMode);
        EXPECT_EQ(request.extra.value(QStringLiteral("LoadAlarms")).toBool(), c.loadAlarms);
        auto *sheet = qobject_cast<zelkor::client::TMycxTabSheet *>(form.cxPageControl()->currentWidget());
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->ControlFormName, QString::fromLatin1(c.className).toUpper());
        form.dxBM_CloseCurFrmClick();
    }
}

TEST(MainFormTabs, ModalActionsRunThroughTheRegistryWithTheirOwner)
{
    struct Case {
        const char *action;
        const char *className;
        bool ownedByMainWindow;
    };
    const Case cases[] = {
        {"ActSysConfig", "TfrmSysConfig", true},   {"ActFlowInfo", "TFrmFlowInfo", true},
        {"ActChangePass", "TFrmChangePass", true}, {"ActAbout", "TFrmAbout", true},
        {"actcalldevsetup", "TFrmCallSetup", false},
    };
    TFrmMainForm form;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        StandIns windows;
        windows.modal(QLatin1String(c.className));
        form.FindAction(QLatin1String(c.action))->trigger();
        ASSERT_EQ(windows.ran.size(), 1u);
        EXPECT_EQ(windows.ran[0].owner, c.ownedByMainWindow ? &form : nullptr);
        EXPECT_EQ(form.cxPageControl()->count(), 1);
    }
}

TEST(MainFormTabs, AnUnregisteredWindowSaysItsModuleIsNotAvailable)
{
    struct Case {
        const char *action;
        const char *caption;
    };
    const Case cases[] = {{"ActGoSeaList", "归海延期审批"}, {"ActSysConfig", "系统配置"}, {"ActAbout", "关于本系统"},
                          {"ActRegionList", "地区编码"}};
    TFrmMainForm form;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        BoxAnswerer answer;
        form.FindAction(QLatin1String(c.action))->trigger();
        EXPECT_EQ(answer.texts, QStringList{FormRegistry::NotAvailableText(QString::fromUtf8(c.caption))});
        EXPECT_EQ(form.cxPageControl()->count(), 1);
    }
}

TEST(MainFormTabs, TheWorkbenchCannotBeClosedAndCloseAllLeavesIt)
{
    StandIns windows;
    windows.tab(QStringLiteral("TFrmClientList"));
    windows.tab(QStringLiteral("TFrm_BugList"));
    TFrmMainForm form;
    EXPECT_EQ(form.cxPageControl()->tabText(0), QStringLiteral("工作台"));
    const qsizetype before = NoticeTexts().count(QStringLiteral("系统功能导航窗不能关闭"));
    form.dxBM_CloseCurFrmClick();
    form.cxPageControlCanClose(0);
    EXPECT_EQ(NoticeTexts().count(QStringLiteral("系统功能导航窗不能关闭")), before + 2);
    EXPECT_EQ(form.cxPageControl()->count(), 1);

    form.FindAction(QStringLiteral("ActClientList"))->trigger();
    form.FindAction(QStringLiteral("ActBug"))->trigger();
    ASSERT_EQ(form.cxPageControl()->count(), 3);
    form.cxPageControlCanClose(1);  // the close button of a window's tab closes it
    EXPECT_EQ(form.cxPageControl()->count(), 2);
    form.FindAction(QStringLiteral("ActClientList"))->trigger();
    form.dxBM_CloseAllFrm->trigger();
    EXPECT_EQ(form.cxPageControl()->count(), 1);
    EXPECT_EQ(form.cxPageControl()->widget(0), form.cxTabSheet1);
}

TEST(MainFormCommands, ToolBarAndStatusBarFollowTheirCheckButtons)
{
    TFrmMainForm form;
    QAction *toolBar = form.FindAction(QStringLiteral("ActShowToolBar"));
    QAction *status = form.FindAction(QStringLiteral("ActShowStatus"));
    EXPECT_TRUE(toolBar->isChecked());
    EXPECT_TRUE(status->isChecked());
    toolBar->trigger();
    status->trigger();
    EXPECT_TRUE(form.ToolBar()->isHidden());
    EXPECT_TRUE(form.StatusBar()->isHidden());
    toolBar->trigger();
    EXPECT_FALSE(form.ToolBar()->isHidden());
}

// 帮助 > 帮助主题, clicked in the menu: no help ships on Linux, and the
// message says so in Chinese, with no file name or path in it.
TEST(MainFormCommands, HelpTopicsSayThatNoHelpIsAvailable)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    Session s(f);
    ASSERT_TRUE(s.started);
    TFrmMainForm &form = *s.form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QMenuBar *bar = form.MainMenu();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(form.dxBS_Help->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.dxBS_Help->isVisible(); }));
    QAction *help = nullptr;
    for (QAction *entry : form.dxBS_Help->actions())
        if (entry->text() == QStringLiteral("帮助主题"))
            help = entry;
    ASSERT_NE(help, nullptr);
    BoxAnswerer answer;
    QTest::mouseClick(form.dxBS_Help, Qt::LeftButton, {}, form.dxBS_Help->actionGeometry(help).center());
    ASSERT_EQ(answer.texts.size(), 1);
    EXPECT_EQ(answer.texts[0].toStdString(), "本系统在Linux上不提供帮助主题，帮助不可用。");
    EXPECT_FALSE(answer.texts[0].contains(QLatin1Char('/')) || answer.texts[0].contains(QStringLiteral(".chm")))
        << answer.texts[0].toStdString();
}

TEST(MainFormCommands, ChangingTheLookWritesItAtOnce)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    TFrmMainForm form;
    form.dxBM_Off2007->trigger();
    EXPECT_EQ(DM->Skin(), 3);
    EXPECT_TRUE(form.dxBM_Off2007->isChecked());
    EXPECT_FALSE(form.dxBM_Windows->isChecked());
    QSettings ini(f.home() + QStringLiteral("/Pellard.ini"), QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("SKIN/DispStyle")).toString(), QStringLiteral("3"));
    form.dxBM_Windows->trigger();
    EXPECT_EQ(DM->Skin(), 2);
}

TEST(MainFormCommands, TheContextOwnsSettingsLogAndOperatorNotTheWindow)
{
    {
        ClientFixture f;
        ASSERT_TRUE(f.ok());
        zelkor::client::TPubvars *settings = zelkor::client::PubVars;
        ASSERT_NE(settings, nullptr);
        { TFrmMainForm form; }
        EXPECT_EQ(zelkor::client::PubVars, settings);
        EXPECT_NE(zelkor::client::LogData, nullptr);
        EXPECT_NE(OperData, nullptr);
        EXPECT_EQ(zelkor::client::FrmMainForm, nullptr);
    }
    // The fixture's context is gone: no name points at a freed object.
    EXPECT_EQ(zelkor::client::ClientContext::Current(), nullptr);
    EXPECT_EQ(zelkor::client::PubVars, nullptr);
    EXPECT_EQ(zelkor::client::LogData, nullptr);
    EXPECT_EQ(OperData, nullptr);
    EXPECT_EQ(DM, nullptr);

    // A window started without a context brings one that goes with it.
    zelkor::client::TZKRMainForm::SetLoginRunner([](QWidget *) { return false; });
    {
        TFrmMainForm form;
        EXPECT_FALSE(form.InitApplication());
        EXPECT_NE(zelkor::client::ClientContext::Current(), nullptr);
        EXPECT_NE(DM, nullptr);
    }
    zelkor::client::TZKRMainForm::SetLoginRunner({});
    EXPECT_EQ(zelkor::client::ClientContext::Current(), nullptr);
    EXPECT_EQ(DM, nullptr);
    // One context at a time.
    zelkor::client::ClientContext first;
    EXPECT_THROW(zelkor::client::ClientContext second, std::logic_error);
    EXPECT_EQ(zelkor::client::ClientContext::Current(), &first);
}

// ---------------------------------------------------------------- showing and the panel

TEST(MainFormShow, TheRefreshIntervalFallsBackToAMinute)
{
    struct Case {
        const char *value;
        int ms;
    };
    const Case cases[] = {{"60", 60000}, {" 30 ", 30000}, {"1", 1000}, {"", 60000}, {"abc", 60000},
                          {"0", 60000},  {"-5", 60000},   {"2.5", 60000}, {"999999999", 86400000}};
    for (const Case &c : cases)
        EXPECT_EQ(zelkor::client::MainRightPanel::PanelRefreshIntervalMs(QLatin1String(c.value)), c.ms) << c.value;
}

TEST(MainFormShow, FirstShowStartsThePanelAndReadsThePanelParameter)
{
    struct Case {
        const char *interval;
        const char *showPanel;
        int ms;
        bool panelOpen;
    };
    const Case cases[] = {{"60", "True", 60000, true}, {"45", "False", 45000, false}, {"x", "", 60000, true},
                          {"0", "未知", 60000, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.interval);
        ClientFixture f;
        ASSERT_TRUE(f.ok());
        setParam(f, QStringLiteral("公告、待办、提醒事宜系统刷新间隔时间"), QLatin1String(c.interval));
        setParam(f, QStringLiteral("登录显示告示栏"), QString::fromUtf8(c.showPanel));
        Session s(f);
        ASSERT_TRUE(s.started);
        s.form->SetStatusPanel(5, QStringLiteral("设备状态"));
        s.form->show();
        EXPECT_EQ(s.form->RightPanel->T_ResfreshUI->interval(), c.ms);
        EXPECT_TRUE(s.form->RightPanel->T_ResfreshUI->isActive());
        EXPECT_TRUE(s.form->T_RemBirth->isActive());
        EXPECT_TRUE(s.form->RightPanel->AnnounceRefreshDue);
        EXPECT_EQ(!s.form->pnlRight()->isHidden(), c.panelOpen);
        EXPECT_TRUE(s.form->StatusPanelText(5).isEmpty());  // no PhoneBoxParm.ini: no phone box
        // The panel stays empty until the first tick.
        EXPECT_FALSE(s.form->RightPanel->dtForDoSth->isOpen());
    }
}

class PanelRows
{
public:
    explicit PanelRows(ClientFixture &f) : m_f(f), m_now(QDateTime::currentDateTime()) {}

    void department(int operId, int deptId)
    {
        m_f.execOnAccount(QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME) VALUES (%1, %2, %3)")
                              .arg(deptId)
                              .arg(data::QuotedStr(QStringLiteral("D%1").arg(deptId)),
                                   data::QuotedStr(QStringLiteral("部门%1").arg(deptId))));
        m_f.execOnAccount(QStringLiteral("UPDATE USERINFO SET USERDEPT = %1 WHERE USERID = %2").arg(deptId).arg(operId));
    }
    void announcement(int id, const QString &subject, const QString &type, int dept, int state, int endHours)
    {
        m_f.execOnAccount(
            QStringLiteral("INSERT INTO ANNOUNCEINFO (ANNID, SUBJECT, ANNTYPE, ANNDEPT, ANNSTATE, STARTTIME, ENDTIME) "
                           "VALUES (%1, %2, %3, %4, %5, %6, %7)")
                .arg(id)
                .arg(data::QuotedStr(subject), type)
                .arg(dept)
                .arg(state)
                .arg(data::SqlDateTime(m_now.addDays(-1)), data::SqlDateTime(m_now.addSecs(endHours * 3600))));
    }
    void officeLog(int id, int userId, int procState, const QString &subject, const QString &extext1 = QStringLiteral("NULL"),
                   const QString &extext2 = QStringLiteral("NULL"), bool reminder = false)
    {
        m_f.execOnAccount(
            QStringLiteral("INSERT INTO OFFICELOGINFO (ID, USERID, PROCSTATE, SUBJECT, EXTEXT1, EXTEXT2, ISREMINDER, "
                           "DAYTYPE, DAYTIME) VALUES (%1, %2, %3, %4, %5, %6, %7, %8, %9)")
                .arg(id)
                .arg(userId)
                .arg(procState)
                .arg(data::QuotedStr(subject), extext1, extext2)
                .arg(reminder ? 1 : 0)
                .arg(reminder ? data::QuotedStr(QStringLiteral("定时")) : QStringLiteral("NULL"),
                     data::SqlDateTime(m_now.addSecs(-600))));
    }
    void message(int smsId, int sender, bool deleted)
    {
        m_f.execOnAccount(QStringLiteral("INSERT INTO SMSINFO (ID, SENDUSER, CREATETIME, SMCONTEXT, ISDELETE) "
                                         "VALUES (%1, %2, %3, %4, %5)")
                              .arg(smsId)
                              .arg(sender)
                              .arg(data::SqlDateTime(m_now), data::QuotedStr(QStringLiteral("你好")))
                              .arg(deleted ? 1 : 0));
    }
    void receiver(int id, int smsId, int user, int isRead)
    {
        m_f.execOnAccount(QStringLiteral("INSERT INTO SMSRECVINFO (ID, SMSID, RECVUSER, ISREAD) VALUES (%1, %2, %3, %4)")
                              .arg(id)
                              .arg(smsId)
                              .arg(user)
                              .arg(isRead));
    }

private:
    ClientFixture &m_f;
    QDateTime m_now;
};

QStringList columnTexts(data::MemTable *table, const QString &field)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts << table->value(row, table->fieldIndex(field)).toString();
    return texts;
}

QStringList richEditLines(const QTextEdit *edit)
{
    return edit->toPlainText().split(QLatin1Char('\n'));
}

TEST(MainFormPanel, TheRefreshFillsAnnouncementsToDosRemindersAndUnreadMessages)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    PanelRows rows(f);
    rows.department(1, 7);
    rows.announcement(1, QStringLiteral("全体公告"), QStringLiteral("0"), 0, 0, 24);
    rows.announcement(2, QStringLiteral("无类型公告"), QStringLiteral("NULL"), 0, 0, 24);
    rows.announcement(3, QStringLiteral("本部门公告"), QStringLiteral("1"), 7, 0, 24);
    rows.announcement(4, QStringLiteral("他部门公告"), QStringLiteral("1"), 8, 0, 24);
    rows.announcement(5, QStringLiteral("已停止公告"), QStringLiteral("0"), 0, 1, 24);
    rows.announcement(6, QStringLiteral("过期公告"), QStringLiteral("0"), 0, 0, -1);
    rows.officeLog(10, 1, 0, QStringLiteral("待办一"));
    rows.officeLog(11, 1, 1, QStringLiteral("已办"));
    rows.officeLog(12, 2, 0, QStringLiteral("别人的待办"));
    rows.officeLog(13, 1, 0, QStringLiteral("提醒一"), QStringLiteral("NULL"), QStringLiteral("NULL"), true);
    rows.officeLog(14, 2, 0, QStringLiteral("别人的提醒"), QStringLiteral("NULL"), QStringLiteral("NULL"), true);
    rows.message(1, 2, false);
    rows.message(2, 2, true);
    rows.receiver(1, 1, 1, 0);
    rows.receiver(2, 1, 2, 0);
    rows.receiver(3, 2, 1, 0);
    rows.receiver(4, 1, 1, 1);

    Session s(f);
    ASSERT_TRUE(s.started);
    TFrmMainForm &form = *s.form;
    form.resize(1200, 800);
    form.show();
    form.RightPanel->T_ResfreshUITimer();

    EXPECT_EQ(form.RightPanel->AnnounceCount(), 3);
    EXPECT_EQ(form.RightPanel->AnnouncementIds(), (QStringList{"1", "2", "3"}));
    const QStringList lines = richEditLines(form.RightPanel->RichEdit1);
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.mid(0, 3), (QStringList{"1:全体公告", "2:无类型公告", "3:本部门公告"}));
    for (const QString &blank : lines.mid(3))
        EXPECT_TRUE(blank.isEmpty());
    EXPECT_TRUE(form.RightPanel->T_ScrollAnnounce->isActive());
    EXPECT_EQ(columnTexts(form.RightPanel->dtForDoSth, QStringLiteral("SUBJECT")), (QStringList{"待办一", "提醒一"}));
    EXPECT_EQ(columnTexts(form.RightPanel->dtReminderSth, QStringLiteral("SUBJECT")), QStringList{"提醒一"});
    EXPECT_EQ(columnTexts(form.RightPanel->dtSMS, QStringLiteral("ID")), QStringList{"1"});
    EXPECT_EQ(columnTexts(form.RightPanel->dtSMS, QStringLiteral("SENDUSERNAME")), QStringList{"张三"});

    // Scrolling stops the announcement reload until the end or the mouse.
    form.RightPanel->T_ScrollAnnounceTimer();
    EXPECT_FALSE(form.RightPanel->AnnounceRefreshDue);
    form.RightPanel->RichEdit3MouseMove();
    EXPECT_TRUE(form.RightPanel->AnnounceRefreshDue);
    EXPECT_FALSE(form.RightPanel->T_ScrollAnnounce->isActive());

    // An expired announcement goes at the next refresh; with none left the list is empty.
    f.execOnAccount(QStringLiteral("UPDATE ANNOUNCEINFO SET ENDTIME = '2000-01-01 00:00:00' WHERE ANNID IN (1, 2)"));
    form.RightPanel->T_ResfreshUITimer();
    EXPECT_EQ(form.RightPanel->AnnouncementIds(), QStringList{"3"});
    f.execOnAccount(QStringLiteral("UPDATE ANNOUNCEINFO SET ENDTIME = '2000-01-01 00:00:00' WHERE ANNID = 3"));
    form.RightPanel->T_ResfreshUITimer();
    EXPECT_EQ(form.RightPanel->AnnounceCount(), 0);
    EXPECT_TRUE(form.RightPanel->RichEdit1->toPlainText().isEmpty());
    EXPECT_FALSE(form.RightPanel->T_ScrollAnnounce->isActive());
    EXPECT_TRUE(form.RightPanel->AnnounceRefreshDue);
}

TEST(MainFormPanel, AFailedReadKeepsWhatTheGridsShowed)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    PanelRows rows(f);
    rows.officeLog(10, 1, 0, QStringLiteral("待办一"));
    Session s(f);
    ASSERT_TRUE(s.started);
    s.form->RightPanel->LoadToDos();
    ASSERT_EQ(s.form->RightPanel->dtForDoSth->rowCount(), 1);
    f.server().core().stopPorts();
    s.form->RightPanel->LoadToDos();
    s.form->RightPanel->LoadReminders();
    s.form->RightPanel->LoadUnreadMessages();
    EXPECT_EQ(columnTexts(s.form->RightPanel->dtForDoSth, QStringLiteral("SUBJECT")), QStringList{"待办一"});
}

TEST(MainFormPanel, ClickingAnAnnouncementLineShowsItReadOnly)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    PanelRows rows(f);
    rows.announcement(21, QStringLiteral("公告甲"), QStringLiteral("0"), 0, 0, 24);
    rows.announcement(22, QStringLiteral("公告乙"), QStringLiteral("0"), 0, 0, 24);
    Session s(f);
    ASSERT_TRUE(s.started);
    TFrmMainForm &form = *s.form;
    form.resize(1200, 800);
    form.show();
    form.RightPanel->RefreshAnnouncements();
    ASSERT_EQ(form.RightPanel->AnnounceCount(), 2);
    const auto clickLine = [&](int line) {
        QTextCursor cursor(form.RightPanel->RichEdit1->document()->findBlockByNumber(line));
        form.RightPanel->RichEdit1->setTextCursor(cursor);
        form.RightPanel->RichEdit3MouseUp();
    };

    StandIns windows;
    windows.modal(QStringLiteral("TFrmAnnounceInfo"));
    clickLine(1);
    ASSERT_EQ(windows.ran.size(), 1u);
    EXPECT_EQ(windows.ran[0].request.recordId, 22);
    EXPECT_EQ(windows.ran[0].request.mode, 3);
    EXPECT_EQ(windows.ran[0].request.table, nullptr);
    EXPECT_EQ(windows.ran[0].request.extra.value(QStringLiteral("DeptID")).toInt(), -1);
    EXPECT_EQ(windows.ran[0].owner, &form);
    if (form.RightPanel->RichEdit1->document()->blockCount() > 2) {
        clickLine(2);  // a blank line below the list
        EXPECT_EQ(windows.ran.size(), 1u);
    }

    StandIns failing;
    FormRegistry::Unregister(QStringLiteral("TFrmAnnounceInfo"));
    failing.runner(QStringLiteral("TFrmAnnounceInfo"),
                   [](QWidget *, const WindowRequest &) -> int { throw std::runtime_error("no such row"); });
    BoxAnswerer answer;
    clickLine(0);
    EXPECT_EQ(answer.texts, QStringList{"获得系统公告失败！"});
}

TEST(MainFormPanel, ToDosOpenTheCardTheirKindNames)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    PanelRows rows(f);
    rows.officeLog(31, 1, 0, QStringLiteral("普通待办"));
    rows.officeLog(32, 1, 0, QStringLiteral("BUG待办"), QStringLiteral("'5'"), QStringLiteral("'bug'"));
    rows.officeLog(33, 1, 0, QStringLiteral("建议待办"), QStringLiteral("'6'"), QStringLiteral("'sug'"));
    rows.officeLog(34, 1, 0, QStringLiteral("其他待办"), QStringLiteral("'7'"), QStringLiteral("'xyz'"));
    rows.officeLog(35, 1, 0, QStringLiteral("坏编号待办"), QStringLiteral("'5 or 1=1'"), QStringLiteral("'bug'"));
    rows.officeLog(36, 1, 0, QStringLiteral("空类别待办"), QStringLiteral("NULL"), QStringLiteral("''"));
    Session s(f);
    ASSERT_TRUE(s.started);
    TFrmMainForm &form = *s.form;
    form.RightPanel->LoadToDos();
    ASSERT_EQ(form.RightPanel->dtForDoSth->rowCount(), 6);

    struct Case {
        int id;
        const char *className;  // nullptr: nothing opens
        int recordId;
        int navigationId;
        data::MemTable *table;
    };
    const Case cases[] = {
        {31, "TFrmOfficeLogInfo", 31, 31, DM->dtOfficeLogList},
        {32, "TFrm_Buginfo", 5, 5, nullptr},
        {33, "TFrm_SuggestInfo", 6, 6, nullptr},
        {34, nullptr, 0, 0, nullptr},
        {35, nullptr, 0, 0, nullptr},
        {36, "TFrmOfficeLogInfo", 36, 36, DM->dtOfficeLogList},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        StandIns windows;
        windows.modal(QStringLiteral("TFrmOfficeLogInfo"));
        windows.modal(QStringLiteral("TFrm_Buginfo"));
        windows.modal(QStringLiteral("TFrm_SuggestInfo"));
        ASSERT_TRUE(form.RightPanel->dtForDoSth->locate({QStringLiteral("ID")}, {c.id}));
        form.RightPanel->DBGridEh1DblClick();
        if (!c.className) {
            EXPECT_TRUE(windows.ran.empty());
            continue;
        }
        ASSERT_EQ(windows.ran.size(), 1u);
        const auto &call = windows.ran[0];
        EXPECT_EQ(call.className, QLatin1String(c.className));
        EXPECT_EQ(call.owner, &form);
        EXPECT_EQ(call.request.recordId, c.recordId);
        EXPECT_EQ(call.request.navigationId, c.navigationId);
        EXPECT_EQ(call.request.mode, 2);
        EXPECT_EQ(call.request.table, c.table);
    }
    EXPECT_TRUE(DM->dtOfficeLogList->isOpen());
    EXPECT_TRUE(DM->dtBugList->isOpen());
    EXPECT_TRUE(DM->dtSuggList->isOpen());

    // Without the card the user is told so.
    BoxAnswerer answer;
    form.RightPanel->dtForDoSth->locate({QStringLiteral("ID")}, {32});
    form.RightPanel->DBGridEh1DblClick();
    EXPECT_EQ(answer.texts, QStringList{FormRegistry::NotAvailableText(QStringLiteral("BUG管理"))});
}

TEST(MainFormPanel, ADueReminderOpensItsOfficeLogCard)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    PanelRows rows(f);
    rows.officeLog(41, 1, 0, QStringLiteral("十分钟前的提醒"), QStringLiteral("NULL"), QStringLiteral("NULL"), true);
    Session s(f);
    ASSERT_TRUE(s.started);
    s.form->RightPanel->LoadReminders();
    ASSERT_EQ(s.form->RightPanel->dtReminderSth->rowCount(), 1);
    s.form->RightPanel->dtReminderSth->first();
    StandIns windows;
    windows.modal(QStringLiteral("TFrmOfficeLogInfo"));
    s.form->RightPanel->DBGridEh2DblClick();
    ASSERT_EQ(windows.ran.size(), 1u);
    EXPECT_EQ(windows.ran[0].request.recordId, 41);
    EXPECT_EQ(windows.ran[0].request.mode, 2);
}

int readState(ClientFixture &, int receiverId, QVariant *readTime = nullptr)
{
    data::MemTable table;
    EXPECT_TRUE(zelkor::client::OpenTableBySQL(
        QStringLiteral("SELECT ISREAD, READTIME FROM SMSRECVINFO WHERE ID = %1").arg(receiverId), &table));
    if (table.isEmpty())
        return -1;
    table.first();
    if (readTime)
        *readTime = table.value(QStringLiteral("READTIME"));
    return table.value(QStringLiteral("ISREAD")).toInt();
}

TEST(MainFormPanel, OpeningAnUnreadMessageMarksItRead)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    PanelRows rows(f);
    rows.message(1, 2, false);
    rows.receiver(1, 1, 1, 0);
    Session s(f);
    ASSERT_TRUE(s.started);
    TFrmMainForm &form = *s.form;
    form.RightPanel->LoadUnreadMessages();
    ASSERT_EQ(form.RightPanel->dtSMS->rowCount(), 1);

    {
        // Not available: nothing is marked and the message stays listed.
        BoxAnswerer answer;
        form.RightPanel->dtSMS->first();
        form.RightPanel->DBGridEh3DblClick();
        EXPECT_EQ(answer.texts, QStringList{FormRegistry::NotAvailableText(QStringLiteral("消息沟通"))});
        EXPECT_EQ(readState(f, 1), 0);
        EXPECT_EQ(form.RightPanel->dtSMS->rowCount(), 1);
    }

    StandIns windows;
    windows.modal(QStringLiteral("TFrmNewsCommInfo"));
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    form.RightPanel->dtSMS->first();
    form.RightPanel->DBGridEh3DblClick();
    ASSERT_EQ(windows.ran.size(), 1u);
    EXPECT_EQ(windows.ran[0].owner, nullptr);
    EXPECT_EQ(windows.ran[0].request.recordId, 1);
    EXPECT_EQ(windows.ran[0].request.mode, 2);
    QVariant readTime;
    EXPECT_EQ(readState(f, 1, &readTime), 1);
    EXPECT_GE(readTime.toDateTime(), before);
    EXPECT_EQ(form.RightPanel->dtSMS->rowCount(), 0);
}

// ---------------------------------------------------------------- birthdays

class BirthdayHooksGuard
{
public:
    explicit BirthdayHooksGuard(TFrmMainForm::BirthdayHooks hooks) { TFrmMainForm::SetBirthdayHooks(std::move(hooks)); }
    ~BirthdayHooksGuard() { TFrmMainForm::SetBirthdayHooks({}); }
};

void seedBirthdays(ClientFixture &f)
{
    const QDate today = QDate::currentDate();
    f.execOnAccount(QStringLiteral("INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CREATEUSER, CLIENTDEPT) "
                                   "VALUES (1, 'C001', '甲公司', '甲', 1, 0)"));
    f.execOnAccount(QStringLiteral("INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CREATEUSER, CLIENTDEPT) "
                                   "VALUES (2, 'C002', '乙公司', '乙', 2, 0)"));
    const auto contact = [&](int id, int client, const QDate &birth) {
        // A leap year keeps 29 February valid.
        f.execOnAccount(QStringLiteral("INSERT INTO USERINFO (USERID, USERNAME, USERTYPE, USERPARENT, BIRTHDATE) "
                                       "VALUES (%1, %2, 3, %3, %4)")
                            .arg(id)
                            .arg(data::QuotedStr(QStringLiteral("联系人%1").arg(id)))
                            .arg(client)
                            .arg(data::QuotedStr(QDate(2000, birth.month(), birth.day()).toString(Qt::ISODate))));
    };
    contact(50, 1, today);
    contact(51, 2, today.addDays(1));
    contact(52, 2, today.addDays(5));
}

TEST(MainFormBirthdays, TheThreeCountsReachTheToast)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    seedBirthdays(f);
    Session s(f);
    ASSERT_TRUE(s.started);
    struct Case {
        const char *name;
        bool clauseHook;
        const char *clause;
        std::array<int, 3> counts;
    };
    const Case cases[] = {
        {"right 9011 without the customer module: every customer", false, "", {1, 1, 2}},
        {"the customer module's visibility text", true, " And (C.CREATEUSER = 2)", {0, 1, 2}},
        {"a visibility text that hides everything", true, " And (C.CREATEUSER = 99)", {0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::array<int, 3>> shown;
        TFrmMainForm::BirthdayHooks hooks;
        if (c.clauseHook)
            hooks.VisibilityClause = [&c] { return QString::fromUtf8(c.clause); };
        hooks.ShowBirthdayToast = [&shown](int today, int tomorrow, int week) { shown.push_back({today, tomorrow, week}); };
        BirthdayHooksGuard guard(hooks);
        const int noticesBefore = int(NoticeTexts().count(QStringLiteral("无生日提醒信息")));
        s.form->CheckBirthdays(true);
        if (c.counts == std::array<int, 3>{0, 0, 0}) {
            EXPECT_TRUE(shown.empty());
            EXPECT_EQ(NoticeTexts().count(QStringLiteral("无生日提醒信息")), noticesBefore + 1);
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0], c.counts);
        }
    }
}

TEST(MainFormBirthdays, TheLunarBirthdayCountsToo)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    const QDate today = QDate::currentDate();
    const QStringList lunar = zelkor::client::GetLunarDateText(false, today).split(QLatin1Char('-'));
    ASSERT_EQ(lunar.size(), 2);
    const QDate stored(2000, lunar[0].toInt(), lunar[1].toInt());
    if (!stored.isValid())
        GTEST_SKIP() << "today's lunar day has no solar twin (a 30th of the second month)";
    f.execOnAccount(QStringLiteral("INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CREATEUSER, CLIENTDEPT) "
                                   "VALUES (1, 'C001', '甲公司', '甲', 1, 0)"));
    f.execOnAccount(QStringLiteral("INSERT INTO USERINFO (USERID, USERNAME, USERTYPE, USERPARENT, BIRTHDAY) "
                                   "VALUES (60, '农历联系人', 3, 1, %1)")
                        .arg(data::QuotedStr(stored.toString(Qt::ISODate))));
    Session s(f);
    ASSERT_TRUE(s.started);
    std::vector<std::array<int, 3>> shown;
    TFrmMainForm::BirthdayHooks hooks;
    hooks.ShowBirthdayToast = [&shown](int a, int b, int c) { shown.push_back({a, b, c}); };
    BirthdayHooksGuard guard(hooks);
    s.form->CheckBirthdays(false);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0][0], 1);
}

TEST(MainFormBirthdays, WithoutTheCustomerModuleOnlyRight9011IsCounted)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    seedBirthdays(f);
    Session s(f, 2, QStringLiteral("secret"));  // 张三 holds no right
    ASSERT_TRUE(s.started);
    std::vector<std::array<int, 3>> shown;
    TFrmMainForm::BirthdayHooks hooks;
    hooks.ShowBirthdayToast = [&shown](int a, int b, int c) { shown.push_back({a, b, c}); };
    BirthdayHooksGuard guard(hooks);
    {
        BoxAnswerer answer;
        s.form->T_RemBirthTimer();  // the automatic check is skipped silently
        EXPECT_TRUE(answer.texts.isEmpty());
        EXPECT_TRUE(shown.empty());
    }
    BoxAnswerer answer;
    s.form->spRemBirthClick();
    EXPECT_EQ(answer.texts, QStringList{FormRegistry::NotAvailableText(QStringLiteral("生日提醒"))});
    EXPECT_TRUE(shown.empty());
}

// ---------------------------------------------------------------- telephony

TEST(MainFormTelephony, StartPhoneBoxReadsTheSwitchFromThePhoneSettings)
{
    struct Case {
        const char *name;
        const char *file;  // nullptr: no file
        bool on;
        const char *showCallingForm;
    };
    const Case cases[] = {
        {"no file", nullptr, false, "True"},
        {"switched on", "[CommParm]\nUsePhoneBox=True\nShowCallingForm=False\n", true, "False"},
        {"switched off", "[CommParm]\nUsePhoneBox=False\n", false, "True"},
        {"only exactly True", "[CommParm]\nUsePhoneBox=true\n", false, "True"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        zelkor::client::SetClientHome(home.path());
        if (c.file) {
            QFile ini(home.path() + QStringLiteral("/PhoneBoxParm.ini"));
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write(c.file);
        }
        std::vector<bool> device;
        TFrmMainForm::SetPhoneDeviceHook([&device](TFrmMainForm &, bool use) { device.push_back(use); });
        {
            TFrmMainForm form;
            form.SetStatusPanel(5, QStringLiteral("设备已连接"));
            form.StartPhoneBox();
            EXPECT_EQ(form.StatusPanelText(5).isEmpty(), !c.on);
            EXPECT_EQ(device, std::vector<bool>{c.on});
            EXPECT_EQ(form.ShowCallingForm, QLatin1String(c.showCallingForm));
        }
        TFrmMainForm::SetPhoneDeviceHook({});
        zelkor::client::SetClientHome(QString());
    }
}

TEST(MainFormTelephony, TheCallingWindowIsCreatedOnceAndShowsLaterCalls)
{
    StandIns windows;
    FakeCallingWindow *made = nullptr;
    int creations = 0;
    windows.factory(QStringLiteral("TFrmCalling"), [&](const WindowRequest &) {
        ++creations;
        made = new FakeCallingWindow;
        return made;
    });
    TFrmMainForm form;
    form.IncomingNumber = QStringLiteral("13800000001");
    form.Timercall->start();
    form.TimercallTimer();
    EXPECT_FALSE(form.Timercall->isActive());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isVisible());
    form.ShowCallingWindow(QStringLiteral("02012345678"));
    form.ShowCallingWindow(QStringLiteral("  "));
    EXPECT_EQ(creations, 1);
    EXPECT_EQ(made->calls, (QStringList{"ShowIncomingCall:13800000001", "ShowCall:02012345678", "ShowCall:新来电"}));
    made->close();  // frees itself; the next call makes a new one
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    form.ShowCallingWindow(QStringLiteral("13800000002"));
    EXPECT_EQ(creations, 2);
    delete made;
}

TEST(MainFormTelephony, TheCallToastShowsNumberAndName)
{
    StandIns windows;
    FakeCallToast *toast = nullptr;
    windows.factory(QStringLiteral("TFrmCallMsg"), [&](const WindowRequest &) {
        toast = new FakeCallToast;
        return toast;
    });
    struct Case {
        const char *number, *name;
        const char *phoneLabel, *nameLabel, *callNumber;
    };
    const Case cases[] = {
        {"13800000001", "王五", "来电号码：13800000001", "王五", "13800000001"},
        {" ", "", "您有新来电！", "双击可打开来电弹屏窗口", ""},
        {" 02012345678 ", " 赵六 ", "来电号码：02012345678", "赵六", " 02012345678 "},
    };
    TFrmMainForm form;
    form.ShowCallingForm = QStringLiteral("False");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        form.IncomingNumber = QString::fromUtf8(c.number);
        form.IncomingName = QString::fromUtf8(c.name);
        form.TimercallTimer();
        ASSERT_NE(toast, nullptr);
        EXPECT_EQ(toast->lbCall_Phone->text(), QString::fromUtf8(c.phoneLabel));
        EXPECT_EQ(toast->lbLinkName->text(), QString::fromUtf8(c.nameLabel));
        EXPECT_EQ(toast->property("CallNumber").toString(), QString::fromUtf8(c.callNumber));
        EXPECT_TRUE(toast->isVisible());
    }
    delete toast;
}

TEST(MainFormTelephony, ThePendingNoticeIsShownOnTheTimersTick)
{
    TFrmMainForm form;
    form.PendingNotice = QStringLiteral("来电设备已断开");
    form.TimerShowMsg->start();
    form.TimerShowMsgTimer();
    EXPECT_FALSE(form.TimerShowMsg->isActive());
    EXPECT_TRUE(NoticeTexts().contains(QStringLiteral("来电设备已断开")));
}

// ---------------------------------------------------------------- operator and connection

TEST(MainFormOperator, ChangingTheOperatorIsRefusedWhileAWindowIsOpen)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    Session s(f);
    ASSERT_TRUE(s.started);
    StandIns windows;
    windows.tab(QStringLiteral("TFrmClientList"));
    s.form->FindAction(QStringLiteral("ActClientList"))->trigger();
    s.thenLogIn(2, QStringLiteral("secret"));
    BoxAnswerer answer(QMessageBox::Yes);
    s.form->FindAction(QStringLiteral("ActLogin"))->trigger();
    EXPECT_EQ(answer.texts, QStringList{"更换操作员前，请先关闭已打开的窗口"});
    EXPECT_EQ(s.loginCount(), 1);
    EXPECT_EQ(OperData->OperID, 1);
    EXPECT_TRUE(DM->ServerEventsActive());
}

TEST(MainFormOperator, ChangingTheOperatorLogsTheNewOneIn)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    Session s(f);
    ASSERT_TRUE(s.started);
    setParam(f, QStringLiteral("登录显示告示栏"), QStringLiteral("False"));
    s.thenLogIn(2, QStringLiteral("secret"));
    {
        BoxAnswerer no(QMessageBox::No);
        s.form->FindAction(QStringLiteral("ActLogin"))->trigger();
        EXPECT_EQ(no.texts, QStringList{"您真的注销当前操作员（管理员）吗？"});
        EXPECT_EQ(s.loginCount(), 1);
    }
    const QString firstSession = DM->LoginOperInfo().SessionID;
    BoxAnswerer yes(QMessageBox::Yes);
    s.form->FindAction(QStringLiteral("ActLogin"))->trigger();
    EXPECT_EQ(yes.texts, QStringList{"您真的注销当前操作员（管理员）吗？"});
    EXPECT_EQ(s.loginCount(), 2);
    EXPECT_EQ(OperData->OperID, 2);
    EXPECT_NE(DM->LoginOperInfo().SessionID, firstSession);
    EXPECT_EQ(s.form->StatusPanelText(3), QStringLiteral("登录用户：张三"));
    EXPECT_FALSE(s.form->ConnectionShownAsLost());
    EXPECT_TRUE(s.form->pnlRight()->isHidden());
    // 张三 holds no right: the menus follow the new operator.
    EXPECT_FALSE(s.form->FindAction(QStringLiteral("ActSysConfig"))->isVisible());
}

// The tool bar's 更换操作员, clicked: the new operator's entry row "进入" +
// the caption goes into the operation log, as at the first login.
TEST(MainFormOperator, ChangingTheOperatorWritesTheNewOnesEntryRow)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    Session s(f);
    ASSERT_TRUE(s.started);
    s.thenLogIn(2, QStringLiteral("secret"));
    s.form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s.form.get()));
    auto *change = s.form->findChild<QAction *>(QStringLiteral("ActLogin_Link"));
    ASSERT_NE(change, nullptr);
    QWidget *button = s.form->ToolBar()->widgetForAction(change);
    ASSERT_NE(button, nullptr);
    {
        BoxAnswerer yes(QMessageBox::Yes);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(yes.texts, QStringList{"您真的注销当前操作员（管理员）吗？"});
    }
    ASSERT_EQ(OperData->OperID, 2);
    data::MemTable table;
    ASSERT_TRUE(zelkor::client::OpenTableBySQL(
        QStringLiteral("SELECT OPERID, OPERNOTE FROM OPERLOGINFO ORDER BY LOGID"), &table));
    QStringList rows;
    for (int r = 0; r < table.rowCount(); ++r)
        rows << QStringLiteral("%1 %2").arg(table.value(r, 0).toInt()).arg(table.value(r, 1).toString());
    const QString entry = QStringLiteral("进入") + s.form->windowTitle();
    EXPECT_EQ(rows.join(u'|').toStdString(), (QStringLiteral("1 ") + entry + QStringLiteral("|2 ") + entry).toStdString());
}

TEST(MainFormOperator, NothingReadsTheServerWhileNobodyIsLoggedIn)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    Session s(f);
    ASSERT_TRUE(s.started);
    s.form->show();
    ASSERT_TRUE(s.form->RightPanel->T_ResfreshUI->isActive());

    // While the login dialog of a change of operator is open: the timers are
    // stopped, and a tick that still comes makes no call (the channel, closed
    // by the logout, stays closed; a call would open it).
    bool panelTimerActive = true;
    bool birthdayTimerActive = true;
    bool channelOpenedByTick = true;
    TZKRMainForm::SetLoginRunner([&](QWidget *) {
        panelTimerActive = s.form->RightPanel->T_ResfreshUI->isActive();
        birthdayTimerActive = s.form->T_RemBirth->isActive();
        s.form->RightPanel->T_ResfreshUITimer();
        s.form->T_RemBirthTimer();
        channelOpenedByTick = DM->ChannelActive();
        return f.LogIn(2, QStringLiteral("secret"));
    });
    {
        BoxAnswerer yes(QMessageBox::Yes);
        s.form->FindAction(QStringLiteral("ActLogin"))->trigger();
    }
    EXPECT_FALSE(panelTimerActive);
    EXPECT_FALSE(birthdayTimerActive);
    EXPECT_FALSE(channelOpenedByTick);
    QFile log(zelkor::client::ErrorLogFile(f.home(), QDate::currentDate()));
    if (log.open(QIODevice::ReadOnly))
        EXPECT_FALSE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("会话"))) << "a call was made without a session";
    // The new operator's panel comes at once and the timer runs again.
    EXPECT_EQ(OperData->OperID, 2);
    EXPECT_TRUE(s.form->RightPanel->T_ResfreshUI->isActive());
    EXPECT_TRUE(s.form->RightPanel->dtForDoSth->isOpen());

    // The disconnected state stops the panel's timer too.
    f.server().core().closeSequence();
    ASSERT_TRUE(ClientFixture::waitFor([&] { return s.form->ConnectionShownAsLost(); }));
    EXPECT_FALSE(s.form->RightPanel->T_ResfreshUI->isActive());
    EXPECT_FALSE(zelkor::client::MainRightPanel::ServerReadable());
}

TEST(MainFormConnection, TheDisconnectedStateShowsInRed)
{
    struct Case {
        const char *name;
        bool cutOff;
    };
    const Case cases[] = {{"the server stops", false}, {"the server cuts the session off", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClientFixture f;
        ASSERT_TRUE(f.ok());
        Session s(f);
        ASSERT_TRUE(s.started);
        EXPECT_EQ(s.form->StatusPanelText(1), QStringLiteral(" 连接状态：正常"));
        if (c.cutOff)
            f.server().core().cutOff(DM->LoginOperInfo().SessionID);
        else
            f.server().core().closeSequence();
        ASSERT_TRUE(ClientFixture::waitFor([&] { return s.form->ConnectionShownAsLost(); }));
        EXPECT_EQ(s.form->StatusPanelText(1), QStringLiteral("连接状态：已断开"));
        EXPECT_EQ(s.form->StatusPanel(1)->palette().color(QPalette::WindowText), QColor(Qt::red));
    }
}

TEST(MainFormConnection, ANoticeForThisSessionIsShownOneForAnotherIsNot)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    Session s(f);
    ASSERT_TRUE(s.started);
    f.server().core().sendNotice(QStringLiteral("{00000000-0000-0000-0000-0000000000AB}"), QStringLiteral("0"),
                                 QStringLiteral("给别的会话"));
    f.server().core().sendNotice(DM->LoginOperInfo().SessionID, QStringLiteral("0"), QStringLiteral("给主窗口的通知"));
    ASSERT_TRUE(ClientFixture::waitFor([] { return NoticeTexts().contains(QStringLiteral("给主窗口的通知")); }));
    ClientFixture::waitFor([] { return false; }, 300);
    EXPECT_FALSE(NoticeTexts().contains(QStringLiteral("给别的会话")));
}

} // namespace mainform_test
