#pragma once
// AccountMaintenance: backup, restore and validation of account databases,
// and the scheduled backup pass. The service work runs through the engine's
// service manager (in process when embedded, the Firebird server's otherwise)
// on attachments of its own, never on the data service's pool, under the
// account's lock and off the calling thread (AdminWork); the account list and
// its file are changed on the calling thread afterwards.
//
// A backup is written under a temporary name beside its target and renamed
// only once the service succeeded, and never over an existing file, so a
// backup cut off midway leaves nothing under a backup's name and BACKUP_DATE
// unchanged. A restore goes into a temporary file beside the account's file,
// which is validated and its version read; only then is the account taken out
// of service (its pool drained, its logins refused), and the file replaced
// when the engine shows no other attachment to it. The live file is never
// touched by a restore that fails.

#include "server/core/accountlist.h"
#include "server/core/accountlocks.h"
#include "server/core/accountregistry.h"
#include "server/core/adminoutcome.h"
#include "server/core/backupschedule.h"
#include "server/core/serversettings.h"

#include <QDateTime>
#include <QStringList>

#include <functional>

namespace zelkor::server {

class AccountMaintenance
{
public:
    AccountMaintenance(ServerSettings &settings, AccountList &list, AccountRegistry &registry, AccountLocks &locks);

    // Whether clients are logged into the named account (the refusal of the restore).
    void setClientsCheck(std::function<bool(const QString &accountName)> check) { m_clientsOn = std::move(check); }

    // Backs the named account up. Manual: into `file` (refused when empty or
    // taken); scheduled and safety: the folder and name of their kind.
    AdminOutcome backupAccount(const QString &accountName, BackupKind kind, const QString &file = QString());
    // The checks the manual backup's dialog makes on its file.
    static AdminOutcome checkBackupTarget(const QString &file);
    // Restores the named account from a backup file, after a safety backup.
    AdminOutcome restoreAccount(const QString &accountName, const QString &backupFile);
    // Online validation of the account's database.
    AdminOutcome validateAccount(const QString &accountName);

    struct ScheduledPass {
        bool due = false;
        QStringList failures;  // "name：why" per account that failed
        QString notice;        // the corner notice (empty when not due)
    };
    // The scheduled pass at `now`: when due, every account marked for
    // automatic backup, then LastBackupDate moves on in memory and the file.
    ScheduledPass runScheduledPass(const QDateTime &now = QDateTime::currentDateTime());

    // True while a command of this class runs (the scheduled pass then waits for its next turn).
    bool busy() const { return m_busy; }

    // The Firebird server's (or this process's) connection to a file of an account.
    db::ConnectionParams paramsOf(const QString &file) const;

private:
    struct Work;
    AdminOutcome backupRow(AccountRow &row, BackupKind kind, const QString &file);
    bool saveList(QString *error);
    QString localRefusal(const QString &what) const;

    ServerSettings &m_settings;
    AccountList &m_list;
    AccountRegistry &m_registry;
    AccountLocks &m_locks;
    std::function<bool(const QString &)> m_clientsOn;
    bool m_busy = false;
};

} // namespace zelkor::server
