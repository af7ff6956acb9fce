// Service factories: per call and pooled.
#include "platform/rpc/servicefactory.h"

namespace zelkor::rpc {

// Lends service objects through leases whose destructor settles what happens to them: with a pool
// pointer the object returns to the free list, without one it is freed. The pool must therefore
// outlive its leases.
ServiceLease::ServiceLease(std::unique_ptr<ServiceObject> object, PooledFactory *pool)
    : m_object(std::move(object)), m_pool(pool)
{
}

ServiceLease::~ServiceLease()
{
    // A moved-from lease keeps its pool pointer but has no object left to return.
    if (m_pool && m_object) {
        m_object->setContext(nullptr);
        m_pool->giveBack(std::move(m_object));
    }
}

PooledFactory::PooledFactory(int size, Create create) : m_size(size), m_create(std::move(create)) {}

ServiceLease PooledFactory::acquire()
{
    std::unique_lock lock(m_mutex);
    if (!m_free.empty()) {
        auto object = std::move(m_free.back());
        m_free.pop_back();
        return ServiceLease(std::move(object), this);
    }
    // Counted under the lock, so simultaneous callers cannot overfill the pool. With size 4, a
    // fifth simultaneous call gets a null pool.
    const bool forPool = m_pooledCreated < m_size;
    ++(forPool ? m_pooledCreated : m_extraCreated);
    lock.unlock();
    return ServiceLease(m_create(), forPool ? this : nullptr);
}

void PooledFactory::giveBack(std::unique_ptr<ServiceObject> object)
{
    std::lock_guard lock(m_mutex);
    m_free.push_back(std::move(object));
}

int PooledFactory::pooledCreated() const
{
    std::lock_guard lock(m_mutex);
    return m_pooledCreated;
}

int PooledFactory::extraCreated() const
{
    std::lock_guard lock(m_mutex);
    return m_extraCreated;
}

} // namespace zelkor::rpc
