#pragma once
// RpcServer: the TCP server of the binary channel.
//
// An accept thread takes connections; each gets a fresh session at once (sent
// to the client in a welcome) and a queue for its pushed events, which the
// server's one event sender thread empties without blocking (threads do not
// grow with connections; a client that stops reading holds up no other). A
// fixed pool of workers waits on the connections' sockets: the worker a socket
// wakes reads the complete requests, gives the reading back (bytes that came
// meanwhile are read first), and runs them through the dispatcher (the last
// one itself, the others on idle workers), always on the session of their own
// connection. Each socket is registered once, under the key of its slot in a
// fixed table (index and generation): a readiness that reaches a worker after
// its connection ended finds the slot emptied or reused and does nothing
// harmful. Between two posted tasks a worker looks at the sockets, so a
// connection with many requests at once does not keep another one unread. A
// connection with too many unanswered requests is not read until some are
// answered, so a client that sends faster than it is served waits in TCP flow
// control instead of filling the server's memory. When a connection ends (the client left, the
// bytes were bad, its event queue stayed over the bound, the server cut it
// off) the disconnect hook is told, then the session is deleted.

#include "platform/rpc/dispatcher.h"
#include "platform/rpc/eventrepository.h"
#include "platform/rpc/eventsender.h"
#include "platform/rpc/limits.h"
#include "platform/rpc/serverconnection.h"
#include "platform/rpc/sessionmanager.h"
#include "platform/rpc/tcpsocket.h"
#include "platform/rpc/workerpool.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zelkor::rpc {

struct ServerSettings {
    int workerThreads = 8;
    Limits limits = serverLimits();
    QueueBound queueBound;
    // Connections beyond this are closed as soon as they are accepted.
    int maxConnections = 1000;
    // Requests of one connection being served or waiting for a worker.
    int maxRequestsInFlight = 64;
};

class RpcServer
{
public:
    using DisconnectHook = std::function<void(const QString &sessionId, const QString &reason)>;

    RpcServer(Dispatcher &dispatcher, SessionManager &sessions, EventRepository *events = nullptr,
              ServerSettings settings = {});
    ~RpcServer();
    RpcServer(const RpcServer &) = delete;
    RpcServer &operator=(const RpcServer &) = delete;

    // Port 0 picks a free port. Returns the port; throws RpcError when it cannot listen.
    quint16 listen(const QString &host, quint16 port);
    void stop();

    void setDisconnectHook(DisconnectHook hook);
    // Closes the connection that holds this session (the operator cutting a client off).
    bool disconnectSession(const QString &sessionId);
    std::size_t connectionCount() const;

private:
    using ConnectionPtr = std::shared_ptr<ServerConnection>;

    void acceptLoop();
    void issueSession(const ConnectionPtr &connection);
    void onReadable(std::uint64_t key, bool hungUp);
    void readAndServe(const ConnectionPtr &connection);
    void serveAndRelease(const ConnectionPtr &connection, const Message &request);
    void endConnection(const ConnectionPtr &connection, const QString &reason);
    void serve(const ConnectionPtr &connection, const Message &request);
    std::vector<Value> platformCall(Session &session, const Message &request);
    void reapFinished();

    Dispatcher &m_dispatcher;
    SessionManager &m_sessions;
    EventRepository *m_events;
    const ServerSettings m_settings;
    std::unique_ptr<WorkerPool> m_pool;
    std::unique_ptr<EventSender> m_eventSender;
    TcpListener m_listener;
    std::thread m_acceptThread;

    // The watched connections by key: one slot per connection the cap allows.
    // A cache line each: workers on other connections do not share it.
    struct alignas(64) Slot {
        std::mutex mutex;
        quint32 generation = 0;
        ConnectionPtr connection;
    };
    std::unique_ptr<Slot[]> m_slots;
    std::size_t m_slotCount = 0;

    mutable std::mutex m_mutex;
    std::condition_variable m_connectionsChanged;
    // Each connection with the key of its slot.
    std::map<ServerConnection *, std::pair<ConnectionPtr, std::uint64_t>> m_connections;
    std::vector<std::size_t> m_freeSlots;
    std::vector<ConnectionPtr> m_finished;
    DisconnectHook m_disconnectHook;
    bool m_stopped = false;
};

} // namespace zelkor::rpc
