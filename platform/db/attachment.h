#pragma once
// One connection (attachment) to a Firebird database, embedded or on a server,
// always with the UTF8 connection character set and SQL dialect 3. Detaches
// when destroyed. One attachment is used by one thread at a time; threads that
// work in parallel take their own attachments (see connectionpool.h).
//
// Reads and generated changes that run again and again prepare through
// prepareCached(): the attachment keeps those statements (see
// statementcache.h) until it closes, until dropCachedStatements(), or until a
// DDL statement is prepared on it; a DDL statement also calls the
// schema-change hook first, through which a pool drops the statements its other
// attachments keep (each kept statement locks its tables against DDL).

#include "platform/db/connectionparams.h"
#include "platform/db/dberror.h"
#include "platform/db/fbref.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QString>

#include <functional>
#include <memory>

namespace Firebird {
class IAttachment;
}

namespace zelkor::db {

class StatementCache;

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

    Attachment(Attachment &&) noexcept;
    Attachment &operator=(Attachment &&) noexcept;
    ~Attachment();

    const ConnectionParams &params() const { return m_params; }
    bool isOpen() const { return bool(m_attachment); }
    void close();
    // Deletes the database file; the attachment must be the only one.
    void dropDatabase();
    // Round trip to the engine; throws when the connection is gone.
    void ping();
    // Names this database apart from any other, and this life of it apart
    // from any other life of the same file, so that transaction numbers
    // counted in one are never taken for another's: its file and the time it
    // was created, and the life of the attachment. A file copied back over
    // itself, or an account made again from the template at the same path,
    // has the same file and creation time; only the life tells them apart.
    // Never 0.
    qint64 databaseIdentity();
    // The life of the database this attachment counts in. Each attachment
    // opens with a life of its own; a pool gives its attachments one life
    // for as long as it holds the file open (connectionpool.h). Set before
    // the identity is first read.
    void setLife(quint64 life) { m_life = life; }
    quint64 life() const { return m_life; }
    // A life no attachment had before.
    static quint64 newLife();

    Transaction begin(const TransactionOptions &options = {});
    Statement prepare(Transaction &transaction, const QString &sql, const QString &purpose,
                      const QString &dataset = QString());
    // The kept statement of this text (its parameters all NULL), prepared and
    // kept on first use. DDL and other statements that change no rows and read
    // none are prepared as usual and not kept.
    std::shared_ptr<Statement> prepareCached(Transaction &transaction, const QString &sql, const QString &purpose,
                                             const QString &dataset = QString());
    void dropCachedStatements();
    int cachedStatementCount() const;
    void setStatementCacheCapacity(int capacity);
    // Called before a DDL statement is prepared on this attachment.
    void setSchemaChangeHook(std::function<void()> hook) { m_schemaChangeHook = std::move(hook); }
    // Prepares and runs a statement without parameters; answers the affected rows.
    std::uint64_t execute(Transaction &transaction, const QString &sql, const QString &purpose);

    Firebird::IAttachment *handle() const { return m_attachment.get(); }

private:
    Attachment(ConnectionParams params, Firebird::IAttachment *attachment);
    void requireOpen(const QString &purpose) const;

    ConnectionParams m_params;
    FbRef<Firebird::IAttachment> m_attachment;
    // Declared after the handle: the statements are freed before the attachment is released.
    std::unique_ptr<StatementCache> m_cache;
    std::function<void()> m_schemaChangeHook;
    quint64 m_life = newLife();
    qint64 m_identity = 0;  // read on first use
};

// Stops the engine of this process: its attachments and worker threads end
// before the program exits, instead of running while the library unloads
// (an attachment killed from another one leaves such a thread behind).
// Nothing of Firebird may be used afterwards.
void ShutdownEngine();

} // namespace zelkor::db
