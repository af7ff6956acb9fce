#pragma once
// SoapEndpoint: the HTTP server of the SOAP port.
//
//   POST /SOAP?service=NAME          a SOAP 1.1 call of one of NAME's operations
//   POST /SOAP                       the same, when only one service offers the
//                                    operation that the body names
//   GET  /SOAP?service=NAME&wsdl     the WSDL of NAME
//
// Calls go through the same dispatcher as the binary channel, so both answer
// alike. The server decides which operations the SOAP port offers
// (setOffered); without a decision an operation is offered when its
// declaration carries OfferedOnSoap. Anything else, an unknown name, a
// malformed envelope or the service's own failure answers a SOAP Fault with
// HTTP status 500. The HTTP layer (SoapHttpServer) refuses before any of that:
// a Content-Length over the size cap, negative (413), not a number or given
// twice with different values (400), too many connections (503), a request
// that takes longer than its deadline to arrive (408, closed). Sessions: see SoapSessions (default idle time 30 minutes).

#include "platform/rpc/dispatcher.h"
#include "platform/rpc/soap/soapcodec.h"
#include "platform/rpc/soap/soapsessions.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>


namespace zelkor::rpc {
class EventRepository;
class SessionManager;
}

namespace zelkor::rpc::soap {

struct SoapSettings {
    SoapLimits limits;
    HttpLimits http;
    std::chrono::seconds sessionIdleTime {30 * 60};
    int maxSessions = 10000;
};

struct HttpAnswer {
    int status = 200;
    QByteArray contentType;
    QByteArray body;
};

class SoapHttpServer;

class SoapEndpoint
{
public:
    SoapEndpoint(Dispatcher &dispatcher, SessionManager &sessions, EventRepository *events, SoapSettings settings = {});
    ~SoapEndpoint();
    SoapEndpoint(const SoapEndpoint &) = delete;
    SoapEndpoint &operator=(const SoapEndpoint &) = delete;

    // Binds to the given address (port 0 picks a free one) and serves in the
    // background; returns the port. Throws RpcError when it cannot listen.
    quint16 listen(const QString &host, quint16 port);
    void stop();

    void setOffered(const QString &service, const QString &operation, bool offered);
    bool isOffered(const QString &service, const QString &operation) const;

    SoapSessions &sessions() { return m_soapSessions; }

    // One request without the socket; the HTTP routes call these.
    HttpAnswer post(const QString &service, const QByteArray &body, const QString &peerAddress);
    HttpAnswer wsdl(const QString &service, const QString &host) const;

private:
    HttpAnswer call(const QString &service, const SoapCodec::Envelope &envelope, const QString &peerAddress);
    QString resolveService(const QString &service, const QString &operation) const;
    const OperationDecl &offeredOperation(const QString &service, const QString &operation) const;
    std::vector<const OperationDecl *> offeredOperations(const ServiceDecl &service) const;
    HttpAnswer fault(const RpcError &error) const;
    void sweepLoop();

    Dispatcher &m_dispatcher;
    SessionManager &m_sessionManager;
    EventRepository *m_events;
    const SoapSettings m_settings;
    SoapCodec m_codec;
    SoapSessions m_soapSessions;

    mutable std::mutex m_offeredMutex;
    std::map<std::pair<QString, QString>, bool> m_offered;

    std::unique_ptr<SoapHttpServer> m_http;
    std::thread m_httpThread;
    QString m_address;  // host:port, for the WSDL when a request names no Host

    std::mutex m_sweepMutex;
    std::condition_variable m_sweepWake;
    bool m_stopping = false;
    std::thread m_sweeper;
};

} // namespace zelkor::rpc::soap
