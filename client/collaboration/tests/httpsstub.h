#pragma once
// HttpsStub: a small HTTPS server on loopback for the tests of the messaging
// post. It makes its own certificate authority and a server certificate for
// 127.0.0.1 (with the openssl tool), records each request (method, target,
// headers, body) and answers as told: a JSON text, or nothing at all.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSslCertificate>
#include <QSslServer>
#include <QTemporaryDir>

namespace zelkor::client::collaboration::testing {

struct RecordedRequest {
    QByteArray method;
    QByteArray target;
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
};

class HttpsStub : public QObject
{
    Q_OBJECT
public:
    // selfSigned: the server shows a certificate no authority signed.
    explicit HttpsStub(bool selfSigned = false);

    bool ok() const { return m_ok; }
    quint16 port() const { return m_server.serverPort(); }
    QString base() const { return QStringLiteral("https://127.0.0.1:%1").arg(port()); }
    // The authority that signed the server's certificate.
    QList<QSslCertificate> authority() const { return m_ca; }

    QByteArray answer = R"({"errcode":0,"errmsg":"ok"})";
    QByteArray status = "200 OK";
    QByteArray extraHeaders;  // each line ending in "\r\n"
    bool silent = false;   // read the request, never answer
    bool endless = false;  // answer with a chunked body that never ends
    QList<RecordedRequest> requests;
    int connections = 0;

private:
    bool makeCertificates(bool selfSigned);
    void serve(QSslSocket *socket);

    QTemporaryDir m_dir;
    QSslServer m_server;
    QList<QSslCertificate> m_ca;
    bool m_ok = false;
};

} // namespace zelkor::client::collaboration::testing
