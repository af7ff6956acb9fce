// Least-recently-used keeping of prepared statements.
#include "platform/db/statementcache.h"

namespace zelkor::db {

// Keeps shared prepared statements in a list ordered by last use, with a hash from SQL text to
// list position, so finding, promoting and evicting need no scan. A hit moves to the front by
// splicing, which keeps the hashed iterators valid, and eviction takes from the back. List and
// hash must change together.
std::shared_ptr<Statement> StatementCache::find(const QString &sql)
{
    const auto found = m_bySql.constFind(sql);
    if (found == m_bySql.constEnd())
        return nullptr;
    m_order.splice(m_order.begin(), m_order, found.value());
    return m_order.front();
}

void StatementCache::keep(const std::shared_ptr<Statement> &statement)
{
    if (m_capacity <= 0)
        return;
    const auto found = m_bySql.find(statement->sql());
    if (found != m_bySql.end()) {
        // A second list entry for the same text would, once evicted, take the newer entry's hash
        // key with it.
        m_order.erase(found.value());
        m_bySql.erase(found);
    }
    m_order.push_front(statement);
    m_bySql.insert(statement->sql(), m_order.begin());
    trim();
}

void StatementCache::clear()
{
    m_bySql.clear();
    m_order.clear();  // frees the statements no caller holds any more
}

void StatementCache::setCapacity(int capacity)
{
    m_capacity = capacity;
    trim();
}

void StatementCache::trim()
{
    while (int(m_order.size()) > std::max(0, m_capacity)) {
        // The key is read from the statement, so this must come before pop_back() can destroy it.
        m_bySql.remove(m_order.back()->sql());
        m_order.pop_back();
    }
}

} // namespace zelkor::db
