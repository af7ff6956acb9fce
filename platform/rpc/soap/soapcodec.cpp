// SoapCodec: envelopes, calls, answers and faults.
#include "platform/rpc/soap/soapcodec.h"

#include "platform/rpc/servicelibrary.h"

#include <QXmlStreamWriter>

namespace zelkor::rpc::soap {

namespace {

// Turns XML bytes into the call or answer they carry, and typed values back into XML. Reading
// parses the whole document into an element tree, checks the envelope around the single body
// element, and hands that element to m_values with the list of members to expect. Writing goes
// through envelope(), which puts the same frame around whatever a callback writes into the Body.
// Both directions take their member lists from the same two helpers, so the order in the XML
// follows the declaration.
const QString kEnvelopePrefix = QStringLiteral("SOAP-ENV");
const QString kSessionHeader = QStringLiteral("SessionID");
const QString kErrorDetail = QStringLiteral("RpcError");

// Reported as Protocol, which isClientFault() counts as the caller's fault. It does not return, so
// bodyElement() can use its pointer right after the check.
[[noreturn]] void badEnvelope(const QString &reason)
{
    throw RpcError(RpcError::Kind::Protocol, QStringLiteral("Malformed SOAP message: %1").arg(reason));
}

bool isEnvelopeElement(const XmlElement &e, const char *name)
{
    // Namespace and name are compared, so the prefix a peer chose for the envelope does not
    // matter.
    return e.namespaceUri == QLatin1String(kEnvelopeNamespace) && e.name == QLatin1String(name);
}

// The one element a Body holds (whitespace aside).
const XmlElement &bodyElement(const XmlElement &root)
{
    if (!isEnvelopeElement(root, "Envelope"))
        badEnvelope(QStringLiteral("the root is <%1>, not a SOAP 1.1 Envelope").arg(root.name));
    const XmlElement *body = nullptr;
    for (const auto &c : root.children) {
        if (isEnvelopeElement(c, "Body"))
            body = &c;
        else if (!isEnvelopeElement(c, "Header"))
            badEnvelope(QStringLiteral("unexpected <%1> in the Envelope").arg(c.name));
    }
    if (!body)
        badEnvelope(QStringLiteral("the Envelope has no Body"));
    if (body->children.size() != 1)
        badEnvelope(QStringLiteral("the Body holds %1 elements instead of one").arg(body->children.size()));
    // The reference points into root, so the caller must keep the tree alive while using it.
    return body->children.front();
}

QString sessionHeader(const XmlElement &root)
{
    for (const auto &c : root.children) {
        if (!isEnvelopeElement(c, "Header"))
            continue;
        if (const XmlElement *id = c.child(kSessionHeader))
            return id->text.trimmed();
    }
    return {};
}

// An in-out parameter is listed here and in outputMembers(). With in ATree, in ANames, in-out
// ACount and out AMsg, a request holds ATree, ANames, ACount.
std::vector<std::pair<QString, TypeRef>> inputMembers(const OperationDecl &op)
{
    std::vector<std::pair<QString, TypeRef>> out;
    for (const auto &p : op.params) {
        if (p.isInput())
            out.emplace_back(p.name, p.type);
    }
    return out;
}

// The result goes first. For the same operation with a result, the answer holds Result, ACount,
// AMsg.
std::vector<std::pair<QString, TypeRef>> outputMembers(const OperationDecl &op)
{
    std::vector<std::pair<QString, TypeRef>> out;
    if (op.hasResult())
        out.emplace_back(QStringLiteral("Result"), op.result);
    for (const auto &p : op.params) {
        if (p.isOutput())
            out.emplace_back(p.name, p.type);
    }
    return out;
}

// The encoders index the values by member position, so a shorter list would be read past its end.
// This check has to come before the writing starts.
void checkCount(const OperationDecl &op, std::size_t expected, std::size_t got)
{
    if (expected != got)
        throw RpcError(RpcError::Kind::BadRequest,
                       QStringLiteral("%1: expected %2 values, got %3").arg(op.name).arg(expected).arg(got));
}

} // namespace

// The library is kept by reference and must outlive the codec. m_values is built from m_namespace,
// so m_namespace has to stay declared before it in the class.
SoapCodec::SoapCodec(const ServiceLibrary &library, SoapLimits limits)
    : m_library(library), m_limits(limits), m_namespace(targetNamespace(library)), m_values(library, m_namespace)
{
}

QString SoapCodec::targetNamespace(const ServiceLibrary &library)
{
    const QString ns = library.attribute(QStringLiteral("TargetNamespace"));
    // A library named FuzzLibrary without the attribute gets "urn:FuzzLibrary".
    return ns.isEmpty() ? QStringLiteral("urn:") + library.name() : ns;
}

SoapCodec::Envelope SoapCodec::readEnvelope(const QByteArray &bytes) const
{
    const XmlElement root = XmlElement::parse(bytes, m_limits);
    Envelope out;
    // The element is copied because the tree ends with this function. bodyElement() also goes
    // first because it checks that the root is an Envelope, which sessionHeader() takes for
    // granted.
    out.call = bodyElement(root);
    out.sessionId = sessionHeader(root);
    return out;
}

std::vector<Value> SoapCodec::decodeInputs(const OperationDecl &operation, const XmlElement &call) const
{
    // The name of the call element is not compared here; the caller has already used it to pick
    // the operation.
    return m_values.readSequence(call, inputMembers(operation), operation.name);
}

template <typename WriteBody>
QByteArray SoapCodec::envelope(const QString &sessionId, WriteBody writeBody) const
{
    QByteArray bytes;
    QXmlStreamWriter out(&bytes);
    out.writeStartDocument();
    // Namespaces written before the first start element are declared on that element, the
    // Envelope. The Header and Body content can then use the prefixes without declaring them
    // again.
    out.writeNamespace(QLatin1String(kEnvelopeNamespace), kEnvelopePrefix);
    out.writeNamespace(m_namespace, QStringLiteral("tns"));
    out.writeNamespace(QLatin1String(kSchemaInstanceNamespace), QStringLiteral("xsi"));
    out.writeStartElement(QLatin1String(kEnvelopeNamespace), QStringLiteral("Envelope"));
    if (!sessionId.isEmpty()) {
        out.writeStartElement(QLatin1String(kEnvelopeNamespace), QStringLiteral("Header"));
        out.writeTextElement(m_namespace, kSessionHeader, sessionId);
        out.writeEndElement();
    }
    out.writeStartElement(QLatin1String(kEnvelopeNamespace), QStringLiteral("Body"));
    writeBody(out);
    out.writeEndElement();
    out.writeEndElement();
    out.writeEndDocument();
    return bytes;
}

QByteArray SoapCodec::encodeResponse(const OperationDecl &operation, const std::vector<Value> &outputs,
                                     const QString &sessionId) const
{
    const auto members = outputMembers(operation);
    checkCount(operation, members.size(), outputs.size());
    // The callback runs inside envelope(), before it returns, so capturing the locals by reference
    // is fine.
    return envelope(sessionId, [&](QXmlStreamWriter &out) {
        out.writeStartElement(m_namespace, operation.name + QStringLiteral("Response"));
        for (std::size_t i = 0; i < members.size(); ++i)
            m_values.write(out, members[i].first, members[i].second, outputs[i]);
        out.writeEndElement();
    });
}

QByteArray SoapCodec::encodeRequest(const OperationDecl &operation, const std::vector<Value> &inputs,
                                    const QString &sessionId) const
{
    const auto members = inputMembers(operation);
    checkCount(operation, members.size(), inputs.size());
    return envelope(sessionId, [&](QXmlStreamWriter &out) {
        out.writeStartElement(m_namespace, operation.name);
        for (std::size_t i = 0; i < members.size(); ++i)
            m_values.write(out, members[i].first, members[i].second, inputs[i]);
        out.writeEndElement();
    });
}

// Decides between the fault codes Client and Server. A kind that is not listed counts as the
// server's failure, so a new kind that blames the request must be added here.
bool SoapCodec::isClientFault(RpcError::Kind kind)
{
    switch (kind) {
    case RpcError::Kind::UnknownService:
    case RpcError::Kind::UnknownOperation:
    case RpcError::Kind::BadRequest:
    case RpcError::Kind::Protocol:
    case RpcError::Kind::SessionNotFound:
        return true;
    default:
        return false;
    }
}

QByteArray SoapCodec::encodeFault(const RpcError &error) const
{
    return envelope({}, [&](QXmlStreamWriter &out) {
        out.writeStartElement(QLatin1String(kEnvelopeNamespace), QStringLiteral("Fault"));
        // The fault code is a qualified name inside text, which the writer does not resolve. Its
        // prefix must be the one envelope() declares, hence the shared constant.
        out.writeTextElement(QStringLiteral("faultcode"),
                             kEnvelopePrefix + (isClientFault(error.kind()) ? QStringLiteral(":Client") : QStringLiteral(":Server")));
        out.writeStartElement(QStringLiteral("faultstring"));
        // An error message can hold characters that XML forbids. The fixed text keeps the fault
        // itself deliverable, with its kind and class name.
        try {
            SoapValueCodec::writeText(out, error.message());
        } catch (const RpcError &) {
            out.writeCharacters(QStringLiteral("(the message holds characters XML cannot carry)"));
        }
        out.writeEndElement();
        out.writeStartElement(QStringLiteral("detail"));
        out.writeStartElement(m_namespace, kErrorDetail);
        // The kind travels as its number, and throwFault() reads it back. Renumbering the enum
        // would change what callers see.
        out.writeTextElement(m_namespace, QStringLiteral("Kind"), QString::number(static_cast<int>(error.kind())));
        out.writeTextElement(m_namespace, QStringLiteral("ClassName"), error.className());
        out.writeEndElement();
        out.writeEndElement();
        out.writeEndElement();
    });
}

void SoapCodec::throwFault(const XmlElement &fault) const
{
    const XmlElement *text = fault.child(QStringLiteral("faultstring"));
    const XmlElement *detail = fault.child(QStringLiteral("detail"));
    const XmlElement *error = detail ? detail->child(kErrorDetail) : nullptr;
    // Stays in force when the fault has no detail of this form, or when its number is not a known
    // kind.
    RpcError::Kind kind = RpcError::Kind::ServerError;
    QString className;
    if (error) {
        const XmlElement *k = error->child(QStringLiteral("Kind"));
        const int code = k ? k->text.trimmed().toInt() : 0;
        // The range is checked before the cast to eight bits: 257 would otherwise wrap to 1 and
        // pass as another kind. Text that is not a number gives 0 and is ignored too.
        if (code > 0 && code < 256 && RpcError::isKnownKind(static_cast<quint8>(code)))
            kind = static_cast<RpcError::Kind>(code);
        if (const XmlElement *c = error->child(QStringLiteral("ClassName")))
            className = c->text;
    }
    throw RpcError(kind, text ? text->text : QStringLiteral("SOAP fault"), className);
}

std::vector<Value> SoapCodec::decodeResponse(const OperationDecl &operation, const QByteArray &bytes,
                                             QString *sessionId) const
{
    const XmlElement root = XmlElement::parse(bytes, m_limits);
    const XmlElement &answer = bodyElement(root);
    // A fault is thrown before the session is read, so *sessionId keeps its old value in that
    // case.
    if (isEnvelopeElement(answer, "Fault"))
        throwFault(answer);
    if (sessionId)
        *sessionId = sessionHeader(root);
    const QString expected = operation.name + QStringLiteral("Response");
    if (answer.name != expected)
        badEnvelope(QStringLiteral("expected <%1>, got <%2>").arg(expected, answer.name));
    return m_values.readSequence(answer, outputMembers(operation), expected);
}

} // namespace zelkor::rpc::soap
