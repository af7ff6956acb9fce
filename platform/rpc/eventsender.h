#pragma once
// EventSender: the one thread that sends the pushed events of every connection
// of a server. A connection with waiting events is handed over once (while it
// is handed over, a new event only joins its queue). The thread writes its
// events in order without ever blocking: what a socket does not take now stays
// with the connection, and the thread watches that socket until it can take
// more, while it goes on with the other connections. A client that stops
// reading holds up nobody's events but its own (its queue keeps its bound);
// the threads do not grow with the connections, an idle one costs its empty
// queue only.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zelkor::rpc {

class ServerConnection;

class EventSender
{
public:
    EventSender();
    ~EventSender();
    EventSender(const EventSender &) = delete;
    EventSender &operator=(const EventSender &) = delete;

    // A connection whose queue just got its first waiting event.
    void schedule(std::shared_ptr<ServerConnection> connection);
    // Ends the thread; the connections still handed over are let go unsent.
    void stop();

private:
    void run();
    void wake();

    std::mutex m_mutex;
    std::vector<std::shared_ptr<ServerConnection>> m_handedOver;
    bool m_stopping = false;
    int m_wakeFd = -1;  // an eventfd the thread polls beside the sockets
    std::thread m_thread;
};

} // namespace zelkor::rpc
