#pragma once
// The outside business web service as a loopback stand-in: it records the
// JSON of every setClientInfo it receives and answers with a plain result,
// or with a server fault when told to.

#include <QMutex>
#include <QString>
#include <QStringList>

#include <memory>
#include <thread>

namespace httplib {
class Server;
}

namespace pushstandin {

class PushStandIn
{
public:
    PushStandIn();
    ~PushStandIn();
    int port() const { return m_port; }
    QStringList jsons() const;
    void setFailing(bool failing);
    // Points the account's web-service parameters at this stand-in (or at a port where nobody listens).
    static void pointAt(int port);

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable QMutex m_mutex;
    QStringList m_jsons;
    bool m_failing = false;
};

} // namespace pushstandin
