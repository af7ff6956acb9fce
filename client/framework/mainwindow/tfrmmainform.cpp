// The client's main window: menus, tool bar, module windows, the right-hand
// panel, birthdays, incoming calls and the change of operator.
#include "client/framework/mainwindow/tfrmmainform.h"

#include "client/framework/data/actionguard.h"
#include "client/framework/data/clienthome.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/mainwindow/mainrightpanel.h"
#include "client/framework/data/globals.h"
#include "client/framework/mainwindow/mainpanelqueries.h"
#include "client/framework/mainwindow/reminderduequery.h"
#include "client/framework/data/paramboolean.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/mainwindow/tabhost.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/tlogdata.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/data/tpubvars.h"
#include "client/framework/data/tzkrparams.h"
#include "client/framework/dialogs/tfrmlogin.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "common/widgetplacement.h"
#include "platform/data/memtable.h"
#include "platform/data/memtablemodel.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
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
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace zelkor::client {

// Adds the workbench tab, the right-hand panel and the timers to the base window, and handles the
// commands behind its tabs, logins, birthdays and incoming calls. The first show starts the timers
// that read the server; a lost connection or a change of operator stops them, and a successful
// login starts the panel's refresh again. Module windows are created by class name through the
// FormRegistry, while the customer and telephony modules plug in through two hooks kept outside
// the window. The pointer declared here is set by the constructor and cleared by the destructor.
TFrmMainForm *FrmMainForm = nullptr;

namespace {


// A static inside the function is built at its first use, so a module can install its hooks before
// a main window exists, and they outlive the window. Until then both functions are empty, which
// CheckBirthdays tests for.
TFrmMainForm::BirthdayHooks &birthdayHooks()
{
    static TFrmMainForm::BirthdayHooks hooks;
    return hooks;
}

// Kept the same way as the birthday hooks. An empty hook tests false, and StartPhoneBox then makes
// no call.
TFrmMainForm::PhoneDeviceHook &phoneDeviceHook()
{
    static TFrmMainForm::PhoneDeviceHook hook;
    return hook;
}

// The minimum width keeps room for a figure even while the text is empty, as it is for all labels
// the workbench creates.
QWidget *figureLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setMinimumWidth(40);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}
} // namespace

// Replaces both functions at once: one left unset in the new value also removes the one installed
// earlier. The hooks are looked up at each check, so the change counts from the next
// CheckBirthdays.
void TFrmMainForm::SetBirthdayHooks(BirthdayHooks hooks)
{
    birthdayHooks() = std::move(hooks);
}

// Only stores the hook. The device is first touched when StartPhoneBox runs, so a hook set after
// that waits for its next call.
void TFrmMainForm::SetPhoneDeviceHook(PhoneDeviceHook hook)
{
    phoneDeviceHook() = std::move(hook);
}

// The base constructor has already made the tab host, the right-hand pane and the status bar that
// the steps here fill.
TFrmMainForm::TFrmMainForm(QWidget *parent) : TZKRMainForm(parent)
{
    setObjectName(QStringLiteral("FrmMainForm"));
    setWindowTitle(QStringLiteral("Zelkor客户管理系统"));
    // Set before the window is filled, so that code reached from the steps below already finds it.
    FrmMainForm = this;
    createActions();
    createMenus();
    createToolBar();
    cxTabSheet1 = createWorkbench();
    // The workbench has to be page 0: closing all windows stops at the last remaining page, and
    // ActLoginExecute takes a count above one to mean that module windows are open.
    cxPageControl()->insertTab(0, cxTabSheet1, QStringLiteral("工作台"));
    cxPageControl()->setCurrentIndex(0);
    // This gives the workbench a close button too; cxPageControlCanClose refuses that press.
    cxPageControl()->setTabsClosable(true);
    connect(cxPageControl(), &QTabWidget::tabCloseRequested, this,
            [this](int index) { RunAction(QStringLiteral("关闭窗口"), [this, index] { cxPageControlCanClose(index); }); });
    // The index of the signal is not used: the first press of a double-click has already made the
    // tab under the mouse the current one.
    connect(cxPageControl(), &QTabWidget::tabBarDoubleClicked, this,
            [this] { RunAction(QStringLiteral("关闭窗口"), [this] { dxBM_CloseCurFrmClick(); }); });
    createRightPanel();
    createTimers();
    // A card or dialog that lost its connection offers this login again.
    SetLogInAgain([this] { return LogInAgain(); }, [this] { return OperatorName(); });
}

