#pragma once
// The schedule and the names of account backups: the due test of the
// scheduled pass, the time stamp of backup file names, and the folders the
// three kinds of backup go to.

#include "server/core/serversettings.h"

#include <QDateTime>
#include <QString>

namespace zelkor::server {

enum class BackupKind {
    Manual,     // the operator chose the file
    Scheduled,  // the scheduled pass: one folder per month
    Safety,     // before a restore
};

class BackupSchedule
{
public:
    // Whether a scheduled pass is due at `now` (day type 天/周/月, day name,
    // day time "HH:mm", the last pass). A day time that is not a time means 12:00.
    static bool IsBackupDue(const QString &dayType, const QString &dayName, const QString &dayTime,
                            const QDateTime &lastBackup, const QDateTime &now);
    // LastBackupDate read as a date and time; 2014-02-25 12:30 when it is not one.
    static QDateTime lastBackupOf(const QString &lastBackupDate);
    // "yyyy-MM-dd_HH-mm" of `now` followed by suffix.
    static QString GetDateTimeStamp(const QString &suffix, const QDateTime &now);

    // The folder of a scheduled or safety backup: BackupPath (DBBackup in the
    // home folder when blank) + the month folder or "恢复账套时自动备份". It is
    // created when missing; when that fails DBBackup in the home folder is used.
    static QString folderFor(const ServerSettings &settings, BackupKind kind, const QDateTime &now);
    // The account name made safe as part of a file name: separators, quotes,
    // wildcard and control characters become "_", and a name of dots alone too.
    static QString safeFilePart(const QString &accountName);
    // folder/name_stamp.ybk, or with "_2", "_3", ... before ".ybk" when the
    // name is taken: a backup never overwrites a file.
    static QString freeBackupFile(const QString &folder, const QString &accountName, const QDateTime &now);
};

} // namespace zelkor::server
