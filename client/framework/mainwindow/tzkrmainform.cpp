// The base of the client's main window: start-up, login, rights, status bar, tabs.
#include "client/framework/mainwindow/tzkrmainform.h"
#include "common/applicationtitle.h"

#include "client/framework/controls/colortext.h"
#include "client/framework/data/actionguard.h"
#include "client/framework/data/clientcontext.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/mainwindow/menurights.h"
#include "client/framework/mainwindow/tabhost.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/tlogdata.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/data/tpubvars.h"
#include "client/framework/data/tzkrparams.h"
#include "common/messagebox.h"
#include "common/textfuncs.h"
#include "common/uilook.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QLabel>
#include <QPainter>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QScreen>
#include <QScopedValueRollback>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace zelkor::client {

namespace {
// Builds the frame of the main window and carries a session from login to exit. InitApplication
// makes sure a client context exists, loads the settings and calls DoLogin, which runs the login
// function stored here and then fills the status bar, loads the operator's rights and opens the
// shared tables. LeaveSession takes the connection down again, before another login or after a
// refused one. The first show calls FormShow, where the derived window starts its own work, and
// the connection state shown in the status bar follows each login, logout and loss.
TZKRMainForm::LoginRunner &loginRunner()
{
    static TZKRMainForm::LoginRunner runner;
    return runner;
}

// A panel of the status bar: at least its design width and wider for a longer
// text while the bar has room; on a narrow bar it cuts its text with "…"
// (the whole text in its tip) instead of running into the next panel.
class StatusPanelLabel : public QLabel
{
public:
    StatusPanelLabel(int designWidth, QWidget *parent) : QLabel(parent), m_designWidth(designWidth)
    {
        setMinimumWidth(designWidth);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    // A label normally asks for room for its whole text, so one long name would widen the minimum
    // of the bar. Only the height is taken from the label; the width stays the design width.
    QSize minimumSizeHint() const override
    {
        return {m_designWidth, QLabel::minimumSizeHint().height()};
    }
    // The tip is set each time, because whether the text will be cut is known only when it is
    // painted.
    void setPanelText(const QString &text)
    {
        setText(text);
        setToolTip(text.trimmed());
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        const QString full = text();
        const QRect area = contentsRect().adjusted(margin(), 0, -margin(), 0);
        // A text that fits comes back unchanged, so comparing the two tells whether anything was
        // cut.
        const QString shown = fontMetrics().elidedText(full, Qt::ElideRight, area.width());
        if (shown == full) {
            QLabel::paintEvent(event);
            return;
        }
        // Draws only the frame. The label's own painting would put the full text underneath the
        // shortened one.
        QFrame::paintEvent(event);
        QPainter painter(this);
        // Uses the palette's text colour, so the red of a lost connection also shows on a panel
        // whose text is cut.
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(area, int(alignment()), shown);
    }

private:
    int m_designWidth;
};

// Without an AM/PM mark "hh" counts from 00 to 23, so two in the afternoon reads 14. The length is
// constant and matches the sample the clock panel is measured with.
QString nowText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}
} // namespace

// Has to be called before InitApplication: without a runner DoLogin reports a failed login. The
// runner receives the window and returns whether the login succeeded.
void TZKRMainForm::SetLoginRunner(LoginRunner runner)
{
    loginRunner() = std::move(runner);
}

