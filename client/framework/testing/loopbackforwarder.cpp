// The relay of one loopback port to another.
#include "client/framework/testing/loopbackforwarder.h"

#include "client/framework/testing/loopbacksocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace zelkor::client::testing {

namespace {

// Copies what one side has to the other; false when either side is done.
bool relay(int from, int to)
{
    char buffer[16384];
    // recv() gives 0 once the peer has closed its side and -1 on an error, and both end the pair.
    // Each call takes at most 16384 bytes; what is left keeps the socket readable, so the next
    // poll reports it again.
    const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
    if (n <= 0)
        return false;
    return SendAll(to, buffer, size_t(n));
}

} // namespace

LoopbackForwarder::LoopbackForwarder(int listenPort, int targetPort)
    : m_targetPort(targetPort)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in address = LoopbackAddress(listenPort);
    // A failure leaves m_listenFd at -1 and starts no thread, which is the state that listening()
    // and the destructor test for.
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::listen(fd, 8) != 0) {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    m_listenFd = fd;
    // The thread starts last because serve() reads m_listenFd and m_targetPort from its first
    // round on.
    m_thread = std::thread([this] { serve(); });
}

LoopbackForwarder::~LoopbackForwarder()
{
    // The order matters: serve() leaves its loop on m_stop, and only after the join may the
    // listening socket be closed, since the thread polls and accepts on it until then.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listenFd >= 0)
        ::close(m_listenFd);
}

void LoopbackForwarder::serve()
{
    struct Pair {
        int client;
        int server;
    };
    std::vector<Pair> pairs;
    while (!m_stop) {
        std::vector<pollfd> fds{{m_listenFd, POLLIN, 0}};
        for (const Pair &p : pairs) {
            fds.push_back({p.client, POLLIN, 0});
            fds.push_back({p.server, POLLIN, 0});
        }
        // The 50 ms timeout bounds how long an idle thread can overlook m_stop. A timeout and an
        // error both go back to the loop's test.
        if (::poll(fds.data(), fds.size(), 50) <= 0)
            continue;
        // fds was built before the accept below, so a pair added there has no entries in it. The
        // relay loop therefore stops at this count, and the new pair goes straight into alive.
        const size_t polled = pairs.size();
        if (fds[0].revents & POLLIN) {
            const int client = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const sockaddr_in target = LoopbackAddress(m_targetPort);
            if (client >= 0 && server >= 0
                && ::connect(server, reinterpret_cast<const sockaddr *>(&target), sizeof target) == 0) {
                pairs.push_back({client, server});
            } else {
                if (client >= 0)
                    ::close(client);
                if (server >= 0)
                    ::close(server);
            }
        }
        std::vector<Pair> alive(pairs.begin() + polled, pairs.end());
        for (size_t i = 0; i < polled; ++i) {
            const Pair p = pairs[i];
            // Entry 0 is the listening socket, so pair i sits at 1 + 2i and 2 + 2i: pair 0 has
            // entries 1 and 2, pair 1 has 3 and 4.
            const short fromClient = fds[1 + 2 * i].revents;
            const short fromServer = fds[2 + 2 * i].revents;
            bool open = true;
            // A hang-up or an error goes to relay() as well, where recv() tells whether bytes are
            // left or the pair is over.
            if (fromClient & (POLLIN | POLLHUP | POLLERR))
                open = relay(p.client, p.server);
            if (open && (fromServer & (POLLIN | POLLHUP | POLLERR)))
                open = relay(p.server, p.client);
            if (open) {
                alive.push_back(p);
            } else {
                ::close(p.client);
                ::close(p.server);
            }
        }
        pairs = alive;
    }
    for (const Pair &p : pairs) {
        ::close(p.client);
        ::close(p.server);
    }
}

} // namespace zelkor::client::testing
