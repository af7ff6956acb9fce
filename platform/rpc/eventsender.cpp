// EventSender: one polling thread over the connections with waiting events.
#include "platform/rpc/eventsender.h"

#include "platform/rpc/serverconnection.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace zelkor::rpc {

EventSender::EventSender()
    : m_wakeFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    m_thread = std::thread([this] { run(); });
}

EventSender::~EventSender()
{
    stop();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

void EventSender::wake()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
}

void EventSender::schedule(std::shared_ptr<ServerConnection> connection)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping) {
            connection->dropScheduled();
            return;
        }
        m_handedOver.push_back(std::move(connection));
    }
    wake();
}

void EventSender::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    wake();
    if (m_thread.joinable())
        m_thread.join();
}

void EventSender::run()
{
    using Progress = ServerConnection::EventProgress;
    // Connections this thread works on; `waiting` parallels it: the socket
    // could not take more, so it is polled for room.
    std::vector<std::shared_ptr<ServerConnection>> active;
    std::vector<bool> waiting;
    std::vector<pollfd> fds;
    std::vector<std::size_t> polled;  // index into `active` of fds[i + 1]
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                break;
            for (auto &c : m_handedOver) {
                active.push_back(std::move(c));
                waiting.push_back(false);
            }
            m_handedOver.clear();
        }
        bool again = false;  // a connection has more to send at once
        bool busy = false;   // a worker was writing an answer on a connection
        for (std::size_t i = 0; i < active.size();) {
            const Progress progress = waiting[i] ? Progress::Blocked : active[i]->sendQueuedEvents();
            if (progress == Progress::Done) {
                active[i] = std::move(active.back());
                active.pop_back();
                waiting[i] = waiting.back();
                waiting.pop_back();
                continue;
            }
            waiting[i] = progress == Progress::Blocked;
            again = again || progress == Progress::More;
            busy = busy || progress == Progress::Busy;
            ++i;
        }
        fds.assign(1, pollfd{m_wakeFd, POLLIN, 0});
        polled.clear();
        for (std::size_t i = 0; i < active.size(); ++i) {
            if (waiting[i]) {
                fds.push_back(pollfd{active[i]->fd(), POLLOUT, 0});
                polled.push_back(i);
            }
        }
        // A busy connection is tried again soon: its worker finishes a frame at a time.
        const int timeoutMs = again ? 0 : busy ? 2 : -1;
        const int ready = ::poll(fds.data(), nfds_t(fds.size()), timeoutMs);
        if (ready < 0 && errno != EINTR)
            break;
        if (fds[0].revents & POLLIN) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t n = ::read(m_wakeFd, &count, sizeof count);
        }
        // Room, a hang-up or an error: the next turn sends, or finds the connection closed.
        for (std::size_t k = 1; k < fds.size(); ++k) {
            if (fds[k].revents != 0)
                waiting[polled[k - 1]] = false;
        }
    }
    std::vector<std::shared_ptr<ServerConnection>> left;
    {
        std::lock_guard lock(m_mutex);
        left.swap(m_handedOver);
    }
    for (const auto &c : active)
        c->dropScheduled();
    for (const auto &c : left)
        c->dropScheduled();
}

} // namespace zelkor::rpc
