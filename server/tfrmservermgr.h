#pragma once
// TFrmServerMgr: the server's window for a machine with a display. For now a
// minimal one: version, service state and the connected clients, with the
// tray icon and its menu; minimising or closing only hides it. The account
// administration and the client commands join it later.

#include "common/tzkrform.h"

#include <QLabel>
#include <QSystemTrayIcon>

namespace zelkor::server {

class ServerCore;

class TFrmServerMgr : public TZKRForm
{
    Q_OBJECT
public:
    explicit TFrmServerMgr(ServerCore &core, QWidget *parent = nullptr);

    // Refreshes the state texts after the start-up.
    void showServiceState();

signals:
    // The exit command was confirmed.
    void exitRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildTray();
    void showClientCount();
    void askExit();

    ServerCore &m_core;
    QLabel *m_version;
    QLabel *m_service;
    QLabel *m_clients;
    QSystemTrayIcon *m_tray = nullptr;
};

} // namespace zelkor::server
