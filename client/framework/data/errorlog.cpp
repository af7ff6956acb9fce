// The daily error log.
#include "client/framework/data/errorlog.h"

#include <QDir>
#include <QFile>

namespace zelkor::client {

namespace {
// Builds the day's file path under the home folder and appends one UTF-8 line, opening the file
// anew for each call. Finding the path also creates the log folder, so merely asking ErrorLogFile
// for a name can make a directory.
QString logFolder(const QString &homeFolder)
{
    QDir home(homeFolder);
    const QString name = QStringLiteral("出错日志");
    if (home.exists(name) || home.mkpath(name))
        return home.filePath(name);
    return home.absolutePath();
}
} // namespace

QString ErrorLogFile(const QString &homeFolder, const QDate &day)
{
    return QDir(logFolder(homeFolder)).filePath(day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".log"));
}

bool AppendErrorLog(const QString &homeFolder, const QString &message, const QDateTime &when)
{
    QFile file(ErrorLogFile(homeFolder, when.date()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    // Both values go in with one arg call, so a "%1" inside the message stays as it is.
    const QString line = QStringLiteral("[%1] %2;\n").arg(when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), message);
    const QByteArray bytes = line.toUtf8();
    return file.write(bytes) == bytes.size();
}

} // namespace zelkor::client