void TFrmMainForm::createRightPanel()
{
    // Created without a parent; setWidget below hands it to the scroll area, which belongs to
    // pnlRight, so the panel is destroyed with the window.
    RightPanel = new MainRightPanel;
    connect(RightPanel, &MainRightPanel::birthdayReminderRequested, this,
            [this] { RunAction(QStringLiteral("生日提醒"), [this] { spRemBirthClick(); }); });
    // The boxes keep readable heights on a short screen; the panel scrolls instead of squeezing them.
    auto *scroll = new QScrollArea(pnlRight());
    scroll->setObjectName(QStringLiteral("pnlRightScroll"));
    // Lets the panel follow the width of the pane; when the height falls below the panel's
    // minimum, the vertical scroll bar takes over.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(RightPanel);
    auto *layout = new QVBoxLayout(pnlRight());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

TFrmMainForm::~TFrmMainForm()
{
    // If another main window has been built since, the pointer is that window's and must stay.
    if (FrmMainForm == this)
        FrmMainForm = nullptr;
    // The callbacks given in the constructor capture this window, so the login offer is withdrawn
    // before the window is gone.
    SetLogInAgain({});
}

// ---------------------------------------------------------------- opening windows

void TFrmMainForm::OpenTab(const QString &className, const QString &caption, const WindowRequest &request)
{
    // Tabs are keyed by the upper-case name, so a class name written in another case still finds
    // its open tab. The registry is asked with the name as given.
    const QString key = className.toUpper();
    // A tab that is already open is only brought to the front; the new request is not passed to
    // it.
    if (ActivateFormTab(key, cxPageControl()))
        return;
    // Asked before creation, so that a missing module gets its own message and is not reported as
    // a failure to open.
    if (!FormRegistry::HasTab(className)) {
        FormRegistry::ShowNotAvailable(caption);
        return;
    }
    try {
        // Remembers whether the running action had met the loss before this window was created.
        // Only a change from false to true means that this window's own first read failed; if it
        // was already true, no undo is registered here.
        const bool metBefore = ActionMetLostConnection();
        if (QWidget *form = FormRegistry::CreateTab(className, request)) {
            ShowFormInTab(key, form, cxPageControl(), true, -1);
            // Its first read met the lost connection: the window shows no rows
            // and perhaps no columns. When the press runs again after the
            // login, the window opens anew and reads with the server.
            if (!metBefore && ActionMetLostConnection()) {
                // The user may close the window before the action runs again. The guarded pointer
                // is then null and the loop below ends at once.
                const QPointer<QWidget> opened = form;
                UndoBeforeRunAgain([this, opened] {
                    // The tab is looked up by its window and not by a stored index, because other
                    // tabs may have been closed or opened meanwhile.
                    for (int i = 0; opened && i < cxPageControl()->count(); ++i) {
                        auto *sheet = qobject_cast<TMycxTabSheet *>(cxPageControl()->widget(i));
                        if (sheet && sheet->ControlForm() == opened)
                            CloseFormTab(cxPageControl(), i);
                    }
                });
            }
        }
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("打开「%1」窗口").arg(caption), error, FailureAudience::User);
    }
}

std::optional<int> TFrmMainForm::OpenModal(const QString &className, const QString &caption, QWidget *owner,
                                           const WindowRequest &request)
{
    return FormRegistry::RunModalOrSayNotAvailable(className, caption, owner, request);
}

// ---------------------------------------------------------------- tabs

void TFrmMainForm::dxBM_CloseAllFrmClick()
{
    // Closes from the back, so page 0 is never touched. With four tabs it closes 3, 2 and 1 and
    // stops at a count of one.
    while (cxPageControl()->count() > 1) {
        const int last = cxPageControl()->count() - 1;
        // The count shows whether the close removed a tab. Without the fallback below, a page that
        // stays would keep this loop running for ever.
        const int before = cxPageControl()->count();
        CloseFormTab(cxPageControl(), last);
        if (cxPageControl()->count() == before)  // a page that hosts no window stays
            cxPageControl()->removeTab(last);
    }
}

