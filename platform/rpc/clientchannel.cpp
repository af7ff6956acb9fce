// ClientChannel: synchronous calls over one connection with a reader thread.
#include "platform/rpc/clientchannel.h"

#include "platform/rpc/framereader.h"
#include "platform/rpc/framewriter.h"
#include "platform/rpc/messagecodec.h"
#include "platform/rpc/spinwait.h"

#include <QPointer>

#include <atomic>
#include <chrono>

namespace zelkor::rpc {

struct ClientChannel::Pending {
    std::condition_variable done;
    std::atomic<bool> finished {false};
    Message reply;
};

struct ClientChannel::Connection {
    TcpSocket socket;
    std::thread reader;
    std::mutex sendMutex;
    // Guarded by the channel's mutex:
    QString sessionId;
    bool welcomed = false;
    bool broken = false;
    bool closing = false;  // closed by this side: no disconnected() signal
    QString failure;
    std::map<quint32, Pending *> pending;
    std::condition_variable welcome;
};

ClientChannel::ClientChannel(QObject *parent) : QObject(parent) {}

ClientChannel::~ClientChannel() { close(); }

ChannelSettings ClientChannel::settings() const
{
    std::lock_guard lock(m_mutex);
    return m_settings;
}

void ClientChannel::setSettings(const ChannelSettings &settings)
{
    std::lock_guard lock(m_mutex);
    m_settings = settings;
}

void ClientChannel::setAlphabeticalFields(const ServiceLibrary *library)
{
    std::lock_guard lock(m_mutex);
    m_alphabetical = library;
}

bool ClientChannel::isOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_connection && !m_connection->broken;
}

QString ClientChannel::sessionId() const
{
    std::lock_guard lock(m_mutex);
    return m_connection && !m_connection->broken ? m_connection->sessionId : QString();
}

void ClientChannel::open()
{
    ensureOpen();
}

void ClientChannel::close()
{
    std::lock_guard opening(m_openMutex);
    closeLocked();
}

void ClientChannel::closeLocked()
{
    std::shared_ptr<Connection> connection;
    {
        std::lock_guard lock(m_mutex);
        connection.swap(m_connection);
    }
    if (!connection)
        return;
    {
        std::lock_guard lock(m_mutex);
        connection->closing = true;
    }
    connection->socket.shutdown();
    if (connection->reader.joinable())
        connection->reader.join();
}

std::shared_ptr<ClientChannel::Connection> ClientChannel::ensureOpen()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_connection && !m_connection->broken)
            return m_connection;
    }
    std::lock_guard opening(m_openMutex);
    std::unique_lock lock(m_mutex);
    if (m_connection && !m_connection->broken)
        return m_connection;
    std::shared_ptr<Connection> old = std::move(m_connection);
    const ChannelSettings settings = m_settings;
    lock.unlock();
    if (old) {
        old->socket.shutdown();
        if (old->reader.joinable())
            old->reader.join();
    }

    QString error;
    const auto started = std::chrono::steady_clock::now();
    TcpSocket socket = TcpSocket::connectTo(settings.host, settings.port, settings.connectTimeoutMs, &error);
    if (!socket.isValid()) {
        const auto kind = error.startsWith(QLatin1String("Timeout")) ? RpcError::Kind::Timeout : RpcError::Kind::NoConnection;
        const QString prefix = kind == RpcError::Kind::Timeout ? QStringLiteral("Timeout: ") : QString();
        throw RpcError(kind, QStringLiteral("%1No connection to the server %2:%3 (%4)")
                                 .arg(prefix, settings.host).arg(settings.port).arg(error));
    }
    auto connection = std::make_shared<Connection>();
    connection->socket = std::move(socket);
    connection->reader = std::thread([this, connection] { readLoop(connection); });

    lock.lock();
    m_connection = connection;
    const auto deadline = started + std::chrono::milliseconds(settings.connectTimeoutMs);
    const bool welcomed = connection->welcome.wait_until(lock, deadline, [&] { return connection->welcomed || connection->broken; });
    if (connection->welcomed && !connection->broken)
        return connection;
    const QString reason = welcomed ? connection->failure : QStringLiteral("no welcome from the server");
    lock.unlock();
    closeLocked();
    throw RpcError(welcomed ? RpcError::Kind::NoConnection : RpcError::Kind::Timeout,
                   QStringLiteral("%1No connection to the server %2:%3 (%4)")
                       .arg(welcomed ? QString() : QStringLiteral("Timeout: "), settings.host)
                       .arg(settings.port)
                       .arg(reason));
}

std::vector<Value> ClientChannel::call(const QString &library, const QString &service, const QString &operation,
                                       std::vector<Value> inputs)
{
    try {
        return send(library, service, operation, std::move(inputs));
    } catch (const RpcError &error) {
        FailureObserver observer;
        {
            std::lock_guard lock(m_mutex);
            observer = m_failureObserver;
        }
        if (observer)
            observer(error);
        throw;
    }
}

