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
// the write ids applied more than AppliedWrite::kKeptDays ago.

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
    // What the last run logged, line by line (also written to the server log).
    const QStringList &lines() const { return m_lines; }

    // At most this many characters of ids go to one hand-over.
    static constexpr int kMaxIdListLength = 2000;
    // The comma-separated ids that fit into kMaxIdListLength, in the given order.
    static QString acceptedIdList(const std::vector<qint64> &ids);

private:
    void log(const QString &account, const QString &text);

    const ServerSettings &m_settings;
    AccountLocks &m_locks;
    QStringList m_lines;
};

} // namespace zelkor::server
