#pragma once
// ClientChannel: the client's one persistent TCP connection to the server.
//
// call() writes the request from the calling thread and blocks that thread
// until the answer, an exception or the time-out: no nested event loop runs,
// so nothing else happens on a blocked user-interface thread. While it waits,
// the caller reads the socket itself unless another thread is reading it
// already (then it sleeps until its answer is handed over or the reading is
// free), so the answer wakes the caller directly. While no call waits, the
// channel's own reader thread reads (events, the welcome). Whoever reads hands
// each answer to its caller by request id, so several threads may call at once
// (the file transfers do). Events pushed by the server are posted to the
// channel's own thread (the thread that created it, normally the
// user-interface thread) as queued calls and emitted there as eventReceived();
// while a synchronous call blocks that thread they wait in its queue and are
// handled in order after the call returns.
//
// A write declared AppliedOnce (the proxy passes the operation's flags) asks
// the write-id source on the calling thread for the id to send with it; an
// empty id, or no source, sends none. A write sent with an id whose answer is
// lost (the connection broke or the time-out passed after it was sent) is in
// doubt: the channel keeps it, id and values, and refuses every other call
// but those of the services named by setServicesBeforeSettling (the login)
// until settleWritesInDoubt() has sent it again, unchanged and under its id,
// and handed its answer to whoever asked for it (whenSettled).
//
// The channel connects on the first call (or open()); it does not reconnect by
// itself after a failure until the next call. Failures throw RpcError:
// NoConnection ("无法连接应用服务器 …", "与应用服务器的连接已断开：…"),
// Timeout ("连接应用服务器 … 超时", "应用服务器在 … 秒内没有应答"),
// SessionNotFound and the server's exceptions with their kinds. The
// channel's own texts are the user's words: they reach the error log.

#include "platform/rpc/declarations.h"
#include "platform/rpc/limits.h"
#include "platform/rpc/message.h"
#include "platform/rpc/rpcerror.h"
#include "platform/rpc/tcpsocket.h"

#include <QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace zelkor::rpc {

class FrameWriter;
class ServiceLibrary;

struct ChannelSettings {
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 9098;
    int requestTimeoutMs = 600000;
    int connectTimeoutMs = 100000;
};

class ClientChannel : public QObject
{
    Q_OBJECT
public:
    explicit ClientChannel(QObject *parent = nullptr);
    ~ClientChannel() override;

    ChannelSettings settings() const;
    // Takes effect at the next connection (time-outs at once).
    void setSettings(const ChannelSettings &settings);
    // Structures in alphabetical field order instead of declaration order; the
    // library gives the structures' fields. The binary channel's default is strict.
    void setAlphabeticalFields(const ServiceLibrary *library);

    void open();
    void close();
    bool isOpen() const;
    // The session the server issued for this connection; empty when closed.
    QString sessionId() const;

    // Sends a request and waits for its answer: the result (if any) then the
    // outs. flags: the operation's declared flags (OperationFlag).
    std::vector<Value> call(const QString &library, const QString &service, const QString &operation,
                            std::vector<Value> inputs, unsigned flags = OperationFlag::None);
    // The same for an answer whose result is a Binary (a table stream): its
    // bytes go to the sink on the calling thread while the answer arrives,
    // each fragment inflated on arrival, and the message is never held whole.
    // The result comes back as an empty Binary. When the sink throws, the rest
    // of the answer is dropped as it arrives and the exception passes on; when
    // the server's production fails half-way, the call throws the server's
    // exception after the sink has seen part of the bytes. The untyped face of
    // Proxy::callStreamed; both calls run the same steps (send()).
    std::vector<Value> callStreamed(const QString &library, const QString &service, const QString &operation,
                                    std::vector<Value> inputs, const BinaryChunkSink &sink);

    // Sees every failure of call() (connection, time-out, the server's
    // exceptions) on the calling thread, before the exception reaches the
    // caller: the client's data module decides there whether it went offline
    // and logs the server's exceptions.
    using FailureObserver = std::function<void(const RpcError &error)>;
    void setFailureObserver(FailureObserver observer);

    // Gives the write id of a request of an AppliedOnce operation, on the
    // calling thread, before the request is sent; empty: send none. subject:
    // the request's first value when it is a text (a command's name, a
    // statement), else empty.
    using WriteIdSource = std::function<QString(const QString &operation, const QString &subject)>;
    void setWriteIdSource(WriteIdSource source);

