#pragma once
// TZKRMainForm: the base of the client's main window. It owns the start-up
// sequence every later window relies on (settings, operation-log writer, data
// module, look, operator object, login, menu rights, colours and masks), the
// status bar with its seven panels, the tab host, the one-shot timer that
// closes a tab after its own click handler has returned, the clock and the
// exit question. TFrmMainForm adds the menus, panels and timers.

#include "common/tzkrform.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QMenuBar;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QTimer;
class QToolBar;
class QWidget;

namespace zelkor::client {

class ClientContext;

class TZKRMainForm : public TZKRForm
{
    Q_OBJECT
public:
    explicit TZKRMainForm(QWidget *parent = nullptr);
    ~TZKRMainForm() override;

    // Runs the start-up sequence; false when the login was cancelled (the
    // program then ends without reading parameters or writing a log row).
    virtual bool InitApplication();
    // Shows the login dialog and applies its result; false when cancelled.
    // With sameOperator (a login again while windows stay open) a login of
    // any other operator is undone with a warning and answers false.
    virtual bool DoLogin(std::optional<int> sameOperator = std::nullopt);
    // Runs the login dialog modally; true after a successful login. The
    // program sets the real dialog; tests may log in directly.
    using LoginRunner = std::function<bool(QWidget *owner)>;
    static void SetLoginRunner(LoginRunner runner);
    // While DoLogin runs for a login again: the operator whose windows stay
    // open (the login dialog chooses him by his id); nothing otherwise.
    std::optional<int> LoggingInAgainAs() const { return m_loggingInAgainAs; }
    // Applies the operator's rights to every action; then AfterApplyRights.
    void ApplyMenuRights();
    virtual void AfterApplyRights() {}
    // Reads the thirteen colour and mask parameters into the data module.
    void ApplyStyleParams();

    // Status panels 0..6.
    static constexpr int kStatusPanels = 7;
    void SetStatusPanel(int index, const QString &text);
    QString StatusPanelText(int index) const;
    QLabel *StatusPanel(int index) const;
    // Panel 1: connected ("连接状态：正常", window text) or not ("连接状态：已断开", red).
    void ShowConnectionState(bool connected);
    bool ConnectionShownAsLost() const { return m_connectionLost; }

    // Every action, in list order. An action's tag (property "tag", int) is
    // its right code: 0 no check, -10 always hidden.
    const QList<QAction *> &ActionList1() const { return m_actions; }
    QAction *AddAction(const QString &name, const QString &caption, int tag);
    QAction *FindAction(const QString &name) const;
    static int ActionTag(const QAction *action);

    QTabWidget *cxPageControl() const { return m_pageControl; }
    QWidget *pnlRight() const { return m_pnlRight; }
    QSplitter *cxSplitter1() const { return m_splitter; }
    QMenuBar *MainMenu() const { return m_menuBar; }
    QToolBar *ToolBar() const { return m_toolBar; }
    QStatusBar *StatusBar() const { return m_statusBar; }
    QTimer *Timer() const { return m_tabCloseTimer; }
    QTimer *T_DateTime() const { return m_clock; }
    // The three look buttons: Windows 标准风格 (tag 2, down at first), Office 2003 风格 (1), Office 2007 风格 (3).
    QAction *dxBM_Windows = nullptr;
    QAction *dxBM_Off2003 = nullptr;
    QAction *dxBM_Off2007 = nullptr;
    QMenu *dxBS_Skin = nullptr;

    // The exit question; asks nothing when exitWithoutQuestion is set (tests, program end after a lost login).
    bool exitWithoutQuestion = false;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    virtual void FormShow() {}
    // The data module entered the disconnected state: the window stops what reads the server.
    virtual void AfterConnectionLost() {}
    void TimerTimer();
    void T_DateTimeTimer();
    // The operation-log row of entering or leaving the window.
    void WriteEntryLog(bool entering);
    // Gives up the session of the channel (logout, channel and events off,
    // status "已断开"); nothing when the channel is not open.
    void LeaveSession();

private:
    std::unique_ptr<ClientContext> m_ownContext;
    QList<QAction *> m_actions;
    QMenuBar *m_menuBar = nullptr;
    QToolBar *m_toolBar = nullptr;
    QStatusBar *m_statusBar = nullptr;
    QList<QLabel *> m_panels;
    QTabWidget *m_pageControl = nullptr;
    QSplitter *m_splitter = nullptr;
    QWidget *m_pnlRight = nullptr;
    QTimer *m_tabCloseTimer = nullptr;
    QTimer *m_clock = nullptr;
    QActionGroup *m_skinGroup = nullptr;
    bool m_connectionLost = false;
    bool m_shown = false;
    std::optional<int> m_loggingInAgainAs;
};

} // namespace zelkor::client
