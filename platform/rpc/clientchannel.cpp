// ClientChannel: synchronous calls over one connection; callers read their own answers.
#include "platform/rpc/clientchannel.h"

#include "platform/rpc/framereader.h"
#include "platform/rpc/framewriter.h"
#include "platform/rpc/messagecodec.h"
#include "platform/rpc/rpclog.h"
#include "platform/rpc/spinwait.h"
#include "platform/rpc/streamedanswer.h"
#include "platform/rpc/wirebytes.h"

#include <QPointer>

#include <optional>

#include <chrono>
#include <vector>

namespace zelkor::rpc {

namespace {

// What a call hears of a connection that broke, with why it broke.
QString brokenText(const QString &reason)
{
    return QStringLiteral("与应用服务器的连接已断开：%1").arg(reason);
}

} // namespace

struct ClientChannel::Pending {
    bool finished = false;  // guarded by the channel's mutex
    Message reply;
    // An answer taken piece by piece: the fragments its reader handed over,
    // for the caller to decode on its own thread (guarded by the channel's mutex).
    struct Piece {
        QByteArray bytes;
        bool more = false;
        bool aborted = false;
    };
    bool streamed = false;
    std::vector<Piece> pieces;  // a deque would allocate for every call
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
    bool reading = false;  // a thread is reading the socket
    int callers = 0;       // calls waiting for their answers
    // How long the last answer took: a caller polls before sleeping only while
    // answers come quickly (a busy server answers late, and then polling only
    // takes CPU from others).
    std::chrono::microseconds lastAnswer {0};
    // Answers handed over, the reading given up, the welcome, the end.
    std::condition_variable changed;
    // The reader thread's own: callers do not wake it after every call.
    std::condition_variable readerWake;
    // Only the thread that is reading touches these.
    FrameReader frames {clientLimits()};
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
    m_alphabetical.store(library, std::memory_order_release);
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
        connection->changed.notify_all();
        connection->readerWake.notify_all();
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
    const auto started = Clock::now();
    TcpSocket socket = TcpSocket::connectTo(settings.host, settings.port, settings.connectTimeoutMs, &error);
    if (!socket.isValid()) {
        if (error == TcpSocket::connectTimedOut())
            throw RpcError(RpcError::Kind::Timeout,
                           QStringLiteral("连接应用服务器 %1:%2 超时").arg(settings.host).arg(settings.port));
        throw RpcError(RpcError::Kind::NoConnection,
                       QStringLiteral("无法连接应用服务器 %1:%2：%3").arg(settings.host).arg(settings.port).arg(error));
    }
    auto connection = std::make_shared<Connection>();
    connection->socket = std::move(socket);
    connection->frames = FrameReader(clientLimits(), [this, c = connection.get()](quint32 streamId) {
        return takesPieces(*c, streamId);
    });
    connection->reader = std::thread([this, connection] { readLoop(connection); });

    lock.lock();
    m_connection = connection;
    const auto deadline = started + std::chrono::milliseconds(settings.connectTimeoutMs);
    const bool welcomed = connection->changed.wait_until(lock, deadline, [&] { return connection->welcomed || connection->broken; });
    if (connection->welcomed && !connection->broken)
        return connection;
    const QString reason = connection->failure;
    lock.unlock();
    closeLocked();
    if (!welcomed)
        throw RpcError(RpcError::Kind::Timeout,
                       QStringLiteral("连接应用服务器 %1:%2 超时：服务器没有应答").arg(settings.host).arg(settings.port));
    throw RpcError(RpcError::Kind::NoConnection,
                   QStringLiteral("无法连接应用服务器 %1:%2：%3").arg(settings.host).arg(settings.port).arg(reason));
}

std::vector<Value> ClientChannel::call(const QString &library, const QString &service, const QString &operation,
                                       std::vector<Value> inputs, unsigned flags)
{
    return send(library, service, operation, std::move(inputs), flags, nullptr);
}

std::vector<Value> ClientChannel::callStreamed(const QString &library, const QString &service, const QString &operation,
                                               std::vector<Value> inputs, const BinaryChunkSink &sink)
{
    return send(library, service, operation, std::move(inputs), OperationFlag::None, &sink);
}

void ClientChannel::setFailureObserver(FailureObserver observer)
{
    std::lock_guard lock(m_mutex);
    m_failureObserver = std::move(observer);
}

void ClientChannel::setWriteIdSource(WriteIdSource source)
{
    std::lock_guard lock(m_mutex);
    m_writeIdSource = std::move(source);
}

QString ClientChannel::writeIdFor(const QString &operation, unsigned flags, const std::vector<Value> &inputs) const
{
    if (!(flags & OperationFlag::AppliedOnce))
        return QString();
    WriteIdSource source;
    {
        std::lock_guard lock(m_mutex);
        source = m_writeIdSource;
    }
    if (!source)
        return QString();
    const bool named = !inputs.empty() && inputs.front().isString();
    return source(operation, named ? inputs.front().text() : QString());
}

// One request on its way, from its id to its answer.
struct ClientChannel::Call {
    quint32 id = 0;
    int timeoutMs = 0;
    Clock::time_point sentAt;
    Pending pending;  // registered with the connection while the call waits
    // An answer taken piece by piece: its reader, and the message once its last piece came.
    std::optional<StreamedAnswer> answer;
    bool streamEnded = false;
    Message streamedReply;

