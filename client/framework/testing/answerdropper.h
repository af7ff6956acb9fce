#pragma once
// AnswerDropper: a loopback relay between the client and the test server that
// loses an answer the way a killed server or a proxy does. Told an operation,
// it passes the next request of that operation to the server, and when the
// server's answer to it comes, closes the client's connection (and its own to
// the server) instead of passing the answer on: the server has done the work,
// the client never hears of it. It reads the frames of docs/protocol.md (§
// Frame, § Message body) both ways, enough to find a request's operation and
// the answer under its stream id. It serves from its own thread until it is
// destroyed.

#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

namespace zelkor::client::testing {

class AnswerDropper
{
public:
    // Listens on a free loopback port and relays to targetPort.
    explicit AnswerDropper(int targetPort);
    ~AnswerDropper();
    AnswerDropper(const AnswerDropper &) = delete;
    AnswerDropper &operator=(const AnswerDropper &) = delete;

    bool listening() const { return m_listenFd >= 0; }
    int port() const { return m_port; }

    // The answer to the next request of this operation ("UpdateData") is
    // lost; with passFirst, that many of its requests are answered first.
    void dropNextAnswerOf(const QString &operation, int passFirst = 0);
    // Answers lost so far.
    int dropped() const { return m_dropped; }

private:
    struct Pair;
    void serve();
    // The request's operation, when a body a client sent is one whose answer is to be lost.
    bool armedFor(const QByteArray &body);

    int m_listenFd = -1;
    int m_port = 0;
    int m_targetPort;
    std::mutex m_mutex;
    QString m_armed;  // guarded by m_mutex
    int m_passing = 0;
    std::atomic<int> m_dropped {0};
    std::atomic<bool> m_stop {false};
    std::thread m_thread;
};

} // namespace zelkor::client::testing
