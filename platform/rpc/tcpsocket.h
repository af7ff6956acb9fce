#pragma once
// TcpSocket and TcpListener: thin RAII wrappers over POSIX TCP sockets with
// blocking I/O, used by the channel's dedicated threads. No event loop is
// involved, so a caller can block on an answer without running one.

#include <QString>

#include <atomic>

#include <sys/uio.h>

namespace zelkor::rpc {

class TcpSocket
{
public:
    TcpSocket() = default;
    explicit TcpSocket(int fd);
    ~TcpSocket();
    TcpSocket(TcpSocket &&other) noexcept;
    TcpSocket &operator=(TcpSocket &&other) noexcept;
    TcpSocket(const TcpSocket &) = delete;
    TcpSocket &operator=(const TcpSocket &) = delete;

    // Connects within timeoutMs; on failure returns an invalid socket and the
    // reason in the user's words (connectTimedOut() when the time ran out).
    static TcpSocket connectTo(const QString &host, quint16 port, int timeoutMs, QString *error);
    static QString connectTimedOut();

    bool isValid() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    bool sendAll(const char *data, qsizetype size);
    // The parts one after another, gathered by the kernel (no copy into one buffer).
    bool sendAll(iovec *parts, int count);
    // Sends what the socket takes now: the bytes sent, kWouldBlock when it
    // takes none, < 0 on failure.
    qsizetype sendNow(const char *data, qsizetype size);
    // > 0 bytes read, 0 closed by the peer, < 0 error.
    qsizetype receive(char *buffer, qsizetype size);
    // The same without waiting: kWouldBlock when nothing has arrived.
    static constexpr qsizetype kWouldBlock = -2;
    qsizetype receiveNow(char *buffer, qsizetype size);
    // TCP keep-alive probes, so that a peer that vanished without closing
    // (a machine switched off, a cable pulled) is noticed within minutes.
    void setKeepAlive();
    // Wakes a thread blocked in receive() and makes further sends fail.
    void shutdown();
    void setSendTimeout(int ms);
    // True when receive() would not block (data, end of stream or error) within ms.
    bool waitReadable(int ms) const;
    QString peerAddress() const;

private:
    void closeFd();
    int m_fd = -1;
};

class TcpListener
{
public:
    TcpListener() = default;
    ~TcpListener();
    TcpListener(const TcpListener &) = delete;
    TcpListener &operator=(const TcpListener &) = delete;

    // Port 0 picks a free port; returns the port or 0 with the reason.
    quint16 listen(const QString &host, quint16 port, QString *error);
    // Blocks until a client connects; invalid once the listener was shut down.
    TcpSocket accept();
    void shutdown();

private:
    std::atomic<int> m_fd {-1};
};

} // namespace zelkor::rpc