    bool answered() const { return pending.finished || streamEnded; }
    Message &reply() { return streamEnded ? streamedReply : pending.reply; }
};

std::vector<Value> ClientChannel::send(const QString &library, const QString &service, const QString &operation,
                                       std::vector<Value> inputs, unsigned flags, const BinaryChunkSink *sink)
{
    if (flags & OperationFlag::AppliedOnce) {
        Replay replay;
        {
            std::lock_guard lock(m_mutex);
            replay = m_replay;
        }
        if (replay) {
            if (std::optional<std::vector<Value>> settled = replay(service, operation, inputs))
                return std::move(*settled);
        }
    }
    // Asked once per call, before anything can fail: every write gets an id of its own.
    const QString writeId = writeIdFor(operation, flags, inputs);
    // Kept until the answer comes: a write whose answer is lost is sent again as it was.
    std::vector<Value> kept;
    if (!writeId.isEmpty())
        kept = inputs;
    bool delivered = false;
    try {
        requireSettled(service);
        return sendWith(library, service, operation, std::move(inputs), writeId, sink, &delivered);
    } catch (const RpcError &error) {
        const bool lost = error.kind() == RpcError::Kind::NoConnection || error.kind() == RpcError::Kind::Timeout;
        if (!delivered || writeId.isEmpty() || !lost) {
            reportFailure(error);
            throw;
        }
        {
            std::lock_guard lock(m_mutex);
            m_inDoubt.push_back(InDoubt{writeId, library, service, operation, std::move(kept), {}});
        }
        qCWarning(lcRpc) << "the answer to" << service << operation << "was lost: the write is in doubt";
        RpcError inDoubt = error;
        inDoubt.setWriteInDoubt(writeId);
        reportFailure(inDoubt);
        throw inDoubt;
    }
}

void ClientChannel::requireSettled(const QString &service) const
{
    std::lock_guard lock(m_mutex);
    if (m_inDoubt.empty() || m_servicesBeforeSettling.contains(service))
        return;
    throw RpcError(RpcError::Kind::NoConnection,
                   brokenText(QStringLiteral("已发出的保存没有收到应答，须重新登录后确认其结果")));
}

std::vector<Value> ClientChannel::sendWith(const QString &library, const QString &service, const QString &operation,
                                           std::vector<Value> inputs, const QString &writeId,
                                           const BinaryChunkSink *sink, bool *delivered)
{
    const std::shared_ptr<Connection> connection = ensureOpen();
    const ServiceLibrary *alphabetical = alphabeticalLibrary();
    bool sent = true;
    FrameWriter frames(0, [&](const OutFrame &frame) {
        std::lock_guard lock(connection->sendMutex);
        sent = sent && frame.sendTo(connection->socket);
    });
    encodeRequest(library, service, operation, std::move(inputs), writeId, alphabetical, frames);
    Call call;
    call.pending.streamed = sink != nullptr;
    enlist(*connection, call);
    frames.setStreamId(call.id);
    frames.finish();
    if (!sent)
        connection->socket.shutdown();  // whoever reads notices and fails every pending call
    *delivered = sent;
    call.sentAt = Clock::now();
    if (sink)
        call.answer.emplace(clientLimits(), alphabetical, *sink);
    awaitAnswer(*connection, call);
    if (!call.answered()) {
        qCWarning(lcRpc) << "no answer to" << service << operation << "within" << call.timeoutMs << "ms";
        throw RpcError(RpcError::Kind::Timeout,
                       QStringLiteral("应用服务器在 %1 秒内没有应答").arg(double(call.timeoutMs) / 1000.0));
    }
    return resultOf(call, sink);
}

void ClientChannel::whenSettled(const QString &writeId, Settler settler)
{
    std::lock_guard lock(m_mutex);
    for (InDoubt &write : m_inDoubt) {
        if (write.writeId == writeId)
            write.settler = std::move(settler);
    }
}

bool ClientChannel::hasWritesInDoubt() const
{
    std::lock_guard lock(m_mutex);
    return !m_inDoubt.empty();
}

void ClientChannel::settleWritesInDoubt(const Answered &answered)
{
    for (;;) {
        InDoubt write;
        {
            std::lock_guard lock(m_mutex);
            if (m_inDoubt.empty())
                return;
            write = m_inDoubt.front();
        }
        std::vector<Value> answer;
        bool delivered = false;
        bool stored = true;
        try {
            answer = sendWith(write.library, write.service, write.operation, write.values, write.writeId, nullptr,
                              &delivered);
        } catch (const RpcError &error) {
            const bool unsettled = error.kind() == RpcError::Kind::NoConnection
                || error.kind() == RpcError::Kind::Timeout || error.kind() == RpcError::Kind::SessionNotFound;
            if (unsettled) {
                reportFailure(error);
                throw;
            }
            // Refused or failed: the server applied nothing and kept no id.
            qCWarning(lcRpc) << "a write in doubt was refused when sent again:" << error.message();
            stored = false;
        }
        {
            std::lock_guard lock(m_mutex);
            if (!m_inDoubt.empty() && m_inDoubt.front().writeId == write.writeId) {
                write.settler = std::move(m_inDoubt.front().settler);
                m_inDoubt.erase(m_inDoubt.begin());
            }
        }
        if (!stored)
            continue;
        if (answered)
            answered(write.service, write.operation, write.values, answer);
        if (write.settler) {
            try {
                write.settler(answer);
            } catch (const std::exception &e) {
                // The write is stored all the same; whoever sent it reads it again.
                qCWarning(lcRpc) << "the answer of a settled write could not be taken:" << e.what();
            }
        }
    }
}

void ClientChannel::dropWritesInDoubt()
{
    std::lock_guard lock(m_mutex);
    m_inDoubt.clear();
}

void ClientChannel::setReplay(Replay replay)
{
    std::lock_guard lock(m_mutex);
    m_replay = std::move(replay);
}

void ClientChannel::setServicesBeforeSettling(const QStringList &services)
{
    std::lock_guard lock(m_mutex);
    m_servicesBeforeSettling = services;
}

void ClientChannel::encodeRequest(const QString &library, const QString &service, const QString &operation,
                                  std::vector<Value> inputs, const QString &writeId, const ServiceLibrary *alphabetical,
                                  FrameWriter &frames)
{
    Message request;
    request.library = library;
    request.service = service;
    request.operation = operation;
    request.values = std::move(inputs);
    request.writeId = writeId;
    request.options = alphabetical ? protocol::kOptionAlphabeticalFields : 0;
    // Large Binary values stay where they are until the socket takes them.
    MessageCodec::encode(request, alphabetical, frames);
    // The server would close the connection (and end the session) on a request over its cap.
    if (static_cast<quint64>(frames.queued()) > serverLimits().maxMessageBytes)
        throw RpcError(RpcError::Kind::BadRequest, QStringLiteral("要发送的数据（%1.%2）有 %3 字节，超过了上限 %4 字节")
                                                       .arg(service, operation)
                                                       .arg(frames.queued())
                                                       .arg(serverLimits().maxMessageBytes));
}

void ClientChannel::enlist(Connection &connection, Call &call)
{
    std::lock_guard lock(m_mutex);
    if (connection.broken)
        throw RpcError(RpcError::Kind::NoConnection, brokenText(connection.failure));
    call.id = m_nextRequest;
    m_nextRequest = m_nextRequest + 1 >= protocol::kServerStreamBit ? 1 : m_nextRequest + 1;
    connection.pending.emplace(call.id, &call.pending);
    ++connection.callers;
    call.timeoutMs = m_settings.requestTimeoutMs;
}

namespace {
constexpr std::chrono::microseconds kPollWhileAnswersWithin {1000};
} // namespace

void ClientChannel::awaitAnswer(Connection &connection, Call &call)
{
    const auto deadline = call.sentAt + std::chrono::milliseconds(call.timeoutMs);
    std::unique_lock lock(m_mutex);
    // Polling pays while answers come back about as fast as a thread wakes up.
    // Under many concurrent callers an answer waits its turn for a worker and
    // takes a few times the polling time; a caller that then gave up polling
    // would sleep on every call and be woken across CPUs, which made the
    // answers slower still and kept it sleeping (the 32-client throughput sat
    // at a fifth of raw TCP). So only answers slower than a millisecond, where
    // the polled time is lost, stop the polling.
    const bool spin = connection.lastAnswer < kPollWhileAnswersWithin;
    while (!call.answered()) {
        if (!call.pending.pieces.empty()) {
            try {
                decodePieces(lock, call);
            } catch (...) {
                // The rest of this answer is dropped as it arrives.
                leave(connection, call);
                throw;
            }
            continue;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            break;
        readOrWait(lock, connection, deadline, static_cast<int>(std::min<qint64>(left, 1 << 30)), spin);
    }
    leave(connection, call);
}

void ClientChannel::decodePieces(std::unique_lock<std::mutex> &lock, Call &call)
{
    std::vector<Pending::Piece> pieces;
    pieces.swap(call.pending.pieces);
    lock.unlock();
    try {
        for (Pending::Piece &piece : pieces) {
            if (piece.aborted) {
                call.answer->reset();  // the server's exception follows
                continue;
            }
            call.answer->feed(piece.bytes);
            piece.bytes = QByteArray();
            if (!piece.more) {
                call.streamedReply = call.answer->finish();
                call.streamEnded = true;
            }
        }
    } catch (...) {
        lock.lock();
        throw;
    }
    lock.lock();
}

void ClientChannel::readOrWait(std::unique_lock<std::mutex> &lock, Connection &connection,
                               Clock::time_point deadline, int waitMs, bool spin)
{
    if (connection.reading || connection.broken) {
        connection.changed.wait_until(lock, deadline);
        return;
    }
    // Nobody reads: this caller does, so its answer wakes it directly.
    connection.reading = true;
    lock.unlock();
    readOnce(connection, waitMs, spin);
    lock.lock();
    connection.reading = false;
    connection.changed.notify_all();
}

void ClientChannel::leave(Connection &connection, Call &call)
{
    --connection.callers;
    connection.changed.notify_all();
    connection.lastAnswer = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - call.sentAt);
    if (!call.pending.finished)
        connection.pending.erase(call.id);
}

std::vector<Value> ClientChannel::resultOf(Call &call, const BinaryChunkSink *sink)
{
    Message &reply = call.reply();
    if (reply.kind == protocol::MessageKind::Exception)
        throw reply.error();
    if (sink && !call.streamEnded && !reply.values.empty() && reply.values[0].type() == ValueType::Binary
        && !reply.values[0].isProducer()) {
        // A short answer came in one frame: its Binary goes to the sink whole.
        const QByteArray bytes = reply.values[0].bytes();
        reply.values[0] = Value::binary(QByteArray());
        if (!bytes.isEmpty())
            (*sink)(bytes);
    }
    return std::move(reply.values);
}

void ClientChannel::reportFailure(const RpcError &error)
{
    FailureObserver observer;
    {
        std::lock_guard lock(m_mutex);
        observer = m_failureObserver;
    }
    if (observer)
        observer(error);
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
        connection.changed.notify_all();
        return;
    }
    const auto it = connection.pending.find(message.streamId);
    if (it == connection.pending.end())
        return;  // its caller timed out already
    it->second->reply = std::move(message);
    it->second->finished = true;
    connection.pending.erase(it);
    connection.changed.notify_all();
}

