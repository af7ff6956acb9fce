#pragma once
// TPubvars: the settings of this installation, kept in Pellard.ini in the home
// folder (UTF-8): which server and account, the last operator and his
// remembered password (scrambled), the look. The database keys are only
// carried: read at start and written back by every save.

#include <QString>

namespace zelkor::client {

class TPubvars
{
public:
    TPubvars();

    QString ProgramFolder;  // with its trailing separator
    QString IniFile;        // ProgramFolder + "Pellard.ini"

    // [LogParm]
    QString AppServer;
    int Port = 9098;
    QString AppServerList;
    QString AccountName;
    int DefaultUserID = 0;
    QString DefaultUserName;
    bool SavePWD = false;
    QString DefaultUserPwd;
    QString DBType;
    QString DBServer;
    QString UserName;
    QString Password;
    QString DataBase;
    // [SKIN]
    QString DispStyle;
    // [DocMgr]: the folder the last document download went to (empty: none yet).
    QString DownloadFolder;

    // Reads every key with its default; a missing file gives all defaults.
    void LoadSettings();
    // Writes every key. Throws std::runtime_error when the file cannot be written.
    void SaveSettings();
    // Writes one key at once.
    void WriteSetting(const QString &section, const QString &ident, const QString &value);

    // The defaults of a fresh installation.
    static QString DefaultServerList();
    static QString DefaultUserNameKey();
};

} // namespace zelkor::client
