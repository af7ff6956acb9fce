// The HTTPS server of the messaging-post tests.
#include "client/collaboration/tests/httpsstub.h"

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTimer>

namespace zelkor::client::collaboration::testing {

namespace {

// Runs a loopback HTTPS server that tests can steer and inspect. The constructor creates
// certificates in a temporary folder through the openssl tool, loads them into the TLS settings
// and then listens; a failure on the way leaves ok() false. Accepted sockets go to serve(), which
// gathers bytes until a request is complete, stores it in requests and then answers according to
// silent, endless, status, extraHeaders and answer. Those fields are read when a request
// completes, so a test may change them between requests.
bool runOpenssl(const QString &folder, const QStringList &arguments)
{
    QProcess openssl;
    openssl.setWorkingDirectory(folder);
    openssl.start(QStringLiteral("openssl"), arguments);
    return openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

HttpsStub::HttpsStub(bool selfSigned)
{
    if (!m_dir.isValid() || !makeCertificates(selfSigned))
        return;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(readFile(m_dir.filePath(QStringLiteral("server.pem")))));
    tls.setPrivateKey(QSslKey(readFile(m_dir.filePath(QStringLiteral("server.key"))), QSsl::Rsa));
    // The server asks the client for no certificate; checking the server's certificate is the
    // client's part.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server.setSslConfiguration(tls);
    // One signal may stand for several waiting connections, so the loop drains the queue.
    connect(&m_server, &QSslServer::pendingConnectionAvailable, this, [this] {
        while (m_server.hasPendingConnections()) {
            auto *socket = qobject_cast<QSslSocket *>(m_server.nextPendingConnection());
            if (socket)
                serve(socket);
        }
    });
    // Port 0 lets the system pick a free port, so port() and base() are meaningful after this
    // call.
    m_ok = m_server.listen(QHostAddress::LocalHost, 0);
}

bool HttpsStub::makeCertificates(bool selfSigned)
{
    const QString dir = m_dir.path();
    const QString subject = QStringLiteral("/CN=127.0.0.1");
    const QString san = QStringLiteral("subjectAltName=IP:127.0.0.1");
    // The authority is made in the self-signed case too: authority() then returns a certificate
    // that did not sign the server's, and a client trusting just that one must refuse the
    // connection.
    bool made = runOpenssl(dir, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem",
                                 "-days", "30", "-subj", "/CN=Zelkor Test CA"});
    if (selfSigned) {
        made = made && runOpenssl(dir, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out",
                                        "server.pem", "-days", "30", "-subj", subject, "-addext", san});
    } else {
        made = made && runOpenssl(dir, {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr",
                                        "-subj", subject});
        // openssl x509 -req takes the address extension from this file. It must be closed, and so
        // flushed, before openssl reads it.
        QFile extensions(m_dir.filePath(QStringLiteral("san.ext")));
        made = made && extensions.open(QIODevice::WriteOnly) && extensions.write(san.toUtf8() + "\n") > 0;
        extensions.close();
        made = made && runOpenssl(dir, {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                                        "-CAcreateserial", "-out", "server.pem", "-days", "30", "-extfile", "san.ext"});
    }
    m_ca = QSslCertificate::fromPath(m_dir.filePath(QStringLiteral("ca.pem")));
    return made && !m_ca.isEmpty();
}

void HttpsStub::serve(QSslSocket *socket)
{
    ++connections;
    socket->setParent(this);
    // A request may arrive in several pieces; the shared buffer keeps them between readyRead
    // signals and lives as long as the connected lambda.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QSslSocket::readyRead, socket, [this, socket, buffer] {
        buffer->append(socket->readAll());
        const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        RecordedRequest request;
        const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        // A missing Content-Length counts as 0. With the header end at 100 and a length of 20, the
        // request is complete at 124 bytes, 4 being the blank line.
        const qsizetype length = request.headers.value("content-length").toLongLong();
        if (buffer->size() < headerEnd + 4 + length)
            return;
        request.body = buffer->mid(headerEnd + 4, length);
        buffer->clear();
        requests.append(request);
        if (silent)
            return;
        if (endless) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n");
            // The timer belongs to the socket and ends with it. Each chunk is 4096 bytes,
            // hexadecimal 1000, and writing pauses at 256 KiB unsent so that a slow reader doesn't
            // make memory grow.
            auto *pump = new QTimer(socket);
            connect(pump, &QTimer::timeout, socket, [socket] {
                if (socket->bytesToWrite() < 256 * 1024)
                    socket->write("1000\r\n" + QByteArray(4096, '[') + "\r\n");
            });
            pump->start(1);
            return;
        }
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nConnection: close\r\n" + extraHeaders +
                      "Content-Length: " + QByteArray::number(answer.size()) + "\r\n\r\n" + answer);
        // Qt closes the connection after the pending bytes are written, so the answer still goes
        // out whole.
        socket->disconnectFromHost();
    });
}

} // namespace zelkor::client::collaboration::testing
