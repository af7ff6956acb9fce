#pragma once
// WorkerPool: the server's fixed set of worker threads. A worker runs posted
// tasks, and otherwise waits on the connections' sockets (epoll): the worker
// that a socket's readiness wakes reads the waiting requests and runs one of
// them itself, so a call costs no hand-over from a network thread to a worker.
// A socket is watched edge-triggered, registered once: each arrival of bytes
// wakes one worker, and nothing has to be re-armed after a read (a re-arm per
// request took the epoll set's lock twice per call, which every worker
// contended for). The handler decides who reads (see ServerConnection::
// claimReading): a readiness may reach a worker while another still reads the
// same socket, and for a connection that has ended already. Posted tasks and
// sockets take turns: after each task a worker looks at the sockets first.

#include <atomic>
#include <cstdint>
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
    // Runs on a worker when bytes arrived on a watched socket, or the peer
    // closed it (hungUp: no more bytes will follow what is waiting).
    using ReadyHandler = std::function<void(std::uint64_t key, bool hungUp)>;

    WorkerPool(int threads, ReadyHandler onReady);
    ~WorkerPool();
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    // Watches fd until unwatched; key comes back to the handler (not ~0).
    void watch(int fd, std::uint64_t key);
    void unwatch(int fd);

    void post(std::function<void()> task);
    // Runs what is queued, then ends the threads.
    void stop();

private:
    void run();
    std::optional<std::function<void()>> takeTask();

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
