// The server's minimal window and tray icon.
#include "tfrmservermgr.h"
#include "common/applicationtitle.h"

#include "common/messagebox.h"
#include "server/core/accountdatabase.h"
#include "server/core/localaddress.h"
#include "server/core/servercore.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace zelkor::server {

namespace {
// The settings, about and exit texts serve both the menu bar and the tray menu, so the two can't
// drift apart.
const QString kShowWindow = QStringLiteral("显示主窗口");
const QString kSettings = QStringLiteral("系统参数设置");
const QString kAbout = QStringLiteral("关于本程序");
const QString kExit = QStringLiteral("退出平台服务");
} // namespace

// The window keeps a reference to the core, which therefore has to outlive it. It may be built
// before or after the ports open, as the service state is filled in only by showServiceState().
TFrmServerMgr::TFrmServerMgr(ServerCore &core, QWidget *parent)
    : TZKRForm(parent),
      m_core(core),
      m_version(new QLabel(this)),
      m_clients(new QLabel(this)),
      m_statusBar(new QStatusBar(this))
{
    setWindowTitle(ApplicationTitle() + QStringLiteral(" V") + ServerCore::serverVersion());
    m_version->setText(QStringLiteral("程序版本：") + ServerCore::serverVersion() + QStringLiteral("  账套数据库版本：")
                       + AccountDatabase::requiredVersion());
    m_statusBar->setSizeGripEnabled(false);
    // The loop variable is a reference to the pointer, so each new label is stored in m_panels
    // itself. Panel 4 gets no text here and stays blank until showServiceState().
    for (QLabel *&panel : m_panels) {
        panel = new QLabel(m_statusBar);
        m_statusBar->addWidget(panel);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_version);
    layout->addWidget(m_clients);
    layout->addStretch();
    layout->addWidget(m_statusBar);
    // Needs the layout set above, because buildMenus() hands the menu bar to layout().
    buildMenus();
    resize(560, 200);

    // The panels as the window is created; the service state follows the start-up.
    const ServerSettings &s = m_core.settings();
    const QString ip = LocalAddress::ipv4();
    m_panels[0]->setText(QStringLiteral(" ") + ApplicationTitle());
    m_panels[1]->setText(QStringLiteral("本机IP：") + (ip.isEmpty() ? QStringLiteral("127.0.0.1") : ip));
    // The configured port; showServiceState() puts the bound one in its place, which differs when
    // the server was started on port 0.
    m_panels[2]->setText(QStringLiteral("端口：") + QString::number(s.port));
    // An empty DBServer is the engine inside this process.
    m_panels[3]->setText(QStringLiteral(" 数据库服务器：") + (s.dbServer.isEmpty() ? QStringLiteral("本机(嵌入式)") : s.dbServer)
                         + QStringLiteral("(") + s.dbType + QStringLiteral(")"));
    showClientCount();
    buildTray();
    // The count changes on worker threads; the label is refreshed on this thread.
    connect(&m_core, &ServerCore::clientsChanged, this, &TFrmServerMgr::showClientCount, Qt::QueuedConnection);
}

void TFrmServerMgr::buildMenus()
{
    auto *bar = new QMenuBar(this);
    QMenu *file = bar->addMenu(QStringLiteral("文件"));
    // The settings dialog comes with the administration of the server.
    file->addAction(kSettings)->setEnabled(false);
    file->addSeparator();
    file->addAction(kExit, this, &TFrmServerMgr::requestExit);
    QMenu *help = bar->addMenu(QStringLiteral("帮助"));
    help->addAction(kAbout);
    layout()->setMenuBar(bar);
}

// Without a system tray no icon is made, which is why requestExit() checks m_tray before using it.
void TFrmServerMgr::buildTray()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_tray = new QSystemTrayIcon(style()->standardIcon(QStyle::SP_ComputerIcon), this);
    m_tray->setToolTip(ApplicationTitle());
    // setContextMenu() doesn't take ownership, so the window is the menu's parent and deletes it.
    auto *menu = new QMenu(this);
    menu->addAction(kShowWindow, this, &TFrmServerMgr::showWindow);
    menu->addSeparator();
    menu->addAction(kSettings)->setEnabled(false);
    menu->addSeparator();
    menu->addAction(kAbout);
    menu->addSeparator();
    menu->addAction(kExit, this, &TFrmServerMgr::requestExit);
    m_tray->setContextMenu(menu);
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            showWindow();
    });
    m_tray->show();
}

// show() alone leaves an already visible window behind others, hence raising and activating it
// too.
void TFrmServerMgr::showWindow()
{
    show();
    raise();
    activateWindow();
}

// To be called once the core's start has been tried. When TCP is not running, panel 2 keeps the
// configured port. A web port of 0 means the web service didn't start.
void TFrmServerMgr::showServiceState()
{
    m_panels[0]->setText(m_core.tcpRunning() ? QStringLiteral(" 服务状态：已启动") : QStringLiteral(" 服务状态：未启动"));
    if (m_core.tcpRunning())
        m_panels[2]->setText(QStringLiteral("端口：") + QString::number(m_core.tcpPort()));
    m_panels[4]->setText(m_core.webPort() ? QStringLiteral(" Web服务：已启动(%1)").arg(m_core.webPort())
                                          : QStringLiteral(" Web服务：未启动"));
    showClientCount();
}

void TFrmServerMgr::showStartProblems()
{
    for (const QString &problem : m_core.startProblems())
        ShowWarning(problem);
}

// An index outside the panels gives an empty string. The test for negatives comes before the cast,
// which would turn -1 into a huge index.
QString TFrmServerMgr::panelText(int panel) const
{
    return panel >= 0 && panel < int(m_panels.size()) ? m_panels[std::size_t(panel)]->text() : QString();
}

// Reads the count when it runs instead of taking it from the signal, so several queued signals all
// show the current number.
void TFrmServerMgr::showClientCount()
{
    m_clients->setText(QStringLiteral("已连接用户数：%1").arg(m_core.clients().count()));
}

// Only asks and announces: the core is not stopped here, that is left to whoever receives
// exitRequested. A No to either question leaves everything as it was.
void TFrmServerMgr::requestExit()
{
    if (!ShowQuestion(QStringLiteral("你确定要退出Zelkor企业管理服务吗？")))
        return;
    // Counted after the first answer, so users who connected while that question was open are
    // included.
    const std::size_t sessions = m_core.sessions().count();
    if (sessions > 0
        && !ShowQuestion(QStringLiteral("系统检测到当前有%1用户正在连接，强行关闭会导致客户端用户无法使用系统，是否继续？").arg(sessions)))
        return;
    // Window and icon vanish before the signal is sent, so neither can be used while its receivers
    // act on it.
    hide();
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
    // The same event also comes when the window is restored, hence the isMinimized() test. The
    // hide waits for the next turn of the event loop, so it doesn't interfere with the state
    // change still being handled.
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        QTimer::singleShot(0, this, &QWidget::hide);
}

} // namespace zelkor::server