TZKRMainForm::TZKRMainForm(QWidget *parent) : TZKRForm(parent)
{
    // Makes this a window of its own even when a parent is given.
    setWindowFlags(Qt::Window);
    setBorderStyle(BorderStyle::Sizeable);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_menuBar = new QMenuBar(this);
    m_menuBar->setFont(SongFont(12));
    layout->setMenuBar(m_menuBar);
    m_toolBar = new QToolBar(this);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolBar->setIconSize(QSize(22, 22));
    layout->addWidget(m_toolBar);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_pageControl = new QTabWidget(m_splitter);
    m_pageControl->setObjectName(QStringLiteral("cxPageControl"));
    m_pnlRight = new QWidget(m_splitter);
    m_pnlRight->setObjectName(QStringLiteral("pnlRight"));
    m_splitter->addWidget(m_pageControl);
    m_splitter->addWidget(m_pnlRight);
    // Extra width goes to the tabs; the right-hand pane keeps its own when the window grows.
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    m_splitter->setSizes({800, 200});
    layout->addWidget(m_splitter, 1);

    m_statusBar = new QStatusBar(this);
    // Together narrower than 1024 pixels, so the bar fits the smallest window;
    // the phone device's state and the clock as wide as their longest texts.
    const auto textWidth = [this](const QString &text) { return fontMetrics().horizontalAdvance(text) + 10; };
    const int widths[kStatusPanels] = {180, 120, 150, 130, 10, textWidth(QStringLiteral("来电设备：设备已拔出")),
                                       textWidth(QStringLiteral("当前时间：0000-00-00 00:00:00"))};
    // The index is the number that callers of SetStatusPanel use: 0 server, 1 connection state, 2
    // account, 3 operator, 4 filler, 5 phone device, 6 clock.
    for (int i = 0; i < kStatusPanels; ++i) {
        auto *panel = new StatusPanelLabel(widths[i], m_statusBar);
        if (i == 3 || i == 5 || i == 6)
            panel->setAlignment(Qt::AlignCenter);
        if (i == 1)
            panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        // Only the empty panel 4 stretches, which pushes the phone state and the clock to the
        // right edge.
        m_statusBar->addWidget(panel, i == 4 ? 1 : 0);
        m_panels << panel;
    }
    m_panels[1]->setText(QStringLiteral(" 连接状态：正常"));
    layout->addWidget(m_statusBar);

    m_tabCloseTimer = new QTimer(this);
    // One millisecond is enough: the tick can come only after control has returned to the event
    // loop, and so after the closing window's handler.
    m_tabCloseTimer->setInterval(1);
    // The close a window asked for (its 关闭) runs once its handler has returned.
    connect(m_tabCloseTimer, &QTimer::timeout, this,
            [this] { RunAction(QStringLiteral("关闭窗口"), [this] { TimerTimer(); }); });
    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &TZKRMainForm::T_DateTimeTimer);
    m_clock->start();
    // These two globals let code outside this class reach the tab host and ask for the active tab
    // to be closed by starting the timer.
    TabCloseTimer = m_tabCloseTimer;
    MainPageControl = m_pageControl;

    // The base's actions; the concrete window places them and adds the rest.
    AddAction(QStringLiteral("ActSysConfig"), QStringLiteral("系统配置"), 1001);
    AddAction(QStringLiteral("ActLogin"), QStringLiteral("更换操作员"), 0);
    AddAction(QStringLiteral("ActChangePass"), QStringLiteral("修改操作员密码"), 0);
    AddAction(QStringLiteral("ActQuit"), QStringLiteral("退出系统"), 0);
    AddAction(QStringLiteral("ActShowToolBar"), QStringLiteral("显示工具栏"), 0);
    AddAction(QStringLiteral("ActShowStatus"), QStringLiteral("显示状态栏"), 0);
    AddAction(QStringLiteral("ActHelp"), QStringLiteral("帮助主题"), 0);
    AddAction(QStringLiteral("ActAbout"), QStringLiteral("关于本系统"), 0);
    AddAction(QStringLiteral("ActRoleList"), QStringLiteral("角色信息维护"), 1002);
    AddAction(QStringLiteral("ActOperList"), QStringLiteral("操作员权限管理"), 1003);
    AddAction(QStringLiteral("ActDeptList"), QStringLiteral("部门信息维护"), 1011);
    AddAction(QStringLiteral("ActUserList"), QStringLiteral("人员信息维护"), 1012);

    dxBS_Skin = new QMenu(QStringLiteral("系统界面风格"), this);
    m_skinGroup = new QActionGroup(this);
    m_skinGroup->setExclusive(true);
    // Skin entries are not added to m_actions, so neither the menu rights nor FindAction sees
    // them.
    const auto skinButton = [this](const char *name, const QString &caption, int tag) {
        auto *action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        action->setProperty("tag", tag);
        action->setCheckable(true);
        m_skinGroup->addAction(action);
        dxBS_Skin->addAction(action);
        return action;
    };
    dxBM_Windows = skinButton("dxBM_Windows", QStringLiteral("Windows 标准风格"), 2);
    dxBM_Off2003 = skinButton("dxBM_Off2003", QStringLiteral("Office 2003 风格"), 1);
    dxBM_Off2007 = skinButton("dxBM_Off2007", QStringLiteral("Office 2007 风格"), 3);
    // The entry marked until InitApplication reads a saved style of 1, 2 or 3.
    dxBM_Windows->setChecked(true);
}

