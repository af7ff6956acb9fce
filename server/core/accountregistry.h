#pragma once
// AccountRegistry: the connection definitions of the usable accounts and the
// two account lists the services read (the server data module's part).
//
// Every definition is named "IBDB" + a number that belongs to its account row
// for good: the number is stored in the row's CONN_NAME and reused by every
// rebuild, and a new account gets a number no other row has had in this run.
// Deleting, disabling or hiding another account therefore never moves a
// logged-in session onto a different company's database; and each call checks
// that its session's definition still belongs to the session's account.
//
// One reader-writer lock guards the definitions and both lists; it is never
// held while a database connection is opened or a statement runs.

#include "platform/db/connectionmanager.h"
#include "server/core/accountlist.h"
#include "server/core/serversettings.h"

#include <QString>

#include <optional>
#include <shared_mutex>
#include <vector>

namespace zelkor::server {

struct AccountEntry {
    QString connName;
    QString accountName;
    QString dbConnType;
    QString dbVer;
};

struct ConnectionDefinition {
    QString name;
    QString description;  // the account name, trimmed
    QString database;     // the account's file as the database server sees it
    int tag = 0;          // n usable, -n needs upgrading
};

class AccountRegistry
{
public:
    explicit AccountRegistry(db::PoolOptions poolOptions = {});

    // The name GetConnName answers for an account that needs upgrading.
    static QString upgradeMarker() { return QStringLiteral("-100"); }

    // Rebuilds every definition and both lists from the usable rows, writing
    // each row's connection name into it.
    void initConnections(AccountList &list, const ServerSettings &settings);
    // Account name -> definition name; "-100" when it needs upgrading; empty when none.
    QString getConnName(const QString &accountName) const;
    // Makes sure new definitions get numbers that none of the list's rows carries.
    void reserveNumbers(const AccountList &list);
    QString addConnection(const QString &accountName, const QString &database, const QString &status,
                          const ServerSettings &settings);
    bool modifyConnection(const QString &connName, const QString &accountName, const QString &status,
                          const QString &database, const ServerSettings &settings);
    bool deleteConnection(const QString &connName, const QString &accountName);
    // Modifies the row's definition, or defines it again (with the row's own
    // number when no other definition has it) when it has none; writes the
    // name into the row.
    void ensureConnection(AccountRow &row, const ServerSettings &settings);

    std::vector<AccountEntry> allAccounts() const;
    std::vector<AccountEntry> clientAccounts() const;
    std::optional<ConnectionDefinition> definition(const QString &connName) const;

    // True while connName is a usable definition of accountName (the session check).
    bool isCurrent(const QString &connName, const QString &accountName) const;

    // A pooled connection of the definition (DbError when there is none).
    db::PooledConnection acquire(const QString &connName) const;
    // Connections of the definition borrowed now (0 when it has no pool).
    int connectionsInUse(const QString &connName) const;
    // Closes every pooled connection (the close sequence, restores).
    void clearPools();

    // Takes one account's definition out of service while its file is restored
    // or upgraded: its pooled connections close (borrowed ones when given back)
    // and acquire() refuses it with a message until resume(). Other accounts
    // are not touched.
    void suspend(const QString &connName);
    void resume(const QString &connName);
    bool isSuspended(const QString &connName) const;
    // Waits until no connection of the definition is borrowed; false when some
    // still are after the time given.
    bool waitUntilIdle(const QString &connName, int milliseconds) const;
    static QString maintenanceMessage() { return QStringLiteral("账套正在进行备份恢复或升级，请稍候再试！"); }

private:
    static int numberOf(const QString &connName);
    QString defineLocked(int number, const QString &accountName, const QString &database, const QString &status,
                         const ServerSettings &settings);
    void rebuildClientListLocked();

    mutable std::shared_mutex m_lock;
    std::vector<ConnectionDefinition> m_definitions;
    std::vector<AccountEntry> m_allAccounts;
    std::vector<AccountEntry> m_clientAccounts;
    int m_highestNumber = 0;
    std::vector<QString> m_suspended;
    db::ConnectionManager m_pools;
};

} // namespace zelkor::server
