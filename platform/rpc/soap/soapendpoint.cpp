// SoapEndpoint: HTTP routes, service resolution, sessions and faults.
#include "platform/rpc/soap/soapendpoint.h"

#include "platform/rpc/callcontext.h"
#include "platform/rpc/sessionmanager.h"
#include "platform/rpc/soap/soaphttpserver.h"
#include "platform/rpc/soap/wsdlwriter.h"

#include <httplib.h>

#include <QRegularExpression>

namespace zelkor::rpc::soap {

namespace {

// Answers SOAP calls and WSDL requests, over HTTP or by direct calls to post() and wsdl(). A call
// is read by the codec, matched to an offered operation, run by the dispatcher under a leased
// session, and encoded again; an RpcError or standard exception on the way becomes a fault.
// listen() starts one thread for the HTTP server's accept loop and one that ends idle sessions,
// and stop() ends both. The table of offered operations has its own mutex, because it can change
// while requests are being served.
const QByteArray kXmlType = QByteArrayLiteral("text/xml; charset=utf-8");
const QByteArray kTextType = QByteArrayLiteral("text/plain; charset=utf-8");

// A query parameter by name, ignoring case ("wsdl", "WSDL").
const std::string *param(const httplib::Request &req, const char *name)
{
    // The result points into the request and is valid only as long as that is. Null means the
    // parameter is absent, while a parameter without a value gives an empty string.
    for (const auto &[key, value] : req.params) {
        if (QString::fromStdString(key).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return &value;
    }
    return nullptr;
}

// A missing and an empty parameter look the same here, so "?service=" behaves like no service at
// all.
QString paramText(const httplib::Request &req, const char *name)
{
    const std::string *v = param(req, name);
    return v ? QString::fromStdString(*v) : QString();
}

void reply(httplib::Response &res, const HttpAnswer &answer)
{
    res.status = answer.status;
    res.set_content(answer.body.toStdString(), answer.contentType.constData());
}

HttpAnswer plain(int status, const QString &text)
{
    return {status, kTextType, text.toUtf8()};
}

} // namespace

SoapEndpoint::SoapEndpoint(Dispatcher &dispatcher, SessionManager &sessions, EventRepository *events,
                           SoapSettings settings)
    : m_dispatcher(dispatcher), m_sessionManager(sessions), m_events(events), m_settings(settings),
      m_codec(dispatcher.library(), settings.limits),
      m_soapSessions(sessions, settings.sessionIdleTime, settings.maxSessions)
{
}

SoapEndpoint::~SoapEndpoint() { stop(); }

quint16 SoapEndpoint::listen(const QString &host, quint16 port)
{
    m_http = std::make_unique<SoapHttpServer>(m_settings.http, static_cast<size_t>(m_settings.limits.maxEnvelopeBytes));
    m_http->Post("/SOAP", [this](const httplib::Request &req, httplib::Response &res) {
        reply(res, post(paramText(req, "service"), QByteArray::fromStdString(req.body),
                        QString::fromStdString(req.remote_addr)));
    });
    m_http->Get("/SOAP", [this](const httplib::Request &req, httplib::Response &res) {
        // Only the presence of the parameter counts, since "&wsdl" normally comes without a value.
        if (!param(req, "wsdl"))
            return reply(res, plain(400, QStringLiteral("Ask for a WSDL with GET /SOAP?service=NAME&wsdl; calls are POSTed.")));
        reply(res, wsdl(paramText(req, "service"), QString::fromStdString(req.get_header_value("Host"))));
    });

    const std::string h = host.toStdString();
    // Both ways of binding end in one number: the port in use, or a value of zero or less on
    // failure. With port 0 the system picks the port, and it is this one that is returned and put
    // into m_address.
    const int bound = port == 0 ? m_http->bind_to_any_port(h) : (m_http->bind_to_port(h, port) ? port : -1);
    if (bound <= 0) {
        m_http.reset();
        throw RpcError(RpcError::Kind::NoConnection, QStringLiteral("cannot listen on %1:%2").arg(host).arg(port));
    }
    m_http->widenBacklog();
    // Set before the HTTP thread starts, because wsdl() reads it from request threads without a
    // lock.
    m_address = QStringLiteral("%1:%2").arg(host).arg(bound);
    // The wait below matters for stop(): httplib's stop has no effect until the loop runs, and the
    // join after it would then hang. The wait gives up after 10000 steps of 1 ms, about ten
    // seconds.
    m_httpThread = std::thread([this] { m_http->listen_after_bind(); });
    // httplib 0.11 cannot say when it is ready: wait until its loop runs.
    for (int i = 0; i < 10000 && !m_http->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    {
        std::lock_guard lock(m_sweepMutex);
        // Cleared so that the endpoint can listen again after a stop(); otherwise the new sweeper
        // would end at once.
        m_stopping = false;
    }
    m_sweeper = std::thread([this] { sweepLoop(); });
    return static_cast<quint16>(bound);
}

// The order matters. The accept loop is stopped and joined first, so no new connection is
// admitted, and then shutdownConnections() waits for the workers, whose handlers use this object.
// Only after that may the server be destroyed. A second call, such as the destructor's, finds
// nothing left to join.
void SoapEndpoint::stop()
{
    {
        std::lock_guard lock(m_sweepMutex);
        m_stopping = true;
    }
    m_sweepWake.notify_all();
    if (m_sweeper.joinable())
        m_sweeper.join();
    if (m_http)
        m_http->stop();
    if (m_httpThread.joinable())
        m_httpThread.join();
    if (m_http)
        m_http->shutdownConnections();
    m_http.reset();
}

// The interval is half the idle time, kept between 1 and 60 seconds: 1800 s gives 60, 30 s gives
// 15, and 1 s gives 1.
void SoapEndpoint::sweepLoop()
{
    // Idle sessions also end while no SOAP request comes in.
    const auto interval = std::min<std::chrono::seconds>(std::chrono::seconds(60),
                                                         std::max<std::chrono::seconds>(std::chrono::seconds(1), m_settings.sessionIdleTime / 2));
    std::unique_lock lock(m_sweepMutex);
    // wait_for returns false on a timeout, which means sweep, and true once m_stopping is set,
    // which ends the loop. The lock is dropped during the sweep so that stop() can set the flag
    // meanwhile.
    while (!m_sweepWake.wait_for(lock, interval, [this] { return m_stopping; })) {
        lock.unlock();
        m_soapSessions.expireIdle();
        lock.lock();
    }
}

// The decision replaces the declaration's flag in both directions and applies from the next
// lookup.
void SoapEndpoint::setOffered(const QString &service, const QString &operation, bool offered)
{
    std::lock_guard lock(m_offeredMutex);
    m_offered[{service, operation}] = offered;
}

bool SoapEndpoint::isOffered(const QString &service, const QString &operation) const
{
    // A decision stored for a name the dispatcher does not know has no effect, because the
    // declaration is looked up first.
    const OperationDecl *decl = m_dispatcher.find(service, operation);
    if (!decl)
        return false;
    std::lock_guard lock(m_offeredMutex);
    const auto it = m_offered.find({service, operation});
    return it != m_offered.end() ? it->second : decl->has(OperationFlag::OfferedOnSoap);
}

std::vector<const OperationDecl *> SoapEndpoint::offeredOperations(const ServiceDecl &service) const
{
    std::vector<const OperationDecl *> out;
    for (const auto &op : service.operations) {
        if (isOffered(service.name, op.name))
            out.push_back(&op);
    }
    return out;
}

// A given name is passed on unchecked, and offeredOperation() refuses it if it is unknown. Without
// a name exactly one service must offer the operation: none is UnknownOperation, two or more is
// BadRequest with their names listed.
QString SoapEndpoint::resolveService(const QString &service, const QString &operation) const
{
    if (!service.isEmpty())
        return service;
    QStringList offering;
    for (const ServiceDecl *s : m_dispatcher.library().services()) {
        if (isOffered(s->name, operation))
            offering << s->name;
    }
    if (offering.size() == 1)
        return offering.front();
    if (offering.isEmpty())
        throw RpcError(RpcError::Kind::UnknownOperation, QStringLiteral("Unknown operation \"%1\"").arg(operation));
    throw RpcError(RpcError::Kind::BadRequest,
                   QStringLiteral("Operation \"%1\" is offered by several services (%2): name one with ?service=")
                       .arg(operation, offering.join(QStringLiteral(", "))));
}

const OperationDecl &SoapEndpoint::offeredOperation(const QString &service, const QString &operation) const
{
    if (!m_dispatcher.library().findService(service))
        throw RpcError(RpcError::Kind::UnknownService, QStringLiteral("Unknown service \"%1\"").arg(service));
    const OperationDecl *decl = m_dispatcher.find(service, operation);
    if (!decl)
        throw RpcError(RpcError::Kind::UnknownOperation,
                       QStringLiteral("Unknown operation \"%1\" of service \"%2\"").arg(operation, service));
    if (!isOffered(service, operation))
        throw RpcError(RpcError::Kind::UnknownOperation,
                       QStringLiteral("Operation \"%1\" of service \"%2\" is not offered on SOAP").arg(operation, service));
    return *decl;
}

HttpAnswer SoapEndpoint::post(const QString &service, const QByteArray &body, const QString &peerAddress)
{
    try {
        return call(service, m_codec.readEnvelope(body), peerAddress);
    } catch (const RpcError &e) {
        return fault(e);
    } catch (const std::exception &e) {
        // Exceptions of other types get the kind ServerError, so the caller sees a Server fault
        // with the exception's text.
        return fault(RpcError(RpcError::Kind::ServerError, QString::fromUtf8(e.what()), QStringLiteral("Exception")));
    }
}

HttpAnswer SoapEndpoint::call(const QString &service, const SoapCodec::Envelope &envelope, const QString &peerAddress)
{
    const QString &operation = envelope.call.name;
    const QString resolved = resolveService(service, operation);
    const OperationDecl &decl = offeredOperation(resolved, operation);
    // Decoded before a session is acquired, so a call with bad parameters does not take one.
    const std::vector<Value> inputs = m_codec.decodeInputs(decl, envelope.call);

    const SoapSessions::Lease lease = m_soapSessions.acquire(envelope.sessionId);
    std::vector<Value> outputs;
    try {
        CallContext context(lease.session, peerAddress, &m_sessionManager, m_events);
        outputs = m_dispatcher.invoke(context, resolved, operation, inputs);
    } catch (...) {
        // The lease must be given back on failure too. The fault that follows carries no session
        // header.
        m_soapSessions.release(lease);
        throw;
    }
    // Released before encoding, so a failure to encode has no lease left to return. The returned
    // id goes into the answer's header.
    const QString sessionId = m_soapSessions.release(lease);
    try {
        return {200, kXmlType, m_codec.encodeResponse(decl, outputs, sessionId)};
    } catch (const RpcError &e) {
        // The service's own answer cannot travel as XML: the server is at fault, not the caller.
        throw RpcError(RpcError::Kind::ServerError, e.message(), e.className());
    }
}

HttpAnswer SoapEndpoint::fault(const RpcError &error) const
{
    return {500, kXmlType, m_codec.encodeFault(error)};
}

HttpAnswer SoapEndpoint::wsdl(const QString &service, const QString &host) const
{
    if (service.isEmpty())
        return plain(400, QStringLiteral("Name the service: GET /SOAP?service=NAME&wsdl"));
    const ServiceDecl *decl = m_dispatcher.library().findService(service);
    if (!decl)
        return plain(404, QStringLiteral("Unknown service \"%1\"").arg(service.left(255)));
    // The Host header goes into the document: only a plain host[:port] is taken over.
    static const QRegularExpression plainHost(QStringLiteral("^[A-Za-z0-9.\\-]+(:[0-9]{1,5})?$|^\\[[0-9A-Fa-f:.]+\\](:[0-9]{1,5})?$"));
    // "localhost:8080" and "[::1]:8080" are taken over. A missing host, or one with a slash or a
    // quote, is replaced by the address the server listens on.
    const QString address = plainHost.match(host).hasMatch() ? host : m_address;
    const QString location = QStringLiteral("http://%1/SOAP?service=%2").arg(address, service);
    return {200, kXmlType, WsdlWriter::write(m_dispatcher.library(), service, offeredOperations(*decl), location)};
}

} // namespace zelkor::rpc::soap