TZKRMainForm::~TZKRMainForm()
{
    // Cleared only while they still point to this window's objects; a window built later may have
    // taken them over.
    if (TabCloseTimer == m_tabCloseTimer)
        TabCloseTimer = nullptr;
    if (MainPageControl == m_pageControl)
        MainPageControl = nullptr;
}

// The window owns the action, and m_actions is the list that FindAction searches and the menu
// rights are applied to. The name should be unique, since a search stops at the first match.
QAction *TZKRMainForm::AddAction(const QString &name, const QString &caption, int tag)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(name);
    action->setProperty("tag", tag);
    m_actions << action;
    return action;
}

// The match is exact, including case, and an unknown name gives null, so callers have to test the
// result.
QAction *TZKRMainForm::FindAction(const QString &name) const
{
    for (QAction *action : m_actions)
        if (action->objectName() == name)
            return action;
    return nullptr;
}

// An action without a tag gives 0, the same as one created with tag 0.
int TZKRMainForm::ActionTag(const QAction *action)
{
    return action->property("tag").toInt();
}

bool TZKRMainForm::InitApplication()
{
    // The program creates the context before its windows; a window started on
    // its own (a test) brings one that lives as long as it does.
    if (!ClientContext::Current())
        m_ownContext = std::make_unique<ClientContext>();
    // PubVars, LogData and DM are used without a test from here on, which is why the context has
    // to exist first. The settings are loaded before the saved style is read below.
    PubVars->LoadSettings();
    LogData->DeviceName = GetLocalComputerName();
    // Connected before the login, so a connection lost while logging in is shown too. The state is
    // updated first and the derived window stops its timers after that.
    connect(DM, &TDM::disconnectedStateEntered, this, [this] {
        ShowConnectionState(false);
        AfterConnectionLost();
    });

    // A look that is not a digit keeps the design look, as 0 does.
    bool ok = false;
    // The text is trimmed first: " 3 " gives 3 and marks Office 2007, while "abc" or an empty text
    // leaves ok false and applies no skin.
    const int style = PubVars->DispStyle.trimmed().toInt(&ok);
    if (ok) {
        if (style == 1)
            dxBM_Off2003->setChecked(true);
        else if (style == 2)
            dxBM_Windows->setChecked(true);
        else if (style == 3)
            dxBM_Off2007->setChecked(true);
        DM->ApplySkin(style);
    }
    // False tells the caller that nobody is logged in; no entry row has been written by then.
    if (!DoLogin())
        return false;
    ApplyStyleParams();
    WriteEntryLog(true);
    return true;
}

