#pragma once
// PublicPoolJob: customers nobody brought to a deal in time go back to the
// public pool. For each account of a snapshot of the account list (embedded
// file present, schema version current) the job reads the account's pool
// parameters, selects the overdue customers and hands them over with the
// account's own hand-over command, on an attachment of its own that is closed
// after the account. It holds the account's lock meanwhile, so a run never
// overlaps a backup, restore or upgrade of that account; a busy account waits
// for the next run. Every failure is logged with the account's name and the
// run goes on with the next account. Each run also makes every account forget
// the write ids applied more than AppliedWrite::kKeptDays ago; the server
// also has them forgotten when it starts (forgetWriteIds), so that a server
// restarted more often than the job runs forgets them too.

#include "server/core/accountrow.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace zelkor::server {

class AccountLocks;
struct ServerSettings;

class PublicPoolJob
{
public:
    PublicPoolJob(const ServerSettings &settings, AccountLocks &locks);

    // One run over the accounts (a copy taken by the caller).
    void run(const std::vector<AccountRow> &accounts);
    // The job for one account.
    void runAccount(const AccountRow &account);
    // Only the forgetting of old write ids, over the same accounts as a run.
    void forgetWriteIds(const std::vector<AccountRow> &accounts);
    // What the last run logged, line by line (also written to the server log).
    const QStringList &lines() const { return m_lines; }

    // At most this many characters of ids go to one hand-over.
    static constexpr int kMaxIdListLength = 2000;
    // The comma-separated ids that fit into kMaxIdListLength, in the given order.
    static QString acceptedIdList(const std::vector<qint64> &ids);

private:
    // The accounts a run works on: current version, and reachable.
    bool takesPart(const AccountRow &account) const;
    void log(const QString &account, const QString &text);

    const ServerSettings &m_settings;
    AccountLocks &m_locks;
    QStringList m_lines;
};

} // namespace zelkor::server
