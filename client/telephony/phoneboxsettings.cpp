/*
 * Reads and writes sections of an INI file and finds files whose stored names may differ from the
 * disk in case. Reading decodes the bytes to text, collects one section into a hash with
 * lower-case keys, and fills a settings struct from it, with a fallback for each absent key.
 * Writing decodes the old file the same way but carries its other sections over as raw lines,
 * behind the new section. Nothing is cached, so each call works from the disk.
 */
#include "client/telephony/phoneboxsettings.h"

#include "common/gbk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStringDecoder>

namespace zelkor::client {

namespace {

QString decodeIni(QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Stateless makes a sequence cut off at the end count as an error too, instead of being held
    // back for more input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // Any invalid UTF-8 means the whole text is read as GBK; the two are never mixed.
    return FromGbk(bytes);
}

// The keys of one section, by lower-case name (INI files compare without case).
QHash<QString, QString> readSection(const QString &text, const QString &section)
{
    QHash<QString, QString> values;
    bool inSection = false;
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            inSection = line.mid(1, line.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        // The split uses the untrimmed line so that a value keeps its spaces: "PhoneWav= a.wav"
        // gives key "phonewav" and value " a.wav". Lines without "=" or starting with it are
        // skipped.
        const qsizetype equals = raw.indexOf(QLatin1Char('='));
        if (!inSection || equals <= 0 || line.startsWith(QLatin1Char(';')))
            continue;
        QString value = raw.mid(equals + 1);
        if (value.endsWith(QLatin1Char('\r')))
            value.chop(1);
        // A repeated key replaces the earlier one, also when the section itself appears twice.
        values.insert(raw.left(equals).trimmed().toLower(), value);
    }
    return values;
}

} // namespace

QHash<QString, QString> ReadIniSection(const QString &iniPath, const QString &section)
{
    QFile file(iniPath);
    // An unreadable file looks like an empty section, so the settings all take their fallbacks.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return readSection(decodeIni(file.read(1024 * 1024)), section);
}

PhoneBoxSettings ReadPhoneBoxSettings(const QString &iniPath)
{
    PhoneBoxSettings s;
    const QHash<QString, QString> values = ReadIniSection(iniPath, QStringLiteral("CommParm"));
    const auto text = [&values](const char *key, const QString &fallback) {
        return values.value(QString::fromLatin1(key).toLower(), fallback);
    };
    const auto flag = [&text](const char *key, bool fallback) {
        // Only the exact text "True" counts as on. The fallback serves an absent key alone:
        // "ShakeForm=" reads as false although its fallback is true.
        return text(key, fallback ? QStringLiteral("True") : QStringLiteral("False")) == QLatin1String("True");
    };
    s.UsePhoneBox = flag("UsePhoneBox", false);
    s.DeviceType = text("DeviceType", s.DeviceType);
    s.PhoneNum1 = text("PhoneNum1", {}).trimmed();
    s.PhoneNum2 = text("PhoneNum2", {}).trimmed();
    s.ShowCallingForm = flag("ShowCallingForm", true);
    s.ShakeForm = flag("ShakeForm", true);
    s.ShowArea = flag("ShowArea", true);
    s.BroadCast = flag("BroadCast", false);
    s.PlayPhoneWav = flag("PlayPhoneWav", true);
    s.PhoneWav = text("PhoneWav", s.PhoneWav);
    s.AreaCode = text("AreaCode", {}).trimmed();
    s.CallAddNo = flag("CallAddNo", false);
    // The prefix stays empty while its switch is off, whatever the file holds.
    s.CallAddNoValue = s.CallAddNo ? text("CallAddNoValue", {}).trimmed() : QString();
    s.CallAddIPNo = flag("CallAddIPNo", false);
    s.CallAddIPNoValue = s.CallAddIPNo ? text("CallAddIPNoValue", {}).trimmed() : QString();
    s.CallPhoneForm = flag("CallPhoneForm", true);
    s.AutoRecCallIn = flag("AutoRecCallIn", true);
    s.AutoRecCallOut = flag("AutoRecCallOut", true);
    s.DeleteRecFile = flag("DeleteRecFile", true);
    s.SaveRecPath = text("SaveRecPath", {}).trimmed();
    return s;
}

bool WriteIniSection(const QString &iniPath, const QString &section, const QList<IniEntry> &entries)
{
    // The other sections, line by line as they stand.
    QStringList kept;
    QFile old(iniPath);
    if (old.exists()) {
        // Stop before writing, since the other sections would be lost.
        if (!old.open(QIODevice::ReadOnly))
            return false;
        bool inSection = false;
        for (const QString &raw : decodeIni(old.readAll()).split(QLatin1Char('\n'))) {
            QString line = raw;
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            const QString trimmed = line.trimmed();
            if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']')))
                inSection = trimmed.mid(1, trimmed.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
            // The flag is already set at the section's own header, so the old header goes along
            // with its keys.
            if (!inSection)
                kept << line;
        }
        // Splitting after the final newline leaves an empty last entry; kept, it would add a blank
        // line at each save.
        while (!kept.isEmpty() && kept.back().trimmed().isEmpty())
            kept.removeLast();
    }
    QStringList lines{QLatin1Char('[') + section + QLatin1Char(']')};
    for (const IniEntry &entry : entries)
        lines << entry.first + QLatin1Char('=') + entry.second;
    if (!kept.isEmpty())
        lines << QString() << kept;
    QSaveFile file(iniPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    // The old file is replaced only here; after a failed write, commit returns false and the old
    // file stays.
    return file.commit();
}

QString ResolveInFolder(const QString &folder, const QString &relative)
{
    const QStringList parts = QString(relative).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path = QDir::cleanPath(folder);
    // With "wav/ring.wav" on disk, folder "/app/" and "Wav\Ring.wav" give "/app/wav/ring.wav". An
    // exact name wins over one differing in case, and a part not found is kept as written, so the
    // result may not exist.
    for (const QString &part : parts) {
        QString next = path + QLatin1Char('/') + part;
        if (!QFileInfo::exists(next)) {
            const QStringList entries = QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
            for (const QString &entry : entries) {
                if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                    next = path + QLatin1Char('/') + entry;
                    break;
                }
            }
        }
        path = next;
    }
    return path;
}

} // namespace zelkor::client
