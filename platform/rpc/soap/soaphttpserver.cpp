// SoapHttpServer: admission, the gathering thread and the workers.
#include "platform/rpc/soap/soaphttpserver.h"

#include "platform/rpc/rpclog.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <cstring>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zelkor::rpc::soap {

namespace {

using Clock = std::chrono::steady_clock;

// Takes over the connections that the HTTP library accepts and gathers complete requests before a
// worker is spent on them. The accept thread only admits or refuses a socket, one gathering thread
// polls the waiting sockets and frames their bytes, and a pool of workers runs the library on
// requests that are already whole. A kept-alive connection goes from the worker back to the
// gathering thread through m_incoming and the wake pipe. The mutex guards the connection lists and
// counts that threads share, while m_waiting and m_reserved are used by the gathering thread
// alone. shutdownConnections() takes this apart in a fixed order.
const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";

// The accept thread runs the admission itself: it only counts and hands the
// socket on, so no queue of accepted connections builds up in the library.
class InlineQueue : public httplib::TaskQueue
{
public:
    // Runs the job on the calling thread, so process_and_close_socket() must not block, or no
    // further connection is accepted meanwhile.
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override {}
};

const char *reason(int status)
{
    switch (status) {
    case 400: return "Bad Request";
    case 408: return "Request Timeout";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    default: return "Service Unavailable";
    }
}

// A short answer written without waiting: the socket's send buffer of a
// connection that got no answer yet always holds it.
void answerNow(int sock, int status)
{
    std::string text = std::string(reason(status)) + "\n";
    std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason(status)
                       + "\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: "
                       + std::to_string(text.size()) + "\r\n\r\n" + text;
    (void)::send(sock, head.data(), head.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

std::string lower(std::string s)
{
    // The unsigned char parameter keeps bytes above 127 from reaching tolower as negative numbers,
    // which is undefined.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return s;
}

std::string trimmed(const std::string &s)
{
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Milliseconds for poll, between 0 and 1000. A deadline 2500 ms away gives 1000, so the caller
// wakes early and has to ask again; a passed one gives 0, not a negative number, which poll would
// take as forever.
int remaining(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 1000));
}

} // namespace

// One connection, used by one thread at a time: the gathering thread until the request is
// complete, then the worker, then the gathering thread again. Only that owner touches the buffer
// and the framing fields, so they need no lock; closed is read and set under the server's mutex.
struct SoapHttpServer::Connection {
    int sock = -1;
    std::string peer;
    int port = 0;
    std::string buffer;            // received and not yet handled
    std::size_t scanned = 0;       // of buffer, searched for the end of the headers
    std::size_t requestBytes = 0;  // the current request's length once its headers are known
    bool started = false;          // a byte of the current request came
    bool continueSent = false;
    bool draining = false;         // answered and refused: reads are dropped until the peer closes
    bool closed = false;
    int served = 0;
    std::size_t reserved = 0;      // of the gathering budget, for the declared body
    // Means different things in turn: the end of the idle time, of the current request's arrival,
    // or of draining.
    Clock::time_point deadline;

    void nextRequest(const HttpLimits &limits)
    {
        // Only the handled request is dropped. With 500 bytes buffered and a request of 300, the
        // other 200 already belong to the next one, which therefore counts as started and gets the
        // request deadline.
        buffer.erase(0, requestBytes);
        scanned = 0;
        requestBytes = 0;
        continueSent = false;
        started = !buffer.empty();
        deadline = Clock::now() + (started ? limits.requestDeadline : limits.idleTimeout);
    }
};

namespace {

// The library's view of one complete request: reads come from the bytes the
// gathering thread collected, writes go to the socket under one deadline.
class RequestStream : public httplib::Stream
{
public:
    RequestStream(int sock, const std::string &peer, int port, const char *data, std::size_t size,
                  std::chrono::milliseconds writeDeadline)
        : m_sock(sock), m_peer(peer), m_port(port), m_data(data), m_size(size),
          m_deadline(Clock::now() + writeDeadline)
    {
    }

    bool is_readable() const override { return m_pos < m_size; }
    bool is_writable() const override { return !m_failed; }

