// POSIX TCP sockets for the channel threads.
#include "platform/rpc/tcpsocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zelkor::rpc {

// Owns TCP descriptors for both ends of a connection: TcpSocket connects or wraps an accepted
// descriptor and moves bytes, and TcpListener binds an IPv4 port and hands out a TcpSocket per
// client. Both connectTo() and accept() pass through the constructor, which turns off Nagle's
// delay so small messages leave at once. Connected sockets stay in blocking mode; the sendNow()
// and receiveNow() variants ask for non-blocking behaviour per call. A descriptor of -1 means no
// socket.
static void setNoDelay(int fd)
{
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

TcpSocket::TcpSocket(int fd) : m_fd(fd)
{
    if (m_fd >= 0)
        setNoDelay(m_fd);
}

TcpSocket::~TcpSocket() { closeFd(); }

// The source gives up its descriptor, or its destructor would close the one now owned here.
TcpSocket::TcpSocket(TcpSocket &&other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }

TcpSocket &TcpSocket::operator=(TcpSocket &&other) noexcept
{
    // Without this test a self-move would close the descriptor and then lose it.
    if (this != &other) {
        closeFd();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

void TcpSocket::closeFd()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Makes a second closeFd() harmless; the system may already have given the old number to
    // another file or socket.
    m_fd = -1;
}

// Why a connection could not be made, in the words the user reads.
static QString connectFailure(int error)
{
    switch (error) {
    case ECONNREFUSED: return QStringLiteral("对方拒绝连接，服务未启动或端口不对");
    case ETIMEDOUT: return TcpSocket::connectTimedOut();
    case EHOSTUNREACH:
    case EHOSTDOWN: return QStringLiteral("无法到达对方主机");
    case ENETUNREACH:
    case ENETDOWN: return QStringLiteral("网络不可用");
    case ECONNRESET: return QStringLiteral("连接被对方重置");
    case EADDRNOTAVAIL: return QStringLiteral("地址不可用");
    case EACCES:
    case EPERM: return QStringLiteral("连接被系统拒绝");
    default: return QStringLiteral("系统错误 %1").arg(error);
    }
}

QString TcpSocket::connectTimedOut()
{
    return QStringLiteral("连接超时");
}

// Waits for a pending non-blocking connect. poll() wakes both when the connection is made and when
// it fails, so SO_ERROR decides which it was.
static bool waitConnected(int fd, int timeoutMs, QString *error)
{
    pollfd p {fd, POLLOUT, 0};
    const int rc = ::poll(&p, 1, timeoutMs);
    if (rc == 0) {
        *error = TcpSocket::connectTimedOut();
        return false;
    }
    int soError = 0;
    socklen_t len = sizeof soError;
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len);
    if (rc < 0 || soError != 0) {
        *error = connectFailure(rc < 0 ? errno : soError);
        return false;
    }
    return true;
}

// Tries the host's addresses in the order the resolver gives them until one connects. Judge
// success by the returned socket: *error may still hold the failure of an earlier address.
TcpSocket TcpSocket::connectTo(const QString &host, quint16 port, int timeoutMs, QString *error)
{
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const QByteArray service = QByteArray::number(port);
    if (::getaddrinfo(host.toUtf8().constData(), service.constData(), &hints, &found) != 0 || !found) {
        *error = QStringLiteral("找不到主机 %1").arg(host);
        return {};
    }
    TcpSocket result;
    // The timeout applies to each address, so three silent addresses at 5000 ms can take 15 s.
    for (addrinfo *a = found; a && !result.isValid(); a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        // Non-blocking mode lasts only for the connect, which gives it a timeout. The saved flags
        // are restored on success because sendAll() and receive() count on a blocking socket.
        const int flags = ::fcntl(fd, F_GETFL);
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
        const int rc = ::connect(fd, a->ai_addr, a->ai_addrlen);
        if (rc == 0 || (errno == EINPROGRESS && waitConnected(fd, timeoutMs, error))) {
            ::fcntl(fd, F_SETFL, flags);
            result = TcpSocket(fd);
        } else {
            if (rc != 0 && errno != EINPROGRESS)
                *error = connectFailure(errno);
            ::close(fd);
        }
    }
    ::freeaddrinfo(found);
    // The client holds one connection for hours, mostly silent between calls:
    // keep-alive finds a server that vanished without closing it.
    if (result.isValid())
        result.setKeepAlive();
    return result;
}

// Loops because send() may take only part of the data. After false an unknown part may already
// have gone out, so the message can't simply be sent again on this connection. MSG_NOSIGNAL turns
// a closed peer into an error instead of a SIGPIPE that would end the process.
bool TcpSocket::sendAll(const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::send(m_fd, data, static_cast<size_t>(size), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// Gathers several buffers without joining them. The parts array is used up: its entries are
// changed as bytes leave, so the caller can't reuse it.
bool TcpSocket::sendAll(iovec *parts, int count)
{
    msghdr message {};
    message.msg_iov = parts;
    message.msg_iovlen = static_cast<std::size_t>(count);
    while (message.msg_iovlen > 0) {
        const ssize_t n = ::sendmsg(m_fd, &message, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // Past what the socket took: whole parts, then into the next one.
        auto taken = static_cast<std::size_t>(n);
        // With parts of 10 and 100 bytes and 30 taken, the first part is dropped, 20 remain, and
        // the second resumes at offset 20 with 80 bytes left.
        while (message.msg_iovlen > 0 && taken >= message.msg_iov->iov_len) {
            taken -= message.msg_iov->iov_len;
            ++message.msg_iov;
            --message.msg_iovlen;
        }
        if (message.msg_iovlen > 0) {
            message.msg_iov->iov_base = static_cast<char *>(message.msg_iov->iov_base) + taken;
            message.msg_iov->iov_len -= taken;
        }
    }
    return true;
}

// May take fewer bytes than offered; the caller keeps the rest. A full send buffer gives
// kWouldBlock, other failures -1.
qsizetype TcpSocket::sendNow(const char *data, qsizetype size)
{
    for (;;) {
        const ssize_t n = ::send(m_fd, data, static_cast<size_t>(size), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return kWouldBlock;
        return n <= 0 ? -1 : n;
    }
}

// Blocks until something arrives, possibly less than size. 0 means the peer closed its sending
// side, -1 a failure.
qsizetype TcpSocket::receive(char *buffer, qsizetype size)
{
    for (;;) {
        const ssize_t n = ::recv(m_fd, buffer, static_cast<size_t>(size), 0);
        if (n < 0 && errno == EINTR)
            continue;
        return n;
    }
}

// Keeps "nothing there yet" (kWouldBlock) apart from 0, the peer's close.
qsizetype TcpSocket::receiveNow(char *buffer, qsizetype size)
{
    for (;;) {
        const ssize_t n = ::recv(m_fd, buffer, static_cast<size_t>(size), MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return kWouldBlock;
        return n;
    }
}

void TcpSocket::setKeepAlive()
{
    // A peer that vanished without a close (power loss, a cable pulled) is
    // found within a minute: the first probe after 30 s of silence, then every
    // 5 s, and 6 unanswered probes end the connection. Data that stays
    // unacknowledged for a minute ends it too.
    const int one = 1, idle = 30, interval = 5, count = 6;
    // In milliseconds, while the keep-alive times are in seconds.
    const unsigned int unacknowledgedMs = 60000;
    ::setsockopt(m_fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &unacknowledgedMs, sizeof unacknowledgedMs);
}

// Wakes a thread blocked on this socket but keeps the descriptor open, so its number can't be
// reused under that thread.
void TcpSocket::shutdown()
{
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
}

void TcpSocket::setSendTimeout(int ms)
{
    // 1500 ms becomes 1 s and 500000 µs. Once it runs out, a blocked sendAll() returns false; 0
    // means no limit.
    timeval tv {ms / 1000, (ms % 1000) * 1000};
    ::setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// Also true when the peer has closed or the socket has failed, so the next receive may return 0 or
// -1.
bool TcpSocket::waitReadable(int ms) const
{
    pollfd p {m_fd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
}

QString TcpSocket::peerAddress() const
{
    sockaddr_storage addr {};
    socklen_t len = sizeof addr;
    if (::getpeername(m_fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
        return {};
    char text[INET6_ADDRSTRLEN] = {};
    const void *src = addr.ss_family == AF_INET
        ? static_cast<const void *>(&reinterpret_cast<sockaddr_in *>(&addr)->sin_addr)
        : static_cast<const void *>(&reinterpret_cast<sockaddr_in6 *>(&addr)->sin6_addr);
    ::inet_ntop(addr.ss_family, src, text, sizeof text);
    return QString::fromLatin1(text);
}

TcpListener::~TcpListener()
{
    // Shutting down first wakes a blocked accept(); the exchange then takes the descriptor out so
    // it is closed once.
    shutdown();
    const int fd = m_fd.exchange(-1);
    if (fd >= 0)
        ::close(fd);
}

// Returns the bound port, or 0 on failure. Port 0 lets the system choose, and getsockname() then
// reads the choice back. The host must be a numeric IPv4 address; names aren't resolved.
quint16 TcpListener::listen(const QString &host, quint16 port, QString *error)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Lets a restarted server bind while old connections on the port are still in TIME_WAIT.
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    if (host.isEmpty() || host == QLatin1String("0.0.0.0"))
        addr.sin_addr.s_addr = htonl(INADDR_ANY);
    else if (::inet_pton(AF_INET, host.toLatin1().constData(), &addr.sin_addr) != 1) {
        *error = QStringLiteral("not an IPv4 address: %1").arg(host);
        ::close(fd);
        return 0;
    }
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(fd, 128) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return 0;
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    m_fd = fd;
    return ntohs(addr.sin_port);
}

TcpSocket TcpListener::accept()
{
    for (;;) {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0)
            return TcpSocket(fd);
        // A client that gave up while queued must not end the accept loop. Other errors, such as
        // the one after shutdown(), return an invalid socket.
        if (errno != EINTR && errno != ECONNABORTED)
            return {};
    }
}

void TcpListener::shutdown()
{
    const int fd = m_fd.load();
    if (fd >= 0)
        ::shutdown(fd, SHUT_RDWR);
}

} // namespace zelkor::rpc