void TFrmMainForm::dxBM_CloseCurFrmClick()
{
    // With no page the current index is -1, which the called method ignores.
    cxPageControlCanClose(cxPageControl()->currentIndex());
}

// Despite its name this does not only answer whether a tab can close: it closes it, or tells the
// user why not.
void TFrmMainForm::cxPageControlCanClose(int index)
{
    if (index < 0)
        return;
    // Compared by widget and not by index 0, so the test holds wherever the workbench stands.
    if (cxPageControl()->widget(index) == cxTabSheet1) {
        ShowMsg(QStringLiteral("系统功能导航窗不能关闭"), 1);
        return;
    }
    CloseFormTab(cxPageControl(), index);
}

// ---------------------------------------------------------------- commands

void TFrmMainForm::ActChangeSkin(QAction *button)
{
    // The style number travels in the action's tag. Office 2007 carries 3: the skin is applied
    // with 3 and "3" is saved, which InitApplication reads back at the next start.
    const int style = ActionTag(button);
    if (DM)
        DM->ApplySkin(style);
    // Keeps the chosen entry marked even if it was the checked one before; the exclusive group
    // clears the others.
    button->setChecked(true);
    if (!PubVars)
        return;
    // Changed in memory first, so a failed save is reported but the running client keeps the
    // chosen style.
    PubVars->DispStyle = QString::number(style);
    try {
        PubVars->WriteSetting(QStringLiteral("SKIN"), QStringLiteral("DispStyle"), QString::number(style));
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("保存界面风格"), error, FailureAudience::User);
    }
}

// The help was a Windows help file, which has no viewer here; none ships.
void TFrmMainForm::ActHelpExecute()
{
    ShowInfo(QStringLiteral("本系统在Linux上不提供帮助主题，帮助不可用。"));
}

void TFrmMainForm::ActLoginExecute()
{
    // Open module windows hold the present operator's data, so another operator may log in only
    // when the workbench alone is left.
    if (cxPageControl()->count() > 1) {
        // After a lost connection the same operator comes back to his open windows.
        if (DM && DM->Disconnected()) {
            // A refusal here changes nothing: the client stays disconnected and its windows stay
            // open.
            if (ShowQuestion(LogInAgainQuestionFor(OperatorName())))
                LogInAgain();
            return;
        }
        ShowInfo(QStringLiteral("更换操作员前，请先关闭已打开的窗口"));
        return;
    }
    const QString name = OperData ? OperData->OperName : QString();
    if (!ShowQuestion(QStringLiteral("您真的注销当前操作员（%1）吗？").arg(name)))
        return;
    // Nothing reads the server while nobody is logged in.
    StopServerTimers();
    // The old session is given up before the login dialog appears, so a cancelled login cannot
    // fall back to it.
    LeaveSession();
    // No operator is passed, so DoLogin accepts whoever logs in, unlike LogInAgain.
    if (!DoLogin()) {
        // A cancelled login ends the program, without a question or a log row.
        m_terminating = true;
        // Both flags have to be set before close(), because closeEvent runs inside that call and
        // reads them.
        exitWithoutQuestion = true;
        close();
        // Closing this window alone need not end the event loop while other windows are open, so
        // the program is told to quit.
        QCoreApplication::quit();
        return;
    }
    // The new operator's entry row, as at the first login.
    WriteEntryLog(true);
    afterLogin();
}

// Unlike a change of operator, this keeps the tabs open, accepts only the operator they belong to
// and writes no entry row to the log.
bool TFrmMainForm::LogInAgain()
{
    // After a failed login the refresh stays stopped; only afterLogin starts it again.
    StopServerTimers();
    // Returns at once when the channel is already down. If only the session was lost, the channel
    // is still active and is closed here before the new login.
    LeaveSession();
    // A cancelled or refused login leaves the client disconnected, its windows as they are.
    if (!DoLogin(OperData ? std::optional<int>(OperData->OperID) : std::nullopt))
        return false;
    afterLogin();
    // Windows whose rows the lost session left behind read them again.
    LoggedInAgainEvents::Instance().Announce();
    return true;
}

QString TFrmMainForm::OperatorName() const
{
    if (!OperData)
        return QString();
    // Asked by id, so a changed name is still found. Without an answer the name loaded at login is
    // used.
    if (const std::optional<QString> now = TFrmLogin::NameOnServer(OperData->OperID))
        return *now;
    return OperData->OperName;
}

