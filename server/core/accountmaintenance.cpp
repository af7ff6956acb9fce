// Backup, restore, validation and the scheduled backup pass.
#include "server/core/accountmaintenance.h"

#include "platform/db/attachment.h"
#include "platform/db/dberror.h"
#include "platform/db/resultset.h"
#include "platform/db/servicemanager.h"
#include "server/core/accountdatabase.h"
#include "server/core/adminwork.h"
#include "server/core/engineaccess.h"
#include "server/core/enginefailure.h"
#include "server/core/serverlog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

namespace zelkor::server {

namespace {

using Tell = AdminOutcome::Tell;

// Runs backups, validation and restores as jobs handed to AdminWork: the calling thread checks the
// request and prepares paths and hints, the job takes the account's lock and fills local
// variables, and the caller then turns these into log lines, list changes and an AdminOutcome.
// Manual and scheduled backups meet in backupRow, while a restore calls writeBackup itself for its
// safety copy. A restore checks for other attachments twice, because the account is back in
// service while the new file is built. Failures keep two texts: the engine's for the log and a
// readable one for the operator.
const QString kNoAccountsForBackup = QStringLiteral("当前账套列表中没有账套数据库，无法备份账套！");
const QString kBackupFailed = QStringLiteral("备份账套失败，错误信息如下：\r\n");
const QString kRestoreFailed = QStringLiteral("恢复账套数据库失败！错误信息如下：\r\n");
// Drained connections have this long to come back before a restore gives up.
constexpr int kDrainMilliseconds = 30000;


// Throws a std::exception type, so the handlers around writeBackup treat a failed link like an
// error from the backup service.
[[noreturn]] void fail(const QString &text)
{
    throw std::runtime_error(text.toStdString());
}

// Opens the database and closes it at once; the value is in the exception thrown when it cannot be
// opened, which lets callers tell a connection problem from a failed backup or restore.
void ensureConnects(const db::ConnectionParams &params)
{
    db::Attachment::open(params).close();
}

// Writes the backup through a temporary file beside the target and gives it
// the target's name (never replacing a file) only after the service succeeded.
// A Firebird server on another machine writes the file on its own disk, where
// this process cannot rename it: there the target is written directly.
void writeBackup(const db::ConnectionParams &params, const QString &target, bool local)
{
    if (!local) {
        db::ServiceManager(params).backup(params.path(), target);
        return;
    }
    // The temporary name must stay in the target's folder, because a hard link cannot cross file
    // systems. For target /b/x.bak the service writes /b/x.bak.part; a leftover of that name from
    // an interrupted run is removed first.
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    try {
        db::ServiceManager(params).backup(params.path(), part);
    } catch (...) {
        QFile::remove(part);
        throw;
    }
    // link fails when the target name already exists, whereas rename would silently replace that
    // file. This also covers a file that appeared after checkBackupTarget looked.
    const bool linked = ::link(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) == 0;
    // errno has to be copied before QFile::remove runs, since that call may overwrite it and the
    // message would then give the wrong reason.
    const int error = errno;
    // Runs on both outcomes: after a successful link the data stays reachable under the target
    // name, after a failed one the unfinished name disappears.
    QFile::remove(part);
    if (!linked)
        fail(QStringLiteral("备份文件%1无法写入：%2").arg(target, QString::fromLocal8Bit(std::strerror(error))));
}

// Counts the user attachments to the database apart from the one opened here for the query. With
// two clients connected the result is 2, and 0 means that nobody else has the file open. Errors
// are thrown, so callers must treat an exception as "unknown", not as zero.
int otherAttachments(const db::ConnectionParams &params)
{
    db::Attachment a = db::Attachment::open(params);
    db::Transaction t = a.begin(db::TransactionOptions{db::TransactionOptions::Isolation::ReadCommitted, true, 10});
    db::Statement s = a.prepare(t,
                                QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> "
                                               "CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0"),
                                QStringLiteral("count the other attachments of the account"));
    db::ResultSet rs = s.openCursor(t);
    const int n = rs.fetch() ? int(rs.row().integer(0)) : 0;
    rs.close();
    t.commit();
    return n;
}

// Builds a hidden name in the live file's own folder, so that the final rename stays within one
// file system and swaps the file in a single step. For /d/main.ydb it gives /d/.main.restore-
// followed by 12 hex digits and .ydb; the random part keeps two runs apart.
QString tempRestorePath(const QString &liveFile)
{
    const QFileInfo info(liveFile);
    return info.dir().filePath(QStringLiteral(".") + info.completeBaseName() + QStringLiteral(".restore-")
                               + QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral(".ydb"));
}

// Added to the restore refusals given once the backup file has been looked at and before the live
// file is replaced.
const QString kUnchanged = QStringLiteral("\r\n账套未改动。");

// Why a restore stopped: the operator's words and, for the log, the engine's text.
struct RestoreFailure {
    // The step decides what follows a failure: Start means that nothing was written, SafetyBackup
    // gets its own heading, and Restore implies a finished safety backup, so the backup date still
    // moves on.
    enum class Step { Start, SafetyBackup, Restore };
    Step step = Step::Start;
    QString shown;
    QString logged;
    // Without engine text the operator's words go to the log as well, so the log line is not left
    // without a reason.
    void set(Step at, const QString &words, const QString &engineText = QString())
    {
        step = at;
        shown = words;
        logged = engineText.isEmpty() ? words : engineText;
    }
    // Failure is judged by the shown text alone; calling set with empty words would read as
    // success.
    explicit operator bool() const { return !shown.isEmpty(); }
};

QString otherConnections(int count)
{
    return QStringLiteral("账套数据库仍有%1个其他连接，请断开这些连接后重试！").arg(count);
}

// Marks the account as busy for the length of a command.
struct BusyScope {
    // The destructor clears the flag on early returns and exceptions too. Scopes must not be
    // nested: the inner one would set the flag to false while the outer command is still running.
    explicit BusyScope(bool &flag) : m_flag(flag) { m_flag = true; }
    ~BusyScope() { m_flag = false; }
    bool &m_flag;
};

} // namespace

