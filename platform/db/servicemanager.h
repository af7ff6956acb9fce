#pragma once
// Firebird's Services API for the administration of account databases:
// backup, restore and validation, run by the service manager of the engine
// that holds the files. For embedded accounts that is this process's own
// engine ("service_mgr" without a host), which works while this process keeps
// attachments and open transactions on the same file: a backup then gives a
// consistent snapshot, and online validation checks the file without taking
// it away from its users. For a Firebird server the manager is "host[/port]:service_mgr"
// and the paths are the server's.
//
// Each call runs the service to its end and returns its output lines; the
// optional sink sees every line as it arrives (for a progress window). A
// service that fails throws a DbError with the service's message; so does a
// backup or restore whose output reports an error while the service ends
// normally, and a restore that did not reach its last step (a backup file
// cut short ends it early, half restored, without an error). Restores run
// verbose for that reason. A restore reads the backup file in this process
// and hands it to the service as its input, so the engine never opens it: on
// a file that ends too early the engine's own reader would ask for the next
// volume on its process's standard input.
//
// Firebird has no creation service: createDatabase() attaches with "create"
// on the same engine; an account made from a template is a restore of the
// template's backup (or a copy of the template file).

#include "platform/db/attachment.h"
#include "platform/db/connectionparams.h"

#include <QIODevice>
#include <QStringList>

#include <functional>

namespace zelkor::db {

struct RestoreOptions
{
    bool replace = false;  // overwrite an existing file (never one that is attached)
    int pageSize = 0;      // 0: the backup's own page size
    int pageBuffers = 0;   // 0: the engine's default cache
    bool useAllSpace = false;
};

class ServiceManager
{
public:
    using LineSink = std::function<void(const QString &)>;

    // The engine is chosen by `server`'s connection text; its user and password log in.
    explicit ServiceManager(ConnectionParams server) : m_server(std::move(server)) {}

    // Creates an empty database file on the same engine (fails when the file exists).
    void createDatabase(const QString &databasePath, const CreateOptions &options = {});
    QStringList backup(const QString &databasePath, const QString &backupFile, const LineSink &sink = {});
    QStringList restore(const QString &backupFile, const QString &databasePath, const RestoreOptions &options = {},
                        const LineSink &sink = {});
    // Online validation; the output lists each table checked and any error found.
    // A table with uncommitted changes of another transaction cannot be locked for
    // checking: after `lockTimeoutSeconds` the engine reports it as an error of
    // that table, which uncheckedRelations() tells apart from real damage.
    QStringList validate(const QString &databasePath, const LineSink &sink = {}, int lockTimeoutSeconds = 10);
    // True when the output reports damage (tables that could not be locked do not count).
    static bool hasValidationErrors(const QStringList &validationOutput);
    // The tables the validation skipped because it could not lock them.
    static QStringList uncheckedRelations(const QStringList &validationOutput);

private:
    class Request;
    // `input`, when given, is what the service reads as its standard input.
    QStringList run(const QString &purpose, const Request &request, const LineSink &sink, QIODevice *input = nullptr);

    ConnectionParams m_server;
};

} // namespace zelkor::db
