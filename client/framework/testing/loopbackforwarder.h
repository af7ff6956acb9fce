#pragma once
// LoopbackForwarder: listens on a fixed loopback port and relays each
// connection to another loopback port, for tests that must reach the test
// server through the client's default port. It serves from its own thread
// until it is destroyed.

#include <atomic>
#include <thread>

namespace zelkor::client::testing {

class LoopbackForwarder
{
public:
    LoopbackForwarder(int listenPort, int targetPort);
    ~LoopbackForwarder();
    LoopbackForwarder(const LoopbackForwarder &) = delete;
    LoopbackForwarder &operator=(const LoopbackForwarder &) = delete;

    // False when the listening port could not be taken.
    bool listening() const { return m_listenFd >= 0; }

private:
    void serve();

    int m_listenFd = -1;
    int m_targetPort;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace zelkor::client::testing
