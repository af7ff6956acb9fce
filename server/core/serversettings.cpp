// Loading and saving Corvane.ini.
#include "server/core/serversettings.h"

#include "common/scrambler.h"
#include "server/core/inifile.h"
#include "server/core/safefile.h"
#include "server/core/serverlog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zelkor::server {

namespace {
// These four section names are shared by load and fillIni, so a key is read back from the section
// it was written to.
const QString kSys = QStringLiteral("SysParm");
const QString kDb = QStringLiteral("DBParm");
const QString kBackup = QStringLiteral("BackupParm");
const QString kDoc = QStringLiteral("DocPath");

// Only a missing key gives the fallback. A key that is present is judged by its text: "1" or
// "true" in any letter case is on, and everything else, such as "yes" or an empty value, is off.
bool flag(const IniFile &ini, const QString &section, const QString &key, bool fallback)
{
    const auto v = ini.value(section, key);
    if (!v)
        return fallback;
    return *v == QStringLiteral("1") || v->compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

int number(const IniFile &ini, const QString &section, const QString &key, int fallback)
{
    bool ok = false;
    // A missing key becomes an empty string, which toInt rejects just as it rejects letters, so
    // both cases end at the fallback: Port=abc keeps 9098.
    const int n = ini.value(section, key, QString()).toInt(&ok);
    return ok ? n : fallback;
}

QString bit(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

// A scrambled credential: the stored text unscrambled, or the fallback when the
// key is missing; an unreadable text is reported.
QString credential(const IniFile &ini, const QString &key, const QString &fallback, QStringList &unreadable)
{
    const auto stored = ini.value(kDb, key);
    // A missing key is not counted as unreadable, so a new or partly filled file gives the default
    // without being set aside.
    if (!stored)
        return fallback;
    const auto plain = UnscrambleText(*stored);
    if (!plain) {
        unreadable << key;
        return fallback;
    }
    return *plain;
}

// Two members are left out on purpose: lastBackupDate, which save handles by its own rule, and
// rowWaitSeconds, which is not kept in the file. A new setting needs a line here and a matching
// one in load.
void fillIni(const ServerSettings &s, IniFile &ini)
{
    ini.setValue(kSys, QStringLiteral("Port"), QString::number(s.port));
    ini.setValue(kSys, QStringLiteral("WebPort"), QString::number(s.webPort));
    ini.setValue(kSys, QStringLiteral("AutoRun"), bit(s.autoRun));
    ini.setValue(kSys, QStringLiteral("HideDB"), bit(s.hideDB));
    ini.setValue(kSys, QStringLiteral("EnableWebCalls"), bit(s.enableWebCalls));
    ini.setValue(kDb, QStringLiteral("DBType"), s.dbType);
    ini.setValue(kDb, QStringLiteral("DBServer"), s.dbServer);
    // Both credentials are scrambled here and unscrambled by credential() in load, so the two
    // sides have to change together.
    ini.setValue(kDb, QStringLiteral("DBUser"), ScrambleText(s.dbUser));
    ini.setValue(kDb, QStringLiteral("DBPwd"), ScrambleText(s.dbPwd));
    ini.setValue(kBackup, QStringLiteral("AutoBackupDB"), s.autoBackupDB);
    ini.setValue(kBackup, QStringLiteral("DayType"), s.dayType);
    ini.setValue(kBackup, QStringLiteral("DayName"), s.dayName);
    ini.setValue(kBackup, QStringLiteral("DayTime"), s.dayTime);
    ini.setValue(kBackup, QStringLiteral("BackupPath"), s.backupPath);
    ini.setValue(kDoc, QStringLiteral("DocSavePath"), s.docSavePath);
    ini.setValue(kDoc, QStringLiteral("MaxUploadBytes"), QString::number(s.maxUploadBytes));
}

IniFile readIni(const QString &path)
{
    QFile file(path);
    // A file that is absent or cannot be opened gives an empty IniFile, from which load takes its
    // defaults.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return IniFile::parse(file.readAll());
}
} // namespace

QString ServerSettings::filePath() const
{
    return QDir(homeFolder).filePath(fileName());
}

ServerSettings ServerSettings::load(const QString &homeFolder, QStringList *problems)
{
    ServerSettings s;
    // The home folder has to be set before filePath() is called below, since the path is built
    // from it.
    s.homeFolder = QDir(homeFolder).absolutePath();
    s.accountListPath = QDir(s.homeFolder).filePath(QStringLiteral("AccountSet.xml"));
    const QString path = s.filePath();
    const bool existed = QFileInfo::exists(path);
    const IniFile ini = readIni(path);

    // Each member is passed as its own fallback, so the initializers in the class are the defaults
    // for missing keys.
    s.port = number(ini, kSys, QStringLiteral("Port"), s.port);
    s.webPort = number(ini, kSys, QStringLiteral("WebPort"), s.webPort);
    s.autoRun = flag(ini, kSys, QStringLiteral("AutoRun"), false);
    s.hideDB = flag(ini, kSys, QStringLiteral("HideDB"), false);
    s.enableWebCalls = flag(ini, kSys, QStringLiteral("EnableWebCalls"), false);
    s.dbType = ini.value(kDb, QStringLiteral("DBType"), s.dbType);
    s.dbServer = ini.value(kDb, QStringLiteral("DBServer"), s.dbServer);
    QStringList unreadable;
    s.dbUser = credential(ini, QStringLiteral("DBUser"), s.dbUser, unreadable);
    s.dbPwd = credential(ini, QStringLiteral("DBPwd"), s.dbPwd, unreadable);
    s.autoBackupDB = ini.value(kBackup, QStringLiteral("AutoBackupDB"), s.autoBackupDB);
    s.dayType = ini.value(kBackup, QStringLiteral("DayType"), s.dayType);
    s.dayName = ini.value(kBackup, QStringLiteral("DayName"), s.dayName);
    s.dayTime = ini.value(kBackup, QStringLiteral("DayTime"), s.dayTime);
    s.lastBackupDate = ini.value(kBackup, QStringLiteral("LastBackupDate"), s.lastBackupDate);
    s.backupPath = ini.value(kBackup, QStringLiteral("BackupPath"), s.backupPath);
    s.docSavePath = ini.value(kDoc, QStringLiteral("DocSavePath"), QString());
    bool ok = false;
    const qint64 maxUpload = ini.value(kDoc, QStringLiteral("MaxUploadBytes"), QString()).toLongLong(&ok);
    // Zero, negative and non-numeric values keep the default of 2147483648 bytes. That is one more
    // than a 32-bit int holds, hence toLongLong.
    if (ok && maxUpload > 0)
        s.maxUploadBytes = maxUpload;

    if (s.docSavePath.isEmpty()) {
        // Only this default folder is created here; a configured path is taken as it stands.
        s.docSavePath = QDir(s.homeFolder).filePath(QStringLiteral("DocFolder"));
        QDir().mkpath(s.docSavePath);
    }

    if (!unreadable.isEmpty()) {
        // The old file has to be set aside before save() runs, because save() starts from whatever
        // file is at this path. The values already read into s then fill the fresh file, including
        // the last backup date.
        const QString aside = SafeFile::setAside(path);
        const QString text = QStringLiteral("%1: the scrambled %2 cannot be read; the file is kept as %3 and the default is used")
                                 .arg(path, unreadable.join(QStringLiteral(", ")), aside);
        ServerLog::write(text);
        if (problems)
            *problems << text;
        s.save();
    } else if (!existed) {
        s.save();
    }
    return s;
}

bool ServerSettings::save(QString *error) const
{
    IniFile ini = readIni(filePath());
    fillIni(*this, ini);
    // The date on disk wins over the one in memory. If the file says 2024-05-01 12:00 and this
    // object still holds 2014-02-25 12:00, the file keeps 2024-05-01 12:00; the member is used
    // only when the key is missing.
    ini.setValue(kBackup, QStringLiteral("LastBackupDate"),
                 ini.value(kBackup, QStringLiteral("LastBackupDate"), lastBackupDate));
    return SafeFile::write(filePath(), ini.toText(), error);
}

bool ServerSettings::saveLastBackupDate(QString *error) const
{
    // The file is read again so that only the date changes; other members edited in memory but not
    // yet saved stay out of it.
    IniFile ini = readIni(filePath());
    ini.setValue(kBackup, QStringLiteral("LastBackupDate"), lastBackupDate);
    return SafeFile::write(filePath(), ini.toText(), error);
}

} // namespace zelkor::server
