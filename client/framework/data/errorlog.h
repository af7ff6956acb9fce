#pragma once
// The client's daily log of unexpected server exceptions: one file per day,
// named yyyy-mm-dd.log, in the folder 出错日志 of the home folder (the home
// folder itself when that folder cannot be made), one line per exception.

#include <QDateTime>
#include <QString>

namespace zelkor::client {

// Appends "[yyyy-mm-dd hh:mm:ss] message;" and a line break. False when the
// file could not be written; the caller's own error always goes on regardless.
bool AppendErrorLog(const QString &homeFolder, const QString &message,
                    const QDateTime &when = QDateTime::currentDateTime());

// The file the line of that moment goes to.
QString ErrorLogFile(const QString &homeFolder, const QDate &day);

} // namespace zelkor::client
