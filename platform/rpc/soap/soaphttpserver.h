#pragma once
// SoapHttpServer: cpp-httplib's server with our own connection handling.
//
// The library gives every accepted connection a worker for as long as it is
// open and waits up to its read time-out for every single read, so a peer that
// sends a byte now and then keeps a worker forever. Here the accept thread
// only admits a connection (a cap in total and per peer address; the rest get
// 503 at once), one gathering thread reads every connection's request without
// blocking until it is complete, under one deadline for the whole request, and
// checks its Content-Length (declared bodies being received share one byte
// budget); only a complete request reaches a worker, which
// runs the library's request handling on the bytes already read. Workers never
// wait for a slow peer's request, and the accepted connections are bounded.

#include "platform/rpc/soap/soaplimits.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zelkor::rpc::soap {

class SoapHttpServer : public httplib::Server
{
public:
    // maxBody: the largest Content-Length taken; larger ones answer 413.
    SoapHttpServer(HttpLimits limits, std::size_t maxBody);
    ~SoapHttpServer() override;

    // Ends the gathering thread and the workers; call after stop() and after
    // the listening thread returned.
    void shutdownConnections();

    // Call after binding: a burst of connections must not wait in a short listen queue.
    void widenBacklog();

    std::size_t openConnections() const;

private:
    struct Connection;
    using ConnectionPtr = std::shared_ptr<Connection>;

    bool process_and_close_socket(socket_t sock) override;

    void gatherLoop();
    // Reads what the connection offers; false when it ended or was answered and closed.
    bool readFrom(Connection &c);
    // Whether the buffer holds a whole request; a header block that cannot be
    // taken is answered at once and the connection left to drain and close.
    enum class Framing { Incomplete, Complete, Refused };
    Framing frame(Connection &c);
    void serve(const ConnectionPtr &c);
    void handBack(const ConnectionPtr &c);
    void close(Connection &c);
    void release(Connection &c);  // gives back the connection's share of the gathering budget
    void wake();

    const HttpLimits m_limits;
    const std::size_t m_maxBody;

    mutable std::mutex m_mutex;
    std::map<std::string, int> m_perPeer;
    std::vector<ConnectionPtr> m_waiting;  // being read by the gathering thread
    std::size_t m_reserved = 0;            // declared bodies of m_waiting (gathering thread only)
    std::vector<ConnectionPtr> m_incoming; // admitted or handed back, not yet seen by the gathering thread
    std::vector<ConnectionPtr> m_all;
    bool m_shutdown = false;
    bool m_down = false;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;

    std::unique_ptr<httplib::ThreadPool> m_pool;
    std::thread m_gatherer;
};

} // namespace zelkor::rpc::soap
