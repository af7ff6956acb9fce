// The server's minimal window and tray icon.
#include "tfrmservermgr.h"

#include "common/messagebox.h"
#include "server/core/accountdatabase.h"
#include "server/core/servercore.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace zelkor::server {

TFrmServerMgr::TFrmServerMgr(ServerCore &core, QWidget *parent)
    : TZKRForm(parent),
      m_core(core),
      m_version(new QLabel(this)),
      m_service(new QLabel(this)),
      m_clients(new QLabel(this))
{
    setWindowTitle(QApplication::applicationDisplayName() + QStringLiteral(" V") + ServerCore::serverVersion());
    m_version->setText(QStringLiteral("程序版本：") + ServerCore::serverVersion() + QStringLiteral("  账套数据库版本：")
                       + AccountDatabase::requiredVersion());
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_version);
    layout->addWidget(m_service);
    layout->addWidget(m_clients);
    resize(480, 160);
    buildTray();
    showServiceState();
    // The count changes on worker threads; the label is refreshed on this thread.
    connect(&m_core, &ServerCore::clientsChanged, this, &TFrmServerMgr::showClientCount, Qt::QueuedConnection);
}

void TFrmServerMgr::buildTray()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_tray = new QSystemTrayIcon(style()->standardIcon(QStyle::SP_ComputerIcon), this);
    m_tray->setToolTip(QApplication::applicationDisplayName());
    auto *menu = new QMenu(this);
    menu->addAction(QStringLiteral("显示主窗口"), this, [this] {
        show();
        raise();
        activateWindow();
    });
    menu->addSeparator();
    menu->addAction(QStringLiteral("系统参数设置"))->setEnabled(false);
    menu->addSeparator();
    menu->addAction(QStringLiteral("关于本程序"));
    menu->addSeparator();
    menu->addAction(QStringLiteral("退出平台服务"), this, &TFrmServerMgr::askExit);
    m_tray->setContextMenu(menu);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            show();
    });
    m_tray->show();
}

void TFrmServerMgr::showServiceState()
{
    const ServerSettings &s = m_core.settings();
    QString text = m_core.tcpRunning() ? QStringLiteral(" 服务状态：已启动") : QStringLiteral(" 服务状态：未启动");
    text += QStringLiteral("    端口：") + QString::number(m_core.tcpPort() ? m_core.tcpPort() : s.port);
    text += QStringLiteral("    数据库服务器：") + (s.dbServer.isEmpty() ? QStringLiteral("本机(嵌入式)") : s.dbServer)
        + QStringLiteral("(") + s.dbType + QStringLiteral(")");
    text += m_core.webPort() ? QStringLiteral("    Web服务：已启动(%1)").arg(m_core.webPort()) : QStringLiteral("    Web服务：未启动");
    m_service->setText(text);
    showClientCount();
}

void TFrmServerMgr::showClientCount()
{
    m_clients->setText(QStringLiteral("在线客户端：%1").arg(m_core.clients().count()));
}

void TFrmServerMgr::askExit()
{
    if (!ShowQuestion(QStringLiteral("你确定要退出Zelkor企业管理服务吗？")))
        return;
    const std::size_t sessions = m_core.sessions().count();
    if (sessions > 0
        && !ShowQuestion(QStringLiteral("系统检测到当前有%1用户正在连接，强行关闭会导致客户端用户无法使用系统，是否继续？").arg(sessions)))
        return;
    if (m_tray)
        m_tray->hide();
    emit exitRequested();
}

void TFrmServerMgr::closeEvent(QCloseEvent *event)
{
    // The title bar only hides the window; the exit command ends the server.
    event->ignore();
    hide();
}

void TFrmServerMgr::changeEvent(QEvent *event)
{
    TZKRForm::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        QTimer::singleShot(0, this, &QWidget::hide);
}

} // namespace zelkor::server
