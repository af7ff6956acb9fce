// WorkerPool: fixed threads over one task queue.
#include "platform/rpc/workerpool.h"

#include "platform/rpc/spinwait.h"

namespace zelkor::rpc {

WorkerPool::WorkerPool(int threads)
{
    for (int i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { run(); });
}

WorkerPool::~WorkerPool() { stop(); }

void WorkerPool::post(std::function<void()> task)
{
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
        ++m_queued;
    }
    m_wake.notify_one();
}

void WorkerPool::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (auto &t : m_threads)
        if (t.joinable())
            t.join();
    m_threads.clear();
}

void WorkerPool::run()
{
    for (;;) {
        std::function<void()> task;
        // A short spin before sleeping: a request that follows closely (the next
        // call of a busy client) is taken without the cost of a wake-up.
        spinUntil([this] { return m_queued.load(std::memory_order_relaxed) > 0; });
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
            if (m_tasks.empty())
                return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
            --m_queued;
        }
        task();
    }
}

} // namespace zelkor::rpc
