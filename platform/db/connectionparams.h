#pragma once
// How to reach one account database: an embedded file path, or
// "host[/port]:path" for a Firebird server; user, password and character set.

#include <QString>

namespace zelkor::db {

struct ConnectionParams
{
    // The connection text as an account stores it: "/srv/Data/crm.ydb" (embedded)
    // or "dbhost:/srv/crm.ydb", "dbhost/3051:/srv/crm.ydb" (a Firebird server).
    QString database;
    QString user = QStringLiteral("SYSDBA");
    QString password;
    QString charset = QStringLiteral("UTF8");
    QString role;

    static ConnectionParams embedded(const QString &path);

    // True for "host[/port]:path"; a plain path (or a Windows drive path) is embedded.
    bool isRemote() const;
    // "host" or "host/port" of a remote text; empty when embedded.
    QString server() const;
    // The database path as its engine sees it.
    QString path() const;
    // The service manager of the same engine: "service_mgr" or "host[/port]:service_mgr".
    QString serviceManager() const;
    // The same connection on another file of the same engine (backups restored beside, templates).
    ConnectionParams withPath(const QString &otherPath) const;

private:
    int serverPrefixLength() const;
};

} // namespace zelkor::db