// With sameOperator set, only that operator is accepted. False means that no usable session was
// gained, and in that case OperData has not been reloaded.
bool TZKRMainForm::DoLogin(std::optional<int> sameOperator)
{
    {
        // The marker holds only while the login function runs; leaving the block restores its
        // former value on success and on failure alike.
        const QScopedValueRollback<std::optional<int>> loggingInAgain(m_loggingInAgainAs, sameOperator);
        if (!loginRunner() || !loginRunner()(this))
            return false;
    }
    // With windows opened by operator 7, a login as operator 9 succeeds at the server but is given
    // up again here.
    if (sameOperator && DM->LoginOperInfo().OperID != *sameOperator) {
        // The open windows are the other operator's: this one may not take them over.
        LeaveSession();
        // OperData still describes the owner of the windows, because it is loaded only further
        // down, so the message names the right person.
        ShowWarning(QStringLiteral("已打开的窗口属于操作员「%1」，请以该操作员重新登录！")
                        .arg(OperData ? OperData->OperName : QString()));
        return false;
    }
    // Set before the caller writes the entry row, since WriteEntryLog records the window title.
    setWindowTitle(ApplicationTitle() + QStringLiteral(" V") + ClientVersion);
    SetStatusPanel(0, QStringLiteral(" 应用服务器：%1:%2").arg(PubVars->AppServer).arg(PubVars->Port));
    ShowConnectionState(true);
    SetStatusPanel(2, QStringLiteral("连接帐套:") + PubVars->AccountName);
    SetStatusPanel(3, QStringLiteral("登录用户：") + DM->LoginOperInfo().OperName);
    SetStatusPanel(6, QStringLiteral("登录时间：") + nowText());
    // Taken from the new login and not from OperData, which describes the previous operator until
    // the next line has run.
    const int operId = DM->LoginOperInfo().OperID;
    OperData->LoadOperator(operId);
    OperData->LoadOperatorRights(operId);
    // Follows the loading of the rights; run earlier, the menus would still show what the last
    // operator was allowed.
    ApplyMenuRights();
    OpenSharedTables(operId);
    try {
        DM->RegisterServerEvents();
    } catch (const std::exception &error) {
        // The channel's failure handling has shown the state; the window still opens.
        ReportFailure(QStringLiteral("注册服务器事件"), error, FailureAudience::Log);
    }
    // Rows read for the operator before (or under rights he no longer holds)
    // are not this operator's to see.
    DM->DropRowsOutOfScope();
    return true;
}

void TZKRMainForm::LeaveSession()
{
    // Without an active channel there is nothing to log off from, so a second call does nothing.
    if (!DM || !DM->ChannelActive())
        return;
    // Failures of a connection being given up are no longer the user's concern.
    DM->SetLoggedIn(false);
    try {
        // Needs the channel, so it comes before the channel is deactivated. When it fails, the
        // steps after it still run and the client ends up disconnected either way.
        DM->LoginService().Logout();
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("注销操作员"), error, FailureAudience::Log);
    }
    DM->DeactivateChannel();
    DM->DeactivateServerEvents();
    ShowConnectionState(false);
}

void TZKRMainForm::ApplyMenuRights()
{
    // The rights go onto the actions first, so that AfterApplyRights in the derived window works
    // with the result.
    ApplyMenuControl(m_actions);
    AfterApplyRights();
}

void TZKRMainForm::ApplyStyleParams()
{
    TZKRParams params;
    // A reference: the styles are changed in place, and nobody is told until the call at the end.
    TDMStyles &styles = DM->Styles();
    const auto colour = [&](const QString &name, QColor &target) {
        // The present colour goes in as the fallback, so a parameter without a usable colour
        // leaves it as it is.
        target = ColorFromText(params.GetParamStr(name), target);
    };
    colour(QStringLiteral("编辑框获取输入焦点的颜色"), styles.editFocused);
    colour(QStringLiteral("列表奇数行颜色"), styles.oddRow);
    colour(QStringLiteral("列表偶数行颜色"), styles.evenRow);
    colour(QStringLiteral("列表选择行颜色"), styles.selectedRow);
    colour(QStringLiteral("背景栏目颜色"), styles.background);
    // Pairs the name of each edit mask with the parameter that holds its format, so another
    // configurable mask needs only one more row.
    const struct {
        const char *mask;
        const char *param;
    } masks[] = {
        {"cxEditRepositoryMaskYearPlan", "工作年计划主题格式化"}, {"cxEditRepositoryMaskMonthPlan", "工作月计划主题格式化"},
        {"cxEditRepositoryMaskWeekPlan", "工作周计划主题格式化"}, {"cxEditRepositoryMaskDayPlan", "工作日计划主题格式化"},
        {"cxEditRepositoryMaskYearSumm", "工作年总结主题格式化"}, {"cxEditRepositoryMaskMonthSumm", "工作月总结主题格式化"},
        {"cxEditRepositoryMaskWeekSumm", "工作周总结主题格式化"}, {"cxEditRepositoryMaskDaySumm", "工作日总结主题格式化"},
    };
    for (const auto &m : masks)
        styles.masks.insert(QLatin1String(m.mask), params.GetParamStr(QString::fromUtf8(m.param)));
    // This mask is fixed and read from no parameter. The doubled backslashes reach it as single
    // ones.
    styles.masks.insert(QStringLiteral("cxEditRepositoryMaskSuggest"), QStringLiteral("9999\\年99\\月第9\\周建议"));
    // Sent once, after all colours and masks are in place, so that listeners do not redraw with a
    // half-changed set.
    DM->NotifyStylesChanged();
}

