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

qint64 Transaction::oldestActiveAtStart() const
{
    const QString purpose = QStringLiteral("读取事务信息");
    requireActive(purpose);
    const unsigned char items[] = {isc_info_tra_oldest_active, isc_info_end};
    unsigned char buffer[32] = {};
    FbStatus st;
    m_transaction->getInfo(st.get(), sizeof items, items, sizeof buffer, buffer);
    st.check(purpose);
    // The item, a two-byte length, then the number in that many bytes, low byte first.
    if (buffer[0] != isc_info_tra_oldest_active)
        throw DbError(purpose, QStringLiteral("数据库未回答最早活动事务号"));
    const unsigned length = unsigned(buffer[1]) | (unsigned(buffer[2]) << 8);
    if (length == 0 || length > 8 || 3 + length > sizeof buffer)
        throw DbError(purpose, QStringLiteral("数据库回答的最早活动事务号无法识别"));
    quint64 number = 0;
    for (unsigned i = 0; i < length; ++i)
        number |= quint64(buffer[3 + i]) << (8 * i);
    return qint64(number);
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