// Holds references to the four objects, which must outlive this one. The clients check stays empty
// until setClientsCheck is called, and restoreAccount then skips that question.
AccountMaintenance::AccountMaintenance(ServerSettings &settings, AccountList &list, AccountRegistry &registry,
                                       AccountLocks &locks)
    : m_settings(settings), m_list(list), m_registry(registry), m_locks(locks)
{
}

db::ConnectionParams AccountMaintenance::paramsOf(const QString &file) const
{
    return AccountDatabase::paramsFor(m_settings, file);
}

bool AccountMaintenance::saveList(QString *error)
{
    return m_list.save(m_settings.accountListPath, error);
}

// The operation's name goes into the sentence twice, once as what is not supported remotely and
// once as what to do on the database server's machine.
QString AccountMaintenance::localRefusal(const QString &what) const
{
    return QStringLiteral("本机不是数据库服务器(连接参数设置的数据库服务器为：") + m_settings.dbServer
        + QStringLiteral(" 数据库类型为\r\n\r\n") + m_settings.dbType + QStringLiteral(")，不支持远程") + what
        + QStringLiteral("！请在数据库服务器所在机器") + what + QStringLiteral("！");
}

// Looks at the trimmed name on this machine's disk and creates nothing, so a dialog can call it
// before the backup starts; backupAccount repeats it for manual backups.
AdminOutcome AccountMaintenance::checkBackupTarget(const QString &file)
{
    if (file.trimmed().isEmpty())
        return AdminOutcome::refused(Tell::Info, QStringLiteral("请选择备份目录并输入备份文件名！"));
    if (QFileInfo::exists(file.trimmed()))
        return AdminOutcome::refused(Tell::Info,
                                     QStringLiteral("您选择的目录下已有同名账套文件，请修改备份文件名，避免重复！"));
    return AdminOutcome::done(Tell::None, QString());
}

