// Fetching rows and reading blobs of the current row.
#include "platform/db/resultset.h"

#include "platform/db/dblog.h"

#include "platform/db/blobio.h"
#include "platform/db/fbstatus.h"

namespace zelkor::db {

// Walks a cursor through a single row buffer: each fetch() overwrites the previous row, so what is
// needed from a row has to be taken before the next call. After the last row the cursor is closed
// at once, and further fetches return false. Blob contents are read on demand through the
// attachment and transaction given here, which must still be usable at that time.
ResultSet::ResultSet(Firebird::IResultSet *cursor, std::shared_ptr<const MessageLayout> layout,
                     Firebird::IAttachment *attachment, Firebird::ITransaction *transaction, QString purpose,
                     QString dataset)
    : m_cursor(cursor)
    , m_fetchStatus(std::make_unique<FbStatus>())
    , m_layout(std::move(layout))
    , m_buffer(m_layout->length(), 0)
    , m_attachment(attachment)
    , m_transaction(transaction)
    , m_purpose(std::move(purpose))
    , m_dataset(std::move(dataset))
{
}

ResultSet::ResultSet(ResultSet &&) noexcept = default;

ResultSet &ResultSet::operator=(ResultSet &&other) noexcept
{
    if (this != &other) {
        // The old cursor must be closed before its members are replaced. An exception leaving this
        // noexcept operator would end the process, so a failure is only logged.
        try {
            close();
        } catch (...) {
            logCaught("closing a replaced cursor failed:");
        }
        m_cursor = std::move(other.m_cursor);
        m_fetchStatus = std::move(other.m_fetchStatus);
        m_layout = std::move(other.m_layout);
        m_buffer = std::move(other.m_buffer);
        m_attachment = other.m_attachment;
        m_transaction = other.m_transaction;
        m_purpose = std::move(other.m_purpose);
        m_dataset = std::move(other.m_dataset);
    }
    return *this;
}

ResultSet::~ResultSet()
{
    try {
        close();
    } catch (...) {
        // Closing a cursor of a lost connection; the reference is released below.
        logCaught("closing a cursor failed:");
    }
}

bool ResultSet::fetch()
{
    if (!m_cursor)
        return false;
    FbStatus &st = *m_fetchStatus;
    const int result = m_cursor->fetchNext(st.get(), m_buffer.data());
    st.check(m_purpose, m_dataset);
    if (result == Firebird::IStatus::RESULT_OK)
        return true;
    close();
    return false;
}

void ResultSet::close()
{
    if (!m_cursor)
        return;
    FbStatus st;
    m_cursor->close(st.get());
    if (!st.failed()) {
        // A successful close has already released Firebird's reference, and releasing it again
        // would be one too many. After a failed close the reference is still held, so reset()
        // gives it back.
        m_cursor.forget();
        return;
    }
    // Done before check(), which throws: a later close(), such as the destructor's, then finds no
    // cursor and returns.
    m_cursor.reset();
    st.check(m_purpose, m_dataset);
}

QByteArray ResultSet::readBlob(int column) const
{
    const RowView r = row();
    // NULL and an empty blob both come back as an empty array; value() tests for NULL itself to
    // keep them apart.
    if (r.isNull(column))
        return QByteArray();
    try {
        return BlobIo::read(m_attachment, m_transaction, r.blobId(column), m_purpose);
    } catch (const DbError &e) {
        throw e.withDataset(m_dataset);
    }
}

QVariant ResultSet::value(int column) const
{
    const RowView r = row();
    const ColumnInfo &c = r.column(column);
    // Blob columns need a second step, since the row holds only their id.
    if (c.type != SqlType::Blob || r.isNull(column))
        return r.value(column);
    const QByteArray bytes = readBlob(column);
    if (c.isTextBlob())
        return QString::fromUtf8(bytes);
    return bytes;
}

} // namespace zelkor::db
