#pragma once
// Service factories: where the dispatcher gets a service object for one call.
// PerCallFactory makes a new object per call and frees it afterwards.
// PooledFactory keeps up to N objects, made on first use, lent one call at a
// time; when all N are busy an additional object serves the call and is freed
// after it (the file-transfer service runs from a pool of four).

#include "platform/rpc/serviceobject.h"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace zelkor::rpc {

class PooledFactory;

// A service object lent for one call; gives it back (or frees it) when destroyed.
class ServiceLease
{
public:
    ServiceLease(std::unique_ptr<ServiceObject> object, PooledFactory *pool);
    ~ServiceLease();
    ServiceLease(ServiceLease &&) = default;
    ServiceLease &operator=(ServiceLease &&) = delete;

    ServiceObject &object() const { return *m_object; }

private:
    std::unique_ptr<ServiceObject> m_object;
    PooledFactory *m_pool;
};

class ServiceFactory
{
public:
    using Create = std::function<std::unique_ptr<ServiceObject>()>;
    virtual ~ServiceFactory() = default;
    virtual ServiceLease acquire() = 0;
};

class PerCallFactory : public ServiceFactory
{
public:
    explicit PerCallFactory(Create create) : m_create(std::move(create)) {}
    ServiceLease acquire() override { return ServiceLease(m_create(), nullptr); }

private:
    Create m_create;
};

class PooledFactory : public ServiceFactory
{
public:
    PooledFactory(int size, Create create);
    ServiceLease acquire() override;

    int pooledCreated() const;  // objects made for the pool (at most its size)
    int extraCreated() const;   // objects made because the pool was busy

private:
    friend class ServiceLease;
    void giveBack(std::unique_ptr<ServiceObject> object);

    const int m_size;
    Create m_create;
    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<ServiceObject>> m_free;
    int m_pooledCreated = 0;
    int m_extraCreated = 0;
};

template <typename Impl>
std::unique_ptr<ServiceFactory> perCall()
{
    return std::make_unique<PerCallFactory>([] { return std::make_unique<Impl>(); });
}

template <typename Impl>
std::unique_ptr<ServiceFactory> pooled(int size)
{
    return std::make_unique<PooledFactory>(size, [] { return std::make_unique<Impl>(); });
}

} // namespace zelkor::rpc
