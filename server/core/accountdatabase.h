#pragma once
// AccountDatabase: how the server reaches an account's database with its
// settings: the connection text (embedded when DBServer is empty, else a
// Firebird server "host[/port]:file"), whether the database server is this
// machine, the schema version an account holds and the status it gives, and
// the check of the database engine at start-up.

#include "platform/db/connectionparams.h"
#include "server/core/serversettings.h"

#include <QString>

namespace zelkor::server {

class AccountDatabase
{
public:
    // The schema version this server requires; versions compare as text.
    static QString requiredVersion() { return QStringLiteral("1.121"); }
    // "需升级账套" when version sorts as text before the required one, else "正常".
    static QString statusForVersion(const QString &version);

    static db::ConnectionParams paramsFor(const ServerSettings &settings, const QString &file);

    // SYSPARAMINFO's DBVER of the account file, or "0" when it cannot be read
    // (*error says why in the operator's words, and who must be able to open
    // the file when the engine could not; the engine's text is logged).
    static QString readVersion(const ServerSettings &settings, const QString &file, QString *error = nullptr);

    // The engine check: SQL Server is refused on this platform; the embedded
    // engine must open the template (without one, it must at least answer);
    // a named Firebird server must answer on its port. False with the reason
    // in *message.
    static bool checkEngine(const ServerSettings &settings, QString *message);

    // The engine check of the settings dialog, in the words it shows: where
    // the Firebird client library is, whether the embedded engine's plugin is
    // there, and with a Firebird server whether it answers. Nothing is started.
    static QString engineFindings(const ServerSettings &settings);
    // Tries a connection with the dialog's values on the file; the text to
    // show, and whether it worked. A Firebird server that takes the user and
    // the password but cannot open the file is told apart: the connection
    // works, the file is out of the engine's reach, and how to mend that.
    static bool testConnection(const ServerSettings &settings, const QString &file, QString *message);

    static QString sqlServerRefusal()
    {
        return QStringLiteral("本服务器运行于Linux，不支持SQL Server账套，请使用Firebird数据库！");
    }
};

} // namespace zelkor::server
