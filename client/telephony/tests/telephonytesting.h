#pragma once
// What the telephony tests share: the generated phone-area file put into a
// client home, and the rows of CALLLOG read back over the server.

#include <QCoreApplication>
#include <QFile>
#include <QString>

namespace zelkor::client::telephonytesting {

// The phone-area file the build generates beside the programs.
inline QString GeneratedPhoneArea()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/PhoneArea.dat");
}

// Puts the generated file into the home folder (a link: it is 14 MB).
inline bool InstallPhoneArea(const QString &home)
{
    QFile::remove(home + QStringLiteral("/PhoneArea.dat"));
    return QFile::link(GeneratedPhoneArea(), home + QStringLiteral("/PhoneArea.dat"));
}

} // namespace zelkor::client::telephonytesting
