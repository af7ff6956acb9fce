// RpcServer: accept, sessions per connection, dispatch on the worker pool.
#include "platform/rpc/rpcserver.h"

#include "platform/rpc/rpclog.h"

namespace zelkor::rpc {

RpcServer::RpcServer(Dispatcher &dispatcher, SessionManager &sessions, EventRepository *events,
                     ServerSettings settings)
    : m_dispatcher(dispatcher), m_sessions(sessions), m_events(events), m_settings(settings)
{
}

RpcServer::~RpcServer() { stop(); }

quint16 RpcServer::listen(const QString &host, quint16 port)
{
    QString error;
    const quint16 bound = m_listener.listen(host, port, &error);
    if (bound == 0)
        throw RpcError(RpcError::Kind::NoConnection, QStringLiteral("cannot listen on %1:%2: %3").arg(host).arg(port).arg(error));
    m_slotCount = static_cast<std::size_t>(std::max(1, m_settings.maxConnections));
    m_slots = std::make_unique<Slot[]>(m_slotCount);
    for (std::size_t i = m_slotCount; i > 0; --i)
        m_freeSlots.push_back(i - 1);
    m_eventSender = std::make_unique<EventSender>();
    m_pool = std::make_unique<WorkerPool>(m_settings.workerThreads, [this](std::uint64_t key, bool hungUp) { onReadable(key, hungUp); });
    m_acceptThread = std::thread([this] { acceptLoop(); });
    return bound;
}

void RpcServer::stop()
{
    m_listener.shutdown();
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    std::vector<ConnectionPtr> live;
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        for (const auto &[key, entry] : m_connections)
            live.push_back(entry.first);
    }
    // The workers see each connection close and end it, as for any other disconnect.
    for (const auto &c : live)
        c->close(QStringLiteral("server stopping"));
    {
        std::unique_lock lock(m_mutex);
        m_connectionsChanged.wait_for(lock, std::chrono::seconds(10), [this] { return m_connections.empty(); });
    }
    if (m_pool)
        m_pool->stop();
    // Connections no worker got to (every worker busy all that time) end here.
    {
        std::lock_guard lock(m_mutex);
        live.clear();
        for (const auto &[key, entry] : m_connections)
            live.push_back(entry.first);
    }
    for (const auto &c : live)
        endConnection(c, c->closeReason());
    reapFinished();
    // Every connection is closed: no event is handed over any more.
    if (m_eventSender)
        m_eventSender->stop();
}

void RpcServer::setDisconnectHook(DisconnectHook hook)
{
    std::lock_guard lock(m_mutex);
    m_disconnectHook = std::move(hook);
}

bool RpcServer::disconnectSession(const QString &sessionId)
{
    std::lock_guard lock(m_mutex);
    for (const auto &[key, entry] : m_connections) {
        if (entry.first->sessionId().compare(sessionId, Qt::CaseInsensitive) == 0) {
            entry.first->close(QStringLiteral("cut off by the server"));
            return true;
        }
    }
    return false;
}

std::size_t RpcServer::connectionCount() const
{
    std::lock_guard lock(m_mutex);
    return m_connections.size();
}

void RpcServer::reapFinished()
{
    std::vector<ConnectionPtr> finished;
    {
        std::lock_guard lock(m_mutex);
        finished.swap(m_finished);
    }
    // The last references to ended connections go here, on the accept thread, not on a worker.
    finished.clear();
}

void RpcServer::acceptLoop()
{
    for (;;) {
        TcpSocket socket = m_listener.accept();
        if (!socket.isValid())
            return;
        reapFinished();
        {
            std::lock_guard lock(m_mutex);
            if (m_stopped)
                return;
            if (static_cast<int>(m_connections.size()) >= m_settings.maxConnections) {
                qCWarning(lcRpc).noquote() << QStringLiteral("connection from %1 refused: already %2 connections")
                                                  .arg(socket.peerAddress())
                                                  .arg(m_connections.size());
                continue;
            }
        }
        auto connection = std::make_shared<ServerConnection>(std::move(socket), m_settings.limits, m_settings.queueBound,
                                                             &m_dispatcher.library());
        std::uint64_t key;
        {
            std::lock_guard lock(m_mutex);
            // Under the cap a slot is free: a connection's slot is given back when it ends.
            const std::size_t index = m_freeSlots.back();
            m_freeSlots.pop_back();
            Slot &slot = m_slots[index];
            std::lock_guard slotLock(slot.mutex);
            slot.connection = connection;
            key = (std::uint64_t(++slot.generation) << 32) | index;
            m_connections.emplace(connection.get(), std::pair {connection, key});
        }
        issueSession(connection);
        connection->start(m_eventSender.get());
        m_pool->watch(connection->fd(), key);
    }
}

void RpcServer::issueSession(const ConnectionPtr &connection)
{
    const auto session = m_sessions.create(std::weak_ptr<EventTarget>(connection));
    connection->setSession(session);
    Message welcome;
    welcome.kind = protocol::MessageKind::Welcome;
    welcome.streamId = protocol::kServerStreamBit;
    welcome.sessionId = session->id();
    connection->send(welcome);
}

void RpcServer::onReadable(std::uint64_t key, bool hungUp)
{
    const std::size_t index = key & 0xffffffffu;
    if (index >= m_slotCount)
        return;
    ConnectionPtr connection;
    {
        Slot &slot = m_slots[index];
        std::lock_guard lock(slot.mutex);
        // An older readiness of a connection that has ended since.
        if (slot.generation != quint32(key >> 32))
            return;
        connection = slot.connection;
    }
    if (!connection)
        return;
    // Told before the reading is claimed, so that whoever reads next reads to the end.
    if (hungUp)
        connection->noteHangUp();
    if (connection->claimReading())
        readAndServe(connection);
}

