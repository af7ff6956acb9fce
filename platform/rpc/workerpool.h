#pragma once
// WorkerPool: a fixed number of threads that run the server's calls.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zelkor::rpc {

class WorkerPool
{
public:
    explicit WorkerPool(int threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    void post(std::function<void()> task);
    // Runs what is queued, then ends the threads.
    void stop();

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    std::atomic<int> m_queued {0};
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace zelkor::rpc
