// Commit and roll back; the destructor rolls back what was not committed.
#include "platform/db/transaction.h"

#include "platform/db/dblog.h"

#include "platform/db/fbstatus.h"

namespace zelkor::db {

Transaction::Transaction(Firebird::IAttachment *attachment, Firebird::ITransaction *transaction)
    : m_attachment(attachment)
    , m_transaction(transaction)
{
}

Transaction &Transaction::operator=(Transaction &&other) noexcept
{
    if (this != &other) {
        rollbackQuietly();
        m_attachment = other.m_attachment;
        m_transaction = std::move(other.m_transaction);
    }
    return *this;
}

Transaction::~Transaction()
{
    rollbackQuietly();
}

void Transaction::requireActive(const QString &purpose) const
{
    if (!m_transaction)
        throw DbError(purpose, QStringLiteral("事务已经结束"));
}

void Transaction::commit()
{
    const QString purpose = QStringLiteral("提交事务");
    requireActive(purpose);
    FbStatus st;
    m_transaction->commit(st.get());
    if (!st.failed())
        m_transaction.forget();  // a successful commit releases the interface
    st.check(purpose);
}

void Transaction::rollback()
{
    const QString purpose = QStringLiteral("回滚事务");
    requireActive(purpose);
    FbStatus st;
    m_transaction->rollback(st.get());
    if (!st.failed())
        m_transaction.forget();
    else
        m_transaction.reset();  // the engine undoes it when the attachment ends
    st.check(purpose);
}

void Transaction::commitRetaining()
{
    const QString purpose = QStringLiteral("提交事务");
    requireActive(purpose);
    FbStatus st;
    m_transaction->commitRetaining(st.get());
    st.check(purpose);
}

void Transaction::rollbackQuietly() noexcept
{
    if (!m_transaction)
        return;
    try {
        rollback();
    } catch (...) {
        // A failed rollback (for example a lost connection) leaves the undo to the engine.
        logCaught("rolling back failed:");
    }
}

} // namespace zelkor::db
