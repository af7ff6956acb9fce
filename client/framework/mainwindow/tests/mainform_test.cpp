// The main window on the offscreen platform, against the real server where it
// reads or writes: actions and menus by right, tabs and modal windows through
// the registry, the incoming-call entry points, the change of operator and
// the disconnected state.
#include "client/framework/mainwindow/tests/mainformtesting.h"

namespace mainform_test {

// ---------------------------------------------------------------- actions and menus

TEST(MainFormActions, EveryActionHasItsCaptionAndRightCode)
{
    // The tag is the right code that ApplyMenuControl compares with the operator's codes. A row
    // with 0, such as ActChangePass, stands for an action that the rule leaves alone, so changing
    // a tag here means changing who may use the action.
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
    // The size check and the loop work as a pair: the loop finds a row whose action is gone or
    // renamed, the size finds an action added without a row. This holds as long as no name is
    // listed twice.
    EXPECT_EQ(form.ActionList1().size(), qsizetype(std::size(rows)));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QAction *action = form.FindAction(QLatin1String(row.name));
        // A missing action has to end the test here, because the next two checks dereference the
        // pointer.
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
    // Titles are compared character for character, mnemonics included. The third one has
    // full-width parentheses around its mnemonic while the others have ASCII ones, so retyping a
    // title can break the match.
    EXPECT_EQ(top, (QStringList{"系统管理(&S)", "基本信息(&D)", "任务管理（&T）", "员工中心(&E)", "查询中心(&Q)", "窗口(&W)",
                                "帮助(&H)"}));
    // In these lists "|" stands for a separator and a trailing ">" for a submenu. The entries have
    // captions of their own, shorter than those of the actions: 权限管理 here, 操作员权限管理 in the table of
    // the first test.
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
    // This submenu is expected without entries, which is why MenusFollowTheRightsOfTheOperator can
    // expect it to stay hidden whatever the operator's rights are.
    EXPECT_TRUE(form.dxBS_EmployeeCenterQuery->actions().isEmpty());
    EXPECT_EQ(entries(form.dxBS_Windows),
              (QStringList{"显示工具栏", "显示状态栏", "系统界面风格>", "|", "关闭所有窗口", "关闭当前窗口"}));
    EXPECT_EQ(entries(form.dxBS_Help), (QStringList{"帮助主题", "关于系统"}));

    QStringList bar;
    for (QAction *entry : form.ToolBar()->actions())
        bar << (entry->isSeparator() ? QStringLiteral("|") : entry->text());
    // The trailing spaces in some captions belong to the expected text: "办公日志  " ends in two,
    // "知识宝库 " and "更换操作员 " in one.
    EXPECT_EQ(bar, (QStringList{"功能导航", "员工中心", "客户管理", "办公日志  ", "知识宝库 ", "建议汇总", "BUG管理",
                                "更换操作员 ", "工作台", "|", "退出系统"}));

    // Every action lies in some menu or on the tool bar.
    QSet<QAction *> placed;
    // A std::function, because the lambda has to call itself for submenus. An entry may be a
    // button with a caption of its own that names its real action in the property "linkedAction";
    // then the real action is recorded. Without that property the cast gives null and the entry
    // counts as itself.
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
    // The check runs from the action list to the menus and not back. Separators and unlinked
    // buttons also land in the set, where they do no harm.
    for (QAction *action : form.ActionList1())
        EXPECT_TRUE(placed.contains(action)) << action->objectName().toStdString();
}

TEST(MainFormActions, ToolBarButtonsAndMenuEntriesCarryImagesOfTheIconTheme)
{
    // The icon theme name is global to the process, so it is kept here and put back at the end;
    // otherwise the tests that follow would run with the theme chosen by UseIconTheme. The inner
    // block destroys the window before the name is restored.
    const QString before = QIcon::themeName();
    zelkor::UseIconTheme();
    {
        LocalDataModule dm;
        TFrmMainForm form;
        // Two conditions, because an icon object can be non-null and still yield no picture;
        // asking for a pixmap of 22 by 22 shows that there is something to draw.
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
                // Checkable entries are passed over whatever their name is. The look entries, such
                // as dxBM_Off2007, are of that kind: ChangingTheLookWritesItAtOnce finds it
                // checked, which Qt allows only for a checkable action.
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
    // actionVisible is the state given to the listed action, nested puts it one menu deeper,
    // plainButtonToo adds an entry with no action behind it, and shown is the expected visibility
    // of the outer menu.
    struct Case {
        const char *name;
        bool actionVisible;
        bool nested;
        bool plainButtonToo;
        bool shown;
    };
    // In the last case the outer menu still has a visible entry, the plain button, and must be
    // hidden all the same: what counts is the hidden ActClientList, not the number of entries on
    // view.
    const Case cases[] = {
        {"visible action", true, false, false, true},
        {"hidden action", false, false, false, false},
        {"visible action in a nested submenu", true, true, false, true},
        {"hidden action in a nested submenu", false, true, false, false},
        {"a button without an action does not count", false, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both menus are made afresh for each case, so no visibility set by HideEmptySubmenus
        // carries over. They can live on the stack because addMenu does not take ownership of the
        // inner one.
        QMenu outer;
        QMenu inner;
        QMenu *holder = c.nested ? &inner : &outer;
        if (c.nested) {
            outer.addMenu(&inner);
            inner.menuAction()->setVisible(false);  // a nested submenu's own state is not consulted
        }
        // The same action of the form is put into one menu after another. It belongs to neither,
        // so the clear calls at the end of the case take it out without deleting it, and the next
        // case can use it again.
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
    // With "0" an operator without rights loses the tagged actions, and a menu left with none to
    // show goes too. dxBS_Classify is absent from that list, so it must hold an action without a
    // right code. With "1" the tagged actions stay on view but disabled, so no menu becomes empty
    // and the list is empty as well.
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
        // The parameter has to be stored before the session starts, since the menu rule reads it
        // at the moment it is applied and the checks below look at the state after the login.
        setParam(f, QStringLiteral("菜单控制方式"), QLatin1String(c.menuControl));
        Session s(f, c.operId, QLatin1String(c.password));
        ASSERT_TRUE(s.started);
        for (QAction *action : s.form->ActionList1()) {
            SCOPED_TRACE(action->objectName().toStdString());
            const bool tagged = TZKRMainForm::ActionTag(action) != 0;
            // Untagged actions must stay visible in all three cases. For tagged ones the answer
            // depends on the case: ActSysConfig, code 1001, is shown to operator 1, hidden from
            // operator 2 under "0", and shown but disabled under "1".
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
            // This entry stands for ActOperList, right code 1003, but shows a shorter caption. It
            // must vanish together with the action, or the menu would offer a command that the
            // operator may not use.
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
    // The login has already applied the rights when this action is added, so the rule must be run
    // again below before the new tag has an effect.
    QAction *never = s.form->AddAction(QStringLiteral("ActNeverShown"), QStringLiteral("永不显示"), -10);
    s.form->dxBS_AidFunc->addAction(never);
    s.form->ApplyMenuRights();
    // The operator here is the default one of the session, and ApplyMenuControl tests for -10
    // before it looks at the right codes, so no granted code can bring the action back. The check
    // of ActSysConfig shows that the same pass does leave a granted action visible.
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
    // Two pages: the workbench at index 0, which is always there, and the new window at index 1.
    // The count is asserted because the next line takes the page at index 1.
    ASSERT_EQ(form.cxPageControl()->count(), 2);
    QWidget *page = form.cxPageControl()->widget(1);
    EXPECT_EQ(form.cxPageControl()->tabText(1), QStringLiteral("  客户信息管理[客户一栏]  "));
    // Going back to the workbench first makes the second trigger prove something: the page must be
    // brought to the front again, not merely still be there. ActivateFormTab finds it by its key,
    // so no second window is created.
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
    // The data module has to exist before the cases are built, because the array reads the table
    // pointers from DM at once.
    LocalDataModule dm;
    struct Case {
        const char *action;
        const char *className;
        const char *kind;
        zelkor::data::MemTable *table;
        int viewMode;
        bool loadAlarms;
    };
    // The eight classification windows get a kind and a table, the other four get neither. Among
    // those four, Action6 asks for its alarms to be loaded and ActUser passes view mode 2.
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
        // A request that never set LoadAlarms gives an empty value, which reads as false, so the
        // cases without alarms also pass when the key is absent.
        EXPECT_EQ(request.extra.value(QStringLiteral("LoadAlarms")).toBool(), c.loadAlarms);
        auto *sheet = qobject_cast<zelkor::client::TMycxTabSheet *>(form.cxPageControl()->currentWidget());
        ASSERT_NE(sheet, nullptr);
        // The page's key is the class name in upper case, for example TFRM_TASKALARM for
        // TFrm_TaskAlarm. ActivateFormTab compares it exactly, so a key stored in another case
        // would open the window a second time.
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
    // Four dialogs are owned by the main window; the set-up of the call device is expected to run
    // without an owner.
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
        // A modal window runs and returns without a page, so the workbench is still the one tab.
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
        // The message is built from the caption of the action, not from the class name, and
        // comparing the whole list makes sure that exactly one box came up.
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
    // The notices are counted before and after, so that ones already in the list do not matter.
    // The two calls that follow are the two ways to close a page, the menu command and the close
    // button of the tab, and each must add one notice.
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
    // The client list was just closed at index 1, which leaves the workbench and the BUG list.
    // Opening it again gives the command for closing all windows two of them to close.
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
    // isHidden is asked, not isVisible: the window itself is never shown in this test, so
    // isVisible would be false for both bars whatever the buttons did.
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
    // The clicks below go to positions taken from the layout, so the window must be on the screen
    // before they are sent.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QMenuBar *bar = form.MainMenu();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(form.dxBS_Help->menuAction()).center());
    // The menu must have opened before the entry's rectangle is used for the second click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.dxBS_Help->isVisible(); }));
    QAction *help = nullptr;
    for (QAction *entry : form.dxBS_Help->actions())
        if (entry->text() == QStringLiteral("帮助主题"))
            help = entry;
    ASSERT_NE(help, nullptr);
    // The answerer has to stand ready before the click, because the message box is modal and the
    // click does not return until the box is closed.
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
    // The setting is looked up in the file under the fixture's home while the window is still
    // open, so a value saved only on closing would not be found. The 3 is the number that Skin
    // gives for the same choice.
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
        // The pointer is kept so that the check after the window's end can tell the same object
        // from a new one: a window that finds a context uses it and leaves it in place.
        ASSERT_NE(settings, nullptr);
        { TFrmMainForm form; }
        EXPECT_EQ(zelkor::client::PubVars, settings);
        EXPECT_NE(zelkor::client::LogData, nullptr);
        EXPECT_NE(OperData, nullptr);
        // The global name of the main window is the one that must go with the window; the other
        // three belong to the context and stay.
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
        // The login runner set above refuses, so InitApplication returns false. The context it
        // brought must still be there afterwards and goes when the window does.
        EXPECT_FALSE(form.InitApplication());
        EXPECT_NE(zelkor::client::ClientContext::Current(), nullptr);
        EXPECT_NE(DM, nullptr);
    }
    // The runner is static, so it would stay in force for later tests if it were not cleared here.
    zelkor::client::TZKRMainForm::SetLoginRunner({});
    EXPECT_EQ(zelkor::client::ClientContext::Current(), nullptr);
    EXPECT_EQ(DM, nullptr);
    // One context at a time.
    zelkor::client::ClientContext first;
    // A second context must fail in its constructor, and the failure must leave the first one
    // registered, which the next line checks.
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
    // " 30 " is trimmed to 30 seconds, 30000 ms. "2.5" is not a whole number and falls back to
    // 60000. 999999999 is cut to a day, 86400 seconds or 86400000 ms; multiplied by 1000 without
    // that limit it would not fit an int.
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
    // The panel is closed by "False"; an empty or unknown text leaves it open. The intervals
    // follow the rule of PanelRefreshIntervalMs: "45" gives 45000 ms, "x" and "0" give a minute.
    const Case cases[] = {{"60", "True", 60000, true}, {"45", "False", 45000, false}, {"x", "", 60000, true},
                          {"0", "未知", 60000, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.interval);
        ClientFixture f;
        ASSERT_TRUE(f.ok());
        // Both parameters are written before the session starts, so that they are in place when
        // the first show reads them.
        setParam(f, QStringLiteral("公告、待办、提醒事宜系统刷新间隔时间"), QLatin1String(c.interval));
        setParam(f, QStringLiteral("登录显示告示栏"), QString::fromUtf8(c.showPanel));
        Session s(f);
        ASSERT_TRUE(s.started);
        // A text is put into the panel first, so that finding it empty after the show proves it
        // was cleared.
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

// ---------------------------------------------------------------- telephony

TEST(MainFormTelephony, StartPhoneBoxReadsTheSwitchFromThePhoneSettings)
{
    struct Case {
        const char *name;
        const char *file;  // nullptr: no file
        bool on;
        const char *showCallingForm;
    };
    // The comparison is exact: "true" in lower case leaves the box off. Without a file or without
    // the key, ShowCallingForm comes out as "True".
    const Case cases[] = {
        {"no file", nullptr, false, "True"},
        {"switched on", "[CommParm]\nUsePhoneBox=True\nShowCallingForm=False\n", true, "False"},
        {"switched off", "[CommParm]\nUsePhoneBox=False\n", false, "True"},
        {"only exactly True", "[CommParm]\nUsePhoneBox=true\n", false, "True"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        // Each case has its own home directory, and the file is written there before StartPhoneBox
        // looks for it. The QFile closes at the end of its block, so the text is on disk by then.
        zelkor::client::SetClientHome(home.path());
        if (c.file) {
            QFile ini(home.path() + QStringLiteral("/PhoneBoxParm.ini"));
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write(c.file);
        }
        std::vector<bool> device;
        // The hook takes the place of the device and notes what it is told. It is static and holds
        // a reference to a variable of this case, so it must be cleared before the case ends.
        TFrmMainForm::SetPhoneDeviceHook([&device](TFrmMainForm &, bool use) { device.push_back(use); });
        {
            TFrmMainForm form;
            form.SetStatusPanel(5, QStringLiteral("设备已连接"));
            form.StartPhoneBox();
            // With the box on, the text in the panel stays; with it off, the panel is cleared.
            EXPECT_EQ(form.StatusPanelText(5).isEmpty(), !c.on);
            // The hook is called once in each case, also when the box is off, so the device side
            // learns of both states.
            EXPECT_EQ(device, std::vector<bool>{c.on});
            EXPECT_EQ(form.ShowCallingForm, QLatin1String(c.showCallingForm));
        }
        TFrmMainForm::SetPhoneDeviceHook({});
        // The home is global and the temporary directory is deleted at the end of the case, so the
        // path must not stay set.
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
    // The handler is called directly instead of waiting for the timer. It must stop the timer
    // itself, or the same call would be announced again on the next tick.
    form.TimercallTimer();
    EXPECT_FALSE(form.Timercall->isActive());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isVisible());
    form.ShowCallingWindow(QStringLiteral("02012345678"));
    form.ShowCallingWindow(QStringLiteral("  "));
    EXPECT_EQ(creations, 1);
    // The first call came through the timer and reaches the window as ShowIncomingCall; the two
    // later ones went through ShowCallingWindow. The number of blanks is replaced by the text 新来电.
    EXPECT_EQ(made->calls, (QStringList{"ShowIncomingCall:13800000001", "ShowCall:02012345678", "ShowCall:新来电"}));
    made->close();  // frees itself; the next call makes a new one
    // The closed window is deleted by a posted event, and no event loop runs here to deliver it,
    // so it is sent by hand. After that the form must no longer hold the old pointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    form.ShowCallingWindow(QStringLiteral("13800000002"));
    EXPECT_EQ(creations, 2);
    // The factory has overwritten the pointer, so this is the second window; the first is already
    // gone.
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
    // The label shows the number trimmed, while the property CallNumber keeps it as it came: "
    // 02012345678 " stays with its blanks. A number of blanks alone gives the general texts and an
    // empty property.
    const Case cases[] = {
        {"13800000001", "王五", "来电号码：13800000001", "王五", "13800000001"},
        {" ", "", "您有新来电！", "双击可打开来电弹屏窗口", ""},
        {" 02012345678 ", " 赵六 ", "来电号码：02012345678", "赵六", " 02012345678 "},
    };
    TFrmMainForm form;
    // "False" makes the timer's handler show the toast. The test before this one leaves the field
    // as it is and gets the calling window from the same handler.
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
    // The notice is meant for one tick, so the handler stops its timer.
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
    // A login for operator 2 is prepared, and the boxes are answered with Yes, so nothing but the
    // open window can stop the change.
    s.thenLogIn(2, QStringLiteral("secret"));
    BoxAnswerer answer(QMessageBox::Yes);
    s.form->FindAction(QStringLiteral("ActLogin"))->trigger();
    // Only the refusal appears and not the question whether to log out, so the open windows are
    // checked first.
    EXPECT_EQ(answer.texts, QStringList{"更换操作员前，请先关闭已打开的窗口"});
    EXPECT_EQ(s.loginCount(), 1);
    EXPECT_EQ(OperData->OperID, 1);
    // The session is untouched by the refusal: operator 1 is still in and the events of the server
    // still arrive.
    EXPECT_TRUE(DM->ServerEventsActive());
}

TEST(MainFormOperator, ChangingTheOperatorLogsTheNewOneIn)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    Session s(f);
    ASSERT_TRUE(s.started);
    // The parameter is changed after the first login, so the panel can be hidden at the end only
    // if the change of operator reads it again.
    setParam(f, QStringLiteral("登录显示告示栏"), QStringLiteral("False"));
    s.thenLogIn(2, QStringLiteral("secret"));
    {
        // The answer No must leave all as it was. This answerer lives in its own block so that it
        // is gone before the one that says Yes takes over.
        BoxAnswerer no(QMessageBox::No);
        s.form->FindAction(QStringLiteral("ActLogin"))->trigger();
        EXPECT_EQ(no.texts, QStringList{"您真的注销当前操作员（管理员）吗？"});
        EXPECT_EQ(s.loginCount(), 1);
    }
    // The session id is kept before the change, to show afterwards that the new operator got a
    // session of his own.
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
    // The button on the tool bar is a separate QAction with the caption of its own, found by the
    // name ActLogin_Link; the click goes to the widget the tool bar made for it.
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
    // Ordering by LOGID puts the rows in the order they were written, so the first login must come
    // before the second.
    ASSERT_TRUE(zelkor::client::OpenTableBySQL(
        QStringLiteral("SELECT OPERID, OPERNOTE FROM OPERLOGINFO ORDER BY LOGID"), &table));
    QStringList rows;
    for (int r = 0; r < table.rowCount(); ++r)
        rows << QStringLiteral("%1 %2").arg(table.value(r, 0).toInt()).arg(table.value(r, 1).toString());
    const QString entry = QStringLiteral("进入") + s.form->windowTitle();
    // The whole log is compared as one text, so an extra row would fail the test as well as a
    // missing one: "1 进入…|2 进入…", with the window's title after 进入.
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
    // The flags start with the value that fails, so the test does not pass if the login runner is
    // never called.
    bool birthdayTimerActive = true;
    bool channelOpenedByTick = true;
    // This runner replaces the session's own and runs at the point where the old operator is out
    // and the new one not yet in. The state is noted here and checked after the change, then the
    // runner logs operator 2 in.
    TZKRMainForm::SetLoginRunner([&](QWidget *) {
        panelTimerActive = s.form->RightPanel->T_ResfreshUI->isActive();
        birthdayTimerActive = s.form->T_RemBirth->isActive();
        // Both handlers are called by hand, as a tick already under way would do. They must return
        // before they touch the server, which ChannelActive shows, since a call would open the
        // channel.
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
    // The log file may be absent, which means that no error was written. If it exists, it must
    // hold no message about a session.
    if (log.open(QIODevice::ReadOnly))
        EXPECT_FALSE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("会话"))) << "a call was made without a session";
    // The new operator's panel comes at once and the timer runs again.
    EXPECT_EQ(OperData->OperID, 2);
    EXPECT_TRUE(s.form->RightPanel->T_ResfreshUI->isActive());
    // After a change of operator the lists are loaded without waiting for a tick, unlike at the
    // first show, where the panel stays empty until then.
    EXPECT_TRUE(s.form->RightPanel->dtForDoSth->isOpen());

    // The disconnected state stops the panel's timer too.
    f.server().core().closeSequence();
    // The loss of the connection reaches the window through events, so the test waits for it
    // before it looks at the timer.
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
        // The normal text starts with a blank and the one for the lost connection does not; both
        // are compared exactly.
        EXPECT_EQ(s.form->StatusPanelText(1), QStringLiteral(" 连接状态：正常"));
        // Two causes must lead to the same display: a server that ends for all, and one that stays
        // up but drops this session by its id.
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
    // The notice for the other session is sent first, so by the time the one for this session has
    // come, the foreign one has had its chance to appear.
    f.server().core().sendNotice(QStringLiteral("{00000000-0000-0000-0000-0000000000AB}"), QStringLiteral("0"),
                                 QStringLiteral("给别的会话"));
    f.server().core().sendNotice(DM->LoginOperInfo().SessionID, QStringLiteral("0"), QStringLiteral("给主窗口的通知"));
    ASSERT_TRUE(ClientFixture::waitFor([] { return NoticeTexts().contains(QStringLiteral("给主窗口的通知")); }));
    // The condition is never true, so this uses up its limit of 300 and gives a late notice time
    // to arrive before the check that none did.
    ClientFixture::waitFor([] { return false; }, 300);
    EXPECT_FALSE(NoticeTexts().contains(QStringLiteral("给别的会话")));
}

} // namespace mainform_test
