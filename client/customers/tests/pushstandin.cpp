// The outside business web service as a loopback stand-in.
#include "pushstandin.h"

#include "client/framework/testing/systemparams.h"
#include "client/framework/web/webdatasoap.h"

#include <httplib.h>

#include <QXmlStreamReader>

namespace pushstandin {

namespace {

// Runs a small HTTP server on a thread of its own and keeps the StrJson text of each POST to
// /SOAP, so that a test can compare what the client sent. The constructor returns only once the
// server is running. From then on the handler and the test's calls work on different threads, so
// the list and the fault switch are shared under one mutex.
QString strJsonOf(const std::string &body)
{
    QXmlStreamReader reader(QByteArray::fromStdString(body));
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QStringLiteral("StrJson"))
            return reader.readElementText();
    }
    // A body without StrJson, or one whose XML breaks off before it, is still recorded, as an
    // empty string.
    return QString();
}

std::string answerOf(bool failing)
{
    const std::string head = "<?xml version=\"1.0\"?><SOAP-ENV:Envelope "
                             "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>";
    const std::string tail = "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
    if (failing)
        return head + "<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>拒绝</faultstring></SOAP-ENV:Fault>" + tail;
    return head + "<ns:setClientInfoResponse xmlns:ns=\"urn:outside\"><Result>1</Result></ns:setClientInfoResponse>" + tail;
}

} // namespace

PushStandIn::PushStandIn() : m_server(std::make_unique<httplib::Server>())
{
    m_server->Post("/SOAP", [this](const httplib::Request &request, httplib::Response &reply) {
        bool failing = false;
        {
            // Covers only the shared members; the reply is built after the lock is released.
            QMutexLocker lock(&m_mutex);
            m_jsons << strJsonOf(request.body);
            failing = m_failing;
        }
        reply.status = failing ? 500 : 200;
        reply.set_content(answerOf(failing), "text/xml; charset=utf-8");
    });
    // Bound before the thread starts, so the port is known when the constructor returns.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    while (!m_server->is_running())
        std::this_thread::yield();
}

PushStandIn::~PushStandIn()
{
    // Stopping makes the listening call return; a thread destroyed without being joined would end
    // the process.
    m_server->stop();
    m_thread.join();
}

QStringList PushStandIn::jsons() const
{
    QMutexLocker lock(&m_mutex);
    return m_jsons;
}

void PushStandIn::setFailing(bool failing)
{
    QMutexLocker lock(&m_mutex);
    m_failing = failing;
}

void PushStandIn::pointAt(int port)
{
    using zelkor::client::testing::StoreSystemParameter;
    StoreSystemParameter(zelkor::client::webdatasoap::kWebServerIpParam, QStringLiteral("127.0.0.1"));
    StoreSystemParameter(zelkor::client::webdatasoap::kWebServerPortParam, QString::number(port));
    StoreSystemParameter(zelkor::client::webdatasoap::kWebLedgerParam, QStringLiteral("总账"));
}

} // namespace pushstandin