// Shared by both ways of logging in while the window is open. T_RemBirth is not started here, so
// this path brings no new automatic birthday check.
void TFrmMainForm::afterLogin()
{
    // False selects the rule for a window already on screen, under which the parameter can open
    // the panel as well as collapse it.
    applyPanelParameter(false);
    // The new operator's panel at once, not the last one's until the next tick.
    RightPanel->StartRefresh();
    // Runs one tick by hand instead of waiting for the refresh interval to pass.
    RightPanel->T_ResfreshUITimer();
}

void TFrmMainForm::AfterConnectionLost()
{
    // The base calls this after the status bar has turned to disconnected. The panel would
    // otherwise go on reading a server that no longer answers.
    StopServerTimers();
}

void TFrmMainForm::closeEvent(QCloseEvent *event)
{
    // Set only after a cancelled change of operator. The session has already been left, so the
    // base's question and its exit row are both skipped.
    if (m_terminating) {
        event->accept();
        return;
    }
    TZKRMainForm::closeEvent(event);
}

// ---------------------------------------------------------------- showing

void TFrmMainForm::FormShow()
{
    // The base calls FormShow for the first show only, so hiding and showing the window again does
    // not start the timers or the phone device a second time.
    StartPanelRefresh();
    applyPanelParameter(true);
}

// "登录显示告示栏": at the first show only false collapses the panel; after a
// change of operator true opens it and false collapses it. Empty or
// unreadable values leave it as it is.
void TFrmMainForm::applyPanelParameter(bool atShow)
{
    TZKRParams params;
    const std::optional<bool> open = ParseParamBoolean(params.GetParamStr(QStringLiteral("登录显示告示栏")));
    // Without a readable value nothing changes, and true at the first show needs no action. What
    // remains is false at either time, or true after a login, which reopens a panel that was
    // collapsed.
    if (!open || (atShow && *open))
        return;
    pnlRight()->setVisible(*open);
}

void TFrmMainForm::StartPanelRefresh()
{
    RightPanel->StartRefresh();
    // The handler stops this timer at its first tick, so each start gives one check, about a
    // second later.
    T_RemBirth->start();
    StartPhoneBox();
}

// Timercall and TimerShowMsg are left running, so a call or notice already announced still
// appears.
void TFrmMainForm::StopServerTimers()
{
    RightPanel->StopRefresh();
    T_RemBirth->stop();
}

// ---------------------------------------------------------------- workbench and panel

QWidget *TFrmMainForm::createWorkbench()
{
    // A fixed layout: the live workbench is the 工作台 tab of its module. The
    // page scrolls rather than squeezing its boxes on a short window.
    auto *scroll = new QScrollArea;
    // The scroll area, not the page inside it, is the tab's widget. It is what
    // cxPageControlCanClose compares with.
    scroll->setObjectName(QStringLiteral("cxTabSheet1"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("WorkbenchPage"));
    scroll->setWidget(page);
    auto *layout = new QGridLayout(page);

    auto *week = new QGroupBox(QStringLiteral("本周统计"), page);
    auto *weekLayout = new QFormLayout(week);
    for (const char *figure : {"新增用户数", "新增联系记录", "优质客户数目", "上门服务", "远程服务"})
        weekLayout->addRow(QString::fromUtf8(figure), figureLabel(QString(), week));
    // The week box spans rows 0 and 1 of the left column, beside the two chance boxes stacked in
    // the right one. The work view below fills row 2 across both columns.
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
        table->setMinimumHeight(120);
        workLayout->addWidget(table);
    }
    layout->addWidget(work, 2, 0, 1, 2);
    // Only the row of the work view takes spare height; the boxes above keep theirs.
    layout->setRowStretch(2, 1);
    return scroll;
}