AdminOutcome AccountMaintenance::backupAccount(const QString &accountName, BackupKind kind, const QString &file)
{
    // An empty list makes this -1 as well, so the emptiness test below has to come before the
    // index test for the operator to get the more fitting message.
    const int index = m_list.indexOfName(accountName.trimmed());
    if (m_list.rows.empty())
        return AdminOutcome::refused(Tell::Notice, kNoAccountsForBackup);
    if (index < 0)
        return AdminOutcome::refused(Tell::Info, QStringLiteral("账套【%1】不存在！").arg(accountName.trimmed()));
    if (kind == BackupKind::Manual) {
        const AdminOutcome check = checkBackupTarget(file);
        if (!check.ok)
            return check;
    }
    // Set after the refusals and held until backupRow returns, which keeps runScheduledPass from
    // starting in the meantime.
    BusyScope busy(m_busy);
    return backupRow(m_list.rows[std::size_t(index)], kind, file.trimmed());
}

// Shared by single and scheduled backups; it leaves the busy flag to its callers. The row is a
// reference into the list, so rows must not be added or removed until this returns, and it is
// changed only after the backup succeeded.
AdminOutcome AccountMaintenance::backupRow(AccountRow &row, BackupKind kind, const QString &file)
{
    if (m_settings.isSqlServer())
        return AdminOutcome::refused(Tell::Warning, AccountDatabase::sqlServerRefusal());
    // One timestamp serves the folder, the file name and the row's backup date, so the three agree
    // even when the backup runs past midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const db::ConnectionParams params = paramsOf(row.accountFileName);
    const bool local = EngineAccess::isLocalDbServer(m_settings.dbServer);
    const QString target = kind == BackupKind::Manual
        ? file
        : BackupSchedule::freeBackupFile(BackupSchedule::folderFor(m_settings, kind, now), row.accountName, now);
    // A local Firebird server writes the scheduled and safety backups as its own
    // user into the folders made for them; a folder the operator chose stays his.
    const EngineAccess engine(m_settings);
    if (kind != BackupKind::Manual)
        engine.give(QFileInfo(target).absolutePath());
    // Who must be able to write the backup's folder, told when the engine could not.
    const QString writeHint = engine.writeHint(QFileInfo(target).absolutePath());
    const QString openHint = engine.openHint(row.accountFileName);
    // A copy for the job, which works on locals and does not touch the row.
    const QString name = row.accountName;
    QString failure;
    QString told;
    bool connected = true;
    // The job reports through connected, failure and told, captured by reference; they are read
    // once run has returned. Exceptions are caught inside and turned into text.
    AdminWork::run(QStringLiteral("系统正在备份账套，请稍候..."), [&] {
        // Taken inside the job, so waiting for another operation on the same account happens
        // there; it is held across both the connection test and the backup.
        const AccountLocks::Guard guard = m_locks.lock(name);
        try {
            ensureConnects(params);
        } catch (const std::exception &e) {
            connected = false;
            failure = AdminWork::errorText(e);
            // The permission hint is added just for access failures; for other errors it would
            // send the operator to the wrong cause.
            told = EngineFailure::ofOpening(e, EngineFailure::isAccessFailure(e) ? openHint : QString());
            return;
        }
        try {
            writeBackup(params, target, local);
        } catch (const std::exception &e) {
            failure = AdminWork::errorText(e);
            told = EngineFailure::ofBackup(e, target, EngineFailure::isAccessFailure(e) ? writeHint : QString());
        }
    });
    // A failed connection is told apart from a failed backup. Scheduled runs get Tell::None here
    // because runScheduledPass gathers the message into its own notice.
    if (!connected) {
        ServerLog::write(QStringLiteral("账套“%1”连接失败，无法备份：%2").arg(row.accountName, failure));
        return AdminOutcome::refused(kind == BackupKind::Manual ? Tell::Warning : Tell::None,
                                     QStringLiteral("账套连接失败，无法进行备份账套操作！\r\n") + told);
    }
    if (!failure.isEmpty()) {
        // A box, not a corner notice: the operator has to act on what it says.
        ServerLog::write(QStringLiteral("账套“%1”备份失败：%2").arg(row.accountName, failure));
        return AdminOutcome::refused(Tell::Warning, kBackupFailed + told);
    }
    row.backupDate = now;
    QString error;
    // A list that cannot be saved is logged but does not turn the result into a failure: the
    // backup file exists and the date stands in memory.
    if (!saveList(&error))
        ServerLog::write(QStringLiteral("%1 cannot be written: %2").arg(m_settings.accountListPath, error));
    ServerLog::write(QStringLiteral("账套“%1”已备份到%2").arg(row.accountName, target));
    AdminOutcome out = AdminOutcome::done(kind == BackupKind::Manual ? Tell::Info : Tell::None,
                                          QStringLiteral("账套备份成功！"));
    // Hands back the path actually used, which the caller cannot know when the name was chosen
    // here.
    out.file = target;
    return out;
}

