// The settings of this installation in Pellard.ini.
#include "client/framework/data/tpubvars.h"

#include "client/framework/data/clienthome.h"
#include "common/scrambler.h"

#include <QSysInfo>
#include <QSettings>

#include <stdexcept>

namespace zelkor::client {

namespace {
// Moves the settings between Pellard.ini and the fields of TPubvars. LoadSettings fills the fields
// from the file or from defaults and SaveSettings writes them back, so a load has to come first:
// on a fresh object AppServer, for one, is empty and would replace the stored value. Reads go
// through textOf, and both writers end in check, which turns a failed write into an exception.
// Each QSettings object lives for one call, so only the fields last between calls.
const QString kLogParm = QStringLiteral("LogParm");
const QString kDocMgr = QStringLiteral("DocMgr");
const QString kDownloadFolder = QStringLiteral("DownloadFolder");

// A value with commas that a person wrote without quotes reads as a list.
QString textOf(const QVariant &value)
{
    return value.typeId() == QMetaType::QStringList ? value.toStringList().join(QLatin1Char(',')) : value.toString();
}

// QSettings takes the slash as its group separator: LogParm and Port give LogParm/Port, the key
// Port under [LogParm].
QString key(const QString &section, const QString &ident)
{
    return section + QLatin1Char('/') + ident;
}

void check(QSettings &settings)
{
    // setValue only changes memory, and the destructor would write without telling of a failure.
    // Syncing here makes the status below cover the write.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        throw std::runtime_error(QStringLiteral("无法写入设置文件 %1").arg(settings.fileName()).toStdString());
}
} // namespace

TPubvars::TPubvars()
{
    ProgramFolder = ClientHome();
    IniFile = ProgramFolder + QStringLiteral("Pellard.ini");
}

QString TPubvars::DefaultServerList()
{
    return QSysInfo::machineHostName() + QStringLiteral(",127.0.0.1");
}

QString TPubvars::DefaultUserNameKey()
{
    // A six-character default, stored scrambled like every credential.
    return ScrambleText(QStringLiteral("sysdba"));
}

void TPubvars::LoadSettings()
{
    ProgramFolder = ClientHome();
    IniFile = ProgramFolder + QStringLiteral("Pellard.ini");
    QSettings ini(IniFile, QSettings::IniFormat);
    const auto text = [&](const QString &ident, const QString &def) {
        return textOf(ini.value(key(kLogParm, ident), def));
    };
    const auto number = [&](const QString &ident, int def) {
        // Text that is no int, an overflowing number included, falls back to the default: for
        // Port, " 9099 " gives 9099 and "90x" gives 9098.
        bool ok = false;
        const int v = textOf(ini.value(key(kLogParm, ident), def)).trimmed().toInt(&ok);
        return ok ? v : def;
    };
    AppServer = text(QStringLiteral("AppServer"), QStringLiteral("127.0.0.1"));
    Port = number(QStringLiteral("Port"), 9098);
    AppServerList = text(QStringLiteral("AppServerList"), DefaultServerList());
    AccountName = text(QStringLiteral("AccountName"), QStringLiteral("演示帐套"));
    DefaultUserID = number(QStringLiteral("DefaultUserID"), 0);
    DefaultUserName = text(QStringLiteral("DefaultUserName"), QStringLiteral("管理员"));
    // Case and outer blanks do not matter, so " True " counts as set; another word, such as yes,
    // reads as false.
    const QString save = text(QStringLiteral("SavePWD"), QStringLiteral("0")).trimmed().toLower();
    SavePWD = save == QLatin1String("1") || save == QLatin1String("true");
    DefaultUserPwd = text(QStringLiteral("DefaultUserPwd"), QString());
    DBType = text(QStringLiteral("DBType"), QStringLiteral("FireBird"));
    DBServer = text(QStringLiteral("DBServer"), QStringLiteral("127.0.0.1"));
    UserName = text(QStringLiteral("UserName"), DefaultUserNameKey());
    Password = text(QStringLiteral("Password"), QString());
    DataBase = text(QStringLiteral("DataBase"), QStringLiteral("master"));
    DispStyle = textOf(ini.value(key(QStringLiteral("SKIN"), QStringLiteral("DispStyle")), QStringLiteral("0")));
    DownloadFolder = textOf(ini.value(key(kDocMgr, kDownloadFolder)));
}

void TPubvars::SaveSettings()
{
    QSettings ini(IniFile, QSettings::IniFormat);
    const auto put = [&](const QString &ident, const QString &value) { ini.setValue(key(kLogParm, ident), value); };
    put(QStringLiteral("AppServer"), AppServer);
    put(QStringLiteral("Port"), QString::number(Port));
    put(QStringLiteral("AppServerList"), AppServerList);
    put(QStringLiteral("AccountName"), AccountName);
    put(QStringLiteral("DefaultUserID"), QString::number(DefaultUserID));
    put(QStringLiteral("DefaultUserName"), DefaultUserName);
    put(QStringLiteral("SavePWD"), SavePWD ? QStringLiteral("1") : QStringLiteral("0"));
    put(QStringLiteral("DefaultUserPwd"), DefaultUserPwd);
    ini.setValue(key(QStringLiteral("SKIN"), QStringLiteral("DispStyle")), DispStyle);
    // An empty folder is not written, so a folder stored earlier stays in the file.
    if (!DownloadFolder.isEmpty())
        ini.setValue(key(kDocMgr, kDownloadFolder), DownloadFolder);
    put(QStringLiteral("DBType"), DBType);
    put(QStringLiteral("DBServer"), DBServer);
    put(QStringLiteral("UserName"), UserName);
    put(QStringLiteral("Password"), Password);
    put(QStringLiteral("DataBase"), DataBase);
    check(ini);
}

void TPubvars::WriteSetting(const QString &section, const QString &ident, const QString &value)
{
    // The matching field is not updated: after Port is written here as 9099, a SaveSettings with
    // the field still at 9098 puts 9098 back.
    QSettings ini(IniFile, QSettings::IniFormat);
    ini.setValue(key(section, ident), value);
    check(ini);
}

} // namespace zelkor::client
