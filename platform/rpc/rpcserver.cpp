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
    m_eventSender = std::make_unique<EventSender>();
    m_pool = std::make_unique<WorkerPool>(m_settings.workerThreads, [this](void *key) { onReadable(key); });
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
        for (const auto &[key, c] : m_connections)
            live.push_back(c);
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
        for (const auto &[key, c] : m_connections)
            live.push_back(c);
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
    for (const auto &[key, c] : m_connections) {
        if (c->sessionId().compare(sessionId, Qt::CaseInsensitive) == 0) {
            c->close(QStringLiteral("cut off by the server"));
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
        {
            std::lock_guard lock(m_mutex);
            m_connections.emplace(connection.get(), connection);
        }
        issueSession(connection);
        connection->start(m_eventSender.get());
        m_pool->watch(connection->fd(), connection.get());
    }
}

void RpcServer::issueSession(const ConnectionPtr &connection)
{
    const auto session = m_sessions.create(std::weak_ptr<EventTarget>(connection));
    connection->setSessionId(session->id());
    Message welcome;
    welcome.kind = protocol::MessageKind::Welcome;
    welcome.streamId = protocol::kServerStreamBit;
    welcome.sessionId = session->id();
    connection->send(welcome);
}

void RpcServer::onReadable(void *key)
{
    // The socket is watched one-shot and only the worker it woke ends its
    // connection, so the connection is alive (and in m_connections) here.
    readAndServe(static_cast<ServerConnection *>(key)->shared_from_this());
}

void RpcServer::readAndServe(const ConnectionPtr &connection)
{
    if (connection->hasEnded())
        return;  // resumed after its end
    const int limit = connection->room(m_settings.maxRequestsInFlight);
    std::vector<Message> requests;
    QString reason;
    if (!connection->readRequests(requests, &reason, limit)) {
        endConnection(connection, reason);
        return;
    }
    // Stopped at the limit: more requests may wait in the buffer, where no
    // socket readiness would announce them.
    const bool atLimit = static_cast<int>(requests.size()) >= limit;
    // With its fill of unanswered requests the connection waits for answers
    // (serveAndRelease goes on); otherwise this worker goes on reading, or the
    // socket is watched again.
    if (connection->takeRequests(static_cast<int>(requests.size()), m_settings.maxRequestsInFlight)) {
        if (atLimit)
            m_pool->post([this, connection] { readAndServe(connection); });
        else
            m_pool->rearm(connection->fd(), connection.get());
    }
    if (requests.empty())
        return;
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
        m_connections.erase(connection.get());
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
        const QString sessionId = connection->sessionId();
        const std::shared_ptr<Session> session = m_sessions.find(sessionId);
        if (!session)
            throw RpcError(RpcError::Kind::SessionNotFound, QStringLiteral("Session %1 could not be found").arg(sessionId));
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
        // The answer is sent while the service object is still lent to this call.
        m_dispatcher.invoke(context, request.service, request.operation, request.values,
                            [&](std::vector<Value> &&outputs) {
                                reply.values = std::move(outputs);
                                connection->send(reply);
                            });
    } catch (const RpcError &e) {
        connection->send(Message::exception(request.streamId, e.kind(), e.message(), e.className()));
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