    // Writes in doubt. The answer of the write under writeId goes to settler
    // once it is settled (called on the settling thread); a write nobody asked
    // for is settled all the same and its answer dropped.
    using Settler = std::function<void(const std::vector<Value> &answer)>;
    void whenSettled(const QString &writeId, Settler settler);
    bool hasWritesInDoubt() const;
    // Sends every write in doubt again, in the order they were first sent,
    // each with its own id and values. A write the server answers leaves the
    // list, its answer handed to its settler and to answered; one it refuses
    // or fails leaves it too (a failed write keeps no id: nothing was
    // applied). A lost connection or session stops the settling and throws:
    // the writes not yet answered stay in doubt.
    using Answered = std::function<void(const QString &service, const QString &operation,
                                        const std::vector<Value> &inputs, const std::vector<Value> &answer)>;
    void settleWritesInDoubt(const Answered &answered = {});
    // Asked before a write of an AppliedOnce operation is sent, on the calling
    // thread: an answer it gives is the call's, and nothing is sent (the
    // client's record of a write already settled, sent again by the press
    // that runs again); nullopt sends the write.
    using Replay = std::function<std::optional<std::vector<Value>>(
        const QString &service, const QString &operation, const std::vector<Value> &inputs)>;
    void setReplay(Replay replay);
    // Forgets the writes in doubt unsettled (another operator logs in: they are not his to send).
    void dropWritesInDoubt();
    // The services whose calls go out while writes are in doubt (those that log in).
    void setServicesBeforeSettling(const QStringList &services);

signals:
    // Emitted on the channel's thread, in the order the server pushed them.
    void eventReceived(const zelkor::rpc::Message &event);
    // The connection broke or the server closed it (not after close()); emitted on the channel's thread.
    void disconnected(const QString &reason);

private:
    struct Pending;
    struct Connection;
    struct Call;
    using Clock = std::chrono::steady_clock;

    // A call's steps, in order; every RpcError on the way is reported to the
    // failure observer before it reaches the caller.
    // A write sent with an id whose answer was lost.
    struct InDoubt {
        QString writeId;
        QString library, service, operation;
        std::vector<Value> values;
        Settler settler;
    };
    std::vector<Value> send(const QString &library, const QString &service, const QString &operation,
                            std::vector<Value> inputs, unsigned flags, const BinaryChunkSink *sink);
    // The steps of a call whose write id is chosen; *delivered tells whether
    // the whole request went to the socket.
    std::vector<Value> sendWith(const QString &library, const QString &service, const QString &operation,
                                std::vector<Value> inputs, const QString &writeId, const BinaryChunkSink *sink,
                                bool *delivered);
    // Refuses a call while writes are in doubt, unless its service may go first.
    void requireSettled(const QString &service) const;
    // The write id to send with the request (the source's answer for an AppliedOnce operation).
    QString writeIdFor(const QString &operation, unsigned flags, const std::vector<Value> &inputs) const;
    // The request's body, queued in the frame writer (nothing sent yet);
    // refused when over the server's cap.
    static void encodeRequest(const QString &library, const QString &service, const QString &operation,
                              std::vector<Value> inputs, const QString &writeId, const ServiceLibrary *alphabetical,
                              FrameWriter &frames);
    // Registers the call under a fresh request id, so whoever reads can hand its answer over.
    void enlist(Connection &connection, Call &call);
    // Waits until the answer came or the time-out passed, reading the socket
    // itself while nobody else does.
    void awaitAnswer(Connection &connection, Call &call);
    // Decodes the pieces handed over for a call taken piece by piece, on the
    // caller's thread whoever read them; with the lock held on entry and exit.
    static void decodePieces(std::unique_lock<std::mutex> &lock, Call &call);
    void readOrWait(std::unique_lock<std::mutex> &lock, Connection &connection, Clock::time_point deadline,
                    int waitMs, bool spin);
    // Ends the call's wait however it ends (answer, time-out, a failing sink); with the lock held.
    static void leave(Connection &connection, Call &call);
    // The result and outs, or the server's exception thrown.
    static std::vector<Value> resultOf(Call &call, const BinaryChunkSink *sink);
    void reportFailure(const RpcError &error);
    std::shared_ptr<Connection> ensureOpen();
    void closeLocked();  // with m_openMutex held
    void readLoop(std::shared_ptr<Connection> connection);
    // Waits up to waitMs for bytes (polling first when spin is set) and handles
    // the messages they complete; false when the connection broke. Only the
    // thread holding the reading.
    bool readOnce(Connection &connection, int waitMs, bool spin);
    void handle(Connection &connection, Message &&message);
    // A fragment of an answer its caller takes piece by piece.
    void handleFragment(Connection &connection, QByteArray &&bytes, quint32 streamId, bool more, bool aborted);
    bool takesPieces(Connection &connection, quint32 streamId) const;
    void fail(Connection &connection, const QString &reason);
    const ServiceLibrary *alphabeticalLibrary() const;

    std::mutex m_openMutex;  // one thread connects at a time
    mutable std::mutex m_mutex;
    ChannelSettings m_settings;
    std::shared_ptr<Connection> m_connection;
    quint32 m_nextRequest = 1;
    // Read for every message, so without the lock.
    std::atomic<const ServiceLibrary *> m_alphabetical {nullptr};
    FailureObserver m_failureObserver;
    WriteIdSource m_writeIdSource;
    std::vector<InDoubt> m_inDoubt;  // in the order first sent
    Replay m_replay;
    QStringList m_servicesBeforeSettling;
};

} // namespace zelkor::rpc
