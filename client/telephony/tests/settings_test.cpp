// PhoneBoxParm.ini as the phone box reads it: defaults, "True" exactly,
// trimming, the prefixes read only when switched on, UTF-8 and GBK files,
// and files that are garbled or missing; files named the Windows way.
#include "client/telephony/phoneboxsettings.h"
#include "common/gbk.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace settings_test {

using zelkor::client::PhoneBoxSettings;
using zelkor::client::ReadPhoneBoxSettings;
using zelkor::client::ResolveInFolder;

// Replaces the file on each call, so a loop can feed one content after another through the same
// path. The QFile closes on return, which puts the bytes on disk before the reader opens it.
QString writeIni(const QTemporaryDir &dir, const QByteArray &bytes)
{
    const QString path = dir.filePath(QStringLiteral("PhoneBoxParm.ini"));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    return path;
}

TEST(PhoneBoxSettings, MissingKeysKeepTheirDefaults)
{
    QTemporaryDir dir;
    // The garbled text starts with a zero byte, so its length of 14 is given; as a plain C string
    // it would end before its first character.
    for (const QByteArray &content : {QByteArray(), QByteArray("[Other]\nUsePhoneBox=True\n"),
                                      QByteArray("\x00\xff\xfe garbage \x01\x02", 14), QByteArray(70000, '\x9f')}) {
        const PhoneBoxSettings s = ReadPhoneBoxSettings(writeIni(dir, content));
        EXPECT_FALSE(s.UsePhoneBox);
        EXPECT_TRUE(s.TwoLines());
        EXPECT_EQ(s.DeviceType, QStringLiteral("2路来电设备"));
        EXPECT_TRUE(s.ShowCallingForm && s.ShakeForm && s.ShowArea && s.PlayPhoneWav && s.CallPhoneForm);
        EXPECT_TRUE(s.AutoRecCallIn && s.AutoRecCallOut && s.DeleteRecFile);
        EXPECT_FALSE(s.BroadCast || s.CallAddNo || s.CallAddIPNo);
        EXPECT_EQ(s.PhoneWav, QStringLiteral("WAV\\Audio.wav"));
        EXPECT_TRUE(s.PhoneNum1.isEmpty() && s.SaveRecPath.isEmpty() && s.CallAddNoValue.isEmpty());
    }
    // A file that does not exist reads as defaults as well, not as an error.
    EXPECT_FALSE(ReadPhoneBoxSettings(dir.filePath(QStringLiteral("none.ini"))).UsePhoneBox);
}

TEST(PhoneBoxSettings, ReadsEveryKeyOfUtf8AndGbkFiles)
{
    QTemporaryDir dir;
    // The section and the first key are in lower case to show that names match whatever their
    // case. Values do not: "true" and "TRUE" both read as off.
    const QString text = QStringLiteral(
        "[commparm]\r\nusephonebox=True\r\nDeviceType=1路来电设备\r\nPhoneNum1= 88880001 \r\nPhoneNum2=\t88880002\r\n"
        "ShowCallingForm=False\r\nShakeForm=true\r\nShowArea=TRUE\r\nBroadCast=True\r\nPlayPhoneWav=0\r\n"
        "PhoneWav= 铃声\\来电.wav \r\nAreaCode= 021 \r\nCallAddNo=True\r\nCallAddNoValue= 9 \r\n"
        "CallAddIPNo=False\r\nCallAddIPNoValue=17951\r\nCallPhoneForm=False\r\nAutoRecCallIn=False\r\n"
        "AutoRecCallOut=Yes\r\nDeleteRecFile=False\r\nSaveRecPath= D:\\录音 \r\n");
    // The same text as UTF-8, as UTF-8 behind a byte order mark and as GBK has to give the same
    // values, Chinese ones included.
    for (const QByteArray &bytes : {text.toUtf8(), QByteArray("\xEF\xBB\xBF") + text.toUtf8(), zelkor::ToGbk(text)}) {
        const PhoneBoxSettings s = ReadPhoneBoxSettings(writeIni(dir, bytes));
        EXPECT_TRUE(s.UsePhoneBox);
        EXPECT_EQ(s.DeviceType, QStringLiteral("1路来电设备"));
        EXPECT_FALSE(s.TwoLines());
        EXPECT_EQ(s.PhoneNum1, QStringLiteral("88880001"));
        EXPECT_EQ(s.PhoneNum2, QStringLiteral("88880002"));
        EXPECT_FALSE(s.ShowCallingForm);
        EXPECT_FALSE(s.ShakeForm) << "\"True\" exactly";
        EXPECT_FALSE(s.ShowArea);
        EXPECT_TRUE(s.BroadCast);
        // A key that is present but is not "True" switches off a setting that is on by default: 0
        // here, Yes for AutoRecCallOut below.
        EXPECT_FALSE(s.PlayPhoneWav);
        EXPECT_EQ(s.PhoneWav, QStringLiteral(" 铃声\\来电.wav ")) << "not trimmed";
        EXPECT_EQ(s.AreaCode, QStringLiteral("021"));
        EXPECT_TRUE(s.CallAddNo);
        EXPECT_EQ(s.CallAddNoValue, QStringLiteral("9"));
        EXPECT_FALSE(s.CallAddIPNo);
        EXPECT_EQ(s.CallAddIPNoValue, QString()) << "read only when switched on";
        EXPECT_FALSE(s.CallPhoneForm);
        EXPECT_FALSE(s.AutoRecCallIn);
        EXPECT_FALSE(s.AutoRecCallOut);
        EXPECT_FALSE(s.DeleteRecFile);
        EXPECT_EQ(s.SaveRecPath, QStringLiteral("D:\\录音"));
    }
}

TEST(PhoneBoxSettings, FindsFilesTheWindowsWayWhateverTheirCase)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Wav")));
    // The unnamed QFile lives for this statement only, which is enough to leave an empty file
    // behind.
    QFile(dir.filePath(QStringLiteral("Wav/audio.WAV"))).open(QIODevice::WriteOnly);
    // The answer carries the names as they are on disk, not as they were asked for.
    const QString found = dir.path() + QStringLiteral("/Wav/audio.WAV");
    EXPECT_EQ(ResolveInFolder(dir.path(), QStringLiteral("WAV\\Audio.wav")), found);
    EXPECT_EQ(ResolveInFolder(dir.path() + QLatin1Char('/'), QStringLiteral("wav/AUDIO.wav")), found);
    // What cannot be found comes back under the name asked for, with the backslashes turned into
    // slashes.
    EXPECT_EQ(ResolveInFolder(dir.path(), QStringLiteral("Wav\\missing.wav")), dir.path() + QStringLiteral("/Wav/missing.wav"));
    EXPECT_EQ(ResolveInFolder(dir.path(), QStringLiteral("Sounds\\Audio.wav")), dir.path() + QStringLiteral("/Sounds/Audio.wav"));
}

} // namespace settings_test
