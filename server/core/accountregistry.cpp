// The connection definitions of the usable accounts and the two account lists.
#include "server/core/accountregistry.h"

#include "server/core/accountdatabase.h"
#include "server/core/serverlog.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QThread>

#include <mutex>
#include <set>

namespace zelkor::server {

namespace {
// Keeps numbered connection definitions, two account lists and the suspended names under one
// read-write lock, with a connection pool defined for each definition. initConnections builds
// everything from the rows; later calls add, change or delete single entries, and each change to
// the definitions rebuilds the client list before the lock is released. Methods ending in Locked
// expect the caller to hold that lock exclusively. Maintenance calls suspend, then waitUntilIdle,
// then resume, and acquire refuses the name in between.
const QString kPrefix = QStringLiteral("IBDB");
const QString kConnectionType = QStringLiteral("Interbase");
} // namespace

AccountRegistry::AccountRegistry(db::PoolOptions poolOptions)
    : m_pools(std::move(poolOptions))
{
}

// Reads the number behind the case-sensitive prefix: IBDB12 gives 12, while IBDB0, IBDB-3, IBDBx
// and an empty name give 0, which stands for "no usable number".
int AccountRegistry::numberOf(const QString &connName)
{
    if (!connName.startsWith(kPrefix))
        return 0;
    bool ok = false;
    const int n = connName.mid(kPrefix.size()).toInt(&ok);
    return ok && n > 0 ? n : 0;
}

void AccountRegistry::initConnections(AccountList &list, const ServerSettings &settings)
{
    std::unique_lock lock(m_lock);
    // Pools are removed by the names in the old definitions, so this must come before the
    // definitions are cleared.
    for (const ConnectionDefinition &d : m_definitions)
        m_pools.remove(d.name);
    m_definitions.clear();
    m_allAccounts.clear();

    // Scans all rows, unusable ones too, before any number is given out; otherwise a new number
    // could match one that a later or disabled row already holds.
    for (const AccountRow &row : list.rows)
        m_highestNumber = std::max(m_highestNumber, numberOf(row.connName));

    std::set<int> taken;
    for (AccountRow &row : list.rows) {
        if (!row.isUsable())
            continue;
        if (settings.isSqlServer()) {
            ServerLog::write(QStringLiteral("账套“%1”：").arg(row.accountName) + AccountDatabase::sqlServerRefusal());
            continue;
        }
        int n = numberOf(row.connName);
        // The first row keeps a number and a duplicate gets a fresh one: IBDB2, IBDB2 and IBDB5
        // become 2, 6 and 5. The new name is written back into the row.
        if (n == 0 || taken.count(n))
            n = ++m_highestNumber;
        taken.insert(n);
        row.connName = defineLocked(n, row.accountName, row.accountFileName, row.status, settings);
        m_allAccounts.push_back(AccountEntry{row.accountFileName, row.accountName, settings.dbType, row.accountVer});
    }
    rebuildClientListLocked();
}

QString AccountRegistry::defineLocked(int number, const QString &accountName, const QString &database,
                                      const QString &status, const ServerSettings &settings)
{
    const QString name = kPrefix + QString::number(number);
    // The sign carries the upgrade state: number 4 is stored as tag -4 while the account needs an
    // upgrade, and the connection name stays IBDB4 either way.
    const int tag = status == AccountStatus::kNeedsUpgrade ? -number : number;
    m_definitions.push_back(ConnectionDefinition{name, accountName.trimmed(), database, tag});
    m_pools.define(name, AccountDatabase::paramsFor(settings, database));
    return name;
}

// Derived entirely from the definitions, with the connection name in place of the database file,
// so it has to be redone after each change to them.
void AccountRegistry::rebuildClientListLocked()
{
    m_clientAccounts.clear();
    for (const ConnectionDefinition &d : m_definitions)
        m_clientAccounts.push_back(AccountEntry{d.name, d.description, QString(), kConnectionType});
}

// Gives an empty string when no account matches and the upgrade marker, not a connection name,
// when the tag is negative; callers have to tell the three results apart.
QString AccountRegistry::getConnName(const QString &accountName) const
{
    if (accountName.isEmpty())
        return {};
    std::shared_lock lock(m_lock);
    for (const ConnectionDefinition &d : m_definitions) {
        // The name is not trimmed: a name with extra blanks finds nothing.
        if (d.description.toUpper() == accountName.toUpper())
            return d.tag < 0 ? upgradeMarker() : d.name;
    }
    return {};
}

// Raises the highest number and never lowers it, so repeated calls are harmless. addConnection
// does not look at the list itself, hence this call comes before it.
void AccountRegistry::reserveNumbers(const AccountList &list)
{
    std::unique_lock lock(m_lock);
    for (const AccountRow &row : list.rows)
        m_highestNumber = std::max(m_highestNumber, numberOf(row.connName));
}

QString AccountRegistry::addConnection(const QString &accountName, const QString &database, const QString &status,
                                       const ServerSettings &settings)
{
    std::unique_lock lock(m_lock);
    const QString name = defineLocked(++m_highestNumber, accountName, database, status, settings);
    m_allAccounts.push_back(AccountEntry{database, accountName, settings.dbType, QStringLiteral("1.0")});
    rebuildClientListLocked();
    return name;
}

bool AccountRegistry::modifyConnection(const QString &connName, const QString &accountName, const QString &status,
                                       const QString &database, const ServerSettings &settings)
{
    std::unique_lock lock(m_lock);
    auto it = std::find_if(m_definitions.begin(), m_definitions.end(),
                           [&](const ConnectionDefinition &d) { return d.name == connName; });
    if (it == m_definitions.end())
        return false;
    it->description = accountName.trimmed();
    it->database = database;
    // Taking the absolute value first makes repeated calls give the same sign: -4 stays -4. A
    // status other than these two leaves the tag as it is.
    if (status == AccountStatus::kNeedsUpgrade)
        it->tag = -std::abs(it->tag);
    else if (status == AccountStatus::kNormal)
        it->tag = std::abs(it->tag);
    m_pools.define(connName, AccountDatabase::paramsFor(settings, database));
    for (AccountEntry &e : m_allAccounts) {
        if (e.accountName.compare(accountName, Qt::CaseInsensitive) == 0) {
            // In this list the connName field holds the database file, unlike in the client list.
            e.connName = database;
            break;
        }
    }
    rebuildClientListLocked();
    return true;
}

bool AccountRegistry::deleteConnection(const QString &connName, const QString &accountName)
{
    std::unique_lock lock(m_lock);
    auto it = std::find_if(m_definitions.begin(), m_definitions.end(),
                           [&](const ConnectionDefinition &d) { return d.name == connName; });
    // An unknown connection changes nothing. Once it is found, a missing entry in the account list
    // is tolerated and the deletion still counts as done.
    if (it == m_definitions.end())
        return false;
    m_definitions.erase(it);
    m_pools.remove(connName);
    auto entry = std::find_if(m_allAccounts.begin(), m_allAccounts.end(), [&](const AccountEntry &e) {
        return e.accountName.compare(accountName, Qt::CaseInsensitive) == 0;
    });
    if (entry != m_allAccounts.end())
        m_allAccounts.erase(entry);
    rebuildClientListLocked();
    return true;
}

void AccountRegistry::ensureConnection(AccountRow &row, const ServerSettings &settings)
{
    // modifyConnection takes the lock itself, so it has to finish before the lock below is
    // acquired; the mutex is not recursive.
    if (!row.connName.trimmed().isEmpty()
        && modifyConnection(row.connName, row.accountName, row.status, row.accountFileName, settings))
        return;
    std::unique_lock lock(m_lock);
    int n = numberOf(row.connName);
    const bool taken = std::any_of(m_definitions.begin(), m_definitions.end(),
                                   [&](const ConnectionDefinition &d) { return numberOf(d.name) == n; });
    // A row keeps its stored number when no definition uses it, so IBDB3 comes back as IBDB3; with
    // 3 in use it gets the next number above the highest.
    if (n == 0 || taken)
        n = ++m_highestNumber;
    // A kept number may lie above the highest known so far, and the next new one must not run into
    // it.
    m_highestNumber = std::max(m_highestNumber, n);
    row.connName = defineLocked(n, row.accountName, row.accountFileName, row.status, settings);
    m_allAccounts.push_back(AccountEntry{row.accountFileName, row.accountName, settings.dbType, row.accountVer});
    rebuildClientListLocked();
}

std::vector<AccountEntry> AccountRegistry::allAccounts() const
{
    // Returns a copy made under the shared lock, so the caller can go through it while the
    // registry changes.
    std::shared_lock lock(m_lock);
    return m_allAccounts;
}

std::vector<AccountEntry> AccountRegistry::clientAccounts() const
{
    std::shared_lock lock(m_lock);
    return m_clientAccounts;
}

std::optional<ConnectionDefinition> AccountRegistry::definition(const QString &connName) const
{
    std::shared_lock lock(m_lock);
    for (const ConnectionDefinition &d : m_definitions) {
        if (d.name == connName)
            return d;
    }
    return std::nullopt;
}

// True for an account that is ready for use: an unknown connection, one waiting for an upgrade or
// one that now belongs to another account name gives false.
bool AccountRegistry::isCurrent(const QString &connName, const QString &accountName) const
{
    const auto d = definition(connName);
    return d && d->tag > 0 && d->description.compare(accountName.trimmed(), Qt::CaseInsensitive) == 0;
}

db::PooledConnection AccountRegistry::acquire(const QString &connName) const
{
    if (isSuspended(connName))
        throw db::DbError(QStringLiteral("connect to the account"), maintenanceMessage());
    // The manager finds the pool under its own short lock; the connection opens outside any lock.
    return m_pools.acquire(connName);
}

int AccountRegistry::connectionsInUse(const QString &connName) const
{
    const auto pool = m_pools.pool(connName);
    return pool ? pool->inUseCount() : 0;
}

void AccountRegistry::clearPools()
{
    m_pools.clearAll();
}

void AccountRegistry::suspend(const QString &connName)
{
    {
        std::unique_lock lock(m_lock);
        // Names are held once, not counted, so a single resume ends any number of suspends.
        if (std::find(m_suspended.begin(), m_suspended.end(), connName) == m_suspended.end())
            m_suspended.push_back(connName);
    }
    // Done after the registry lock is released, so closing connections does not hold up other
    // callers.
    if (const auto pool = m_pools.pool(connName))
        pool->clear();
}

void AccountRegistry::resume(const QString &connName)
{
    std::unique_lock lock(m_lock);
    m_suspended.erase(std::remove(m_suspended.begin(), m_suspended.end(), connName), m_suspended.end());
}

bool AccountRegistry::isSuspended(const QString &connName) const
{
    std::shared_lock lock(m_lock);
    return std::find(m_suspended.begin(), m_suspended.end(), connName) != m_suspended.end();
}

bool AccountRegistry::waitUntilIdle(const QString &connName, int milliseconds) const
{
    QDeadlineTimer deadline(milliseconds);
    // Polls every 20 ms and tests for idleness before the deadline, so an idle pool succeeds even
    // with a limit of 0. An unknown name has no pool and counts as idle.
    while (connectionsInUse(connName) > 0) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    if (const auto pool = m_pools.pool(connName))
        pool->clear();  // what was given back meanwhile
    return true;
}

} // namespace zelkor::server
