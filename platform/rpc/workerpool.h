#pragma once
// WorkerPool: the server's fixed set of worker threads. A worker runs posted
// tasks, and otherwise waits on the connections' sockets (epoll): the worker
// that a socket's readiness wakes reads the waiting requests and runs one of
// them itself, so a call costs no hand-over from a network thread to a worker.
// A socket is watched one-shot: after it woke a worker, no other worker hears
// of it until it is re-armed, so one connection is read by one thread at a time.

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace zelkor::rpc {

class WorkerPool
{
public:
    // Runs on a worker when a watched socket is readable (or closed).
    using ReadyHandler = std::function<void(void *key)>;

    WorkerPool(int threads, ReadyHandler onReady);
    ~WorkerPool();
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    // Watches fd for one readiness; key comes back to the handler.
    void watch(int fd, void *key);
    // Watches fd again after its readiness was handled.
    void rearm(int fd, void *key);
    void unwatch(int fd);

    void post(std::function<void()> task);
    // Runs what is queued, then ends the threads.
    void stop();

private:
    void run();
    std::optional<std::function<void()>> takeTask();
    void control(int op, int fd, void *key);

    ReadyHandler m_onReady;
    int m_epoll = -1;
    int m_taskSignal = -1;  // eventfd counting posted tasks (semaphore mode)
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_tasks;  // an empty function ends a worker
    std::atomic<int> m_taskCount {0};            // looked at without the lock
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace zelkor::rpc
