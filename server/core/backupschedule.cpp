// Due test, time stamps and folders of account backups.
#include "server/core/backupschedule.h"

#include "server/core/engineaccess.h"

#include <QDir>
#include <QFileInfo>

namespace zelkor::server {

namespace {
// Sunday-first weekday numbers of the day names; any other name counts as Friday.
int weekdayNumber(const QString &dayName)
{
    static const QStringList names = {QStringLiteral("星期日"), QStringLiteral("星期一"), QStringLiteral("星期二"),
                                      QStringLiteral("星期三"), QStringLiteral("星期四"), QStringLiteral("星期五"),
                                      QStringLiteral("星期六")};
    // The list starts with Sunday, so index + 1 gives 1 for "星期日" and 4 for "星期三"; an unknown name
    // gives 6, Friday.
    const int i = names.indexOf(dayName.trimmed());
    return i >= 0 ? i + 1 : 6;
}

int sundayFirst(const QDate &date)
{
    // Monday 1 becomes 2, Saturday 6 becomes 7, and Sunday wraps (7 % 7 + 1) to 1, the same
    // numbering as weekdayNumber().
    return date.dayOfWeek() % 7 + 1;  // Qt: Monday 1 .. Sunday 7
}

bool isBackupDay(const QString &dayType, const QString &dayName, const QDate &today)
{
    if (dayType == QStringLiteral("天"))
        return true;
    if (dayType == QStringLiteral("周"))
        return sundayFirst(today) == weekdayNumber(dayName);
    if (dayType == QStringLiteral("月")) {
        bool ok = false;
        // "15号" gives 15; a text without a readable number means the first of the month.
        int day = QString(dayName).remove(QStringLiteral("号")).trimmed().toInt(&ok);
        if (!ok)
            day = 1;
        return today.day() == day;
    }
    // A day type other than the three above is never due.
    return false;
}
} // namespace

bool BackupSchedule::IsBackupDue(const QString &dayType, const QString &dayName, const QString &dayTime,
                                 const QDateTime &lastBackup, const QDateTime &now)
{
    const QDate today = now.date();
    QTime at = QTime::fromString(dayTime.trimmed(), QStringLiteral("H:mm"));
    if (!at.isValid())
        at = QTime(12, 0);
    const QDateTime due(today, at);
    if (!isBackupDay(dayType, dayName, today))
        return false;
    // No pass yet today (an invalid last date counts as that too): due from the set time to the
    // end of the day.
    if (lastBackup.date() != today)
        return now >= due;
    // A pass made today before the set time does not replace the scheduled one. With 12:00 set and
    // now 12:05, a last pass at 09:00 is due again, while one at 12:01 is not.
    return lastBackup < due && now >= due;
}

QDateTime BackupSchedule::lastBackupOf(const QString &lastBackupDate)
{
    // The first format that fits wins; a date alone reads as midnight of that day.
    const QString text = lastBackupDate.trimmed();
    for (const QString &format : {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd HH:mm"),
                                  QStringLiteral("yyyy-MM-dd H:mm:ss"), QStringLiteral("yyyy-MM-dd H:mm"),
                                  QStringLiteral("yyyy-MM-dd")}) {
        const QDateTime t = QDateTime::fromString(text, format);
        if (t.isValid())
            return t;
    }
    // A day long past differs from today, so IsBackupDue() then depends on the backup day and the
    // set time alone.
    return QDateTime(QDate(2014, 2, 25), QTime(12, 30));
}

QString BackupSchedule::GetDateTimeStamp(const QString &suffix, const QDateTime &now)
{
    // The stamp stops at the minute, so two backups within one minute share it; freeBackupFile()
    // tells them apart by number.
    return now.toString(QStringLiteral("yyyy-MM-dd_HH-mm")) + suffix;
}

QString BackupSchedule::folderFor(const ServerSettings &settings, BackupKind kind, const QDateTime &now)
{
    const QString fallback = QDir(settings.homeFolder).filePath(QStringLiteral("DBBackup"));
    const QString base = settings.backupPath.trimmed().isEmpty() ? fallback : settings.backupPath.trimmed();
    // Every kind but Safety gets the month folder, such as "2024年03月".
    const QString sub = kind == BackupKind::Safety ? QStringLiteral("恢复账套时自动备份")
                                                   : now.toString(QStringLiteral("yyyy年MM月"));
    const QString folder = QDir(base).filePath(sub);
    // Every folder made here is written by the engine (its user's, with a Firebird server on this machine).
    const EngineAccess engine(settings);
    if (QFileInfo(folder).isDir() || engine.makeFolder(folder, false))
        return folder;
    // Only the default base gets this second attempt; a configured path that failed goes on to the
    // fallback.
    if (base == fallback && engine.makeFolder(folder))
        return folder;
    // The last resort is DBBackup itself, without a subfolder, and it is returned whatever
    // makeFolder() reports, so the caller learns of a failure only when it writes.
    engine.makeFolder(fallback);
    return fallback;
}

QString BackupSchedule::safeFilePart(const QString &accountName)
{
    QString s = accountName.trimmed();
    for (QChar &c : s) {
        // "A/B:1" becomes "A_B_1": one character for one, so the length stays the same.
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|'").contains(c))
            c = QLatin1Char('_');
    }
    // An empty name satisfies neither a file name nor the stamp's prefix, so it becomes "_"; ".."
    // becomes "_..".
    if (s.isEmpty() || s.count(QLatin1Char('.')) == s.size())
        s = QStringLiteral("_") + s;
    return s;
}

QString BackupSchedule::freeBackupFile(const QString &folder, const QString &accountName, const QDateTime &now)
{
    const QString stem = QDir(folder).filePath(safeFilePart(accountName) + QStringLiteral("_")
                                               + GetDateTimeStamp(QString(), now));
    QString file = stem + QStringLiteral(".ybk");
    // A ".part" file beside a name also marks it as taken. The number is put into the suffix
    // before it is joined to the stem, so a "%1" inside an account name stays as it is.
    for (int n = 2; QFileInfo::exists(file) || QFileInfo::exists(file + QStringLiteral(".part")); ++n)
        file = stem + QStringLiteral("_%1.ybk").arg(n);
    return file;
}

} // namespace zelkor::server
