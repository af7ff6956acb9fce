// Executing prepared statements and opening their cursors.
#include "platform/db/statement.h"

#include "platform/db/blobio.h"
#include "platform/db/fbstatus.h"
#include "platform/db/transaction.h"

namespace zelkor::db {

namespace {

// Runs prepared Firebird statements whose type and input and output message layouts are read once,
// in the constructor, and reused by later calls. Running or opening a cursor first checks the
// transaction, then turns the bound parameters into an input buffer, then calls the engine and
// checks its status. A plain execution leaves its single output row in a buffer the statement
// owns, and that row is what later blob reads look at; a cursor gets the shared layout instead and
// leaves the buffer alone.
StatementKind kindOf(unsigned type)
{
    switch (type) {
    case isc_info_sql_stmt_select: return StatementKind::Select;
    case isc_info_sql_stmt_select_for_upd: return StatementKind::SelectForUpdate;
    case isc_info_sql_stmt_insert: return StatementKind::Insert;
    case isc_info_sql_stmt_update: return StatementKind::Update;
    case isc_info_sql_stmt_delete: return StatementKind::Delete;
    case isc_info_sql_stmt_ddl: return StatementKind::Ddl;
    case isc_info_sql_stmt_exec_procedure: return StatementKind::ExecProcedure;
    case isc_info_sql_stmt_set_generator: return StatementKind::SetGenerator;
    default: return StatementKind::Other;
    }
}

} // namespace

Statement::Statement(Firebird::IAttachment *attachment, Firebird::IStatement *statement, QString sql,
                     QString purpose, QString dataset)
    : m_attachment(attachment)
    , m_statement(statement)
    , m_sql(std::move(sql))
    , m_purpose(std::move(purpose))
    , m_dataset(std::move(dataset))
{
    FbStatus st;
    const unsigned type = m_statement->getType(st.get());
    st.check(m_purpose, m_dataset);
    m_kind = kindOf(type);
    Firebird::IMessageMetadata *input = m_statement->getInputMetadata(st.get());
    st.check(m_purpose, m_dataset);
    m_params = Parameters(MessageLayout(input, m_purpose), m_purpose);
    Firebird::IMessageMetadata *output = m_statement->getOutputMetadata(st.get());
    st.check(m_purpose, m_dataset);
    m_output = std::make_shared<const MessageLayout>(output, m_purpose);
    // Sized once from the message length, so later executions write their output row into the same
    // memory.
    m_outputBuffer.assign(m_output->length(), 0);
}

Statement::Statement(Statement &&) noexcept = default;
Statement &Statement::operator=(Statement &&) noexcept = default;

// A successful free() also gives up the interface reference, so the holder must forget the pointer
// or it would release it twice. After a failure the reference is still ours and stays with the
// holder. The status is only inspected, not thrown, because this is a destructor.
Statement::~Statement()
{
    if (!m_statement)
        return;
    FbStatus st;
    m_statement->free(st.get());
    if (!st.failed())
        m_statement.forget();
}

// Clears the parameters so that no value bound by the previous caller reaches the new one. The
// output buffer is left as it was, so output() shows the earlier row until the next execute().
void Statement::reuseFor(const QString &purpose, const QString &dataset)
{
    m_purpose = purpose;
    m_dataset = dataset;
    m_params.clear();
}

// Compares attachments by pointer: a transaction of a second connection to the same database file
// is refused too.
void Statement::checkTransaction(const Transaction &transaction) const
{
    if (!transaction.isActive())
        throw DbError(m_purpose, QStringLiteral("事务已经结束"), 0, 0, m_dataset);
    if (transaction.attachmentHandle() != m_attachment)
        throw DbError(m_purpose, QStringLiteral("事务属于另一个数据库连接"), 0, 0, m_dataset);
}

std::uint64_t Statement::execute(Transaction &transaction)
{
    checkTransaction(transaction);
    try {
        // The parameters were built with a purpose but no dataset, so the catch below adds the
        // dataset to whatever this step throws.
        unsigned char *input = m_params.prepareBuffer(m_attachment, transaction.handle());
        FbStatus st;
        // A statement without output has an empty buffer and passes null; otherwise each run
        // overwrites the row of the run before.
        m_statement->execute(st.get(), transaction.handle(), m_params.metadata(), input, m_output->metadata(),
                             m_outputBuffer.empty() ? nullptr : m_outputBuffer.data());
        st.check(m_purpose, m_dataset);
        const ISC_UINT64 affected = m_statement->getAffectedRecords(st.get());
        st.check(m_purpose, m_dataset);
        return affected;
    } catch (const DbError &e) {
        throw e.withDataset(m_dataset);
    }
}

// The blob id comes from the row of the last execute(), so call this before the statement runs
// again. The empty result for NULL looks the same as that of an empty blob; ask output().isNull()
// to tell them apart.
QByteArray Statement::readOutputBlob(Transaction &transaction, int column) const
{
    checkTransaction(transaction);
    const RowView row = output();
    if (row.isNull(column))
        return QByteArray();
    try {
        return BlobIo::read(m_attachment, transaction.handle(), row.blobId(column), m_purpose);
    } catch (const DbError &e) {
        throw e.withDataset(m_dataset);
    }
}

ResultSet Statement::openCursor(Transaction &transaction)
{
    checkTransaction(transaction);
    // Without output columns there is nothing to fetch, so the call is refused before parameters
    // are prepared or the engine is asked.
    if (m_output->columns().empty())
        throw DbError(m_purpose, QStringLiteral("语句没有结果集"), 0, 0, m_dataset);
    FbStatus st;
    unsigned char *input = nullptr;
    try {
        input = m_params.prepareBuffer(m_attachment, transaction.handle());
    } catch (const DbError &e) {
        throw e.withDataset(m_dataset);
    }
    Firebird::IResultSet *cursor = m_statement->openCursor(st.get(), transaction.handle(), m_params.metadata(),
                                                           input, m_output->metadata(), 0);
    st.check(m_purpose, m_dataset);
    return ResultSet(cursor, m_output, m_attachment, transaction.handle(), m_purpose, m_dataset);
}

} // namespace zelkor::db
