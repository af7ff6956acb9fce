// The relay that loses a chosen answer.
#include "client/framework/testing/answerdropper.h"

#include "client/framework/testing/loopbacksocket.h"

#include "platform/rpc/framereader.h"
#include "platform/rpc/limits.h"
#include "platform/rpc/protocol.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace zelkor::client::testing {

namespace {

// Relays bytes between clients and the target port on one background thread, and cuts a connection
// when the answer to a chosen request arrives. Client bytes are also fed to a frame reader;
// armedFor compares each request with the armed operation, and the stream id of a match is kept in
// its Pair. fromServer passes on whole frames until one carries that id, then reports the pair as
// finished, and serve destroys it. The arming state is shared with the calling thread under
// m_mutex, while the stop flag and the drop count are atomic.
quint32 le32(const char *p)
{
    quint32 v;
    std::memcpy(&v, p, 4);
    return v;
}

// The operation a request body names: kind, options, the write id when the
// options say so, then library, service and operation as str8.
std::optional<QString> requestOperation(const QByteArray &body)
{
    if (body.size() < 2 || quint8(body[0]) != quint8(rpc::protocol::MessageKind::Request))
        return std::nullopt;
    // Starts past the kind and options bytes.
    qsizetype at = 2;
    const auto skipName = [&]() -> bool {
        if (at >= body.size())
            return false;
        // A name is one length byte and that many bytes: from position 2, a length of 5 moves to
        // 8. Ending exactly at the body's end is allowed here; the next read checks that a byte
        // remains.
        at += 1 + quint8(body[at]);
        return at <= body.size();
    };
    if ((quint8(body[1]) & rpc::protocol::kOptionWriteId) && !skipName())
        return std::nullopt;
    if (!skipName() || !skipName() || at >= body.size())
        return std::nullopt;
    const int size = quint8(body[at]);
    if (at + 1 + size > body.size())
        return std::nullopt;
    return QString::fromUtf8(body.constData() + at + 1, size);
}

} // namespace

// One client connection and the relay's own connection to the server.
struct AnswerDropper::Pair {
    // Stays -1 until opened. The destructor closes both ends, so a pair that was only half set up
    // releases what it holds.
    int client = -1;
    int server = -1;
    rpc::FrameReader requests {rpc::serverLimits()};
    QByteArray answers;  // server bytes not yet a whole frame
    std::optional<quint32> lost;  // the stream id whose answer is to be lost

    ~Pair()
    {
        ::close(client);
        ::close(server);
    }
    // Client to server: each request is looked at, all bytes passed on as they came.
    bool fromClient(AnswerDropper &dropper)
    {
        char buffer[16384];
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        // Read before the bytes are forwarded, so the stream id is known before the server can
        // answer. One read may complete no request or several, hence the loop.
        requests.feed(buffer, n);
        while (auto body = requests.next()) {
            if (dropper.armedFor(body->bytes))
                lost = body->streamId;
        }
        return SendAll(server, buffer, size_t(n));
    }
    // Server to client, whole frames: the lost answer's first frame ends the connection.
    bool fromServer(AnswerDropper &dropper)
    {
        char buffer[16384];
        const ssize_t n = ::recv(server, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        answers.append(buffer, n);
        qsizetype at = 0;
        while (answers.size() - at >= rpc::protocol::kFrameHeaderSize) {
            // The header starts with the body's length, so a length of 100 makes a frame of the
            // header size plus 100. Nothing of a frame is sent until all of it is here.
            const qsizetype frame = rpc::protocol::kFrameHeaderSize + qsizetype(le32(answers.constData() + at));
            if (answers.size() - at < frame)
                break;
            // The stream id sits at offset 6 of the header. Testing it before sending means the
            // client gets no byte of this frame, though earlier frames from the same read have
            // already gone out.
            if (lost && le32(answers.constData() + at + 6) == *lost) {
                ++dropper.m_dropped;
                return false;
            }
            if (!SendAll(client, answers.constData() + at, size_t(frame)))
                return false;
            at += frame;
        }
        // Keeps the unfinished tail for the next read to complete.
        answers.remove(0, at);
        return true;
    }
};

AnswerDropper::AnswerDropper(int targetPort) : m_targetPort(targetPort)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the system pick a free port, which getsockname then reads back.
    sockaddr_in address = LoopbackAddress(0);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::listen(fd, 8) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        if (fd >= 0)
            ::close(fd);
        // m_listenFd stays -1 and no thread starts, so listening() is false and the destructor has
        // nothing to join or close.
        return;
    }
    m_listenFd = fd;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

AnswerDropper::~AnswerDropper()
{
    // The thread polls the listening socket, so it must end before that is closed. An idle poll
    // wakes after 50 ms and sees the flag.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listenFd >= 0)
        ::close(m_listenFd);
}

void AnswerDropper::dropNextAnswerOf(const QString &operation, int passFirst)
{
    std::lock_guard lock(m_mutex);
    // Replaces an earlier arming that has not fired yet, along with its count.
    m_armed = operation;
    m_passing = passFirst;
}

bool AnswerDropper::armedFor(const QByteArray &body)
{
    const std::optional<QString> operation = requestOperation(body);
    std::lock_guard lock(m_mutex);
    if (!operation || m_armed.isEmpty() || *operation != m_armed)
        return false;
    // With passFirst 2, the first two matching requests lower the count to 1 and 0, and the third
    // is the one that loses its answer.
    if (m_passing > 0) {
        --m_passing;
        return false;
    }
    // Disarms, so one call costs one answer.
    m_armed.clear();
    return true;
}

void AnswerDropper::serve()
{
    std::vector<std::unique_ptr<Pair>> pairs;
    while (!m_stop) {
        // Rebuilt each round: the listener is entry 0, and pair i has its client at 1 + 2i and its
        // server at 2 + 2i, so pair 1 uses 3 and 4.
        std::vector<pollfd> fds{{m_listenFd, POLLIN, 0}};
        for (const auto &p : pairs) {
            fds.push_back({p->client, POLLIN, 0});
            fds.push_back({p->server, POLLIN, 0});
        }
        if (::poll(fds.data(), fds.size(), 50) <= 0)
            continue;
        std::vector<std::unique_ptr<Pair>> alive;
        for (size_t i = 0; i < pairs.size(); ++i) {
            const short fromClient = fds[1 + 2 * i].revents;
            const short fromServer = fds[2 + 2 * i].revents;
            bool open = true;
            try {
                if (fromClient & (POLLIN | POLLHUP | POLLERR))
                    open = pairs[i]->fromClient(*this);
                if (open && (fromServer & (POLLIN | POLLHUP | POLLERR)))
                    open = pairs[i]->fromServer(*this);
            } catch (const std::exception &) {
                open = false;  // bytes the frame reader refuses: the server would close too
            }
            if (open)
                alive.push_back(std::move(pairs[i]));
        }
        // Pairs not moved to alive are destroyed here, which closes both their sockets. New
        // clients are accepted only afterwards, because they have no entry in this round's fds.
        pairs = std::move(alive);
        if (fds[0].revents & POLLIN) {
            auto pair = std::make_unique<Pair>();
            pair->client = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            pair->server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const sockaddr_in target = LoopbackAddress(m_targetPort);
            if (pair->client >= 0 && pair->server >= 0
                && ::connect(pair->server, reinterpret_cast<const sockaddr *>(&target), sizeof target) == 0) {
                // As the two ends do: small frames go at once.
                const int on = 1;
                ::setsockopt(pair->client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                ::setsockopt(pair->server, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                pairs.push_back(std::move(pair));
            }
        }
    }
}

} // namespace zelkor::client::testing