    ssize_t read(char *ptr, size_t size) override
    {
        // The stream ends with this request, so the library cannot read into the bytes of a
        // pipelined next one. At the end it returns 0.
        const std::size_t n = std::min(size, m_size - m_pos);
        std::memcpy(ptr, m_data + m_pos, n);
        m_pos += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char *ptr, size_t size) override
    {
        // The gathering thread already let the body come.
        if (!m_wrote && size == sizeof(kContinue) - 1 && std::memcmp(ptr, kContinue, size) == 0)
            return static_cast<ssize_t>(size);
        m_wrote = true;
        std::size_t done = 0;
        while (done < size && !m_failed) {
            // The socket does not block, so a full send buffer shows up as EAGAIN and is waited
            // out with poll. All writes share the deadline set at construction; a peer that reads
            // slowly cannot extend it by taking a few bytes at a time.
            const ssize_t n = ::send(m_sock, ptr + done, size - done, MSG_NOSIGNAL);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && Clock::now() < m_deadline) {
                pollfd p {m_sock, POLLOUT, 0};
                ::poll(&p, 1, std::max(1, remaining(m_deadline)));
                continue;
            }
            // Stays set: later writes return -1 without sending, and serve() closes the
            // connection.
            m_failed = true;
        }
        return m_failed ? -1 : static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override
    {
        ip = m_peer;
        port = m_port;
    }

