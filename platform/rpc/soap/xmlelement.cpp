// XmlElement: the bounded reader of envelopes.
#include "platform/rpc/soap/xmlelement.h"

#include "platform/rpc/rpcerror.h"

#include <QXmlStreamReader>

namespace zelkor::rpc::soap {

namespace {

[[noreturn]] void malformed(const QString &reason)
{
    throw RpcError(RpcError::Kind::Protocol, QStringLiteral("Malformed SOAP message: %1").arg(reason));
}

bool isNil(const QXmlStreamAttributes &attributes)
{
    const QStringView v = attributes.value(QLatin1String(kSchemaInstanceNamespace), QLatin1String("nil"));
    return v == QLatin1String("true") || v == QLatin1String("1");
}

} // namespace

const XmlElement *XmlElement::child(const QString &localName) const
{
    for (const auto &c : children) {
        if (c.name == localName)
            return &c;
    }
    return nullptr;
}

XmlElement XmlElement::parse(const QByteArray &bytes, const SoapLimits &limits)
{
    if (bytes.size() > limits.maxEnvelopeBytes)
        malformed(QStringLiteral("%1 bytes, more than %2").arg(bytes.size()).arg(limits.maxEnvelopeBytes));
    QXmlStreamReader reader(bytes);
    XmlElement root;
    std::vector<XmlElement *> open;  // the path from the root to the element being read
    int elements = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // SOAP forbids document type declarations; refusing them also rules out entity tricks.
            malformed(QStringLiteral("a document type declaration is not allowed"));
        case QXmlStreamReader::StartElement: {
            if (++elements > limits.maxElements)
                malformed(QStringLiteral("more than %1 elements").arg(limits.maxElements));
            if (static_cast<int>(open.size()) >= limits.maxDepth)
                malformed(QStringLiteral("elements nested deeper than %1 levels").arg(limits.maxDepth));
            XmlElement *element = &root;
            if (!open.empty()) {
                open.back()->children.emplace_back();
                element = &open.back()->children.back();
            }
            element->namespaceUri = reader.namespaceUri().toString();
            element->name = reader.name().toString();
            element->nil = isNil(reader.attributes());
            open.push_back(element);
            break;
        }
        case QXmlStreamReader::EndElement:
            open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            if (!open.empty())
                open.back()->text += reader.text();
            break;
        case QXmlStreamReader::EntityReference:
            malformed(QStringLiteral("unknown entity \"%1\"").arg(reader.name()));
        default:
            break;  // the declaration, comments and processing instructions carry nothing
        }
    }
    if (reader.hasError())
        malformed(QStringLiteral("%1 (line %2, column %3)")
                      .arg(reader.errorString())
                      .arg(reader.lineNumber())
                      .arg(reader.columnNumber()));
    if (root.name.isEmpty())
        malformed(QStringLiteral("no element"));
    return root;
}

} // namespace zelkor::rpc::soap