// Creates the timers without starting them. Each handler stops its own timer first, so the
// interval serves as a delay: a call appears about two seconds after Timercall is started.
void TFrmMainForm::createTimers()
{
    // The tick is a pointer to a member function, so the three timers share one way of creation
    // and one guard around their work.
    const auto timer = [this](const char *name, int interval, const QString &purpose, void (TFrmMainForm::*tick)()) {
        auto *t = new QTimer(this);
        t->setObjectName(QLatin1String(name));
        t->setInterval(interval);
        // Purpose and tick are captured by value because the connection outlives this call.
        connect(t, &QTimer::timeout, this, [this, purpose, tick] { RunBackground(purpose, [this, tick] { (this->*tick)(); }); });
        return t;
    };
    T_RemBirth = timer("T_RemBirth", 1000, QStringLiteral("检查客户生日"), &TFrmMainForm::T_RemBirthTimer);
    Timercall = timer("Timercall", 2000, QStringLiteral("显示来电"), &TFrmMainForm::TimercallTimer);
    TimerShowMsg = timer("TimerShowMsg", 1000, QStringLiteral("显示提示"), &TFrmMainForm::TimerShowMsgTimer);
}

// ---------------------------------------------------------------- birthdays

void TFrmMainForm::CheckBirthdays(bool manual)
{
    const BirthdayHooks &hooks = birthdayHooks();
    QString visibility;
    // An installed visibility rule takes precedence over right 9011: its text limits the counts,
    // so the right is not tested here.
    if (hooks.VisibilityClause) {
        visibility = hooks.VisibilityClause();
    } else if (!OperData || !OperData->HasRight(QStringLiteral("9011"))) {
        // Without the customer module's visibility rule only operators who see every customer can be counted.
        if (manual)
            FormRegistry::ShowNotAvailable(QStringLiteral("生日提醒"));
        return;
    }
    // Read once, so that all three counts refer to the same day even if midnight passes between
    // the queries.
    const QDate today = QDate::currentDate();
    int counts[3] = {0, 0, 0};
    // The position links window and count: 0 is today, 1 tomorrow and 2 the next seven days, in
    // the order the toast expects.
    const BirthdayWindow windows[3] = {BirthdayWindow::Today, BirthdayWindow::Tomorrow, BirthdayWindow::NextSevenDays};
    for (int i = 0; i < 3; ++i) {
        // The three queries share the table dtTemp, so each count is taken out before the next
        // query replaces the rows. A count that cannot be read stays 0 and the others are still
        // tried.
        if (OpenTableBySQL(BuildBirthdayCountQuery(windows[i], today, visibility), DM->dtTemp) && !DM->dtTemp->isEmpty()) {
            DM->dtTemp->first();
            counts[i] = DM->dtTemp->value(QStringLiteral("NCOUNT")).toInt();
        }
    }
    // One count above zero is enough: 0, 0 and 4 still bring the notice, with all three numbers.
    if (counts[0] > 0 || counts[1] > 0 || counts[2] > 0) {
        if (hooks.ShowBirthdayToast)
            hooks.ShowBirthdayToast(counts[0], counts[1], counts[2]);
        else if (manual)
            FormRegistry::ShowNotAvailable(QStringLiteral("生日提醒"));
        return;
    }
    // Only a check the user asked for reports that there is nothing; the automatic one stays
    // silent.
    if (manual)
        ShowMsg(QStringLiteral("无生日提醒信息"), 1);
}

void TFrmMainForm::T_RemBirthTimer()
{
    // Stopped before the queries, so a slow check is not started again by the next tick.
    T_RemBirth->stop();
    // When the server cannot be read at this moment the check is dropped, not repeated, until the
    // timer is started again.
    if (MainRightPanel::ServerReadable())
        CheckBirthdays(false);
}

void TFrmMainForm::spRemBirthClick()
{
    CheckBirthdays(true);
}

// ---------------------------------------------------------------- telephony

void TFrmMainForm::StartPhoneBox()
{
    // The path is joined without a separator, so ClientHome() has to end with one.
    QSettings ini(ClientHome() + QStringLiteral("PhoneBoxParm.ini"), QSettings::IniFormat);
    // The comparison is exact: "true", "1" or a missing entry all leave the device off.
    const bool usePhoneBox = ini.value(QStringLiteral("CommParm/UsePhoneBox")).toString() == QLatin1String("True");
    // A missing entry selects the incoming-call window, the same default as the field has.
    ShowCallingForm = ini.value(QStringLiteral("CommParm/ShowCallingForm"), QStringLiteral("True")).toString();
    if (!usePhoneBox)
        SetStatusPanel(5, QString());
    // Called when the device is switched off as well, so that the hook can close one that is open.
    if (phoneDeviceHook())
        phoneDeviceHook()(*this, usePhoneBox);
}

