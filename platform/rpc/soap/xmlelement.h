#pragma once
// XmlElement: a small, bounded element tree of one SOAP envelope. parse() reads
// the bytes with QXmlStreamReader and fails closed: malformed XML, a DTD, more
// elements, attributes or namespace declarations or deeper nesting than the
// limits allow all throw a protocol RpcError before the tree grows further.

#include "platform/rpc/soap/soaplimits.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace zelkor::rpc::soap {

struct XmlElement {
    QString namespaceUri;
    QString name;  // local name
    QString text;  // character data directly inside the element
    bool nil = false;  // xsi:nil="true"
    std::vector<XmlElement> children;

    // The first child with this local name, or null.
    const XmlElement *child(const QString &localName) const;

    static XmlElement parse(const QByteArray &bytes, const SoapLimits &limits);
};

} // namespace zelkor::rpc::soap
