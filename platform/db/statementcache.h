#pragma once
// The prepared statements an attachment keeps between requests, keyed by their
// final SQL text: a read or a generated change that runs again on the same
// connection skips the engine's prepare and the layout of its messages. At most
// `capacity` statements stay (least recently used out). Internal to
// Attachment, which frees them before it detaches and whenever the schema
// changes: a kept statement holds an existence lock on its tables.

#include "platform/db/statement.h"

#include <QHash>
#include <QString>

#include <list>
#include <memory>

namespace zelkor::db {

class StatementCache
{
public:
    static constexpr int kDefaultCapacity = 48;

    explicit StatementCache(int capacity = kDefaultCapacity) : m_capacity(capacity) {}

    // The kept statement of the text, now the most recently used; null when none.
    std::shared_ptr<Statement> find(const QString &sql);
    // Keeps the statement; the least recently used one goes when over capacity.
    void keep(const std::shared_ptr<Statement> &statement);
    void clear();
    int size() const { return int(m_order.size()); }
    int capacity() const { return m_capacity; }
    void setCapacity(int capacity);

private:
    void trim();

    using Order = std::list<std::shared_ptr<Statement>>;  // most recently used at the front
    int m_capacity;
    Order m_order;
    QHash<QString, Order::iterator> m_bySql;
};

} // namespace zelkor::db