AdminOutcome AccountMaintenance::validateAccount(const QString &accountName)
{
    const int index = m_list.indexOfName(accountName.trimmed());
    if (index < 0)
        return AdminOutcome::refused(Tell::Info, QStringLiteral("账套【%1】不存在！").arg(accountName));
    BusyScope busy(m_busy);
    // A copy of the row is enough, as validation changes nothing in the list.
    const AccountRow row = m_list.rows[std::size_t(index)];
    const db::ConnectionParams params = paramsOf(row.accountFileName);
    QStringList output;
    QString failure;
    QString told;
    AdminWork::run(QStringLiteral("系统正在校验账套，请稍候..."), [&] {
        const AccountLocks::Guard guard = m_locks.lock(row.accountName);
        try {
            output = db::ServiceManager(params).validate(params.path());
        } catch (const std::exception &e) {
            failure = AdminWork::errorText(e);
            told = EngineFailure::ofValidation(e);
        }
    });
    // The service can finish without throwing and still report damage in its output, so the lines
    // are examined as well. Exceptions and reported errors then share one refusal.
    if (failure.isEmpty() && db::ServiceManager::hasValidationErrors(output)) {
        failure = output.join(QStringLiteral("\n"));
        told = EngineFailure::validationFoundErrors();
    }
    if (!failure.isEmpty()) {
        ServerLog::write(QStringLiteral("账套“%1”校验发现错误：%2").arg(row.accountName, failure));
        return AdminOutcome::refused(Tell::Warning, QStringLiteral("账套校验发现错误！错误信息如下：\r\n") + told);
    }
    return AdminOutcome::done(Tell::Info, QStringLiteral("账套校验完成，未发现错误！"));
}

