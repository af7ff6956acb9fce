// Corvane: the application server. With a display it lives behind a tray icon
// with a minimal window; with --headless (or without a display) it runs the
// same core without widgets, logs to standard error and closes on SIGTERM or
// SIGINT. --home DIR chooses the folder of Corvane.ini, AccountSet.xml, Data,
// DBBackup, DocFolder and the template; --create-account NAME makes an
// account from the template and exits; --backup-account NAME [FILE] and
// --restore-account NAME FILE back an account up (without FILE: the scheduled
// folder and name) or restore it (after a safety backup) and exit. These three
// run only while no server holds the home folder, so no live account is touched.
// --help prints the usage; an unknown option, or one without its value, prints
// it to standard error and exits with 2 before anything starts.
#include "common/messagebox.h"
#include "common/uilook.h"
#include "common/applicationtitle.h"
#include "common/version.h"
#include "server/core/accountadministration.h"
#include "server/core/accountmaintenance.h"
#include "server/core/instancelock.h"
#include "server/core/servercore.h"
#include "server/core/serverlog.h"
#include "server/core/servicebindings.h"
#include "server/window/tfrmservermgr.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>
#include <QSystemTrayIcon>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <memory>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

using namespace zelkor::server;

const QString kAlreadyRunning = QStringLiteral("Zelkor企业管理平台应用服务已启动，不需要重复运行！");

struct Options {
    bool headless = false;
    QString home;
    QString createAccount;
    QString backupAccount;
    QString restoreAccount;
    QString file;
    bool missingFile = false;
    bool help = false;
    QString error;  // an option not known or without its value: nothing starts
    bool command() const { return !createAccount.isEmpty() || !backupAccount.isEmpty() || !restoreAccount.isEmpty(); }
};

// A maintenance verb never works on a home a running server holds: it says
// what it did not do and that the server must be stopped first.
QString commandRefusal(const Options &o, const QString &home)
{
    const QString what = !o.createAccount.isEmpty() ? QStringLiteral("创建")
        : !o.backupAccount.isEmpty()                ? QStringLiteral("备份")
                                                    : QStringLiteral("恢复");
    return QStringLiteral("账套未%1：目录%2正由运行中的应用服务器使用，请先停止该服务器再%1账套！").arg(what, home);
}

bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

const char kUsage[] =
    "用法：Corvane [--headless] [--home 目录] [命令]\n"
    "  --headless                     不显示窗口运行（日志写到标准错误）\n"
    "  --home 目录                    Corvane.ini、账套列表、账套和模板所在的目录\n"
    "命令（执行后退出，只在没有应用服务器使用该目录时执行）：\n"
    "  --create-account 账套名        用模板创建账套\n"
    "  --backup-account 账套名 [文件]  备份账套（不给文件时按自动备份的目录和文件名）\n"
    "  --restore-account 账套名 文件   从备份文件恢复账套（先自动备份当前账套）\n"
    "  --help                         显示本说明\n";

Options parseOptions(int argc, char **argv)
{
    // Parsed before the application exists, because the options decide its kind.
    Options o;
    const auto valueOf = [&](int &i, const QString &option, QString &into) {
        if (i + 1 >= argc || QString::fromLocal8Bit(argv[i + 1]).startsWith(QStringLiteral("--"))
            || QString::fromLocal8Bit(argv[i + 1]).trimmed().isEmpty()) {
            o.error = QStringLiteral("选项%1缺少参数").arg(option);
            return false;
        }
        into = QString::fromLocal8Bit(argv[++i]);
        return true;
    };
    for (int i = 1; i < argc && o.error.isEmpty() && !o.help; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QStringLiteral("--help") || arg == QStringLiteral("-h"))
            o.help = true;
        else if (arg == QStringLiteral("--headless"))
            o.headless = true;
        else if (arg == QStringLiteral("--home"))
            valueOf(i, arg, o.home);
        else if (arg == QStringLiteral("--create-account"))
            valueOf(i, arg, o.createAccount);
        else if (arg == QStringLiteral("--backup-account") || arg == QStringLiteral("--restore-account")) {
            if (!valueOf(i, arg, arg == QStringLiteral("--backup-account") ? o.backupAccount : o.restoreAccount))
                break;
            if (i + 1 < argc && !QString::fromLocal8Bit(argv[i + 1]).startsWith(QStringLiteral("--")))
                o.file = QString::fromLocal8Bit(argv[++i]);
        } else
            o.error = QStringLiteral("未知的选项：%1").arg(arg);
    }
    if (o.error.isEmpty() && int(!o.createAccount.isEmpty()) + int(!o.backupAccount.isEmpty()) + int(!o.restoreAccount.isEmpty()) > 1)
        o.error = QStringLiteral("一次只能执行一个命令");
    o.missingFile = !o.restoreAccount.isEmpty() && o.file.isEmpty();
    if (o.command() || !hasDisplay())
        o.headless = true;
    return o;
}

