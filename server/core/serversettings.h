#pragma once
// ServerSettings: Corvane.ini in the server's home folder, read once at start
// and written back by the settings dialog. The database user and password are
// stored scrambled (key "kbm240") and held here in plain text.
//
// On Linux an empty DBServer means the embedded engine in this process; a new
// file gets it. A file whose scrambled credentials cannot be read is set aside
// as Corvane.ini.bad, the readable values are kept and written to a fresh file,
// and the problem is logged: the server still starts.

#include <QString>
#include <QStringList>

namespace zelkor::server {

class ServerSettings
{
public:
    // [SysParm]
    int port = 9098;
    int webPort = 9099;
    bool autoRun = false;
    bool hideDB = false;
    // Off unless set: WebInsertClient and WebQueryClient name only an account,
    // so they let anyone who reaches the web port read or add customers.
    bool enableWebCalls = false;
    // [DBParm]
    QString dbType = QStringLiteral("FireBird");
    QString dbServer;  // empty: the embedded engine
    QString dbUser = QStringLiteral("SYSDBA");
    QString dbPwd;
    // [BackupParm]
    QString autoBackupDB = QStringLiteral("False");
    QString dayType = QStringLiteral("天");
    QString dayName;
    QString dayTime = QStringLiteral("12:00");
    QString lastBackupDate = QStringLiteral("2014-02-25 12:00");
    QString backupPath;
    // [DocPath]
    QString docSavePath;
    // Largest file size an upload may announce (bytes); an upload never pre-sizes beyond it.
    qint64 maxUploadBytes = qint64(2) * 1024 * 1024 * 1024;
    // Seconds a write of the data service waits for a row another user holds,
    // before it is sent once more or refused. Not in Corvane.ini: the tests of
    // a row held past the wait shorten it.
    int rowWaitSeconds = 10;

    // Derived at load.
    QString homeFolder;
    QString accountListPath;

    static QString fileName() { return QStringLiteral("Corvane.ini"); }
    QString filePath() const;

    // Reads homeFolder/Corvane.ini (defaults for missing keys); problems go to *problems and the log.
    static ServerSettings load(const QString &homeFolder, QStringList *problems = nullptr);
    // Writes every key but LastBackupDate (which only the backup timer moves).
    bool save(QString *error = nullptr) const;
    bool saveLastBackupDate(QString *error = nullptr) const;

    bool isSqlServer() const { return dbType == QStringLiteral("SQLServer"); }
    // The backup timer runs unless AutoBackupDB is exactly "False".
    bool backupTimerEnabled() const { return autoBackupDB != QStringLiteral("False"); }
};

} // namespace zelkor::server
