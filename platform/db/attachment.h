#pragma once
// One connection (attachment) to a Firebird database, embedded or on a server,
// always with the UTF8 connection character set and SQL dialect 3. Detaches
// when destroyed. One attachment is used by one thread at a time; threads that
// work in parallel take their own attachments (see connectionpool.h).

#include "platform/db/connectionparams.h"
#include "platform/db/dberror.h"
#include "platform/db/fbref.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QString>

namespace Firebird {
class IAttachment;
}

namespace zelkor::db {

struct CreateOptions
{
    int pageSize = 8192;
    // The database's default character set for text columns declared without one.
    QString defaultCharset = QStringLiteral("UTF8");
};

class Attachment
{
public:
    static Attachment open(const ConnectionParams &params);
    // Creates the database file (failing when it exists) and attaches to it.
    static Attachment create(const ConnectionParams &params, const CreateOptions &options = {});

    Attachment(Attachment &&) noexcept = default;
    Attachment &operator=(Attachment &&) noexcept;
    ~Attachment();

    const ConnectionParams &params() const { return m_params; }
    bool isOpen() const { return bool(m_attachment); }
    void close();
    // Deletes the database file; the attachment must be the only one.
    void dropDatabase();
    // Round trip to the engine; throws when the connection is gone.
    void ping();

    Transaction begin(const TransactionOptions &options = {});
    Statement prepare(Transaction &transaction, const QString &sql, const QString &purpose,
                      const QString &dataset = QString());
    // Prepares and runs a statement without parameters; answers the affected rows.
    std::uint64_t execute(Transaction &transaction, const QString &sql, const QString &purpose);

    Firebird::IAttachment *handle() const { return m_attachment.get(); }

private:
    Attachment(ConnectionParams params, Firebird::IAttachment *attachment);
    void requireOpen(const QString &purpose) const;

    ConnectionParams m_params;
    FbRef<Firebird::IAttachment> m_attachment;
};

} // namespace zelkor::db
