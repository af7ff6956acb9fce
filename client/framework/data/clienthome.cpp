// The client's home folder.
#include "client/framework/data/clienthome.h"

#include <QCoreApplication>
#include <QDir>

namespace zelkor::client {

namespace {
// Keeps one process-wide folder that SetClientHome writes and ClientHome reads; while it is empty,
// ClientHome works out the executable's folder on each call.
QString &homeFolder()
{
    static QString folder;
    return folder;
}
} // namespace

QString ClientHome()
{
    QString folder = homeFolder();
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

void SetClientHome(const QString &folder)
{
    // A relative folder is resolved now, so a later change of the working directory does not move
    // the home.
    homeFolder() = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
}

QString HomeFromArguments(const QStringList &arguments)
{
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        // A last "--home" with nothing after it is passed over.
        if (arg == QLatin1String("--home") && i + 1 < arguments.size())
            return arguments[i + 1];
        if (arg.startsWith(QLatin1String("--home=")))
            return arg.mid(7);
    }
    return {};
}

} // namespace zelkor::client
