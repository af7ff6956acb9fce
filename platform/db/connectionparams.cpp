// Parsing of connection texts into server and path.
#include "platform/db/connectionparams.h"

#include <QRegularExpression>

namespace zelkor::db {

// Splits a connection text into server and path and builds related texts from the parts. The other
// members rest on serverPrefixLength(), where 0 means embedded; nothing is cached, so a changed
// `database` counts at the next call.
ConnectionParams ConnectionParams::embedded(const QString &path)
{
    ConnectionParams params;
    params.database = path;
    return params;
}

int ConnectionParams::serverPrefixLength() const
{
    // host, optionally "/port", then ':' and the path; "C:\..." is a drive, not a host.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    // "dbhost/3051:/srv/crm.ydb" matches 12 characters, colon included: server() takes the first
    // 11, path() starts at 12. Brackets let a host contain colons itself.
    static const QRegularExpression prefix(QStringLiteral("^([A-Za-z0-9._\\-]+|\\[[0-9A-Fa-f:.]+\\])(/[0-9]+)?:"));
    // Must come before the prefix test, which would take the drive letter for a one-letter host.
    if (drive.match(database).hasMatch())
        return 0;
    const QRegularExpressionMatch match = prefix.match(database);
    return match.hasMatch() ? int(match.capturedLength(0)) : 0;
}

bool ConnectionParams::isRemote() const
{
    return serverPrefixLength() > 0;
}

QString ConnectionParams::server() const
{
    const int length = serverPrefixLength();
    return length > 0 ? database.left(length - 1) : QString();
}

QString ConnectionParams::path() const
{
    return database.mid(serverPrefixLength());
}

QString ConnectionParams::serviceManager() const
{
    const QString host = server();
    return host.isEmpty() ? QStringLiteral("service_mgr") : host + QStringLiteral(":service_mgr");
}

ConnectionParams ConnectionParams::withPath(const QString &otherPath) const
{
    ConnectionParams copy = *this;
    const QString host = server();
    copy.database = host.isEmpty() ? otherPath : host + QLatin1Char(':') + otherPath;
    return copy;
}

} // namespace zelkor::db