// Entering is true for a login and false for the exit. Without LogData nothing is written.
void TZKRMainForm::WriteEntryLog(bool entering)
{
    if (!LogData)
        return;
    try {
        LogData->LogWindow(entering, windowTitle());
    } catch (const std::exception &error) {
        // The log row never stops the start or the exit.
        ReportFailure(QStringLiteral("写入操作日志"), error, FailureAudience::Log);
    }
}

void TZKRMainForm::SetStatusPanel(int index, const QString &text)
{
    // An index outside the bar is ignored. The cast holds because the constructor puts only
    // StatusPanelLabel objects into m_panels.
    if (index >= 0 && index < m_panels.size())
        static_cast<StatusPanelLabel *>(m_panels[index])->setPanelText(text);
}

QString TZKRMainForm::StatusPanelText(int index) const
{
    // Gives the whole text even when the panel paints it shortened, and an empty one for an index
    // outside the bar.
    return index >= 0 && index < m_panels.size() ? m_panels[index]->text() : QString();
}

QLabel *TZKRMainForm::StatusPanel(int index) const
{
    // Null for an index outside the bar. A text set directly on the label does not update its tip,
    // as SetStatusPanel does.
    return index >= 0 && index < m_panels.size() ? m_panels[index] : nullptr;
}

void TZKRMainForm::ShowConnectionState(bool connected)
{
    m_connectionLost = !connected;
    QLabel *panel = m_panels[1];
    static_cast<StatusPanelLabel *>(panel)->setPanelText(connected ? QStringLiteral(" 连接状态：正常")
                                                                    : QStringLiteral("连接状态：已断开"));
    QPalette palette = panel->palette();
    // A restored connection takes the colour from the application's palette and not from a fixed
    // value, so it fits the skin in use.
    palette.setColor(QPalette::WindowText, connected ? QApplication::palette().color(QPalette::WindowText) : QColor(Qt::red));
    panel->setPalette(palette);
}

void TZKRMainForm::showEvent(QShowEvent *event)
{
    // A window receives a show event each time it is shown again; the sizing and FormShow belong
    // to the first one only.
    if (!m_shown) {
        m_shown = true;
        // The first size is the screen's work area, so a desktop that does not
        // maximize the window (or not at once) still shows the whole status bar.
        if (const QScreen *place = screen())
            setGeometry(place->availableGeometry());
        // Adds the maximized flag and keeps the other state flags; the geometry set above is what
        // remains if the desktop ignores it.
        setWindowState(windowState() | Qt::WindowMaximized);
        TZKRForm::showEvent(event);
        // Called after the base has handled the event, so the derived window starts its timers on
        // a window that is set up.
        FormShow();
        return;
    }
    TZKRForm::showEvent(event);
}

void TZKRMainForm::closeEvent(QCloseEvent *event)
{
    // With exitWithoutQuestion set the question is not shown at all. A refusal leaves the window
    // open and writes no exit row.
    if (!exitWithoutQuestion && !ShowQuestion(QStringLiteral("你确定要退出Zelkor客户关系管理系统吗？"))) {
        event->ignore();
        return;
    }
    WriteEntryLog(false);
    event->accept();
}

void TZKRMainForm::TimerTimer()
{
    // The timer repeats every millisecond, so it is stopped first; otherwise it could tick again
    // during the close and take the next tab as well.
    m_tabCloseTimer->stop();
    CloseActiveFormTab(m_pageControl);
}

void TZKRMainForm::T_DateTimeTimer()
{
    // Uses the same panel as the login time written by DoLogin, which the clock therefore replaces
    // at its next tick.
    SetStatusPanel(6, QStringLiteral("当前时间：") + nowText());
}

} // namespace zelkor::client