void TFrmMainForm::TimercallTimer()
{
    // The number and name are read at the tick and not at the start, so a call arriving within the
    // delay replaces the one before it.
    Timercall->stop();
    if (ShowCallingForm == QLatin1String("True"))
        ShowCallingWindow(IncomingNumber);
    else
        ShowCallToast(IncomingNumber, IncomingName);
}

void TFrmMainForm::TimerShowMsgTimer()
{
    // One notice for each start; the text is whatever PendingNotice holds at this moment.
    TimerShowMsg->stop();
    ShowMsg(PendingNotice, 1);
}

void TFrmMainForm::ShowCallingWindow(const QString &number)
{
    // The guarded pointer becomes null when the window is destroyed, so a later call opens a new
    // one instead of reaching a dead window.
    if (m_calling) {
        const QString shown = number.trimmed().isEmpty() ? QStringLiteral("新来电") : number;
        // Called by name, so this class needs no header of the telephony module. The method must
        // be a slot or invokable and take one QString.
        QMetaObject::invokeMethod(m_calling, "ShowCall", Q_ARG(QString, shown));
        return;
    }
    const QString className = QStringLiteral("TFrmCalling");
    if (!FormRegistry::HasTab(className)) {
        // A corner notice: a box would stop the user in the middle of a call.
        ShowMsg(FormRegistry::NotAvailableText(QStringLiteral("来电弹屏")), 1);
        return;
    }
    // Declared outside the try block so that the handler can delete a window that was created but
    // could not be shown.
    QWidget *window = nullptr;
    try {
        window = FormRegistry::CreateTab(className, {});
        if (!window)
            return;
        // Stored before the window is shown, so a call arriving meanwhile is added to it and does
        // not open a second one.
        m_calling = window;
        window->show();
        QMetaObject::invokeMethod(window, "ShowIncomingCall", Q_ARG(QString, number));
        window->raise();
        window->activateWindow();
    } catch (const std::exception &error) {
        // A call is no action of the user's: the log says why no window came up.
        ReportFailure(QStringLiteral("打开来电弹屏"), error, FailureAudience::Log);
        // Deleting also clears m_calling, so the next call starts afresh. If creation itself
        // threw, the pointer is null and this does nothing.
        delete window;
    }
}

void TFrmMainForm::ShowCallToast(const QString &number, const QString &name)
{
    // The toast is created at the first call and reused, with its texts replaced, for as long as
    // it exists.
    if (!m_callMsg) {
        const QString className = QStringLiteral("TFrmCallMsg");
        if (!FormRegistry::HasTab(className)) {
            ShowMsg(FormRegistry::NotAvailableText(QStringLiteral("来电提示")), 1);
            return;
        }
        try {
            m_callMsg = FormRegistry::CreateTab(className, {});
        } catch (const std::exception &error) {
            ReportFailure(QStringLiteral("打开来电提示"), error, FailureAudience::Log);
            return;
        }
        if (!m_callMsg)
            return;
    }
    try {
        const QString trimmed = number.trimmed();
        // The property keeps the number as it arrived and the label shows it trimmed: " 123 " is
        // stored with its spaces and displayed as 123. A number of blanks only is stored as empty.
        m_callMsg->setProperty("CallNumber", trimmed.isEmpty() ? QString() : number);
        // The labels are found by object name; one that the toast does not have is simply skipped.
        if (auto *phone = m_callMsg->findChild<QLabel *>(QStringLiteral("lbCall_Phone")))
            phone->setText(trimmed.isEmpty() ? QStringLiteral("您有新来电！") : QStringLiteral("来电号码：") + trimmed);
        if (auto *linkName = m_callMsg->findChild<QLabel *>(QStringLiteral("lbLinkName")))
            linkName->setText(name.trimmed().isEmpty() ? QStringLiteral("双击可打开来电弹屏窗口") : name.trimmed());
        m_callMsg->show();
        m_callMsg->raise();
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("显示来电提示"), error, FailureAudience::Log);
        // This empties m_callMsg as well, so the next call builds a new toast instead of reusing
        // one that failed.
        delete m_callMsg;
    }
}

} // namespace zelkor::client
