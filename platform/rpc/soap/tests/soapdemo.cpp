// The SOAP tests' demonstration server.
#include "platform/rpc/soap/tests/soapdemo.h"

#include "platform/rpc/session.h"

#include <stdexcept>

namespace zelkor::rpc::soap::demo {

qint32 SoapDemoImpl::Divide(const qint32 &n, const qint32 &d, qint32 &remainder, qint64 &calls)
{
    // The check comes before the outputs are touched. Integer division by zero is undefined in C++
    // and could end the process, whereas the exception can be answered as a fault.
    if (d == 0)
        throw std::runtime_error("Division by zero");
    remainder = n % d;
    // The count lives with the caller, not in this object: the value sent in comes back one
    // higher. For 7 / 2 with 0 calls the answer is 3, remainder 1, calls 1.
    ++calls;
    return n / d;
}

// The items go back unchanged, and the tags are the owner and "packed", so one answer exercises a
// text, an array of structures and an array of texts.
TSoapBasket SoapDemoImpl::Pack(const QString &owner, const QList<TSoapItem> &items, qint32 &count)
{
    count = static_cast<qint32>(items.size());
    return TSoapBasket{owner, items, {owner, QStringLiteral("packed")}};
}

void SoapDemoImpl::Fail(const QString &msg) { throw std::runtime_error(msg.toStdString()); }

// The value is kept in the session, not in the object, so Recall finds it only when its call runs
// in the same session.
void SoapDemoImpl::Remember(const QString &name, const QString &value) { context().session()->setValue(name, value); }

QString SoapDemoImpl::Recall(const QString &name) { return context().session()->value(name).toString(); }

// Being static, this serves both the server's own member and codec tests that start no server.
ServiceLibrary SoapDemoServer::makeLibrary()
{
    ServiceLibrary lib(QStringLiteral("SoapDemoLibrary"));
    lib.setAttribute(QStringLiteral("TargetNamespace"), QStringLiteral("urn:zelkor-test:SoapDemoLibrary"));
    lib.addService<SoapDemo>();
    lib.addService<OtherDemo>();
    return lib;
}

SoapDemoServer::SoapDemoServer(SoapSettings settings)
{
    // Both services are bound before the endpoint listens, so no request can arrive ahead of its
    // implementation. Secret is bound too, although its declaration does not offer it on SOAP.
    dispatcher.bind<SoapDemo, SoapDemoImpl>(perCall<SoapDemoImpl>())
        .implement<Echo>(&SoapDemoImpl::Echo)
        .implement<Divide>(&SoapDemoImpl::Divide)
        .implement<Pack>(&SoapDemoImpl::Pack)
        .implement<Fail>(&SoapDemoImpl::Fail)
        .implement<Ping>(&SoapDemoImpl::Ping)
        .implement<Remember>(&SoapDemoImpl::Remember)
        .implement<Recall>(&SoapDemoImpl::Recall)
        .implement<Forget>(&SoapDemoImpl::Forget)
        .implement<Secret>(&SoapDemoImpl::Secret)
        .implement<Bell>(&SoapDemoImpl::Bell);
    dispatcher.bind<OtherDemo, OtherDemoImpl>(perCall<OtherDemoImpl>())
        .implement<Echo>(&OtherDemoImpl::Echo)
        .implement<Shout>(&OtherDemoImpl::Shout);
    endpoint = std::make_unique<SoapEndpoint>(dispatcher, sessions, nullptr, settings);
    // Port 0 lets the system pick a free port; the one actually taken is kept for url(), post()
    // and get().
    port = endpoint->listen(QStringLiteral("127.0.0.1"), 0);
}

SoapDemoServer::~SoapDemoServer() { endpoint->stop(); }

const OperationDecl &SoapDemoServer::decl(const QString &service, const QString &operation) const
{
    return *library.findService(service)->find(operation);
}

// The path has to begin with a slash, since it follows the port directly. It is filled in last, so
// a percent sequence in it is not mistaken for a placeholder.
QString SoapDemoServer::url(const QString &pathAndQuery) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(pathAndQuery);
}

HttpReply SoapDemoServer::post(const QByteArray &body, const QString &service) const
{
    httplib::Client client("127.0.0.1", port);
    // The largest envelopes take seconds to refuse on a loaded machine; the
    // library's 5 s read timeout would count that as no answer at all.
    client.set_read_timeout(std::chrono::seconds(60));
    const std::string path = service.isEmpty() ? std::string("/SOAP") : ("/SOAP?service=" + service.toStdString());
    const auto r = client.Post(path.c_str(), body.toStdString(), "text/xml; charset=utf-8");
    // No answer at all gives status 0, which no HTTP response has.
    if (!r)
        return {};
    return {r->status, QByteArray::fromStdString(r->body)};
}

HttpReply SoapDemoServer::get(const QString &pathAndQuery) const
{
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(std::chrono::seconds(60));
    const auto r = client.Get(pathAndQuery.toStdString().c_str());
    if (!r)
        return {};
    return {r->status, QByteArray::fromStdString(r->body)};
}

} // namespace zelkor::rpc::soap::demo
