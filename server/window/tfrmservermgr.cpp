// The server's window and tray icon: its pages, grids, menus and hiding.
#include "server/window/tfrmservermgr.h"

#include "common/applicationtitle.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "common/uilook.h"
#include "common/waitform.h"
#include "server/core/accountdatabase.h"
#include "server/core/adminwork.h"
#include "server/core/localaddress.h"
#include "server/core/servercore.h"
#include "server/window/accountsmodel.h"
#include "server/window/clientsmodel.h"
#include "server/window/gridcelldelegate.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace zelkor::server {

namespace {
// Builds the server's main window and keeps it in step with ServerCore. The constructor creates
// the models, then the pages that show them, then menus, panel texts and tray; showServiceState()
// later replaces the first panel texts with the running state. The core's signals lead to
// showClientCount() and reloadAccounts(), which reset a model and put the current row back by
// session id or account name. Closing or minimising leaves the server running, while requestExit()
// emits exitRequested once the user has confirmed.
const QString kShowWindow = QStringLiteral("显示主窗口");
const QString kSettings = QStringLiteral("系统参数设置");
const QString kAbout = QStringLiteral("关于本程序");
const QString kExit = QStringLiteral("退出平台服务");
constexpr int kTrayHintLength = 63;

// Sets up a read-only grid in which one whole row is selected at a time. The width function is a
// plain pointer, so each model passes its static columnWidth().
QTableView *makeGrid(QAbstractItemModel *model, int (*width)(int), QWidget *parent)
{
    auto *grid = new QTableView(parent);
    grid->setModel(model);
    // A view does not take ownership of its delegate, so the grid is made its parent.
    grid->setItemDelegate(new GridCellDelegate(grid));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->verticalHeader()->hide();
    grid->setFont(SongFont(13));
    // Runs after setModel(), because the header has no columns to size before that.
    for (int c = 0; c < model->columnCount(); ++c)
        grid->setColumnWidth(c, width(c));
    return grid;
}
} // namespace

