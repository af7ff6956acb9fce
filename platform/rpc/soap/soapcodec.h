#pragma once
// SoapCodec: SOAP 1.1 envelopes of one service library, document style.
//
// A call is the body's one element, named after the operation, in the
// library's target namespace, holding the in and in-out parameters in
// declaration order. The answer is "<operation>Response" holding "Result"
// (when the operation has one) and then the out and in-out parameters. A
// failure is a SOAP Fault: faultcode Client for a request at fault, Server for
// the service's own failure; faultstring the message; the detail carries the
// platform's error kind and the exception's class name. The optional header
// element SessionID carries the caller's SOAP session both ways.

#include "platform/rpc/declarations.h"
#include "platform/rpc/rpcerror.h"
#include "platform/rpc/soap/soaplimits.h"
#include "platform/rpc/soap/soapvaluecodec.h"
#include "platform/rpc/soap/xmlelement.h"

#include <QByteArray>

namespace zelkor::rpc::soap {

class SoapCodec
{
public:
    // The envelope of a request as read: its session header and the body's element.
    struct Envelope {
        QString sessionId;
        XmlElement call;
    };

    SoapCodec(const ServiceLibrary &library, SoapLimits limits = {});

    // The library's TargetNamespace attribute, or "urn:" + its name when it has none.
    static QString targetNamespace(const ServiceLibrary &library);
    const QString &targetNamespace() const { return m_namespace; }

    // ---- server side: all of these throw RpcError on malformed input --------
    Envelope readEnvelope(const QByteArray &bytes) const;
    std::vector<Value> decodeInputs(const OperationDecl &operation, const XmlElement &call) const;
    QByteArray encodeResponse(const OperationDecl &operation, const std::vector<Value> &outputs,
                              const QString &sessionId) const;
    QByteArray encodeFault(const RpcError &error) const;
    static bool isClientFault(RpcError::Kind kind);

    // ---- caller side (the tests and the fuzz target use it) -----------------
    QByteArray encodeRequest(const OperationDecl &operation, const std::vector<Value> &inputs,
                             const QString &sessionId = {}) const;
    // The result and outs; a Fault is thrown as RpcError with its kind and text.
    std::vector<Value> decodeResponse(const OperationDecl &operation, const QByteArray &bytes,
                                      QString *sessionId = nullptr) const;

private:
    template <typename WriteBody>
    QByteArray envelope(const QString &sessionId, WriteBody writeBody) const;
    [[noreturn]] void throwFault(const XmlElement &fault) const;

    const ServiceLibrary &m_library;
    SoapLimits m_limits;
    QString m_namespace;
    SoapValueCodec m_values;
};

} // namespace zelkor::rpc::soap
