#pragma once
// A Firebird transaction that rolls back unless it was committed: leaving a
// scope by an exception (or forgetting the commit) never keeps half a change.

#include "platform/db/fbref.h"

#include <QString>

namespace Firebird {
class IAttachment;
class ITransaction;
}

namespace zelkor::db {

struct TransactionOptions
{
    enum class Isolation {
        ReadCommitted,  // sees other transactions' commits (record version): the default for requests
        Snapshot,       // one stable view for the whole transaction (reports, backups of rows)
        Consistency,    // snapshot with table stability
    };
    Isolation isolation = Isolation::ReadCommitted;
    bool readOnly = false;
    // Seconds to wait for a lock held by another transaction before reporting the
    // conflict; 0 reports it at once, a negative value waits without limit.
    int lockTimeoutSeconds = 10;
};

class Transaction
{
public:
    Transaction(Transaction &&) noexcept = default;
    Transaction &operator=(Transaction &&) noexcept;
    ~Transaction();

    void commit();
    void rollback();
    // Commits and keeps the same transaction open (its snapshot is refreshed).
    void commitRetaining();
    bool isActive() const { return bool(m_transaction); }
    // The oldest transaction that was still running when this one began: every
    // transaction numbered below it had ended by then, so a snapshot of this
    // transaction sees what each of them committed.
    qint64 oldestActiveAtStart() const;

    Firebird::ITransaction *handle() const { return m_transaction.get(); }
    Firebird::IAttachment *attachmentHandle() const { return m_attachment; }

private:
    friend class Attachment;
    Transaction(Firebird::IAttachment *attachment, Firebird::ITransaction *transaction);
    void requireActive(const QString &purpose) const;
    void rollbackQuietly() noexcept;

    Firebird::IAttachment *m_attachment = nullptr;
    FbRef<Firebird::ITransaction> m_transaction;
};

} // namespace zelkor::db
