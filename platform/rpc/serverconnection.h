#pragma once
// ServerConnection: one client's TCP connection on the server: a reader thread
// that frames and decodes requests, a writer thread that sends the pushed
// events in order from a bounded queue, and a send lock under which workers
// write their answers frame by frame (so events may pass between the fragments
// of a large answer). The connection owns its session id; it is the session's
// event target.

#include "platform/rpc/eventtarget.h"
#include "platform/rpc/framewriter.h"
#include "platform/rpc/limits.h"
#include "platform/rpc/message.h"
#include "platform/rpc/tcpsocket.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace zelkor::rpc {

class ServiceLibrary;

struct QueueBound {
    int maxEvents = 10000;
    qint64 maxBytes = 64ll << 20;
};

class ServerConnection : public EventTarget, public std::enable_shared_from_this<ServerConnection>
{
public:
    using RequestHandler = std::function<void(const std::shared_ptr<ServerConnection> &, Message &&)>;
    using ClosedHandler = std::function<void(const std::shared_ptr<ServerConnection> &, const QString &reason)>;

    // library: for messages in alphabetical field order (null: strict order only).
    ServerConnection(TcpSocket socket, const Limits &limits, QueueBound bound, const ServiceLibrary *library = nullptr);
    ~ServerConnection() override;

    // Starts the threads; onClosed runs once, on the reader thread, when the connection ends.
    void start(RequestHandler onRequest, ClosedHandler onClosed);

    QString sessionId() const;
    void setSessionId(const QString &id);
    const QString &peerAddress() const { return m_peer; }

    // Sends a message (fragmented, compressed); false when the connection is gone.
    bool send(const Message &message);
    bool pushEvent(const QByteArray &body) override;
    // Closes the connection with a logged reason; the reader thread then ends it.
    void close(const QString &reason);
    // Waits for the threads to end (after close).
    void join();

private:
    void readLoop(RequestHandler onRequest, ClosedHandler onClosed);
    void writeLoop();
    bool sendBody(quint32 streamId, const QByteArray &body);
    FrameWriter::Sink frameSink(bool &ok);
    QString readUntilClosed(const RequestHandler &onRequest);

    TcpSocket m_socket;
    const Limits m_limits;
    const QueueBound m_bound;
    const ServiceLibrary *m_library;
    const QString m_peer;

    mutable std::mutex m_stateMutex;
    QString m_sessionId;
    QString m_closeReason;

    std::mutex m_sendMutex;

    std::mutex m_queueMutex;
    std::condition_variable m_queueWake;
    std::deque<QByteArray> m_queue;
    qint64 m_queuedBytes = 0;
    bool m_closing = false;
    // Events use the server's stream ids after the welcome's own (kServerStreamBit).
    quint32 m_nextEventStream = protocol::kServerStreamBit | 1;

    std::thread m_reader;
    std::thread m_writer;
};

} // namespace zelkor::rpc
