// WebDataSOAP: requests to and answers from the outside business web service.
#include "client/framework/web/webdatasoap.h"

#include "client/framework/web/soaphttpclient.h"
#include "client/framework/data/tzkrparams.h"
#include "client/framework/web/webserviceerror.h"
#include "contract/constants.h"
#include "platform/rpc/rpcerror.h"
#include "platform/rpc/soap/soaplimits.h"
#include "platform/rpc/soap/soapvaluecodec.h"
#include "platform/rpc/soap/xmlelement.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QXmlStreamWriter>

namespace zelkor::client::webdatasoap {

namespace {

const QString kEnvelopeNs = QLatin1String(rpc::soap::kEnvelopeNamespace);

// Declared noreturn so that a caller such as parseAnswer may end on it in its catch branch without
// returning a Node.
[[noreturn]] void badAnswer(const QString &reason)
{
    throw WebServiceError(QStringLiteral("Web服务的应答不是有效的SOAP消息：%1").arg(reason));
}

using Node = rpc::soap::XmlElement;

// Reads the answer into a tree with the SOAP port's own reader, which refuses
// a DTD (and with it entity tricks), deep nesting and too many elements
// before the tree grows.
Node parseAnswer(const QByteArray &bytes)
{
    rpc::soap::SoapLimits limits;
    limits.maxEnvelopeBytes = DataService::kMaxAnswerBytes;
    limits.maxDepth = DataService::kMaxDepth;
    limits.maxElements = DataService::kMaxElements;
    // Checked ahead of the parser so that an oversized answer gets a message naming the limit
    // instead of the general format error below. An answer of exactly 16777216 bytes (16 << 20)
    // still passes.
    if (bytes.size() > limits.maxEnvelopeBytes)
        badAnswer(QStringLiteral("应答超过%1字节").arg(limits.maxEnvelopeBytes));
    try {
        return Node::parse(bytes, limits);
    } catch (const rpc::RpcError &e) {
        // The reader's own wording goes to the log only. The RpcError must become a
        // WebServiceError here, because that is the one type DecodeResponse catches when it falls
        // back to the HTTP status.
        qWarning("web service answer: %s", qPrintable(e.message()));
        badAnswer(QStringLiteral("XML格式错误或超出限制"));
    }
}

// The one element of the Body.
const Node &bodyElement(const Node &root)
{
    // The namespace URI is compared, not the prefix, so the service may bind the envelope
    // namespace to whatever prefix it likes.
    if (root.namespaceUri != kEnvelopeNs || root.name != QLatin1String("Envelope"))
        badAnswer(QStringLiteral("根元素是<%1>，不是SOAP信封").arg(root.name));
    const Node *body = nullptr;
    for (const auto &c : root.children) {
        if (c.namespaceUri == kEnvelopeNs && c.name == QLatin1String("Body"))
            body = &c;
    }
    if (!body)
        badAnswer(QStringLiteral("SOAP信封中没有Body"));
    // Refuses an empty Body too, which is what makes front() below valid.
    if (body->children.size() != 1)
        badAnswer(QStringLiteral("Body中有%1个元素，应为1个").arg(body->children.size()));
    return body->children.front();
}

[[noreturn]] void httpError(int status)
{
    throw WebServiceError(QStringLiteral("Web服务返回HTTP错误%1！").arg(status));
}

} // namespace

QString DataService::ServiceAddress(const QString &ip, const QString &port)
{
    return QStringLiteral("Http://") + ip.trimmed() + QStringLiteral(":") + port.trimmed()
        + QStringLiteral("/SOAP?service=DataService");
}

DataService DataService::FromSystemParams(int timeoutMs)
{
    // The address is built once, here. A DataService that already exists keeps its old address
    // when the parameters change, so build a new one after an edit.
    TZKRParams params;
    return DataService(ServiceAddress(params.GetParamStr(kWebServerIpParam), params.GetParamStr(kWebServerPortParam)),
                       timeoutMs);
}

DataService::DataService(QString address, int timeoutMs) : m_address(std::move(address)), m_timeoutMs(timeoutMs)
{
}

QString DataService::namespaceUri()
{
    return contract::kTargetNamespace;
}

QString DataService::getLedgerInfo(const QString &id)
{
    return call(QStringLiteral("getLedgerInfo"), {{QStringLiteral("id"), id}});
}

QString DataService::setClientInfo(const QString &ledgerName, const QString &StrJson)
{
    // EncodeRequest writes the pairs in the order given, so their order here is the element order
    // in the message.
    return call(QStringLiteral("setClientInfo"),
                {{QStringLiteral("ledgerName"), ledgerName}, {QStringLiteral("StrJson"), StrJson}});
}

QByteArray DataService::EncodeRequest(const QString &operation,
                                      const std::vector<std::pair<QString, QString>> &params)
{
    const QString ns = namespaceUri();
    QByteArray bytes;
    QXmlStreamWriter out(&bytes);
    out.writeStartDocument();
    // Both namespaces are declared before the first element, so the writer puts them on Envelope
    // and uses these prefixes for everything inside. Declared later, they would miss Envelope and
    // the writer would make up a prefix for it.
    out.writeNamespace(kEnvelopeNs, QStringLiteral("SOAP-ENV"));
    out.writeNamespace(ns, QStringLiteral("tns"));
    out.writeStartElement(kEnvelopeNs, QStringLiteral("Envelope"));
    out.writeStartElement(kEnvelopeNs, QStringLiteral("Body"));
    out.writeStartElement(ns, operation);
    for (const auto &[name, value] : params) {
        // Tested before the value is written, so a refused value ends the call before anything is
        // sent; the half-built bytes are local and vanish with the exception. The code point is
        // padded to four hex digits, so 11 shows as U+000b.
        if (const std::optional<char32_t> c = rpc::soap::SoapValueCodec::unsupportedChar(value))
            throw WebServiceError(QStringLiteral("发送给Web服务的内容含有不能传送的字符（U+%1）！")
                                      .arg(static_cast<uint>(*c), 4, 16, QLatin1Char('0')));
        out.writeStartElement(ns, name);
        rpc::soap::SoapValueCodec::writeText(out, value);
        out.writeEndElement();
    }
    out.writeEndElement();
    out.writeEndElement();
    out.writeEndElement();
    out.writeEndDocument();
    return bytes;
}

QString DataService::DecodeResponse(const QString &operation, const QByteArray &answer, int httpStatus)
{
    // A fault travels with status 500; any other failure status carries no SOAP answer to read.
    const bool success = httpStatus >= 200 && httpStatus < 300;
    // For example, 404 stops here with its number, while 200 and 500 both go on to the parser.
    if (!success && httpStatus != 500)
        httpError(httpStatus);
    Node root;
    try {
        root = parseAnswer(answer);
    } catch (const WebServiceError &) {
        // A 500 whose body cannot be parsed, such as an HTML error page, is reported by its
        // status, which tells the operator more than a complaint about XML. With a 2xx status the
        // parse error itself is passed on.
        if (!success)
            httpError(httpStatus);
        throw;
    }
    const Node &element = bodyElement(root);
    // Tested before the status and the element name, so a fault sent with status 200 is reported
    // with its reason as well.
    if (element.namespaceUri == kEnvelopeNs && element.name == QLatin1String("Fault")) {
        const Node *text = element.child(QStringLiteral("faultstring"));
        const QString reason = text ? text->text.trimmed() : QString();
        throw WebServiceError(reason.isEmpty() ? QStringLiteral("Web服务返回错误！")
                                               : QStringLiteral("Web服务返回错误：%1").arg(reason));
    }
    // Only a 500 without a Fault gets this far; it counts as a failure even if its Body holds a
    // proper response element.
    if (!success)
        httpError(httpStatus);
    const QString expected = operation + QStringLiteral("Response");
    // For getLedgerInfo the element must be named getLedgerInfoResponse. Only the local name is
    // compared; its namespace is not looked at.
    if (element.name != expected)
        badAnswer(QStringLiteral("应为<%1>，收到<%2>").arg(expected, element.name));
    const Node *result = element.child(QStringLiteral("Result"));
    if (!result)
        return {};  // a left-out element stands for the empty text, as on our own port
    if (!result->children.empty())
        badAnswer(QStringLiteral("Result不是文本"));
    // Returned untrimmed, unlike the fault text, so blanks sent by the service reach the caller.
    return result->text;
}

QString DataService::call(const QString &operation, const std::vector<std::pair<QString, QString>> &params)
{
    const QByteArray request = EncodeRequest(operation, params);
    const QByteArray action = QString::fromLatin1(kSoapActionPattern).arg(operation).toUtf8();
    // The size limit goes to the HTTP exchange as well, and parseAnswer applies the same one again
    // to the body it receives.
    const SoapHttpClient::Reply reply =
        SoapHttpClient::post(m_address, action, request, m_timeoutMs, kMaxAnswerBytes);
    return DecodeResponse(operation, reply.body, reply.status);
}

LedgerList ParseLedgerList(const QString &answer)
{
    LedgerList out;
    // An exact match: "No" or "no" with a blank after it goes on to the JSON parser and throws.
    if (answer == QLatin1String("no")) {
        out.noValidLedger = true;
        return out;
    }
    // The text is parsed as the array itself: pasting it into a wrapper object
    // would let a crafted answer add members of its own.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(answer.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        throw WebServiceError(QStringLiteral("Web服务返回的帐套列表不是有效的JSON数组！"));
    const QJsonArray ledgers = doc.array();
    for (const QJsonValue &ledger : ledgers) {
        // toObject() gives an empty object for an entry that is not one, so odd entries are
        // skipped without an error: [{"maccount_name":"A"},5,{"x":1}] yields just "A". An empty
        // array yields no names and leaves noValidLedger false.
        const QJsonValue name = ledger.toObject().value(QStringLiteral("maccount_name"));
        if (name.isString())
            out.names << name.toString();
    }
    return out;
}

void PushClientInfo(const QString &clientJson, int timeoutMs)
{
    const QString ledger = TZKRParams().GetParamStr(kWebLedgerParam);
    // The Result text is dropped; failure reaches the caller only as an exception.
    DataService::FromSystemParams(timeoutMs).setClientInfo(ledger, clientJson);
}

} // namespace zelkor::client::webdatasoap
