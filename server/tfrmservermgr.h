#pragma once
// TFrmServerMgr: the server's window for a machine with a display. For now a
// minimal one: the version line, the status bar of five panels (service
// state, this machine's address, port, database server, web service), the
// number of connected clients, the menus and the tray icon; minimising or
// closing only hides it, and only the exit command ends the server. The
// account administration and the client commands join it later.

#include "common/tzkrform.h"

#include <QLabel>
#include <QStringList>
#include <QSystemTrayIcon>

#include <array>

class QStatusBar;

namespace zelkor::server {

class ServerCore;

class TFrmServerMgr : public TZKRForm
{
    Q_OBJECT
public:
    explicit TFrmServerMgr(ServerCore &core, QWidget *parent = nullptr);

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

signals:
    // The exit command was confirmed.
    void exitRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildMenus();
    void buildTray();
    void showWindow();
    void showClientCount();

    ServerCore &m_core;
    QLabel *m_version;
    QLabel *m_clients;
    QStatusBar *m_statusBar;
    std::array<QLabel *, 5> m_panels {};
    QSystemTrayIcon *m_tray = nullptr;
};

} // namespace zelkor::server
