// Attaching, creating and detaching databases; transactions and statements.
#include "platform/db/attachment.h"

#include "platform/db/dblog.h"

#include "platform/db/fbstatus.h"
#include "platform/db/statementcache.h"

#include <QRandomGenerator>

#include <utility>

namespace zelkor::db {

namespace {

// The parameter block of an attachment: credentials, UTF8, and for a plain path
// the embedded engine only (never the loopback server by accident).
FbRef<Firebird::IXpbBuilder> databaseParameters(const ConnectionParams &params, const QString &purpose)
{
    // The block is built under its own status, so a failure here is thrown under the caller's
    // purpose before any connection is tried.
    FbStatus st;
    FbRef<Firebird::IXpbBuilder> dpb(FbStatus::util()->getXpbBuilder(st.get(), Firebird::IXpbBuilder::DPB, nullptr, 0));
    st.check(purpose);
    // User, password and role are left out of the block when empty, instead of being sent as empty
    // strings.
    if (!params.user.isEmpty())
        dpb->insertString(st.get(), isc_dpb_user_name, params.user.toUtf8().constData());
    if (!params.password.isEmpty())
        dpb->insertString(st.get(), isc_dpb_password, params.password.toUtf8().constData());
    if (!params.role.isEmpty())
        dpb->insertString(st.get(), isc_dpb_sql_role_name, params.role.toUtf8().constData());
    dpb->insertString(st.get(), isc_dpb_lc_ctype, params.charset.toUtf8().constData());
    if (!params.isRemote())
        dpb->insertString(st.get(), isc_dpb_config, "Providers=Engine12");
    st.check(purpose);
    return dpb;
}

// Error texts name the database alone, which keeps the user and password out of them.
QString describe(const ConnectionParams &params)
{
    return params.database;
}

} // namespace

// Takes over the reference to an already attached handle; from here on close() or the destructor
// ends the connection. The life starts as a fresh random one through the member's initializer.
Attachment::Attachment(ConnectionParams params, Firebird::IAttachment *attachment)
    : m_params(std::move(params))
    , m_attachment(attachment)
{
}

Attachment Attachment::open(const ConnectionParams &params)
{
    const QString purpose = QStringLiteral("连接数据库 %1").arg(describe(params));
    FbRef<Firebird::IXpbBuilder> dpb = databaseParameters(params, purpose);
    FbStatus st;
    FbRef<Firebird::IProvider> provider(FbStatus::master()->getDispatcher());
    const QByteArray target = params.database.toUtf8();
    Firebird::IAttachment *attachment = provider->attachDatabase(
        st.get(), target.constData(), dpb->getBufferLength(st.get()), dpb->getBuffer(st.get()));
    // Throws before an Attachment exists, so a failed attach leaves nothing to detach.
    st.check(purpose);
    return Attachment(params, attachment);
}

Attachment Attachment::create(const ConnectionParams &params, const CreateOptions &options)
{
    const QString purpose = QStringLiteral("创建数据库 %1").arg(describe(params));
    FbRef<Firebird::IXpbBuilder> dpb = databaseParameters(params, purpose);
    FbStatus st;
    // These come on top of the connection's own parameters: the default character set here belongs
    // to the new database, while the one set in databaseParameters() belongs to this connection.
    dpb->insertInt(st.get(), isc_dpb_page_size, options.pageSize);
    dpb->insertInt(st.get(), isc_dpb_sql_dialect, 3);
    dpb->insertString(st.get(), isc_dpb_set_db_charset, options.defaultCharset.toUtf8().constData());
    st.check(purpose);
    FbRef<Firebird::IProvider> provider(FbStatus::master()->getDispatcher());
    const QByteArray target = params.database.toUtf8();
    Firebird::IAttachment *attachment = provider->createDatabase(
        st.get(), target.constData(), dpb->getBufferLength(st.get()), dpb->getBuffer(st.get()));
    st.check(purpose);
    return Attachment(params, attachment);
}

// Defaulted here and not in the header, because the header only forward-declares StatementCache
// and unique_ptr needs the full type to destroy it.
Attachment::Attachment(Attachment &&) noexcept = default;

Attachment &Attachment::operator=(Attachment &&other) noexcept
{
    if (this != &other) {
        // The operator is noexcept, so an exception leaving close() would end the program. The old
        // connection is closed first, while its own parameters are still there for the message.
        try {
            close();
        } catch (...) {
            logCaught("closing a replaced connection failed:");
        }
        m_params = std::move(other.m_params);
        m_attachment = std::move(other.m_attachment);
        m_cache = std::move(other.m_cache);
        m_schemaChangeHook = std::move(other.m_schemaChangeHook);
        // The identity was hashed from this life, so the two move together. The source goes back
        // to 0, which means not yet read.
        m_life = other.m_life;
        m_identity = std::exchange(other.m_identity, 0);
    }
    return *this;
}

Attachment::~Attachment()
{
    try {
        close();
    } catch (...) {
        // The connection is already gone; the reference was released.
        logCaught("closing a connection failed:");
    }
}

void Attachment::requireOpen(const QString &purpose) const
{
    if (!m_attachment)
        throw DbError(purpose, QStringLiteral("数据库连接已关闭"));
}

void Attachment::close()
{
    // The kept statements go first, while the attachment they were prepared on still exists. A
    // second close() finds no handle and returns.
    m_cache.reset();
    if (!m_attachment)
        return;
    FbStatus st;
    m_attachment->detach(st.get());
    // A successful detach has already released the interface, so the pointer is only forgotten;
    // releasing it again would be one release too many.
    if (!st.failed()) {
        m_attachment.forget();
        return;
    }
    // After a failed detach the reference is still ours and is released before the throw, so the
    // object counts as closed even when close() throws.
    m_attachment.reset();
    st.check(QStringLiteral("断开数据库 %1").arg(describe(m_params)));
}

void Attachment::dropDatabase()
{
    const QString purpose = QStringLiteral("删除数据库 %1").arg(describe(m_params));
    requireOpen(purpose);
    m_cache.reset();
    FbStatus st;
    m_attachment->dropDatabase(st.get());
    // As with detach, success consumes the handle. On failure it is kept, so unlike after close()
    // the attachment stays open.
    if (!st.failed())
        m_attachment.forget();
    st.check(purpose);
}

void Attachment::ping()
{
    const QString purpose = QStringLiteral("检查数据库连接 %1").arg(describe(m_params));
    requireOpen(purpose);
    FbStatus st;
    m_attachment->ping(st.get());
    st.check(purpose);
}

qint64 Attachment::databaseIdentity()
{
    // Read once and then remembered, so a life set later no longer changes the answer.
    if (m_identity != 0)
        return m_identity;
    const QString purpose = QStringLiteral("读取数据库信息 %1").arg(describe(m_params));
    requireOpen(purpose);
    const unsigned char items[] = {isc_info_db_id, isc_info_creation_date, isc_info_end};
    unsigned char buffer[1024] = {};
    FbStatus st;
    m_attachment->getInfo(st.get(), sizeof items, items, sizeof buffer, buffer);
    st.check(purpose);
    // Each answer is its item, a two-byte length and that many bytes: the
    // identity is a hash (FNV-1a) of both answers whole and the life.
    quint64 hash = 14695981039346656037ull;
    // The life is mixed in first, low byte first. Two attachments given the same life on the same
    // file therefore get the same identity, and a different life changes it.
    for (int shift = 0; shift < 64; shift += 8)
        hash = (hash ^ ((m_life >> shift) & 0xFF)) * 1099511628211ull;
    int answered = 0;
    // The condition keeps the three header bytes inside the buffer before they are read.
    for (std::size_t at = 0; at + 3 <= sizeof buffer && buffer[at] != isc_info_end;) {
        const unsigned char item = buffer[at];
        // The low byte comes first: bytes 4 and 1 mean 4 + 256 = 260.
        const std::size_t length = std::size_t(buffer[at + 1]) | (std::size_t(buffer[at + 2]) << 8);
        // A cut-off answer ends the walk; if either item is then missing, the count below makes it
        // an error.
        if (item == isc_info_truncated || at + 3 + length > sizeof buffer)
            break;
        if (item == isc_info_db_id || item == isc_info_creation_date) {
            ++answered;
            for (std::size_t i = 0; i < 3 + length; ++i)
                hash = (hash ^ buffer[at + i]) * 1099511628211ull;
        }
        at += 3 + length;
    }
    // Without both answers the hash would no longer tell databases apart, so a partial one is
    // refused and not remembered.
    if (answered != 2)
        throw DbError(purpose, QStringLiteral("数据库未回答它的文件和创建时间"));
    // 0 is reserved for "not read yet", so a hash of 0 becomes 1. The cast may give a negative
    // number, which is a valid identity.
    m_identity = qint64(hash == 0 ? 1 : hash);
    return m_identity;
}

// Nothing records the lives given out; 64 random bits from the system generator make a repeat
// practically impossible.
quint64 Attachment::newLife()
{
    return QRandomGenerator::system()->generate64();
}

namespace {

// The transaction parameter block, written straight into a fixed buffer: it is
// at most a dozen bytes, and every request begins a transaction.
struct TransactionBlock
{
    unsigned char bytes[16];
    unsigned length = 0;