// Refusals come first, from cheap list checks to a real connection; the job then drains, makes the
// safety backup, restores to a temporary file, checks it and swaps it in. The row is updated after
// the job, so a failure leaves its version and status as they were.
AdminOutcome AccountMaintenance::restoreAccount(const QString &accountName, const QString &backupFile)
{
    const int index = m_list.indexOfName(accountName.trimmed());
    if (m_list.rows.empty())
        return AdminOutcome::refused(Tell::Notice, QStringLiteral("当前账套列表中没有账套数据库，无法恢复账套！"));
    if (index < 0)
        return AdminOutcome::refused(Tell::Info, QStringLiteral("账套【%1】不存在！").arg(accountName.trimmed()));
    // This reference is used until the end of the method, so the list must keep its rows in place
    // while the job runs.
    AccountRow &row = m_list.rows[std::size_t(index)];
    if (m_clientsOn && m_clientsOn(row.accountName))
        return AdminOutcome::refused(
            Tell::Info, QStringLiteral("已有用户连接此账套，请通知客户端用户退出系统后再进行恢复账套操作！"));
    if (m_settings.isSqlServer())
        return AdminOutcome::refused(Tell::Warning, AccountDatabase::sqlServerRefusal());
    // The swap renames files with this process's own rights and paths, which works only when the
    // database server's disk is this machine's.
    if (!EngineAccess::isLocalDbServer(m_settings.dbServer))
        return AdminOutcome::refused(Tell::Info, localRefusal(QStringLiteral("恢复账套")));
    const db::ConnectionParams params = paramsOf(row.accountFileName);
    const EngineAccess engine(m_settings);
    // The live database must open, since the safety backup reads from it.
    try {
        ensureConnects(params);
    } catch (const std::exception &e) {
        ServerLog::write(QStringLiteral("账套“%1”无法连接：%2").arg(row.accountName, AdminWork::errorText(e)));
        const QString hint = EngineFailure::isAccessFailure(e) ? engine.openHint(row.accountFileName) : QString();
        return AdminOutcome::refused(Tell::Warning, QStringLiteral("账套无法连接，无法进行恢复账套操作！\r\n")
                                                        + EngineFailure::ofOpening(e, hint));
    }
    if (backupFile.trimmed().isEmpty())
        return AdminOutcome::refused(Tell::Info, QStringLiteral("请选择账套备份文件后在进行恢复操作！"));
    if (!QFileInfo(backupFile.trimmed()).isFile())
        return AdminOutcome::refused(Tell::Warning, kRestoreFailed + QStringLiteral("备份文件不存在：") + backupFile + kUnchanged);

    // From here on the work counts as busy; the earlier refusals return without setting the flag.
    BusyScope busy(m_busy);
    const QDateTime now = QDateTime::currentDateTime();
    const QString safetyFile = BackupSchedule::freeBackupFile(
        BackupSchedule::folderFor(m_settings, BackupKind::Safety, now), row.accountName, now);
    const QString safetyFolder = QFileInfo(safetyFile).absolutePath();
    engine.give(safetyFolder);
    const QString name = row.accountName;
    const QString live = params.path();
    const QString temp = tempRestorePath(live);
    // Where the engine writes: the safety backup's folder and the account's own.
    const QString liveFolder = QFileInfo(live).absolutePath();
    const QString safetyHint = engine.writeHint(safetyFolder);
    const QString liveHint = engine.writeHint(liveFolder);
    const QString conn = row.connName;
    RestoreFailure failure;
    QString version;
    AdminWork::run(QStringLiteral("系统正在恢复账套，请稍候..."), [&] {
        const AccountLocks::Guard guard = m_locks.lock(name);
        // Another attachment to the file refuses the restore before anything is written.
        if (!conn.isEmpty()) {
            // suspend blocks new connections and waitUntilIdle gives borrowed ones up to 30
            // seconds to return. The result is not tested here, because connections still open
            // show up in the count that follows.
            m_registry.suspend(conn);
            m_registry.waitUntilIdle(conn, kDrainMilliseconds);
        }
        try {
            const int others = otherAttachments(params);
            if (others > 0)
                failure.set(RestoreFailure::Step::Start, otherConnections(others));
        } catch (const std::exception &e) {
            failure.set(RestoreFailure::Step::Start, QStringLiteral("无法检查账套数据库的其他连接。"), AdminWork::errorText(e));
        }
        // Service resumes even when the check failed, and before the long backup and restore, so
        // users are not locked out meanwhile. That is why attachments are counted again before the
        // swap.
        if (!conn.isEmpty())
            m_registry.resume(conn);
        if (failure)
            return;
        try {
            // The last argument can be fixed to true because a remote server was refused earlier.
            writeBackup(params, safetyFile, true);
        } catch (const std::exception &e) {
            failure.set(RestoreFailure::Step::SafetyBackup,
                        EngineFailure::isAccessFailure(e)
                            ? EngineFailure::ofBackup(e, safetyFile, safetyHint)
                            : QStringLiteral("自动备份无法写入%1，请检查该目录的权限和磁盘空间。").arg(safetyFolder),
                        AdminWork::errorText(e));
            return;
        }
        try {
            // Properties of the newly built database: 3000 buffers of 4096 bytes give a page cache
            // of 12,288,000 bytes, about 12 MB.
            db::RestoreOptions options;
            options.pageSize = 4096;
            options.pageBuffers = 3000;
            options.useAllSpace = true;
            db::ServiceManager(params).restore(backupFile.trimmed(), temp, options);
        } catch (const std::exception &e) {
            // A restore that breaks off can leave a partial file, and its random name would not be
            // reused or overwritten by a later run.
            QFile::remove(temp);
            failure.set(RestoreFailure::Step::Restore,
                        EngineFailure::ofRestore(e, liveFolder, EngineFailure::isAccessFailure(e) ? liveHint : QString()),
                        AdminWork::errorText(e));
            return;
        }
        // Neither branch returns on failure; both fall through to the common clean-up below, which
        // deletes the temporary file.
        try {
            const QStringList check = db::ServiceManager(params).validate(temp);
            if (db::ServiceManager::hasValidationErrors(check))
                failure.set(RestoreFailure::Step::Restore, QStringLiteral("恢复出的数据库校验未通过，备份文件可能已损坏。"),
                            check.join(QStringLiteral("\r\n")));
        } catch (const std::exception &e) {
            failure.set(RestoreFailure::Step::Restore, QStringLiteral("恢复出的数据库无法校验。"), AdminWork::errorText(e));
        }
        if (!failure) {
            QString why;  // the engine's text is logged by the reader
            version = AccountDatabase::readVersion(m_settings, temp, &why);
            // The text "0" marks a version that could not be read. Without a reason from the
            // reader, the message says that the file is not an account database.
            if (version == QStringLiteral("0"))
                failure.set(RestoreFailure::Step::Restore, QStringLiteral("恢复出的数据库无法读取账套版本：")
                                                               + (why.isEmpty() ? EngineFailure::notAnAccount() : why));
        }
        if (failure) {
            QFile::remove(temp);
            return;
        }
        // The account leaves service only now, for the swap of the files.
        if (!conn.isEmpty())
            m_registry.suspend(conn);
        // The conditions run in order and stop at the first failure: pool idle within 30 seconds,
        // no other attachment according to the engine, then the rename. The pool knows only this
        // server's connections, so the engine's count is needed to notice other programs.
        try {
            if (!conn.isEmpty() && !m_registry.waitUntilIdle(conn, kDrainMilliseconds))
                failure.set(RestoreFailure::Step::Restore, QStringLiteral("账套的连接仍在使用中，请稍候重试！"));
            else if (const int others = otherAttachments(params); others > 0)
                failure.set(RestoreFailure::Step::Restore, otherConnections(others));
            else if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(live).constData()) != 0)
                failure.set(RestoreFailure::Step::Restore, QStringLiteral("账套数据库文件无法替换，请检查账套目录的权限。"),
                            QStringLiteral("rename: ") + QString::fromLocal8Bit(std::strerror(errno)));
        } catch (const std::exception &e) {
            // An unknown number of attachments counts as a failure, so the file is not swapped on
            // a guess.
            failure.set(RestoreFailure::Step::Restore, QStringLiteral("无法检查账套数据库的其他连接。"), AdminWork::errorText(e));
        }
        // After a successful rename the temporary name no longer exists, so there is something to
        // delete only on failure.
        if (failure)
            QFile::remove(temp);
        // Reached on success and failure alike, because exceptions were caught above; skipping it
        // would leave the account refusing logins.
        if (!conn.isEmpty())
            m_registry.resume(conn);
    });
    if (failure) {
        // The engine's text once, in the log; the operator reads what failed and that nothing changed.
        ServerLog::write(QStringLiteral("账套“%1”恢复失败：%2").arg(row.accountName, failure.logged));
        // At this step the safety backup is complete, so its date is recorded although the restore
        // failed. The other two steps leave the date alone.
        if (failure.step == RestoreFailure::Step::Restore) {
            row.backupDate = now;  // the safety backup succeeded
            QString error;
            saveList(&error);
        }
        if (failure.step == RestoreFailure::Step::SafetyBackup)
            return AdminOutcome::refused(Tell::Warning, QStringLiteral("恢复账套前自动备份账套失败，账套未恢复！错误信息如下：\r\n")
                                                            + failure.shown + kUnchanged);
        return AdminOutcome::refused(Tell::Warning, kRestoreFailed + failure.shown + kUnchanged);
    }
    row.backupDate = now;  // the safety backup succeeded
    QString error;
    row.accountVer = version;
    // The restored file may be of another version than the one it replaced, so the status is
    // derived anew; the registry calls below pass it on, which can mark the account as needing an
    // upgrade.
    row.status = AccountDatabase::statusForVersion(version);
    if (row.isEnabled()) {
        if (row.connName.trimmed().isEmpty()) {
            // Numbers held by all rows, disabled ones included, are taken into account before a
            // new one is given: with IBDB3 and IBDB7 in the list the account gets IBDB8 or higher.
            m_registry.reserveNumbers(m_list);
            row.connName = m_registry.addConnection(row.accountName, row.accountFileName, row.status, m_settings);
        } else {
            m_registry.modifyConnection(row.connName, row.accountName, row.status, row.accountFileName, m_settings);
        }
    }
    if (!saveList(&error))
        return AdminOutcome::refused(Tell::Warning, kRestoreFailed + error);
    ServerLog::write(QStringLiteral("账套“%1”已从%2恢复（版本%3）").arg(row.accountName, backupFile, version));
    return AdminOutcome::done(Tell::Info, QStringLiteral("账套数据库恢复成功！"));
}

