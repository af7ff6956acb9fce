// ServerConnection: reading without blocking, ordered event push and the bounded queue.
#include "platform/rpc/serverconnection.h"

#include "platform/rpc/eventsender.h"
#include "platform/rpc/messagecodec.h"
#include "platform/rpc/rpclog.h"
#include "platform/rpc/session.h"

#include <utility>

namespace zelkor::rpc {

ServerConnection::ServerConnection(TcpSocket socket, const Limits &limits, QueueBound bound,
                                   const ServiceLibrary *library)
    : m_socket(std::move(socket)), m_limits(limits), m_bound(bound), m_library(library),
      m_peer(m_socket.peerAddress()), m_frames(limits)
{
    if (m_socket.isValid()) {
        // A client that stops reading must not hold a worker for long.
        m_socket.setSendTimeout(30000);
        m_socket.setKeepAlive();
    }
}

ServerConnection::~ServerConnection()
{
    close(QStringLiteral("server stopping"));
}

void ServerConnection::start(EventSender *sender)
{
    bool schedule = false;
    {
        std::lock_guard lock(m_queueMutex);
        m_sender = sender;
        if (m_sender && !m_closing && !m_queue.empty() && !m_scheduled)
            schedule = m_scheduled = true;
    }
    if (schedule)
        m_sender->schedule(shared_from_this());
}

QString ServerConnection::sessionId() const
{
    std::lock_guard lock(m_stateMutex);
    return m_sessionId;
}

std::shared_ptr<Session> ServerConnection::session() const
{
    std::lock_guard lock(m_stateMutex);
    return m_session;
}

void ServerConnection::setSession(std::shared_ptr<Session> session)
{
    std::lock_guard lock(m_stateMutex);
    m_sessionId = session->id();
    m_session = std::move(session);
}

QString ServerConnection::closeReason() const
{
    std::lock_guard lock(m_stateMutex);
    return m_closeReason;
}

bool ServerConnection::takeFrames(std::vector<Message> &requests, int limit, QString *violation)
{
    while (static_cast<int>(requests.size()) < limit) {
        auto body = m_frames.next();
        if (!body)
            return true;
        Message message = MessageCodec::decode(std::move(body->bytes), m_limits, m_library);
        message.streamId = body->streamId;
        if (message.kind != protocol::MessageKind::Request) {
            *violation = QStringLiteral("a client sent a message of kind %1").arg(static_cast<int>(message.kind));
            return false;
        }
        if (message.streamId & protocol::kServerStreamBit) {
            *violation = QStringLiteral("request id %1 in the server's range").arg(message.streamId);
            return false;
        }
        requests.push_back(std::move(message));
    }
    return true;
}

bool ServerConnection::claimReading()
{
    int state = m_readState.load(std::memory_order_acquire);
    for (;;) {
        if (state == ReadAgain)
            return false;
        const int next = state == Idle ? Reading : ReadAgain;
        if (m_readState.compare_exchange_weak(state, next, std::memory_order_acq_rel))
            return state == Idle;
    }
}

bool ServerConnection::releaseReading()
{
    // From Reading to Idle; from ReadAgain back to Reading, and read again.
    int state = m_readState.load(std::memory_order_acquire);
    for (;;) {
        const int next = state == ReadAgain ? Reading : Idle;
        if (m_readState.compare_exchange_weak(state, next, std::memory_order_acq_rel))
            return state == ReadAgain;
    }
}

bool ServerConnection::readRequests(std::vector<Message> &requests, QString *reason, int limit, bool *drained)
{
    *drained = false;
    // Enough per wake-up for fairness: what is left wakes a worker again.
    constexpr qsizetype kReadBudget = 1 << 20;
    const auto ended = [&](const QString &why) {
        const QString closedHere = closeReason();
        *reason = closedHere.isEmpty() ? why : closedHere;
        return false;
    };
    qsizetype total = 0;
    try {
        for (;;) {
            QString violation;
            if (!takeFrames(requests, limit, &violation))
                return ended(violation);
            // At the limit the rest stays here (frames and socket) until answers make room.
            if (static_cast<int>(requests.size()) >= limit || total >= kReadBudget)
                break;
            // Straight into the frame reader: a stored payload lands where its message is joined.
            const FrameReader::Space room = m_frames.space();
            const qsizetype n = m_socket.receiveNow(room.data, room.size);
            if (n == TcpSocket::kWouldBlock) {
                m_frames.rest();
                *drained = true;
                break;
            }
            if (n == 0)
                return ended(QStringLiteral("closed by the client"));
            if (n < 0)
                return ended(QStringLiteral("receive failed"));
            total += n;
            m_frames.received(n);
            // A short read took everything there was (bytes that come later
            // are a new readiness): take its frames, then stop. After a hang-up
            // the end of the stream is still to be read, and nothing will
            // announce it: the caller reads again once these are handed out.
            if (n < room.size) {
                if (!takeFrames(requests, limit, &violation))
                    return ended(violation);
                m_frames.rest();
                *drained = !m_hungUp.load(std::memory_order_acquire);
                break;
            }
        }
    } catch (const RpcError &e) {
        *reason = QStringLiteral("bad bytes: %1").arg(e.message());
        return false;
    }
    if (m_closed.load(std::memory_order_acquire))
        return ended({});
    return true;
}

bool ServerConnection::markEnded()
{
    return !m_ended.exchange(true, std::memory_order_acq_rel);
}

bool ServerConnection::hasEnded() const
{
    return m_ended.load(std::memory_order_acquire);
}

int ServerConnection::room(int maxInFlight) const
{
    std::lock_guard lock(m_stateMutex);
    return std::max(1, maxInFlight - m_inFlight);
}

bool ServerConnection::takeRequests(int count, int maxInFlight)
{
    std::lock_guard lock(m_stateMutex);
    m_inFlight += count;
    m_paused = m_inFlight >= maxInFlight;
    return !m_paused;
}

bool ServerConnection::releaseRequest(int maxInFlight)
{
    std::lock_guard lock(m_stateMutex);
    --m_inFlight;
    if (!m_paused || m_inFlight >= maxInFlight)
        return false;
    m_paused = false;
    return true;
}

FrameWriter::Sink ServerConnection::frameSink(bool &ok)
{
    // One frame at a time under the lock: other answers and events may pass
    // between the fragments of a large answer. A failed send throws, so that a
    // producer stops rather than fetch for a client that is gone.
    return [this, &ok](const OutFrame &frame) {
        if (ok) {
            std::lock_guard lock(m_sendMutex);
            ok = finishPartialEvent() && frame.sendTo(m_socket);
        }
        if (!ok)
            throw RpcError(RpcError::Kind::NoConnection, QStringLiteral("send failed"));
    };
}

bool ServerConnection::send(const Message &message)
{
    bool ok = true;
    FrameWriter frames(message.streamId, frameSink(ok));
    try {
        // A produced Binary is sent fragment by fragment while it is produced;
        // a large Binary goes out from where it lies.
        MessageCodec::encode(message, m_library, frames);
        frames.finish();
        return true;
    } catch (const std::exception &e) {
        if (ok) {
            // The answer could not be made (a producer failed half-way): the
            // client drops what came of it and gets the error instead.
            const auto *rpc = dynamic_cast<const RpcError *>(&e);
            const QByteArray exception = MessageCodec::encode(
                Message::exception(message.streamId, rpc ? rpc->kind() : RpcError::Kind::ServerError,
                                   rpc ? rpc->message() : QString::fromUtf8(e.what()), QStringLiteral("Exception")));
            try {
                if (frames.started())
                    frames.abort();
                FrameWriter::write(message.streamId, exception, frameSink(ok));
            } catch (const RpcError &failed) {
                qCWarning(lcRpc).noquote() << QStringLiteral("the error answer could not be sent:") << failed.message();
            }
        }
    }
    if (!ok)
        close(QStringLiteral("send failed"));
    return ok;
}

bool ServerConnection::pushEvent(const QByteArray &body)
{
    bool over = false;
    bool schedule = false;
    {
        std::lock_guard lock(m_queueMutex);
        if (m_closing)
            return false;
        over = static_cast<int>(m_queue.size()) >= m_bound.maxEvents || m_queuedBytes + body.size() > m_bound.maxBytes;
        if (!over) {
            m_queue.push_back(body);
            m_queuedBytes += body.size();
            // Handed over once: later events join the queue the sender is emptying.
            if (m_sender && !m_scheduled)
                schedule = m_scheduled = true;
        }
    }
    if (over) {
        // The client does not read its events: cut it off rather than let the queue grow.
        close(QStringLiteral("event queue over its bound of %1 events or %2 bytes").arg(m_bound.maxEvents).arg(m_bound.maxBytes));
        return false;
    }
    if (schedule)
        m_sender->schedule(shared_from_this());
    return true;
}

void ServerConnection::close(const QString &reason)
{
    {
        std::lock_guard lock(m_queueMutex);
        m_closing = true;
        // Nobody will send them: the queue's memory goes now.
        std::deque<QByteArray>().swap(m_queue);
        m_queuedBytes = 0;
    }
    {
        std::lock_guard state(m_stateMutex);
        if (m_closeReason.isEmpty())
            m_closeReason = reason;
        if (!m_closeReason.isEmpty())
            m_closed.store(true, std::memory_order_release);
    }
    m_socket.shutdown();
}

void ServerConnection::dropScheduled()
{
    std::lock_guard lock(m_queueMutex);
    m_scheduled = false;
}

bool ServerConnection::finishPartialEvent()
{
    if (m_eventOutAt >= m_eventOut.size())
        return true;
    const bool ok = m_socket.sendAll(m_eventOut.constData() + m_eventOutAt, m_eventOut.size() - m_eventOutAt);
    m_eventOut.clear();
    m_eventOutAt = 0;
    return ok;
}

ServerConnection::EventProgress ServerConnection::sendQueuedEvents()
{
    // Enough per turn to send in bulk, few enough that other connections get theirs.
    constexpr int kBatch = 64;
    std::unique_lock send(m_sendMutex, std::try_to_lock);
    if (!send.owns_lock())
        return EventProgress::Busy;
    for (int taken = 0;;) {
        if (m_eventOutAt < m_eventOut.size()) {
            const qsizetype n = m_socket.sendNow(m_eventOut.constData() + m_eventOutAt, m_eventOut.size() - m_eventOutAt);
            if (n == TcpSocket::kWouldBlock)
                return EventProgress::Blocked;
            if (n <= 0) {
                m_eventOut.clear();
                m_eventOutAt = 0;
                close(QStringLiteral("send failed"));
                continue;  // the queue is closed now
            }
            m_eventOutAt += n;
            continue;
        }
        QByteArray body;
        quint32 stream;
        {
            std::lock_guard lock(m_queueMutex);
            if (m_closing || m_queue.empty()) {
                m_scheduled = false;
                return EventProgress::Done;
            }
            if (taken == kBatch)
                return EventProgress::More;
            body = std::move(m_queue.front());
            m_queue.pop_front();
            m_queuedBytes -= body.size();
            stream = m_nextEventStream;
            m_nextEventStream = protocol::kServerStreamBit | ((m_nextEventStream + 1) & ~protocol::kServerStreamBit);
            if (m_nextEventStream == protocol::kServerStreamBit)
                m_nextEventStream |= 1;
        }
        ++taken;
        m_eventOut.clear();
        m_eventOutAt = 0;
        FrameWriter::write(stream, body, [this](const OutFrame &frame) { frame.appendTo(m_eventOut); });
    }
}

} // namespace zelkor::rpc
