#pragma once
// Caps of the SOAP endpoint: every envelope is checked against them while it is
// read, before anything grows with the input.

namespace zelkor::rpc::soap {

struct SoapLimits {
    int maxEnvelopeBytes = 16 << 20;  // the HTTP body of one request
    int maxDepth = 32;                // element nesting, the envelope's own levels included
    int maxElements = 200000;         // elements of one envelope
    // Attributes, namespace declarations included: of one element, and of the
    // whole envelope. A start tag is counted before the XML reader takes it, so
    // a tag over the cap is never parsed.
    int maxAttributesPerElement = 64;
    int maxAttributes = 400000;
    int maxNamespaceDeclarations = 64;  // in scope at one element: its own and its ancestors'
};

// The SOAP 1.1 and XML Schema namespaces the codec and the WSDL use.
inline constexpr char kEnvelopeNamespace[] = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr char kSchemaNamespace[] = "http://www.w3.org/2001/XMLSchema";
inline constexpr char kSchemaInstanceNamespace[] = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr char kWsdlNamespace[] = "http://schemas.xmlsoap.org/wsdl/";
inline constexpr char kWsdlSoapNamespace[] = "http://schemas.xmlsoap.org/wsdl/soap/";
inline constexpr char kHttpTransport[] = "http://schemas.xmlsoap.org/soap/http";

} // namespace zelkor::rpc::soap
