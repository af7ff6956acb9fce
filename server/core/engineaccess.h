#pragma once
// EngineAccess: the database engine opens and writes the account files, the
// backups and the restore's temporary files as its own user: this process's
// user for the embedded engine, the user a Firebird server runs as for a
// server ("firebird", as Debian's package and scripts/firebird-server run it).
// With a Firebird server on this machine the folders Corvane makes for the
// engine go to that user (when Corvane runs as root), and where the engine
// could not open or write something the operator is told who must be able to
// and the commands (as root) that mend it, found from the files' owners and
// modes. A Firebird server on another machine is not looked into.

#include "server/core/serversettings.h"

#include <QString>
#include <QStringList>

namespace zelkor::server {

class EngineAccess
{
public:
    explicit EngineAccess(const ServerSettings &settings) : m_settings(settings) {}

    // The user the engine runs as: "firebird" for a Firebird server on this
    // machine, this process's user for the embedded engine, empty for a
    // server on another machine.
    QString userName() const;
    // Empty (the embedded engine), ".", "(local)", ".\instance", the loopback
    // name, any 127.0.0.0/8 address or an address of this machine.
    static bool isLocalDbServer(const QString &dbServer);
    // DBServer names a Firebird server on this machine.
    bool isLocalServer() const;

    // Makes the folder (with its missing parents when `parents`); with a
    // Firebird server on this machine every level made goes to its user.
    // True when the folder is there.
    bool makeFolder(const QString &folder, bool parents = true) const;
    // Gives a file or folder to the user of a Firebird server on this machine
    // (only when this process runs as root; nothing otherwise).
    void give(const QString &path) const;

    // Commands that let the engine's user open the file for reading and
    // writing, or create and remove files in the folder; empty when it can,
    // when the path is missing, or when this cannot be told here. Empty too
    // when a mend would touch a folder of the system or of a person (/root, a
    // user's home, a folder right under /): that folder goes to *guarded.
    QStringList mendsToOpen(const QString &file, QString *guarded = nullptr) const;
    QStringList mendsToWrite(const QString &folder, QString *guarded = nullptr) const;

    // The sentence told after the engine failed to open the file / to create
    // a file in the folder: who must be able to, and the commands when they
    // are known. Empty when the engine's user can already open the file.
    QString openHint(const QString &file) const;
    QString writeHint(const QString &folder) const;

private:
    QString who() const;
    QString commands(const QStringList &mends) const;
    QString guardedText(const QString &guarded) const;

    const ServerSettings &m_settings;
};

} // namespace zelkor::server
