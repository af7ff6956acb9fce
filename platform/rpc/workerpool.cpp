// WorkerPool: fixed threads over one task queue and one edge-triggered epoll set.
#include "platform/rpc/workerpool.h"

#include "platform/rpc/rpclog.h"
#include "platform/rpc/spinwait.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace zelkor::rpc {

namespace {
// The key of the task signal in the epoll set (no connection's key).
constexpr std::uint64_t kTaskSignalKey = ~std::uint64_t(0);
} // namespace

WorkerPool::WorkerPool(int threads, ReadyHandler onReady) : m_onReady(std::move(onReady))
{
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    m_taskSignal = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK | EFD_SEMAPHORE);
    if (m_epoll < 0 || m_taskSignal < 0)
        qFatal("WorkerPool: epoll or eventfd unavailable: %s", std::strerror(errno));
    // Level-triggered: while tasks are counted, every idle worker may take one.
    epoll_event ev {};
    ev.events = EPOLLIN;
    ev.data.u64 = kTaskSignalKey;
    ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_taskSignal, &ev);
    for (int i = 0; i < std::max(1, threads); ++i)
        m_threads.emplace_back([this] { run(); });
}

WorkerPool::~WorkerPool()
{
    stop();
    ::close(m_taskSignal);
    ::close(m_epoll);
}

void WorkerPool::watch(int fd, std::uint64_t key)
{
    epoll_event ev {};
    ev.events = EPOLLIN | EPOLLRDHUP | EPOLLET;
    ev.data.u64 = key;
    // A failure means the socket is gone already; its connection is ending anyway.
    ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &ev);
}

void WorkerPool::unwatch(int fd) { ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr); }

void WorkerPool::post(std::function<void()> task)
{
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
        ++m_taskCount;
    }
    const eventfd_t one = 1;
    ::eventfd_write(m_taskSignal, one);
}

void WorkerPool::stop()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return;
        m_stopping = true;
    }
    for (std::size_t i = 0; i < m_threads.size(); ++i)
        post({});
    for (auto &t : m_threads)
        t.join();
    m_threads.clear();
}

std::optional<std::function<void()>> WorkerPool::takeTask()
{
    if (m_taskCount.load(std::memory_order_relaxed) == 0)
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    if (m_tasks.empty())
        return std::nullopt;
    auto task = std::move(m_tasks.front());
    m_tasks.pop_front();
    --m_taskCount;
    return task;
}

void WorkerPool::run()
{
    // After a task the sockets get a turn before the next task: a connection
    // whose requests keep the task queue full must not keep the requests of
    // the others unread until it is done.
    bool socketsFirst = false;
    for (;;) {
        epoll_event ev {};
        int n = 0;
        if (socketsFirst) {
            socketsFirst = false;
            n = ::epoll_wait(m_epoll, &ev, 1, 0);
        }
        if (n == 0) {
            if (auto task = takeTask()) {
                if (!*task)
                    return;
                (*task)();
                socketsFirst = true;
                continue;
            }
            // A worker that just finished polls briefly before it sleeps (spinwait.h).
            const auto spinUntil = std::chrono::steady_clock::now() + spinTime();
            for (;;) {
                n = ::epoll_wait(m_epoll, &ev, 1, 0);
                if (n != 0 || std::chrono::steady_clock::now() >= spinUntil)
                    break;
                std::this_thread::yield();  // a busy machine may need this core
            }
            if (n == 0)
                n = ::epoll_wait(m_epoll, &ev, 1, -1);
        }
        if (n < 0 && errno != EINTR) {
            qCCritical(lcRpc) << "epoll_wait failed:" << std::strerror(errno);
            return;
        }
        if (n <= 0)
            continue;
        if (ev.data.u64 == kTaskSignalKey) {
            // Take one count; the task may have gone to a worker that looked first.
            eventfd_t count;
            ::eventfd_read(m_taskSignal, &count);
            continue;
        }
        m_onReady(ev.data.u64, (ev.events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0);
    }
}

} // namespace zelkor::rpc