void ClientChannel::setFailureObserver(FailureObserver observer)
{
    std::lock_guard lock(m_mutex);
    m_failureObserver = std::move(observer);
}

std::vector<Value> ClientChannel::send(const QString &library, const QString &service, const QString &operation,
                                       std::vector<Value> inputs)
{
    const std::shared_ptr<Connection> connection = ensureOpen();
    Message request;
    request.library = library;
    request.service = service;
    request.operation = operation;
    request.values = std::move(inputs);
    const ServiceLibrary *alphabetical;
    {
        std::lock_guard lock(m_mutex);
        alphabetical = m_alphabetical;
    }
    request.options = alphabetical ? protocol::kOptionAlphabeticalFields : 0;
    const QByteArray body = MessageCodec::encode(request, alphabetical);

    Pending pending;
    quint32 id;
    int timeoutMs;
    {
        std::lock_guard lock(m_mutex);
        if (connection->broken)
            throw RpcError(RpcError::Kind::NoConnection, QStringLiteral("No connection: %1").arg(connection->failure));
        id = m_nextRequest;
        m_nextRequest = m_nextRequest + 1 >= protocol::kServerStreamBit ? 1 : m_nextRequest + 1;
        connection->pending.emplace(id, &pending);
        timeoutMs = m_settings.requestTimeoutMs;
    }
    bool sent = true;
    FrameWriter::write(id, body, [&](const QByteArray &frame) {
        std::lock_guard lock(connection->sendMutex);
        sent = sent && connection->socket.sendAll(frame.constData(), frame.size());
    });
    if (!sent)
        connection->socket.shutdown();  // the reader notices and fails every pending call

    spinUntil([&] { return pending.finished.load(std::memory_order_acquire); });
    std::unique_lock lock(m_mutex);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    if (!pending.done.wait_until(lock, deadline, [&] { return pending.finished.load(); })) {
        connection->pending.erase(id);
        throw RpcError(RpcError::Kind::Timeout,
                       QStringLiteral("Timeout: no answer to %1.%2 within %3 ms").arg(service, operation).arg(timeoutMs));
    }
    Message &reply = pending.reply;
    if (reply.kind == protocol::MessageKind::Exception)
        throw RpcError(reply.errorKind, reply.errorMessage, reply.className);
    return std::move(reply.values);
}

void ClientChannel::handle(Connection &connection, Message &&message)
{
    using protocol::MessageKind;
    if (message.kind == MessageKind::Event) {
        QMetaObject::invokeMethod(this, [this, event = std::move(message)] { emit eventReceived(event); },
                                  Qt::QueuedConnection);
        return;
    }
    std::lock_guard lock(m_mutex);
    if (message.kind == MessageKind::Welcome) {
        connection.sessionId = message.sessionId;
        connection.welcomed = true;
        connection.welcome.notify_all();
        return;
    }
    const auto it = connection.pending.find(message.streamId);
    if (it == connection.pending.end())
        return;  // its caller timed out already
    it->second->reply = std::move(message);
    it->second->finished.store(true, std::memory_order_release);
    it->second->done.notify_one();
    connection.pending.erase(it);
}

void ClientChannel::fail(Connection &connection, const QString &reason)
{
    bool closing;
    {
        std::lock_guard lock(m_mutex);
        closing = connection.closing;
        connection.broken = true;
        connection.failure = reason;
        for (auto &[id, pending] : connection.pending) {
            pending->reply = Message::exception(id, RpcError::Kind::NoConnection,
                                                QStringLiteral("No connection: %1").arg(reason));
            pending->finished = true;
            pending->done.notify_one();
        }
        connection.pending.clear();
        connection.welcome.notify_all();
    }
    if (!closing)
        QMetaObject::invokeMethod(this, [this, reason] { emit disconnected(reason); }, Qt::QueuedConnection);
}

const ServiceLibrary *ClientChannel::alphabeticalLibrary() const
{
    std::lock_guard lock(m_mutex);
    return m_alphabetical;
}

void ClientChannel::readLoop(std::shared_ptr<Connection> connection)
{
    const Limits limits = clientLimits();
    FrameReader frames(limits);
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    for (;;) {
        const qsizetype n = connection->socket.receive(buffer.data(), buffer.size());
        if (n <= 0) {
            fail(*connection, n == 0 ? QStringLiteral("the server closed the connection") : QStringLiteral("the connection broke"));
            return;
        }
        try {
            frames.feed(buffer.constData(), n);
            while (auto body = frames.next()) {
                Message message = MessageCodec::decode(body->bytes, limits, alphabeticalLibrary());
                message.streamId = body->streamId;
                if (message.kind == protocol::MessageKind::Request)
                    ByteReader::fail(QStringLiteral("the server sent a request"));
                handle(*connection, std::move(message));
            }
        } catch (const RpcError &e) {
            connection->socket.shutdown();
            fail(*connection, QStringLiteral("bad bytes from the server: %1").arg(e.message()));
            return;
        }
    }
}

} // namespace zelkor::rpc
