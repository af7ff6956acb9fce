#pragma once
// TFrmMainForm: the client's main window. On the base's start-up, login,
// status bar and tab host it adds every menu action with its right code, the
// menus and the tool bar, the opening of the module windows (tabs, cards and
// dialogs reached through the FormRegistry by class name), the workbench page,
// the right-hand panel (announcements, to-dos, due reminders, unread short
// messages) with its refresh timer, the birthday check, the pop-ups of
// incoming calls and the change of operator.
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

class QLabel;
class QTableView;
class QTextEdit;
class QToolButton;

namespace zelkor::data {
class MemTable;
}

namespace zelkor::client {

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

    // The right-hand panel.
    QTextEdit *RichEdit1 = nullptr;
    QTableView *DBGridEh1 = nullptr;  // to-dos
    QTableView *DBGridEh2 = nullptr;  // due reminders
    QTableView *DBGridEh3 = nullptr;  // unread short messages
    QToolButton *spRemBirth = nullptr;
    data::MemTable *dtGetAnnInfo = nullptr;
    data::MemTable *dtForDoSth = nullptr;
    data::MemTable *dtReminderSth = nullptr;
    data::MemTable *dtSMS = nullptr;

    QTimer *T_ResfreshUI = nullptr;
    QTimer *T_ScrollAnnounce = nullptr;
    QTimer *T_RemBirth = nullptr;
    QTimer *Timercall = nullptr;
    QTimer *TimerShowMsg = nullptr;

    // The panel timer reloads the announcements only while this is set.
    bool AnnounceRefreshDue = true;
    int AnnounceCount() const { return m_announceCount; }
    // The ANNID of each announcement line of RichEdit1, line for line.
    const QStringList &AnnouncementIds() const { return m_announceIds; }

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
    void ActLoginExecute();
    void ActHelpExecute();

    // The panel.
    void StartPanelRefresh();
    void T_ResfreshUITimer();
    void RefreshAnnouncements();
    void LoadAnnouncements();
    void ShowAnnouncement(int annId);
    void T_ScrollAnnounceTimer();
    void RichEdit3MouseMove();
    void RichEdit3MouseUp();
    void LoadToDos();
    void DBGridEh1DblClick();
    void OpenToDo(int id);
    void LoadReminders();
    void DBGridEh2DblClick();
    void LoadUnreadMessages();
    void DBGridEh3DblClick();
    void OpenShortMessage(int smsId, int id, int wasRead);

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

    // The panel refresh interval from the parameter text: whole seconds above
    // 0 (at most a day); missing, not a number, 0 or less give 60 seconds.
    static int PanelRefreshIntervalMs(const QString &paramValue);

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
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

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
    QTableView *panelGrid(data::MemTable *table, const QList<QPair<QString, int>> &columns);
    void showPanelColumns(QTableView *grid, const QList<QPair<QString, int>> &columns);
    bool readPanelRows(const QString &sql, data::MemTable *target);
    void applyPanelParameter(bool atShow);
    void openDispatchedCard(const QString &className, const QString &caption, data::MemTable *list,
                            const QString &keyField, int id);

    int m_announceCount = 0;
    QStringList m_announceIds;
    QPointer<QWidget> m_calling;
    QPointer<QWidget> m_callMsg;
    bool m_terminating = false;
};

// The one main window of the program.
extern TFrmMainForm *FrmMainForm;

} // namespace zelkor::client
