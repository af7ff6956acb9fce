// ServerConnection: framing, ordered event push and the bounded queue.
#include "platform/rpc/serverconnection.h"

#include "platform/rpc/framereader.h"
#include "platform/rpc/framewriter.h"
#include "platform/rpc/messagecodec.h"
#include "platform/rpc/rpclog.h"


namespace zelkor::rpc {

ServerConnection::ServerConnection(TcpSocket socket, const Limits &limits, QueueBound bound,
                                   const ServiceLibrary *library)
    : m_socket(std::move(socket)), m_limits(limits), m_bound(bound), m_library(library), m_peer(m_socket.peerAddress())
{
    // A client that stops reading must not hold a worker for long.
    m_socket.setSendTimeout(30000);
}

ServerConnection::~ServerConnection()
{
    close(QStringLiteral("server stopping"));
    join();
}

void ServerConnection::start(RequestHandler onRequest, ClosedHandler onClosed)
{
    m_writer = std::thread([this] { writeLoop(); });
    m_reader = std::thread([this, onRequest = std::move(onRequest), onClosed = std::move(onClosed)] {
        readLoop(onRequest, onClosed);
    });
}

QString ServerConnection::sessionId() const
{
    std::lock_guard lock(m_stateMutex);
    return m_sessionId;
}

void ServerConnection::setSessionId(const QString &id)
{
    std::lock_guard lock(m_stateMutex);
    m_sessionId = id;
}

FrameWriter::Sink ServerConnection::frameSink(bool &ok)
{
    // One frame at a time under the lock: other answers and events may pass
    // between the fragments of a large answer.
    return [this, &ok](const QByteArray &frame) {
        if (!ok)
            return;
        std::lock_guard lock(m_sendMutex);
        ok = m_socket.sendAll(frame.constData(), frame.size());
    };
}

bool ServerConnection::sendBody(quint32 streamId, const QByteArray &body)
{
    bool ok = true;
    FrameWriter::write(streamId, body, frameSink(ok));
    if (!ok)
        close(QStringLiteral("send failed"));
    return ok;
}

bool ServerConnection::send(const Message &message)
{
    bool ok = true;
    FrameWriter frames(message.streamId, frameSink(ok));
    QByteArray body;
    try {
        // A produced Binary is sent fragment by fragment while it is produced.
        body = MessageCodec::encode(message, m_library, [&frames](QByteArray &encoded) { frames.drain(encoded); });
    } catch (const std::exception &e) {
        if (frames.started())
            frames.abort();
        const auto *rpc = dynamic_cast<const RpcError *>(&e);
        return sendBody(message.streamId,
                        MessageCodec::encode(Message::exception(message.streamId,
                                                                rpc ? rpc->kind() : RpcError::Kind::ServerError,
                                                                rpc ? rpc->message() : QString::fromUtf8(e.what()),
                                                                QStringLiteral("Exception"))));
    }
    frames.finish(body);
    if (!ok)
        close(QStringLiteral("send failed"));
    return ok;
}

bool ServerConnection::pushEvent(const QByteArray &body)
{
    bool over = false;
    {
        std::lock_guard lock(m_queueMutex);
        if (m_closing)
            return false;
        over = static_cast<int>(m_queue.size()) >= m_bound.maxEvents || m_queuedBytes + body.size() > m_bound.maxBytes;
        if (!over) {
            m_queue.push_back(body);
            m_queuedBytes += body.size();
        }
    }
    if (over) {
        // The client does not read its events: cut it off rather than let the queue grow.
        close(QStringLiteral("event queue over its bound of %1 events or %2 bytes").arg(m_bound.maxEvents).arg(m_bound.maxBytes));
        return false;
    }
    m_queueWake.notify_one();
    return true;
}

void ServerConnection::close(const QString &reason)
{
    {
        std::lock_guard lock(m_queueMutex);
        m_closing = true;
    }
    {
        std::lock_guard state(m_stateMutex);
        if (m_closeReason.isEmpty())
            m_closeReason = reason;
    }
    m_queueWake.notify_all();
    m_socket.shutdown();
}

void ServerConnection::join()
{
    if (m_reader.joinable() && m_reader.get_id() != std::this_thread::get_id())
        m_reader.join();
    if (m_writer.joinable() && m_writer.get_id() != std::this_thread::get_id())
        m_writer.join();
}

void ServerConnection::writeLoop()
{
    for (;;) {
        QByteArray body;
        quint32 stream;
        {
            std::unique_lock lock(m_queueMutex);
            m_queueWake.wait(lock, [this] { return m_closing || !m_queue.empty(); });
            if (m_closing)
                return;
            body = std::move(m_queue.front());
            m_queue.pop_front();
            m_queuedBytes -= body.size();
            stream = m_nextEventStream;
            m_nextEventStream = protocol::kServerStreamBit | ((m_nextEventStream + 1) & ~protocol::kServerStreamBit);
            if (m_nextEventStream == protocol::kServerStreamBit)
                m_nextEventStream |= 1;
        }
        if (!sendBody(stream, body))
            return;
    }
}

QString ServerConnection::readUntilClosed(const RequestHandler &onRequest)
{
    FrameReader frames(m_limits);
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    const auto self = shared_from_this();
    for (;;) {
        const qsizetype n = m_socket.receive(buffer.data(), buffer.size());
        if (n <= 0)
            return n == 0 ? QStringLiteral("closed by the client") : QStringLiteral("receive failed");
        try {
            frames.feed(buffer.constData(), n);
            while (auto body = frames.next()) {
                Message message = MessageCodec::decode(body->bytes, m_limits, m_library);
                message.streamId = body->streamId;
                if (message.kind != protocol::MessageKind::Request)
                    return QStringLiteral("a client sent a message of kind %1").arg(static_cast<int>(message.kind));
                if (message.streamId & protocol::kServerStreamBit)
                    return QStringLiteral("request id %1 in the server's range").arg(message.streamId);
                onRequest(self, std::move(message));
            }
        } catch (const RpcError &e) {
            return QStringLiteral("bad bytes: %1").arg(e.message());
        }
    }
}

void ServerConnection::readLoop(RequestHandler onRequest, ClosedHandler onClosed)
{
    const QString reason = readUntilClosed(onRequest);
    close(reason);
    QString logged;
    {
        std::lock_guard state(m_stateMutex);
        logged = m_closeReason;
    }
    qCInfo(lcRpc).noquote() << QStringLiteral("connection %1 (%2) closed: %3").arg(m_peer, sessionId(), logged);
    if (m_writer.joinable())
        m_writer.join();
    onClosed(shared_from_this(), logged);
}

} // namespace zelkor::rpc