bool ClientChannel::takesPieces(Connection &connection, quint32 streamId) const
{
    std::lock_guard lock(m_mutex);
    const auto it = connection.pending.find(streamId);
    return it != connection.pending.end() && it->second->streamed;
}

void ClientChannel::handleFragment(Connection &connection, QByteArray &&bytes, quint32 streamId, bool more, bool aborted)
{
    std::lock_guard lock(m_mutex);
    const auto it = connection.pending.find(streamId);
    if (it == connection.pending.end())
        return;  // its caller gave up: the rest of the answer is dropped
    it->second->pieces.push_back(Pending::Piece{std::move(bytes), more, aborted});
    connection.changed.notify_all();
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
            pending->reply = Message::exception(id, RpcError::Kind::NoConnection, brokenText(reason));
            pending->finished = true;
        }
        connection.pending.clear();
        connection.changed.notify_all();
        connection.readerWake.notify_all();
    }
    if (!closing)
        QMetaObject::invokeMethod(this, [this, reason] { emit disconnected(reason); }, Qt::QueuedConnection);
}

const ServiceLibrary *ClientChannel::alphabeticalLibrary() const
{
    return m_alphabetical.load(std::memory_order_acquire);
}

bool ClientChannel::readOnce(Connection &connection, int waitMs, bool spin)
{
    // A caller polls briefly before it sleeps (spinwait.h).
    const auto spinUntil = Clock::now() + (spin && waitMs > 0 ? spinTime() : std::chrono::microseconds(0));
    // Straight into the frame reader: a stored payload lands where its message is joined.
    const FrameReader::Space room = connection.frames.space();
    qsizetype n;
    for (;;) {
        n = connection.socket.receiveNow(room.data, room.size);
        if (n != TcpSocket::kWouldBlock || Clock::now() >= spinUntil)
            break;
        std::this_thread::yield();  // a busy machine may need this core for the server
    }
    if (n == TcpSocket::kWouldBlock && waitMs > 0 && connection.socket.waitReadable(waitMs))
        n = connection.socket.receiveNow(room.data, room.size);
    if (n == TcpSocket::kWouldBlock)
        return true;
    if (n <= 0) {
        fail(connection, n == 0 ? QStringLiteral("服务器关闭了连接") : QStringLiteral("连接中断"));
        return false;
    }
    try {
        connection.frames.received(n);
        while (auto body = connection.frames.next()) {
            if (body->fragment) {
                handleFragment(connection, std::move(body->bytes), body->streamId, body->more, body->aborted);
                continue;
            }
            Message message = MessageCodec::decode(std::move(body->bytes), clientLimits(), alphabeticalLibrary());
            message.streamId = body->streamId;
            if (message.kind == protocol::MessageKind::Request)
                ByteReader::fail(QStringLiteral("the server sent a request"));
            handle(connection, std::move(message));
        }
    } catch (const RpcError &e) {
        connection.socket.shutdown();
        qCWarning(lcRpc) << "bad bytes from the server:" << e.message();
        fail(connection, QStringLiteral("服务器发来的数据无法识别"));
        return false;
    }
    return true;
}

void ClientChannel::readLoop(std::shared_ptr<Connection> connection)
{
    // Reads while no call waits: the welcome, and events between calls.
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            // Callers read while they wait; this thread looks again now and then
            // rather than being woken at the end of every call.
            while (!connection->broken && !connection->closing && (connection->reading || connection->callers > 0))
                connection->readerWake.wait_for(lock, std::chrono::milliseconds(10));
            if (connection->broken || connection->closing)
                return;
        }
        connection->socket.waitReadable(-1);
        {
            std::lock_guard lock(m_mutex);
            if (connection->broken || connection->closing)
                return;
            if (connection->reading || connection->callers > 0)
                continue;  // a caller reads these bytes
            connection->reading = true;
        }
        const bool alive = readOnce(*connection, 0, false);
        std::lock_guard lock(m_mutex);
        connection->reading = false;
        connection->changed.notify_all();
        if (!alive)
            return;
    }
}

} // namespace zelkor::rpc
