#pragma once
// ServerConnection: one client's TCP connection on the server. The worker that
// the socket wakes reads what has arrived (readRequests, never blocking) and
// gets the complete requests; workers write their answers frame by frame under
// a send lock (so events may pass between the fragments of a large answer);
// the pushed events wait in a bounded queue that the server's event sender
// (eventsender.h) empties in order without blocking: an event the socket took
// only in part is finished by the sender when the socket has room, or by the
// next worker that writes an answer, before anything else is written. The
// connection counts the requests it handed out and not yet answered, so that
// the server stops reading a client that sends faster than it is served. The
// connection owns its session id; it is the session's event target.

#include "platform/rpc/eventtarget.h"
#include "platform/rpc/framereader.h"
#include "platform/rpc/framewriter.h"
#include "platform/rpc/limits.h"
#include "platform/rpc/message.h"
#include "platform/rpc/tcpsocket.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace zelkor::rpc {

class EventSender;
class ServiceLibrary;
class Session;

struct QueueBound {
    int maxEvents = 10000;
    qint64 maxBytes = 64ll << 20;
};

class ServerConnection : public EventTarget, public std::enable_shared_from_this<ServerConnection>
{
public:
    // library: for messages in alphabetical field order (null: strict order only).
    ServerConnection(TcpSocket socket, const Limits &limits, QueueBound bound, const ServiceLibrary *library = nullptr);
    ~ServerConnection() override;

    // From now on the sender sends the queued events (the ones already waiting too).
    void start(EventSender *sender);
    int fd() const { return m_socket.fd(); }

    QString sessionId() const;
    // The connection's session, kept at hand for its calls (it may have ended since).
    std::shared_ptr<Session> session() const;
    void setSession(std::shared_ptr<Session> session);
    const QString &peerAddress() const { return m_peer; }

    // Who reads: a readiness of the socket may reach a worker while another
    // one still reads this connection (or holds its reading while it waits
    // for room). claimReading() is true for the worker that reads now;
    // otherwise the reader is told to look again. releaseReading() gives the
    // reading back when nothing came meanwhile; true when a readiness came
    // while it read: the caller still holds the reading and reads again.
    bool claimReading();
    bool releaseReading();
    // The client closed its side (or the socket failed): a short read then
    // does not mean that nothing is left; the end of the stream is still to
    // be read, and no new readiness would announce it.
    void noteHangUp() { m_hungUp.store(true, std::memory_order_release); }

    // Reads what has arrived without waiting and appends the complete requests
    // in arrival order, at most `limit` of them (the rest stays buffered).
    // *drained tells whether the socket had nothing more to give (otherwise
    // the read stopped at the limit or at its share of bytes, and no new
    // readiness will announce what is left). False when the connection has
    // ended (the client left, close() was called, or the bytes broke the
    // protocol); *reason says why. Only the thread holding the reading.
    bool readRequests(std::vector<Message> &requests, QString *reason, int limit, bool *drained);

    // How many more requests may be handed out now (at least one).
    int room(int maxInFlight) const;
    // Counts `count` requests handed out; false when maxInFlight are now
    // unanswered and reading must pause.
    bool takeRequests(int count, int maxInFlight);
    // Counts one answered request; true when reading was paused and may go on.
    bool releaseRequest(int maxInFlight);

    // Sends a message (fragmented, compressed); false when the connection is gone.
    bool send(const Message &message);
    bool pushEvent(const QByteArray &body) override;
    // Closes the connection with a logged reason; the worker that next reads
    // it ends it. The first reason given is kept.
    void close(const QString &reason);
    QString closeReason() const;
    // True the first time only: the connection's end is handled once.
    bool markEnded();
    bool hasEnded() const;

    // On the sender's thread: writes queued events in order as far as the
    // socket takes them now.
    enum class EventProgress {
        Done,     // nothing left (or the connection closed): no longer handed over
        More,     // a batch went out and more wait: come back after the others
        Blocked,  // the socket takes no more now: come back when it has room
        Busy,     // a worker is writing an answer: come back soon
    };
    EventProgress sendQueuedEvents();
    // The sender stopped without getting to this connection.
    void dropScheduled();

private:
    bool takeFrames(std::vector<Message> &requests, int limit, QString *violation);
    // Under the send lock: the rest of an event the socket took in part, first.
    bool finishPartialEvent();
    FrameWriter::Sink frameSink(bool &ok);

    TcpSocket m_socket;
    const Limits m_limits;
    const QueueBound m_bound;
    const ServiceLibrary *m_library;
    const QString m_peer;

    // Touched only by the thread in readRequests.
    FrameReader m_frames;
    // Nobody reads, one worker reads, or it reads and a readiness came meanwhile.
    enum ReadState { Idle, Reading, ReadAgain };
    std::atomic<int> m_readState {Idle};
    std::atomic<bool> m_hungUp {false};

    mutable std::mutex m_stateMutex;
    QString m_sessionId;
    std::shared_ptr<Session> m_session;
    QString m_closeReason;
    int m_inFlight = 0;
    bool m_paused = false;
    // Read by every request without the lock.
    std::atomic<bool> m_ended {false};
    std::atomic<bool> m_closed {false};  // a close reason was given

    std::mutex m_sendMutex;
    // The frames of the event being sent and how far the socket took them (send lock).
    QByteArray m_eventOut;
    qsizetype m_eventOutAt = 0;

    std::mutex m_queueMutex;
    std::deque<QByteArray> m_queue;
    qint64 m_queuedBytes = 0;
    bool m_closing = false;
    EventSender *m_sender = nullptr;
    bool m_scheduled = false;  // handed to the sender, not yet given back
    // Events use the server's stream ids after the welcome's own (kServerStreamBit).
    quint32 m_nextEventStream = protocol::kServerStreamBit | 1;
};

} // namespace zelkor::rpc
