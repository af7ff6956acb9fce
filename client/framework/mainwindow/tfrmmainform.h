#pragma once
// TFrmMainForm: the client's main window. On the base's start-up, login,
// status bar and tab host it adds the opening of the module windows (tabs,
// cards and dialogs reached through the FormRegistry by class name), the
// workbench page, the right-hand panel (its own widget, mainrightpanel.h),
// the birthday check, the pop-ups of incoming calls and the change of
// operator. Its actions, menus, tool bar and their rights are defined in
// mainactions.cpp.
//
// What other modules plug in here:
// - every business window, by class name in the FormRegistry (tabs through
//   RegisterTab, cards and dialogs through RegisterModal);
// - the customer module: the visibility text and the notice of the birthday
//   check (SetBirthdayHooks);
// - the telephony module: the phone device (SetPhoneDeviceHook), the pop-up
//   windows TFrmCalling and TFrmCallMsg (registered with RegisterTab), and the
//   fields IncomingNumber, IncomingName, PendingNotice with the timers
//   Timercall and TimerShowMsg of FrmMainForm.

#include "client/framework/registry/formregistry.h"
#include "client/framework/mainwindow/tzkrmainform.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

namespace zelkor::client {

class MainRightPanel;

class TFrmMainForm : public TZKRMainForm
{
    Q_OBJECT
public:
    explicit TFrmMainForm(QWidget *parent = nullptr);
    ~TFrmMainForm() override;

    // Menus. The first seven make the main menu; the rest hang in no menu bar
    // and are reached through the tool bar's 功能导航 button.
    QMenu *dxBS_System = nullptr;
    QMenu *dxBS_BaseInfo = nullptr;
    QMenu *dxBB_TaskManage = nullptr;
    QMenu *dxBS_EmployeeCenter = nullptr;
    QMenu *dxBS_QueryCenter = nullptr;
    QMenu *dxBS_ClientMgrQuery = nullptr;
    QMenu *dxBS_EmployeeCenterQuery = nullptr;
    QMenu *dxBS_Windows = nullptr;
    QMenu *dxBS_Help = nullptr;
    QMenu *dxBS_Classify = nullptr;
    QMenu *dxBS_CustomMgr = nullptr;
    QMenu *dxBS_AidFunc = nullptr;
    QMenu *dxBS_StudyCenter = nullptr;
    QMenu *dxBS_StudyCenterQuery = nullptr;
    QAction *dxBM_Nav = nullptr;          // 功能导航
    QAction *dxBM_CloseAllFrm = nullptr;  // 关闭所有窗口
    QAction *dxBM_CloseCurFrm = nullptr;  // 关闭当前窗口

    // The workbench page, page 0 of cxPageControl.
    QWidget *cxTabSheet1 = nullptr;

    // The right-hand panel (inside pnlRight, in a scroll area).
    MainRightPanel *RightPanel = nullptr;

    QTimer *T_RemBirth = nullptr;
    QTimer *Timercall = nullptr;
    QTimer *TimerShowMsg = nullptr;

    // Telephony: the phone box keeps the last caller here and sets the notice
    // before it starts Timercall or TimerShowMsg.
    QString IncomingNumber;
    QString IncomingName;
    QString PendingNotice;
    // "True" opens the incoming-call window on a call, anything else the corner toast.
    QString ShowCallingForm = QStringLiteral("True");

    // Rights.
    void AfterApplyRights() override;
    void HideEmptySubmenus(QMenu *submenu);

    // Opening module windows: the tab of the class (activated when open), or
    // a card or dialog for one modal run; an unregistered class tells the user
    // that the module named caption is not available.
    void OpenTab(const QString &className, const QString &caption, const WindowRequest &request = {});
    std::optional<int> OpenModal(const QString &className, const QString &caption, QWidget *owner,
                                 const WindowRequest &request = {});

    // Tabs.
    void dxBM_CloseAllFrmClick();
    void dxBM_CloseCurFrmClick();
    void cxPageControlCanClose(int index);

    void ActChangeSkin(QAction *button);
    // 更换操作员: with windows open only after a lost connection, as a login
    // again of the same operator.
    void ActLoginExecute();
    void ActHelpExecute();
    // Logs the same operator in again after the connection or session was
    // lost; the open windows (and a card's typing) stay. False when the login
    // was cancelled or refused.
    bool LogInAgain();
    // The operator whose windows are open, by the name the server gives him
    // now where that can be read (another client may have renamed him), else
    // by the name he logged in with.
    QString OperatorName() const;

    // The timers that read the server: the panel's refresh and the birthday
    // check start when the window shows; they stop while nobody is logged in
    // (a change of operator) and in the disconnected state.
    void StartPanelRefresh();
    void StopServerTimers();

    // Birthdays of customer contacts: today, tomorrow and the seven days after today.
    void CheckBirthdays(bool manual);
    void T_RemBirthTimer();
    void spRemBirthClick();

    // Telephony entry points.
    void StartPhoneBox();
    void TimercallTimer();
    void TimerShowMsgTimer();
    void ShowCallingWindow(const QString &number);
    void ShowCallToast(const QString &number, const QString &name);

    // What the customer module gives the birthday check.
    struct BirthdayHooks {
        // The customer visibility text of the logged-in operator, appended to
        // each count (columns prefixed "C.", without the shared customers;
        // empty for right 9011). Unset: operators with right 9011 are counted
        // over every customer; for others the automatic check is skipped and
        // the manual one says that the module is not available.
        std::function<QString()> VisibilityClause;
        // The birthday notice with the three counts. Unset: nothing is shown
        // after the automatic check; the manual one says the module is not available.
        std::function<void(int today, int tomorrow, int nextSevenDays)> ShowBirthdayToast;
    };
    static void SetBirthdayHooks(BirthdayHooks hooks);

    // The telephony module's device: called by StartPhoneBox with whether
    // PhoneBoxParm.ini switches the device on; it closes an open device and
    // opens it again when asked to.
    using PhoneDeviceHook = std::function<void(TFrmMainForm &form, bool usePhoneBox)>;
    static void SetPhoneDeviceHook(PhoneDeviceHook hook);

protected:
    void FormShow() override;
    void AfterConnectionLost() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createActions();
    void createMenus();
    void createToolBar();
    QWidget *createWorkbench();
    void createRightPanel();
    void createTimers();
    QAction *action(const char *name) const;
    QAction *placed(QAction *target, const QString &caption);
    void place(QMenu *menu, const char *name, const QString &caption = QString());
    void place(QToolBar *bar, const char *name, const QString &caption = QString());
    void applyPanelParameter(bool atShow);
    void afterLogin();

    QPointer<QWidget> m_calling;
    QPointer<QWidget> m_callMsg;
    bool m_terminating = false;
};

// The one main window of the program.
extern TFrmMainForm *FrmMainForm;

} // namespace zelkor::client