int createAccount(const QString &home, const QString &name)
{
    ServerSettings settings = ServerSettings::load(home);
    AccountList list = AccountList::load(settings.accountListPath);
    AccountRegistry registry;
    AccountAdministration admin(settings, list, registry);
    QString message;
    const bool created = admin.createAccount(name, &message);
    if (!message.isEmpty())
        ServerLog::write(message);
    return created ? 0 : 1;  // the administration has logged the new file
}

// The command line's backup and restore: the core's operations on the
// account list of the home folder, their texts to the log.
int maintainAccount(const QString &home, const Options &o)
{
    ServerSettings settings = ServerSettings::load(home);
    AccountList list = AccountList::load(settings.accountListPath);
    AccountRegistry registry;
    AccountLocks locks;
    AccountMaintenance maintenance(settings, list, registry, locks);
    if (o.missingFile) {
        ServerLog::write(QStringLiteral("请选择账套备份文件后在进行恢复操作！"));
        return 1;
    }
    const AdminOutcome out = !o.backupAccount.isEmpty()
        ? maintenance.backupAccount(o.backupAccount, o.file.isEmpty() ? BackupKind::Scheduled : BackupKind::Manual,
                                    QDir().absoluteFilePath(o.file))
        : maintenance.restoreAccount(o.restoreAccount, QDir().absoluteFilePath(o.file));
    ServerLog::write(out.file.isEmpty() ? out.message : out.message + QStringLiteral(" ") + out.file);
    return out.ok ? 0 : 1;
}

// SIGTERM and SIGINT are blocked in every thread (before any thread exists)
// and read from a signal descriptor by the event loop, so they never interrupt
// the database engine's threads in the middle of their work.
int blockStopSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
    return ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
}

void watchStopSignals(int signalFd, QObject *context, std::function<void()> onStop)
{
    if (signalFd < 0)
        return;
    auto *notifier = new QSocketNotifier(signalFd, QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [signalFd, onStop = std::move(onStop)] {
        signalfd_siginfo info;
        while (::read(signalFd, &info, sizeof info) == sizeof info) {
        }
        onStop();
    });
}

} // namespace

int main(int argc, char **argv)
{
    const Options options = parseOptions(argc, argv);
    // Asked for the usage, or given options it does not understand, the
    // program says how it is called and starts nothing (no port is taken).
    if (options.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "%s\n%s", options.error.toUtf8().constData(), kUsage);
        return 2;
    }
    const int signalFd = blockStopSignals();
    std::unique_ptr<QCoreApplication> app = options.headless ? std::make_unique<QCoreApplication>(argc, argv)
                                                             : std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Corvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZELKOR_VERSION_TEXT));
    zelkor::SetApplicationTitle(QStringLiteral("Zelkor企业管理应用服务器"));
    if (!options.headless)
        zelkor::UseChineseTranslations();

    const QString home = QDir(options.home.isEmpty() ? QCoreApplication::applicationDirPath() : options.home).absolutePath();
    QDir().mkpath(home);
    InstanceLock instance(home);
    if (!instance.acquired()) {
        const QString refusal = options.command() ? commandRefusal(options, home) : kAlreadyRunning;
        if (options.headless)
            std::fprintf(stderr, "%s\n", refusal.toUtf8().constData());
        else
            zelkor::ShowInfo(refusal);
        return 1;
    }
    if (!options.createAccount.isEmpty())
        return createAccount(home, options.createAccount);
    if (options.command())
        return maintainAccount(home, options);

    ServerCore core(home);
    bindServices(core);
    std::unique_ptr<TFrmServerMgr> window;
    if (!options.headless) {
        QApplication::setQuitOnLastWindowClosed(false);
        window = std::make_unique<TFrmServerMgr>(core);
    }

    bool closing = false;
    auto close = [&] {
        if (closing)
            return;
        closing = true;
        core.closeSequence();
        // The clients get their onShowdown before the ports close.
        if (window)
            window->hide();
        QTimer::singleShot(2000, app.get(), [&] {
            core.stopPorts();
            // exit(), not quit(): a window that only minimises on close cannot cancel it.
            QCoreApplication::exit(0);
        });
    };
    watchStopSignals(signalFd, app.get(), close);
    if (window)
        QObject::connect(window.get(), &TFrmServerMgr::exitRequested, app.get(), close);

    QTimer::singleShot(0, app.get(), [&] {
        core.start();
        ServerLog::write(QStringLiteral("Corvane %1 started in %2").arg(ServerCore::serverVersion(), home));
        if (window) {
            window->showServiceState();
            // Without a tray icon to bring it back from, the window is shown at once.
            if (!QSystemTrayIcon::isSystemTrayAvailable())
                window->show();
            window->showStartProblems();
        }
    });
    const int rc = app->exec();
    ServerLog::write(QStringLiteral("Corvane stopped"));
    return rc;
}