void RpcServer::readAndServe(const ConnectionPtr &connection)
{
    std::vector<Message> requests;
    for (;;) {
        if (connection->hasEnded())
            return;  // resumed after its end
        const int limit = connection->room(m_settings.maxRequestsInFlight);
        QString reason;
        bool drained = false;
        if (!connection->readRequests(requests, &reason, limit, &drained)) {
            endConnection(connection, reason);
            return;
        }
        // Stopped at the limit or at its share of bytes: more requests may wait in
        // the buffer or the socket, where no new readiness would announce them.
        const bool more = !drained || static_cast<int>(requests.size()) >= limit;
        // With its fill of unanswered requests the connection keeps its reading
        // and waits for answers (serveAndRelease goes on); otherwise reading goes
        // on after the other waiting work, or the reading is given back.
        bool readOn = false;
        if (connection->takeRequests(static_cast<int>(requests.size()), m_settings.maxRequestsInFlight)) {
            if (more)
                m_pool->post([this, connection] { readAndServe(connection); });
            else if (connection->releaseReading())
                readOn = true;  // bytes came while this worker read
        }
        if (requests.empty()) {
            // Nothing to run yet (a large message on its way): this worker reads on itself.
            if (readOn)
                continue;
            return;
        }
        if (readOn)
            m_pool->post([this, connection] { readAndServe(connection); });
        break;
    }
    // Requests that came together run side by side; the last one on this worker.
    for (std::size_t i = 0; i + 1 < requests.size(); ++i)
        m_pool->post([this, connection, request = std::move(requests[i])] { serveAndRelease(connection, request); });
    serveAndRelease(connection, requests.back());
}

void RpcServer::serveAndRelease(const ConnectionPtr &connection, const Message &request)
{
    serve(connection, request);
    // The connection has room again: go on reading, its buffered requests first.
    if (connection->releaseRequest(m_settings.maxRequestsInFlight))
        m_pool->post([this, connection] { readAndServe(connection); });
}

void RpcServer::endConnection(const ConnectionPtr &connection, const QString &reason)
{
    if (!connection->markEnded())
        return;
    m_pool->unwatch(connection->fd());
    connection->close(reason);
    const QString logged = connection->closeReason();
    const QString sessionId = connection->sessionId();
    qCInfo(lcRpc).noquote() << QStringLiteral("connection %1 (%2) closed: %3").arg(connection->peerAddress(), sessionId, logged);
    DisconnectHook hook;
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_connections.find(connection.get());
        if (it != m_connections.end()) {
            const std::size_t index = it->second.second & 0xffffffffu;
            {
                Slot &slot = m_slots[index];
                std::lock_guard slotLock(slot.mutex);
                slot.connection.reset();
                ++slot.generation;
            }
            m_freeSlots.push_back(index);
            m_connections.erase(it);
        }
        m_finished.push_back(connection);
        hook = m_disconnectHook;
    }
    if (hook)
        hook(sessionId, logged);
    m_sessions.remove(sessionId);
    m_connectionsChanged.notify_all();
}

void RpcServer::serve(const ConnectionPtr &connection, const Message &request)
{
    Message reply;
    reply.kind = protocol::MessageKind::Response;
    reply.streamId = request.streamId;
    reply.library = request.library;
    reply.service = request.service;
    reply.operation = request.operation + QStringLiteral("Response");
    reply.options = request.options;  // answered in the caller's field order
    try {
        // The connection's own session, without a lookup under the manager's lock.
        const std::shared_ptr<Session> session = connection->session();
        if (!session || session->hasEnded())
            throw RpcError(RpcError::Kind::SessionNotFound,
                           QStringLiteral("会话%1不存在：已结束，或应用服务器已重启").arg(connection->sessionId()));
        if (request.service == QLatin1String(protocol::kPlatformService)) {
            reply.values = platformCall(*session, request);
            connection->send(reply);
            return;
        }
        if (request.library != m_dispatcher.library().name())
            throw RpcError(RpcError::Kind::UnknownService, QStringLiteral("Unknown library \"%1\"").arg(request.library));
        CallContext context(session, connection->peerAddress(), &m_sessions, m_events, [this, connection] {
            m_sessions.remove(connection->sessionId());
            issueSession(connection);
        });
        context.setWriteId(request.writeId);
        context.setWriteDigest(request.writeDigest);
        // The answer is sent while the service object is still lent to this call.
        m_dispatcher.invoke(context, request.service, request.operation, request.values,
                            [&](std::vector<Value> &&outputs) {
                                reply.values = std::move(outputs);
                                connection->send(reply);
                            });
    } catch (const RpcError &e) {
        connection->send(Message::exception(request.streamId, e));
    }
}

std::vector<Value> RpcServer::platformCall(Session &session, const Message &request)
{
    const bool registering = request.operation == QLatin1String(protocol::kRegisterEventsOperation);
    if (!registering && request.operation != QLatin1String(protocol::kUnregisterEventsOperation))
        throw RpcError(RpcError::Kind::UnknownOperation,
                       QStringLiteral("Unknown operation \"%1\" of service \"%2\"").arg(request.operation, request.service));
    if (request.values.size() != 1 || request.values[0].type() != ValueType::Utf8String)
        throw RpcError(RpcError::Kind::BadRequest, QStringLiteral("%1 takes the sink's name").arg(request.operation));
    const QString sink = request.values[0].text();
    if (!m_dispatcher.library().findEventSink(sink))
        throw RpcError(RpcError::Kind::BadRequest, QStringLiteral("Unknown event sink \"%1\"").arg(sink));
    if (registering)
        session.registerSink(sink);
    else
        session.unregisterSink(sink);
    return {};
}

} // namespace zelkor::rpc