    // Does not check the bound. The longest block is read committed with a timeout: 4 tags up to
    // the record version, 1 for wait, then 6 for the timeout, 11 of 16 bytes. Any new option has
    // to fit in the rest.
    void tag(unsigned char t) { bytes[length++] = t; }
};

TransactionBlock transactionBlock(const TransactionOptions &options)
{
    TransactionBlock tpb;
    tpb.tag(isc_tpb_version3);
    tpb.tag(options.readOnly ? isc_tpb_read : isc_tpb_write);
    switch (options.isolation) {
    case TransactionOptions::Isolation::ReadCommitted:
        tpb.tag(isc_tpb_read_committed);
        tpb.tag(isc_tpb_rec_version);
        break;
    case TransactionOptions::Isolation::Snapshot:
        tpb.tag(isc_tpb_concurrency);
        break;
    case TransactionOptions::Isolation::Consistency:
        tpb.tag(isc_tpb_consistency);
        break;
    }
    // Zero fails at once on a lock conflict, a positive value waits that many seconds, and a
    // negative one waits without a limit because no timeout is written.
    if (options.lockTimeoutSeconds == 0) {
        tpb.tag(isc_tpb_nowait);
        return tpb;
    }
    tpb.tag(isc_tpb_wait);
    if (options.lockTimeoutSeconds > 0) {
        // A clumplet: tag, length, then the value least significant byte first.
        tpb.tag(isc_tpb_lock_timeout);
        tpb.tag(4);
        // For example, 300 seconds is written as 44, 1, 0, 0, since 300 = 256 + 44.
        const auto seconds = std::uint32_t(options.lockTimeoutSeconds);
        for (int shift = 0; shift < 32; shift += 8)
            tpb.tag(static_cast<unsigned char>(seconds >> shift));
    }
    return tpb;
}

} // namespace

Transaction Attachment::begin(const TransactionOptions &options)
{
    const QString purpose = QStringLiteral("开始事务");
    requireOpen(purpose);
    const TransactionBlock tpb = transactionBlock(options);
    FbStatus st;
    Firebird::ITransaction *transaction = m_attachment->startTransaction(st.get(), tpb.length, tpb.bytes);
    st.check(purpose);
    // The transaction carries this attachment's raw handle, which prepare() compares to refuse a
    // transaction of another connection.
    return Transaction(m_attachment.get(), transaction);
}

Statement Attachment::prepare(Transaction &transaction, const QString &sql, const QString &purpose,
                              const QString &dataset)
{
    requireOpen(purpose);
    if (transaction.attachmentHandle() != m_attachment.get() || !transaction.isActive())
        throw DbError(purpose, QStringLiteral("事务不属于此数据库连接或已经结束"), 0, 0, dataset);
    FbStatus st;
    // The engine is given the length in bytes, so it is taken from the UTF-8 text and not from the
    // QString.
    const QByteArray text = sql.toUtf8();
    Firebird::IStatement *statement = m_attachment->prepare(
        st.get(), transaction.handle(), unsigned(text.size()), text.constData(), 3,
        Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    st.check(purpose, dataset);
    Statement prepared(m_attachment.get(), statement, sql, purpose, dataset);
    // The kind is known only once the engine has prepared the text. Kept statements are dropped
    // here, before the caller can execute the DDL, because each of them holds locks on its tables.
    if (prepared.kind() == StatementKind::Ddl) {
        dropCachedStatements();
        if (m_schemaChangeHook)
            m_schemaChangeHook();
    }
    return prepared;
}

namespace {

// Statements worth keeping: those that read or change rows.
bool keepable(StatementKind kind)
{
    switch (kind) {
    case StatementKind::Select:
    case StatementKind::SelectForUpdate:
    case StatementKind::Insert:
    case StatementKind::Update:
    case StatementKind::Delete:
    case StatementKind::ExecProcedure:
        return true;
    default:
        return false;
    }
}

} // namespace

std::shared_ptr<Statement> Attachment::prepareCached(Transaction &transaction, const QString &sql,
                                                     const QString &purpose, const QString &dataset)
{
    requireOpen(purpose);
    if (!m_cache)
        m_cache = std::make_unique<StatementCache>();
    // The text alone is the key, so a kept statement may have been prepared for another caller;
    // reuseFor() gives it this caller's purpose and dataset.
    if (std::shared_ptr<Statement> kept = m_cache->find(sql)) {
        kept->reuseFor(purpose, dataset);
        return kept;
    }
    auto statement = std::make_shared<Statement>(prepare(transaction, sql, purpose, dataset));
    // The caller shares ownership, so a statement later dropped from the cache lives on until the
    // caller lets go of it.
    if (keepable(statement->kind()) && m_cache)
        m_cache->keep(statement);
    return statement;
}

void Attachment::dropCachedStatements()
{
    // Empties the cache but keeps the object, whereas close() destroys it together with any
    // capacity set on it.
    if (m_cache)
        m_cache->clear();
}

int Attachment::cachedStatementCount() const
{
    return m_cache ? m_cache->size() : 0;
}

void Attachment::setStatementCacheCapacity(int capacity)
{
    // May be called before anything is cached; the cache is then created with this capacity and
    // prepareCached() finds it in place.
    if (!m_cache)
        m_cache = std::make_unique<StatementCache>(capacity);
    else
        m_cache->setCapacity(capacity);
}

std::uint64_t Attachment::execute(Transaction &transaction, const QString &sql, const QString &purpose)
{
    // Prepares anew each time, past the cache, and frees the statement on return. DDL run this way
    // still drops the kept statements, through prepare().
    Statement statement = prepare(transaction, sql, purpose);
    return statement.execute(transaction);
}

void ShutdownEngine()
{
    FbStatus st;
    FbRef<Firebird::IProvider> provider(FbStatus::master()->getDispatcher());
    // The timeout is in milliseconds, so the engine gets up to 10 seconds to stop.
    provider->shutdown(st.get(), 10000, fb_shutrsn_app_stopped);
}

} // namespace zelkor::db