TFrmServerMgr::TFrmServerMgr(ServerCore &core, QWidget *parent)
    : TZKRForm(parent),
      m_core(core),
      m_version(new QLabel(this)),
      m_clients(new QLabel(this)),
      m_statusBar(new QStatusBar(this))
{
    UseIconTheme();
    setWindowTitle(ApplicationTitle() + QStringLiteral(" V") + ServerCore::serverVersion());
    m_version->setObjectName(QStringLiteral("L_Version"));
    m_version->setText(QStringLiteral("程序版本：") + ServerCore::serverVersion() + QStringLiteral("  账套数据库版本：")
                       + AccountDatabase::requiredVersion());
    m_statusBar->setSizeGripEnabled(false);
    // The reference to the array element stores each new label in m_panels; a plain copy of the
    // pointer would leave the array null.
    for (QLabel *&panel : m_panels) {
        panel = new QLabel(m_statusBar);
        m_statusBar->addWidget(panel);
    }
    // The banner: the program's picture and title above the version line.
    auto *banner = new QWidget(this);
    // A plain child widget does not paint its own background unless this is set, and the blue
    // would not show.
    banner->setAutoFillBackground(true);
    QPalette bannerPalette = banner->palette();
    bannerPalette.setColor(QPalette::Window, QColor(0x1f, 0x5f, 0xa8));
    bannerPalette.setColor(QPalette::WindowText, Qt::white);
    banner->setPalette(bannerPalette);
    auto *bannerLayout = new QHBoxLayout(banner);
    auto *picture = new QLabel(banner);
    picture->setPixmap(QIcon::fromTheme(QStringLiteral("network-server"), style()->standardIcon(QStyle::SP_ComputerIcon)).pixmap(40, 40));
    auto *title = new QLabel(ApplicationTitle(), banner);
    title->setFont(HeiFont(22, true));
    bannerLayout->addWidget(picture);
    bannerLayout->addWidget(title);
    bannerLayout->addStretch();
    // The label was created as a child of the window; the layout moves it into the banner.
    bannerLayout->addWidget(m_version);
    m_version->setPalette(bannerPalette);

    // Both models must exist before the pages are built, because makeGrid() asks them for their
    // column count at once.
    m_accountsModel = new AccountsModel(m_core.accounts(), this);
    m_clientsModel = new ClientsModel(m_core.clients(), this);
    m_pages = new QTabWidget(this);
    m_pages->addTab(buildAccountsPage(), QStringLiteral("系统帐套管理"));
    m_pages->addTab(buildClientsPage(), QStringLiteral("在线用户"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(banner);
    layout->addWidget(m_pages, 1);
    // Needs the layout created above, since buildMenus() hangs the menu bar on layout().
    buildMenus();
    // The grid's columns want about 1,180 pixels; a smaller screen gets what it has.
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1400, 900);
    // On a screen with 1024 by 768 usable pixels this gives 1004 by 640: the width is cut to the
    // screen less 20, the height keeps its wish because 708 is larger.
    resize(std::min(1180, screen.width() - 20), std::min(640, screen.height() - 60));

    // The panels as the window is created; the service state follows the start-up.
    const ServerSettings &s = m_core.settings();
    const QString ip = LocalAddress::ipv4();
    // A placeholder until showServiceState() writes the service state here; panel 4 stays empty
    // until then.
    m_panels[0]->setText(QStringLiteral(" ") + ApplicationTitle());
    m_panels[1]->setText(QStringLiteral("本机IP：") + (ip.isEmpty() ? QStringLiteral("127.0.0.1") : ip));
    // The configured port; showServiceState() replaces it with the port really in use when the
    // service runs.
    m_panels[2]->setText(QStringLiteral("端口：") + QString::number(s.port));
    // An empty DBServer is the engine inside this process.
    m_panels[3]->setText(QStringLiteral(" 数据库服务器：") + (s.dbServer.isEmpty() ? QStringLiteral("本机(嵌入式)") : s.dbServer)
                         + QStringLiteral("(") + s.dbType + QStringLiteral(")"));
    // The two refreshes come after the pages, because reloadAccounts() uses the account grid
    // without a null test.
    showClientCount();
    reloadAccounts();
    buildTray();
    // The count changes on worker threads; the label is refreshed on this thread.
    connect(&m_core, &ServerCore::clientsChanged, this, &TFrmServerMgr::showClientCount, Qt::QueuedConnection);
    // Passing this as the context ends the connection with the window. The reload lets the grid
    // show what the backup changed in the account list.
    connect(&m_core, &ServerCore::scheduledBackupDone, this, [this](const QString &notice) {
        ShowMsg(notice, 2);
        reloadAccounts();
    });
    // Called with begin true to open the wait window and with false to close it; the text matters
    // only for opening.
    AdminWork::setWaitHook([](const QString &text, bool begin) {
        if (begin)
            ShowWaitForm(text);
        else
            CloseWaitForm();
    });
}

// The hook is held by AdminWork and not by this object, so it would outlive the window if it were
// not cleared here.
TFrmServerMgr::~TFrmServerMgr()
{
    AdminWork::setWaitHook({});
}

// Adds one button to a toolbar and ties it to a member function. The object name lets the action
// be found with findChild(), and the checked flag of triggered() is dropped because the commands
// take no argument.
QAction *TFrmServerMgr::addCommand(QToolBar *bar, const QString &name, const QString &caption, const QString &hint,
                                   const QString &icon, void (TFrmServerMgr::*command)())
{
    QAction *action = bar->addAction(QIcon::fromTheme(icon), caption);
    action->setObjectName(name);
    action->setToolTip(hint);
    connect(action, &QAction::triggered, this, command);
    return action;
}

QWidget *TFrmServerMgr::buildAccountsPage()
{
    auto *page = new QWidget(this);
    auto *bar = new QToolBar(page);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setIconSize(QSize(28, 28));
    addCommand(bar, QStringLiteral("tbCreateDB"), QStringLiteral("新建账套"), QStringLiteral("新建账套"),
               QStringLiteral("document-new"), &TFrmServerMgr::tbCreateDBClick);
    addCommand(bar, QStringLiteral("tbEditDB"), QStringLiteral("修改账套"), QStringLiteral("修改账套属性"),
               QStringLiteral("document-properties"), &TFrmServerMgr::tbEditDBClick);
    addCommand(bar, QStringLiteral("tbDeleteDB"), QStringLiteral("删除账套"), QStringLiteral("删除账套"),
               QStringLiteral("edit-delete"), &TFrmServerMgr::tbDeleteDBClick);
    bar->addSeparator();
    addCommand(bar, QStringLiteral("tbAttachDB"), QStringLiteral(" 附加账套 "),
               QStringLiteral("将已有数据库文件附加为账套数据库"), QStringLiteral("list-add"), &TFrmServerMgr::tbAttachDBClick);
    // Importing SQL Server databases has no place on this platform: the button stays hidden.
    QAction *import = bar->addAction(QIcon::fromTheme(QStringLiteral("document-import")), QStringLiteral("导入账套"));
    import->setObjectName(QStringLiteral("tbImportDB"));
    import->setToolTip(QStringLiteral("导入SQLServer数据库服务器中已有的数据库"));
    import->setVisible(false);
    bar->addSeparator();
    addCommand(bar, QStringLiteral("tbBackupDB"), QStringLiteral("备份账套"), QStringLiteral("备份账套"),
               QStringLiteral("document-save"), &TFrmServerMgr::tbBackupDBClick);
    addCommand(bar, QStringLiteral("tbRestoreDB"), QStringLiteral("恢复账套"), QStringLiteral("恢复账套"),
               QStringLiteral("document-revert"), &TFrmServerMgr::tbRestoreDBClick);
    bar->addSeparator();
    addCommand(bar, QStringLiteral("tbUpdateDB"), QStringLiteral("升级账套"), QStringLiteral("升级当前账套"),
               QStringLiteral("system-software-update"), &TFrmServerMgr::tbUpdateDBClick);
    bar->addSeparator();
    addCommand(bar, QStringLiteral("tbRefalshDB"), QStringLiteral("刷新账套"),
               QStringLiteral("刷新并重新加载账套，新增账套客户端即可登录"), QStringLiteral("view-refresh"),
               &TFrmServerMgr::tbRefalshDBClick);
    m_accountGrid = makeGrid(m_accountsModel, &AccountsModel::columnWidth, page);
    m_accountGrid->setObjectName(QStringLiteral("DBGridEh1"));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(bar);
    layout->addWidget(m_accountGrid, 1);
    // The status bar becomes part of this page, so it is out of sight while the client page is in
    // front.
    layout->addWidget(m_statusBar);
    return page;
}

// Needs m_clientsModel. The count label already exists from the constructor and only gets its name
// and place here.
QWidget *TFrmServerMgr::buildClientsPage()
{
    auto *page = new QWidget(this);
    auto *bar = new QToolBar(page);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setIconSize(QSize(28, 28));
    addCommand(bar, QStringLiteral("tbStop"), QStringLiteral("断开用户"), QStringLiteral("断开用户连接"),
               QStringLiteral("process-stop"), &TFrmServerMgr::tbStopClick);
    addCommand(bar, QStringLiteral("tbSendMsg"), QStringLiteral("发送消息"), QStringLiteral("给客户端用户发送消息"),
               QStringLiteral("mail-send"), &TFrmServerMgr::tbSendMsgClick);
    m_clientGrid = makeGrid(m_clientsModel, &ClientsModel::columnWidth, page);
    m_clientGrid->setObjectName(QStringLiteral("DBGridEh2"));
    m_clients->setObjectName(QStringLiteral("L_ClientCount"));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(bar);
    layout->addWidget(m_clientGrid, 1);
    layout->addWidget(m_clients);
    return page;
}

void TFrmServerMgr::buildMenus()
{
    auto *bar = new QMenuBar(this);
    QMenu *file = bar->addMenu(QStringLiteral("文件"));
    file->addAction(kSettings, this, &TFrmServerMgr::openSettings);
    file->addSeparator();
    file->addAction(kExit, this, &TFrmServerMgr::requestExit);
    QMenu *help = bar->addMenu(QStringLiteral("帮助"));
    help->addAction(kAbout);
    // The layout keeps the menu bar above its contents, so it sits over the banner without being a
    // layout item.
    layout()->setMenuBar(bar);
}

void TFrmServerMgr::buildTray()
{
    // Without a tray m_tray stays null, and closing, minimising and exiting test it to choose
    // their behaviour.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_tray = new QSystemTrayIcon(style()->standardIcon(QStyle::SP_ComputerIcon), this);
    // Comes after m_tray is set, so that the hint also reaches the icon.
    setTrayHint(ApplicationTitle());
    // setContextMenu() does not take ownership, so the menu belongs to the window.
    auto *menu = new QMenu(this);
    menu->addAction(kShowWindow, this, &TFrmServerMgr::showWindow);
    menu->addSeparator();
    menu->addAction(kSettings, this, &TFrmServerMgr::openSettings);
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

void TFrmServerMgr::setTrayHint(const QString &hint)
{
    // A hint of 70 characters is cut to its first 63, a shorter one is kept whole. It is stored
    // even without a tray, so trayHint() can still answer.
    m_trayHint = hint.left(kTrayHintLength);
    if (m_tray)
        m_tray->setToolTip(m_trayHint);
}

void TFrmServerMgr::showWindow()
{
    // A window minimised into the tray is both hidden and minimised; showNormal() undoes both,
    // where show() would bring it back minimised. It also ends a maximised state.
    showNormal();
    raise();
    activateWindow();
}

void TFrmServerMgr::showServiceState()
{
    // When the service is not running, panel 2 keeps the configured port written by the
    // constructor.
    m_panels[0]->setText(m_core.tcpRunning() ? QStringLiteral(" 服务状态：已启动") : QStringLiteral(" 服务状态：未启动"));
    if (m_core.tcpRunning())
        m_panels[2]->setText(QStringLiteral("端口：") + QString::number(m_core.tcpPort()));
    // A web port of 0 means that the web service is not running; any other value is shown in
    // brackets.
    m_panels[4]->setText(m_core.webPort() ? QStringLiteral(" Web服务：已启动(%1)").arg(m_core.webPort())
                                          : QStringLiteral(" Web服务：未启动"));
    showClientCount();
    reloadAccounts();
}

// Shows the warnings in the order of the core's list; an empty list shows nothing.
void TFrmServerMgr::showStartProblems()
{
    for (const QString &problem : m_core.startProblems())
        ShowWarning(problem);
}

QString TFrmServerMgr::panelText(int panel) const
{
    // A number outside 0 to 4 gives an empty string.
    return panel >= 0 && panel < int(m_panels.size()) ? m_panels[std::size_t(panel)]->text() : QString();
}

void TFrmServerMgr::showClientCount()
{
    // The current row stays on its session across the reload.
    const QModelIndex current = m_clientGrid ? m_clientGrid->currentIndex() : QModelIndex();
    // The session id is copied before the reload, which replaces the rows and clears the grid's
    // current index. The row test guards against an index beyond the copy.
    const QString session = current.isValid() && current.row() < int(m_clientsModel->rows().size())
        ? m_clientsModel->rows()[std::size_t(current.row())].sessionId
        : QString();
    m_clientsModel->reload();
    // If the client has left, no row matches and the grid stays without a current row. An empty id
    // is skipped, so it cannot match a row whose id is also empty.
    for (int r = 0; r < int(m_clientsModel->rows().size()); ++r) {
        if (!session.isEmpty() && m_clientsModel->rows()[std::size_t(r)].sessionId == session)
            selectClient(r);
    }
    m_clients->setText(QStringLiteral("已连接用户数：%1").arg(m_core.clients().count()));
}

// Reads the account list into the grid again and keeps the user's place by name, because row
// numbers change when accounts are added, removed or hidden.
void TFrmServerMgr::reloadAccounts()
{
    const QString current = currentAccount();
    // hideDB is read from the settings on each call, so a changed setting takes effect at the next
    // reload.
    m_accountsModel->reload(m_core.settings().hideDB);
    // Falls back to the first row when there was no current account or it is no longer shown; an
    // empty grid is left without a selection.
    if (!selectAccount(current) && m_accountsModel->rowCount() > 0)
        m_accountGrid->selectRow(0);
}

bool TFrmServerMgr::selectAccount(const QString &accountName)
{
    // An empty name, which currentAccount() returns when no row is current, counts as not found.
    const int row = accountName.isEmpty() ? -1 : m_accountsModel->rowOf(accountName);
    if (row < 0)
        return false;
    m_accountGrid->selectRow(row);
    // currentAccount() reads the current index and not the selection, so both must point to the
    // same row.
    m_accountGrid->setCurrentIndex(m_accountsModel->index(row, AccountsModel::Name));
    return true;
}

// The row number is that of the client model as it stands now; a reload can give the same number
// to another client.
void TFrmServerMgr::selectClient(int row)
{
    m_clientGrid->selectRow(row);
    m_clientGrid->setCurrentIndex(m_clientsModel->index(row, 0));
}

QString TFrmServerMgr::currentAccount() const
{
    // The current index is taken by row only, so it does not matter which cell of the account was
    // clicked.
    const QModelIndex index = m_accountGrid ? m_accountGrid->currentIndex() : QModelIndex();
    return index.isValid() ? m_accountsModel->accountName(index.row()) : QString();
}

// Asks up to two questions, and a no to either leaves everything as it was. It does not use
// close(), because closeEvent() refuses that.
void TFrmServerMgr::requestExit()
{
    if (!ShowQuestion(QStringLiteral("你确定要退出Zelkor企业管理服务吗？")))
        return;
    // Counts sessions, whereas the label on the client page counts the entries of the
    // connected-client list.
    const std::size_t sessions = m_core.sessions().count();
    if (sessions > 0
        && !ShowQuestion(QStringLiteral("系统检测到当前有%1用户正在连接，强行关闭会导致客户端用户无法使用系统，是否继续？").arg(sessions)))
        return;
    // Window and tray icon go before the signal, so they are already hidden when the connected
    // slots run.
    hide();
    if (m_tray)
        m_tray->hide();
    emit exitRequested();
}

// The event is ignored in both cases, so QWidget::close() returns false and the window object
// stays alive with its connections.
void TFrmServerMgr::closeEvent(QCloseEvent *event)
{
    // The title bar only hides the window (minimises it where there is no
    // tray to bring it back from); the exit command ends the server.
    event->ignore();
    if (m_tray)
        hide();
    else
        showMinimized();
}

void TFrmServerMgr::changeEvent(QEvent *event)
{
    TZKRForm::changeEvent(event);
    // The zero timer puts hide() off until this state change has been handled, instead of hiding
    // the window in the middle of it. Without a tray the window just stays minimised, as nothing
    // could bring a hidden one back.
    if (m_tray && event->type() == QEvent::WindowStateChange && isMinimized())
        QTimer::singleShot(0, this, &QWidget::hide);
}

} // namespace zelkor::server
