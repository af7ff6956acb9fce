#pragma once
// WsdlWriter: the WSDL 1.1 document of one service, generated from the same
// declarations that drive the codec: document/literal, one element per
// operation ("<operation>" and "<operation>Response"), every structure and
// array of the library as a complex type, every element minOccurs="0" (a
// left-out element reads as its type's empty value), and one SOAP 1.1 port at
// the given address.

#include "platform/rpc/declarations.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace zelkor::rpc {
class ServiceLibrary;
}

namespace zelkor::rpc::soap {

class WsdlWriter
{
public:
    // operations: those the SOAP port offers, in declaration order.
    static QByteArray write(const ServiceLibrary &library, const QString &service,
                            const std::vector<const OperationDecl *> &operations, const QString &location);
};

} // namespace zelkor::rpc::soap
