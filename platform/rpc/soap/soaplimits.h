#pragma once
// Caps of the SOAP endpoint: every envelope is checked against them while it is
// read, before anything grows with the input.

#include <chrono>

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

// The HTTP side: how long a request may take to arrive, how many connections
// are open at once, how many threads handle complete requests.
struct HttpLimits {
    std::chrono::milliseconds requestDeadline {5000};   // the whole request, headers and body, once its first byte came
    std::chrono::milliseconds idleTimeout {5000};       // a kept-alive connection waiting for its next request
    std::chrono::milliseconds writeDeadline {15000};    // the whole answer
    int maxConnections = 1024;                          // open connections, in total
    int maxConnectionsPerPeer = 256;                    // open connections of one peer address
    int workers = 16;                                   // threads that handle complete requests
    int maxHeaderBytes = 64 * 1024;                     // request line and headers
    long long maxGatheredBytes = 256LL << 20;           // declared bodies being received at once, all connections
    int maxRequestsPerConnection = 100;                 // kept-alive requests on one connection
};

// The SOAP 1.1 and XML Schema namespaces the codec and the WSDL use.
inline constexpr char kEnvelopeNamespace[] = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr char kSchemaNamespace[] = "http://www.w3.org/2001/XMLSchema";
inline constexpr char kSchemaInstanceNamespace[] = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr char kWsdlNamespace[] = "http://schemas.xmlsoap.org/wsdl/";
inline constexpr char kWsdlSoapNamespace[] = "http://schemas.xmlsoap.org/wsdl/soap/";
inline constexpr char kHttpTransport[] = "http://schemas.xmlsoap.org/soap/http";

} // namespace zelkor::rpc::soap
