#pragma once
// The phone settings of PhoneBoxParm.ini (section CommParm) in the client's
// home folder, and how the files they name are found there. A flag is true
// exactly when its text is "True". The file is UTF-8; a file an older
// client wrote in GBK reads too.

#include <QHash>
#include <QList>
#include <QString>

#include <utility>

namespace zelkor::client {

struct PhoneBoxSettings {
    bool UsePhoneBox = false;
    QString DeviceType = QStringLiteral("2路来电设备");
    QString PhoneNum1;
    QString PhoneNum2;
    bool ShowCallingForm = true;
    bool ShakeForm = true;
    bool ShowArea = true;
    bool BroadCast = false;           // stored only
    bool PlayPhoneWav = true;
    QString PhoneWav = QStringLiteral("WAV\\Audio.wav");  // not trimmed
    QString AreaCode;                 // stored only
    bool CallAddNo = false;
    QString CallAddNoValue;           // empty unless CallAddNo
    bool CallAddIPNo = false;         // stored only
    QString CallAddIPNoValue;         // stored only; empty unless CallAddIPNo
    bool CallPhoneForm = true;        // stored only
    bool AutoRecCallIn = true;
    bool AutoRecCallOut = true;
    bool DeleteRecFile = true;        // a recording under 5 seconds is deleted at hang-up
    QString SaveRecPath;

    // "2路来电设备" means two lines; any other text one.
    bool TwoLines() const { return DeviceType == QStringLiteral("2路来电设备"); }
};

// Reads the settings file; keys that are missing (or a file that is
// missing or unreadable) keep their defaults.
PhoneBoxSettings ReadPhoneBoxSettings(const QString &iniPath);

// The keys of one section of an INI file by lower-case name (INI files
// compare keys without case), with their texts as written; empty when the
// file cannot be read.
QHash<QString, QString> ReadIniSection(const QString &iniPath, const QString &section);

// One key of an INI section with its text.
using IniEntry = std::pair<QString, QString>;

// Writes one section of an INI file with its keys in the given order (the
// dialog's order, which people reading the file expect), keeping the file's
// other sections as they are. UTF-8; the file is replaced only once the new
// text is complete. False when it cannot be written.
bool WriteIniSection(const QString &iniPath, const QString &section, const QList<IniEntry> &entries);

// A file named relative to a folder the Windows way: "\" separates, and
// each part is matched without regard to case when no part of that exact
// name exists ("WAV\Audio.wav" finds Wav/audio.wav). The exact joined path
// when nothing matches.
QString ResolveInFolder(const QString &folder, const QString &relative);

} // namespace zelkor::client