AccountMaintenance::ScheduledPass AccountMaintenance::runScheduledPass(const QDateTime &now)
{
    ScheduledPass pass;
    // Returns with due false and leaves the last backup date alone, so a pass that is due is put
    // off to the next call, not lost.
    if (m_busy || AdminWork::isRunning() || m_list.rows.empty())
        return pass;
    const QDateTime last = BackupSchedule::lastBackupOf(m_settings.lastBackupDate);
    if (!BackupSchedule::IsBackupDue(m_settings.dayType, m_settings.dayName, m_settings.dayTime, last, now))
        return pass;
    pass.due = true;
    BusyScope busy(m_busy);
    for (AccountRow &row : m_list.rows) {
        if (row.autoBackup != 1)
            continue;
        // Calls backupRow directly: backupAccount would open a second BusyScope and clear the flag
        // after the first account. One failed account is noted and the loop goes on with the next.
        const AdminOutcome out = backupRow(row, BackupKind::Scheduled, QString());
        if (!out.ok)
            pass.failures << row.accountName + QStringLiteral("：") + out.message;
    }
    // Moves on even when accounts failed, so these are not retried until the next due time; the
    // notice names them.
    m_settings.lastBackupDate = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QString error;
    // A date that cannot be written is listed among the failures, while the value in memory still
    // keeps this process from repeating the pass.
    if (!m_settings.saveLastBackupDate(&error))
        pass.failures << QStringLiteral("Corvane.ini：") + error;
    const QString when = now.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    pass.notice = pass.failures.isEmpty()
        ? QStringLiteral("系统于") + when + QStringLiteral("执行自动备份成功！")
        : QStringLiteral("系统于") + when + QStringLiteral("执行自动备份，以下账套备份失败：\r\n")
            + pass.failures.join(QStringLiteral("\r\n"));
    ServerLog::write(pass.notice);
    return pass;
}

} // namespace zelkor::server