    void get_local_ip_and_port(std::string &ip, int &port) const override
    {
        sockaddr_storage addr {};
        socklen_t len = sizeof(addr);
        ip.clear();
        port = 0;
        if (::getsockname(m_sock, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
            return;
        char host[NI_MAXHOST];
        char serv[NI_MAXSERV];
        if (::getnameinfo(reinterpret_cast<sockaddr *>(&addr), len, host, sizeof(host), serv, sizeof(serv),
                          NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
            ip = host;
            port = std::atoi(serv);
        }
    }

    socket_t socket() const override { return m_sock; }
    bool failed() const { return m_failed; }

private:
    int m_sock;
    std::string m_peer;
    int m_port;
    const char *m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
    Clock::time_point m_deadline;
    bool m_wrote = false;
    bool m_failed = false;
};

} // namespace

SoapHttpServer::SoapHttpServer(HttpLimits limits, std::size_t maxBody)
    : m_limits(limits), m_maxBody(maxBody)
{
    new_task_queue = [] { return new InlineQueue; };
    set_payload_max_length(maxBody);
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
        m_wakeRead = fds[0];
        m_wakeWrite = fds[1];
    }
    m_pool = std::make_unique<httplib::ThreadPool>(static_cast<std::size_t>(std::max(1, limits.workers)));
    // Started last, because the thread uses the pipe and the pool from its first round on.
    m_gatherer = std::thread([this] { gatherLoop(); });
}

SoapHttpServer::~SoapHttpServer()
{
    shutdownConnections();
}

void SoapHttpServer::widenBacklog()
{
    // The library listens with a backlog of 5: a burst of connections would
    // wait for SYN retries before the accept thread could even refuse them.
    const socket_t sock = svr_sock_;
    if (sock != INVALID_SOCKET)
        ::listen(sock, SOMAXCONN);
}

std::size_t SoapHttpServer::openConnections() const
{
    std::lock_guard lock(m_mutex);
    return m_all.size();
}

// Gets the gathering thread out of poll. The pipe does not block, and a write that fails because
// it is full does no harm, since the bytes already in it wake the thread as well.
void SoapHttpServer::wake()
{
    if (m_wakeWrite >= 0) {
        const char b = 1;
        (void)!::write(m_wakeWrite, &b, 1);
    }
}

// Called by the library for each accepted socket. Despite the name, an admitted socket stays open
// and belongs to the Connection from here on; only a refused one is closed here.
bool SoapHttpServer::process_and_close_socket(socket_t sock)
{
    sockaddr_storage addr {};
    socklen_t len = sizeof(addr);
    char host[NI_MAXHOST] = "";
    char serv[NI_MAXSERV] = "0";
    if (::getpeername(sock, reinterpret_cast<sockaddr *>(&addr), &len) == 0)
        ::getnameinfo(reinterpret_cast<sockaddr *>(&addr), len, host, sizeof(host), serv, sizeof(serv),
                      NI_NUMERICHOST | NI_NUMERICSERV);

    auto c = std::make_shared<Connection>();
    c->sock = sock;
    c->peer = host;
    c->port = std::atoi(serv);
    c->deadline = Clock::now() + m_limits.idleTimeout;
    {
        std::lock_guard lock(m_mutex);
        // The lookup creates an entry for a new peer, so a refusal has to erase it while it is
        // still zero. Otherwise refused peers would pile up in the map.
        int &mine = m_perPeer[c->peer];
        if (m_shutdown || static_cast<int>(m_all.size()) >= m_limits.maxConnections
            || mine >= m_limits.maxConnectionsPerPeer) {
            if (mine == 0)
                m_perPeer.erase(c->peer);
            answerNow(sock, 503);
            ::shutdown(sock, SHUT_RDWR);
            ::close(sock);
            return false;
        }
        ++mine;
        m_all.push_back(c);
        ::fcntl(sock, F_SETFL, ::fcntl(sock, F_GETFL) | O_NONBLOCK);
        const int one = 1;
        ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        // Queued only after the socket was made non-blocking, since a blocking recv would hold up
        // the gathering thread and all its connections.
        m_incoming.push_back(c);
    }
    wake();
    return true;
}

// Closes the socket and takes the connection out of the counts, once. The caller must hold its own
// pointer, because m_all may have the last other one. The descriptor is closed under the mutex so
// that shutdownConnections(), which walks m_all under the same lock, cannot hit a number the
// system has already reused.
void SoapHttpServer::close(Connection &c)
{
    std::lock_guard lock(m_mutex);
    if (c.closed)
        return;
    c.closed = true;
    ::shutdown(c.sock, SHUT_RDWR);
    ::close(c.sock);
    const auto it = m_perPeer.find(c.peer);
    if (it != m_perPeer.end() && --it->second <= 0)
        m_perPeer.erase(it);
    m_all.erase(std::remove_if(m_all.begin(), m_all.end(), [&c](const ConnectionPtr &p) { return p.get() == &c; }),
                m_all.end());
}

// Finds out where the current request ends. The headers are parsed once; after that requestBytes
// is set and later calls only compare sizes. Complete leaves the bytes in the buffer for serve(),
// and Refused means the answer is already sent.
SoapHttpServer::Framing SoapHttpServer::frame(Connection &c)
{
    const auto refuse = [&](int status) {
        answerNow(c.sock, status);
        ::shutdown(c.sock, SHUT_WR);
        c.draining = true;
        c.deadline = Clock::now() + std::chrono::seconds(1);
        return Framing::Refused;
    };

    if (c.requestBytes == 0) {
        // Steps back three bytes because the blank line may be split between two reads. With 100
        // bytes searched, the search resumes at 97 and still finds an end whose first three bytes
        // had already come.
        const std::size_t from = c.scanned > 3 ? c.scanned - 3 : 0;
        const std::size_t end = c.buffer.find("\r\n\r\n", from);
        if (end == std::string::npos) {
            c.scanned = c.buffer.size();
            return c.buffer.size() > static_cast<std::size_t>(m_limits.maxHeaderBytes) ? refuse(431) : Framing::Incomplete;
        }
        if (end + 4 > static_cast<std::size_t>(m_limits.maxHeaderBytes))
            return refuse(431);

        // Only the length of the body matters here; the library parses the rest.
        std::vector<std::string> lengths;
        bool transferEncoding = false;
        bool expectContinue = false;
        std::size_t pos = c.buffer.find("\r\n");
        // Starts at the end of the request line, which is thereby skipped. Each round takes the
        // text between two line ends; the last header's line end is where the blank line begins,
        // so pos reaches end and the loop stops.
        while (pos < end) {
            const std::size_t next = c.buffer.find("\r\n", pos + 2);
            const std::string line = c.buffer.substr(pos + 2, next - pos - 2);
            pos = next;
            const std::size_t colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            const std::string name = lower(trimmed(line.substr(0, colon)));
            const std::string value = line.substr(colon + 1);
            if (name == "content-length") {
                std::size_t start = 0;
                for (;;) {
                    const std::size_t comma = value.find(',', start);
                    // A list such as "5, 5" counts as two values, just like two separate headers,
                    // and both must agree.
                    lengths.push_back(trimmed(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
                    if (comma == std::string::npos)
                        break;
                    start = comma + 1;
                }
            } else if (name == "transfer-encoding") {
                transferEncoding = true;
            } else if (name == "expect") {
                expectContinue = lower(trimmed(value)) == "100-continue";
            }
        }

        // Every value must be a number (a leading minus is read as a length,
        // and refused as one below), and all of them the same number.
        bool negative = false;
        bool oversized = false;
        std::string digits;
        for (const std::string &v : lengths) {
            const bool minus = !v.empty() && v[0] == '-';
            std::string d = v.substr(minus ? 1 : 0);
            if (d.empty() || d.find_first_not_of("0123456789") != std::string::npos)
                return refuse(400);
            // Drops leading zeros so that "007" and "7" compare equal. The min keeps one digit of
            // "000", which becomes "0".
            d.erase(0, std::min(d.find_first_not_of('0'), d.size() - 1));
            if (!digits.empty() && (d != digits || minus != negative))
                return refuse(400);
            digits = d;
            negative = minus;
        }
        // Only a declared length is accepted: 411 asks for one, and 400 refuses a request that
        // gives both forms, as its end would be ambiguous.
        if (transferEncoding)
            return refuse(lengths.empty() ? 411 : 400);
        std::size_t body = 0;
        if (!digits.empty()) {
            if (negative && digits != "0")
                return refuse(413);
            // More than 15 digits is refused unread. Up to 15 digits always fit into 64 bits, so
            // stoull cannot overflow, nor can the sums below.
            oversized = digits.size() > 15;
            if (!oversized) {
                body = static_cast<std::size_t>(std::stoull(digits));
                oversized = body > m_maxBody;
            }
            if (oversized)
                return refuse(413);
        }
        // Bodies being gathered share one budget, so many large uploads at
        // once cannot take all memory; the rest are refused as a busy server.
        if (m_reserved + body > static_cast<std::size_t>(std::max<long long>(0, m_limits.maxGatheredBytes)))
            return refuse(503);
        m_reserved += body;
        c.reserved = body;
        // At least 4 from here on, which is why 0 can stand for headers not seen yet.
        c.requestBytes = end + 4 + body;
        if (expectContinue && !c.continueSent && c.buffer.size() < c.requestBytes) {
            (void)::send(c.sock, kContinue, sizeof(kContinue) - 1, MSG_DONTWAIT | MSG_NOSIGNAL);
            c.continueSent = true;
        }
    }
    return c.buffer.size() >= c.requestBytes ? Framing::Complete : Framing::Incomplete;
}

// Reads what the socket has and returns false when the connection has ended or failed. True means
// keep it, and the caller then looks at the framing fields to see whether a request is complete.
// Framing comes before the first recv, so a request that is already buffered needs no new data.
bool SoapHttpServer::readFrom(Connection &c)
{
    char chunk[16384];
    // At most 1 MiB per turn: a peer that keeps sending must not keep the
    // gathering thread from the others.
    for (int turn = 0;; ++turn) {
        if (!c.draining && frame(c) != Framing::Incomplete)
            return true;
        // 64 reads of 16384 bytes make the 1 MiB.
        if (turn == 64)
            return true;
        const ssize_t n = ::recv(c.sock, chunk, sizeof(chunk), 0);
        if (n > 0) {
            if (c.draining)
                continue;
            // The first byte replaces the idle deadline with the request deadline. Later bytes do
            // not move it, so sending slowly gains no time.
            if (!c.started) {
                c.started = true;
                c.deadline = Clock::now() + m_limits.requestDeadline;
            }
            c.buffer.append(chunk, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

void SoapHttpServer::gatherLoop()
{
    std::vector<pollfd> fds;
    for (;;) {
        std::vector<ConnectionPtr> fresh;
        {
            std::lock_guard lock(m_mutex);
            if (m_shutdown)
                break;
            fresh.swap(m_incoming);
        }
        for (const ConnectionPtr &c : fresh)
            m_waiting.push_back(c);

        fds.clear();
        // The wake pipe takes slot 0, so the connection m_waiting[i] is at fds[i + 1]. m_waiting
        // must not change between here and the loop that reads the results.
        fds.push_back({m_wakeRead, POLLIN, 0});
        int timeout = 1000;
        for (const ConnectionPtr &c : m_waiting) {
            fds.push_back({c->sock, POLLIN, 0});
            timeout = std::min(timeout, remaining(c->deadline));
        }
        // Fresh connections may already hold a whole request (handed back with pipelined bytes).
        if (!fresh.empty())
            timeout = 0;
        ::poll(fds.data(), fds.size(), timeout);
        if (fds[0].revents & POLLIN) {
            char drain[256];
            while (::read(m_wakeRead, drain, sizeof(drain)) > 0) {
            }
        }

        // Connections with a whole request go to a worker; refused ones,
        // ended ones and those past their deadline leave.
        const auto after = Clock::now();
        std::vector<ConnectionPtr> keep;
        for (std::size_t i = 0; i < m_waiting.size(); ++i) {
            const ConnectionPtr &c = m_waiting[i];
            bool alive = true;
            // Buffered bytes are a reason of their own to look: a pipelined request is already
            // here, and poll may never report the socket again.
            if ((fds[i + 1].revents & (POLLIN | POLLERR | POLLHUP)) || !c->buffer.empty())
                alive = readFrom(*c);
            if (alive && !c->draining && c->requestBytes != 0 && c->buffer.size() >= c->requestBytes) {
                // The budget covers bodies only while they are gathered, so the share is returned
                // before the worker starts. After the enqueue this thread must leave the
                // connection alone until it is handed back.
                release(*c);
                m_pool->enqueue([this, c] { serve(c); });
                continue;
            }
            if (!alive || after >= c->deadline) {
                release(*c);
                // Only a request that had begun gets a 408; an idle connection is closed without a
                // word.
                if (alive && !c->draining && c->started)
                    answerNow(c->sock, 408);
                close(*c);
                continue;
            }
            keep.push_back(c);
        }
        m_waiting.swap(keep);
    }
    for (const ConnectionPtr &c : m_waiting) {
        release(*c);
        close(*c);
    }
    m_waiting.clear();
}

// Clearing the share makes a second call harmless, so each way out of m_waiting can call it.
void SoapHttpServer::release(Connection &c)
{
    m_reserved -= c.reserved;
    c.reserved = 0;
}

void SoapHttpServer::serve(const ConnectionPtr &c)
{
    bool stopping;
    {
        std::lock_guard lock(m_mutex);
        stopping = m_shutdown;
    }
    // With a limit of 100, the hundredth request is the last, and the library is told so it can
    // announce the close.
    const bool last = stopping || ++c->served >= m_limits.maxRequestsPerConnection;
    RequestStream stream(c->sock, c->peer, c->port, c->buffer.data(), c->requestBytes, m_limits.writeDeadline);
    bool connectionClosed = false;
    bool ok = false;
    try {
        ok = process_request(stream, last, connectionClosed, nullptr);
    } catch (const std::exception &e) {
        // The library answers a handler's exception itself; anything that
        // still escapes ends this connection, never the worker.
        qCWarning(lcRpc).noquote() << QStringLiteral("SOAP request from %1 ended its connection: %2")
                                          .arg(QString::fromStdString(c->peer), QString::fromUtf8(e.what()));
    } catch (...) {
        qCWarning(lcRpc).noquote() << QStringLiteral("SOAP request from %1 ended its connection (not a standard exception)")
                                          .arg(QString::fromStdString(c->peer));
    }
    if (!ok || last || connectionClosed || stream.failed()) {
        close(*c);
        return;
    }
    // Must come after process_request(), because the stream reads straight from the buffer that
    // this call shortens.
    c->nextRequest(m_limits);
    handBack(c);
}

// The flag and the list are handled under one lock, so a connection is either queued before the
// shutdown, which closes what is left in m_incoming, or closed here.
void SoapHttpServer::handBack(const ConnectionPtr &c)
{
    bool stopping;
    {
        std::lock_guard lock(m_mutex);
        stopping = m_shutdown;
        if (!stopping)
            m_incoming.push_back(c);
    }
    if (stopping)
        close(*c);
    else
        wake();
}

// Joins the gathering thread first, so nothing more is queued for the workers, then the workers,
// and only then closes what they handed back. The pipe goes last because a worker may still call
// wake(). A second call returns at once.
void SoapHttpServer::shutdownConnections()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_down)
            return;
        m_down = true;
        m_shutdown = true;
    }
    wake();
    if (m_gatherer.joinable())
        m_gatherer.join();
    {
        // Workers still writing an answer stop at once.
        std::lock_guard lock(m_mutex);
        for (const ConnectionPtr &c : m_all) {
            // Only shut down, not closed: a worker may still be using the descriptor, and its
            // serve() closes it.
            if (!c->closed)
                ::shutdown(c->sock, SHUT_RDWR);
        }
    }
    if (m_pool) {
        m_pool->shutdown();
        m_pool.reset();
    }
    std::vector<ConnectionPtr> left;
    {
        std::lock_guard lock(m_mutex);
        left.swap(m_incoming);
    }
    for (const ConnectionPtr &c : left)
        close(*c);
    if (m_wakeRead >= 0)
        ::close(m_wakeRead);
    if (m_wakeWrite >= 0)
        ::close(m_wakeWrite);
    m_wakeRead = m_wakeWrite = -1;
}

} // namespace zelkor::rpc::soap
