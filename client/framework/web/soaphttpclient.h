#pragma once
// SoapHttpClient: one SOAP request over HTTP/1.1, sent and answered on the
// caller's thread with a blocking socket. No event loop runs meanwhile, so no
// timer or queued signal of the caller fires inside a call. The whole exchange
// (connecting, sending, waiting, reading) must finish within the time-out.
// The answer is bounded: headers and body have caps, and a malformed status
// line, header or chunk ends the call with a WebServiceError.

#include <QByteArray>
#include <QString>

namespace zelkor::client {

class SoapHttpClient
{
public:
    struct Reply {
        int status = 0;
        QByteArray body;
    };

    static constexpr int kMaxHeaderBytes = 64 * 1024;

    // url: "http://host:port/path?query" (the scheme's case does not matter).
    // Throws WebServiceError when no complete HTTP answer arrives in time.
    static Reply post(const QString &url, const QByteArray &soapAction, const QByteArray &envelope,
                      int timeoutMs, int maxBodyBytes);
};

} // namespace zelkor::client
