#pragma once
// TFrmServerMgr: the server's window for a machine with a display: the banner
// with the version line, the page of accounts (toolbar of the administration
// commands, the account grid, the status bar of five panels) and the page of
// connected clients (cut-off and notice commands, the client grid, the count),
// the menus and the tray icon. Minimising or closing only hides it into the
// tray (only minimises it where there is no tray, so it stays reachable); only
// the exit command ends the server.
//
// The commands run the core's operations; long ones (backup, restore,
// upgrade) run off this thread behind the wait window.

#include "common/tzkrform.h"

#include <QLabel>
#include <QStringList>
#include <QSystemTrayIcon>

#include <array>

class QStatusBar;
class QTabWidget;
class QTableView;
class QToolBar;
class QAction;

namespace zelkor::server {

class AccountsModel;
class ClientsModel;
class ServerCore;

class TFrmServerMgr : public TZKRForm
{
    Q_OBJECT
public:
    explicit TFrmServerMgr(ServerCore &core, QWidget *parent = nullptr);
    ~TFrmServerMgr() override;

    // After the start-up: the service panels, then one warning per problem of
    // the start (a port taken, the database engine unusable).
    void showServiceState();
    void showStartProblems();

    // The exit command: asks, and asks again when clients are connected; on
    // yes emits exitRequested, which runs the close sequence.
    void requestExit();

    // The text of a status panel (0 to 4), and of the count of connected clients.
    QString panelText(int panel) const;
    QString versionText() const { return m_version->text(); }
    QString clientCountText() const { return m_clients->text(); }

    // The tray icon's hint: at most 63 characters are kept.
    void setTrayHint(const QString &hint);
    QString trayHint() const { return m_trayHint; }

    AccountsModel &accountsModel() { return *m_accountsModel; }
    ClientsModel &clientsModel() { return *m_clientsModel; }
    QTableView *accountGrid() const { return m_accountGrid; }
    QTableView *clientGrid() const { return m_clientGrid; }
    // Makes the named account the current row of the grid (false when it is not shown).
    bool selectAccount(const QString &accountName);
    // Makes a client row current.
    void selectClient(int row);

    // The commands of the two toolbars and of the settings menu.
    void tbCreateDBClick();
    void tbEditDBClick();
    void tbDeleteDBClick();
    void tbAttachDBClick();
    void tbBackupDBClick();
    void tbRestoreDBClick();
    void tbUpdateDBClick();
    void tbRefalshDBClick();
    void tbStopClick();
    void tbSendMsgClick();
    void openSettings();

signals:
    // The exit command was confirmed.
    void exitRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildAccountsPage();
    QWidget *buildClientsPage();
    void buildMenus();
    void buildTray();
    void showWindow();
    void showClientCount();
    void reloadAccounts();
    QString currentAccount() const;
    bool refuseWhenClientsOn(const QString &account, const QString &text);
    QString backupStartFolder() const;
    QAction *addCommand(QToolBar *bar, const QString &name, const QString &caption, const QString &hint,
                        const QString &icon, void (TFrmServerMgr::*command)());

    ServerCore &m_core;
    QLabel *m_version;
    QLabel *m_clients;
    QStatusBar *m_statusBar;
    std::array<QLabel *, 5> m_panels {};
    QTabWidget *m_pages = nullptr;
    QTableView *m_accountGrid = nullptr;
    QTableView *m_clientGrid = nullptr;
    AccountsModel *m_accountsModel = nullptr;
    ClientsModel *m_clientsModel = nullptr;
    QSystemTrayIcon *m_tray = nullptr;
    QString m_trayHint;
};

} // namespace zelkor::server
