// SoapHttpClient: the blocking HTTP/1.1 exchange of the SOAP client.
#include "client/framework/web/soaphttpclient.h"

#include "client/framework/web/webserviceerror.h"
#include "platform/rpc/tcpsocket.h"

#include <QDeadlineTimer>
#include <QList>
#include <QUrl>

#include <optional>

namespace zelkor::client {

namespace {

// Sends one SOAP request over a blocking socket and takes the HTTP answer apart by hand. post()
// checks the address, connects, writes the request and collects bytes up to the blank line after
// the headers; parseHead() then tells whether the body is chunked, has a length or ends with the
// connection. Both reading loops get their bytes from readMore(), which measures each wait against
// one deadline, so many short waits do not add up past the time-out. Failures found here leave
// through fail() as a WebServiceError. An HTTP error status is not among them: it goes back in
// Reply.status for the caller to judge.
[[noreturn]] void fail(const QString &message)
{
    throw WebServiceError(message);
}

QString timeoutText(int timeoutMs)
{
    // Rounds up to whole seconds, so 300 ms reads as 1 and never as 0.
    return QStringLiteral("Web服务在%1秒内没有应答，请检查Web服务器是否正常运行！").arg((timeoutMs + 999) / 1000);
}

// Reads what the socket holds into buffer, waiting at most until the deadline.
// False when the peer closed the connection.
bool readMore(rpc::TcpSocket &socket, QByteArray &buffer, const QDeadlineTimer &deadline, int timeoutMs)
{
    const qint64 left = deadline.remainingTime();
    if (left <= 0 || !socket.waitReadable(static_cast<int>(left)))
        fail(timeoutText(timeoutMs));
    char chunk[16 * 1024];
    const qsizetype n = socket.receive(chunk, sizeof chunk);
    // A negative count is a broken connection and an error; zero is an orderly close, which the
    // caller judges by how far the answer has got.
    if (n < 0)
        fail(QStringLiteral("读取Web服务应答时连接中断！"));
    if (n == 0)
        return false;
    buffer.append(chunk, n);
    return true;
}

struct Head {
    int status = 0;
    // -1 means that no length was given; 0 is a valid length of an empty body.
    qint64 contentLength = -1;
    bool chunked = false;
};

Head parseHead(const QByteArray &head)
{
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() removes.
    const QList<QByteArray> lines = head.split('\n');
    const QByteArray statusLine = lines.value(0).trimmed();
    // "HTTP/1.1 200 OK"
    const QList<QByteArray> parts = statusLine.split(' ');
    bool ok = false;
    Head out;
    if (parts.size() >= 2 && parts[0].startsWith("HTTP/1."))
        out.status = parts[1].toInt(&ok);
    // ok is still false when the prefix test failed, so a foreign protocol and a status that is no
    // number end here alike.
    if (!ok || out.status < 100 || out.status > 599)
        fail(QStringLiteral("Web服务的应答不是有效的HTTP应答！"));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            out.contentLength = value.toLongLong(&ok);
            // A negative length must be refused here, since it would otherwise read as no length
            // given.
            if (!ok || out.contentLength < 0)
                fail(QStringLiteral("Web服务的应答长度无效！"));
        } else if (name == "transfer-encoding" && value.toLower().contains("chunked")) {
            // post() tests this flag before the length, so a chunked answer ignores
            // Content-Length.
            out.chunked = true;
        }
    }
    return out;
}

[[noreturn]] void tooLarge(int maxBodyBytes)
{
    fail(QStringLiteral("Web服务的应答过大（超过%1字节）！").arg(maxBodyBytes));
}

// Decodes a complete chunked body; nothing when more bytes are needed.
std::optional<QByteArray> dechunk(const QByteArray &raw, int maxBodyBytes)
{
    // Decodes from the first chunk at each call, as raw holds all that has arrived. For
    // "5\r\nhello\r\n0\r\n\r\n" the data starts at 3, pos moves to 3 + 5 + 2 = 10, and the zero
    // size there ends the body.
    QByteArray body;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype lineEnd = raw.indexOf("\r\n", pos);
        if (lineEnd < 0)
            return std::nullopt;
        QByteArray sizeText = raw.mid(pos, lineEnd - pos);
        // A size line may carry extensions after a semicolon: "1a;x=y" means 26 bytes.
        if (const qsizetype semi = sizeText.indexOf(';'); semi >= 0)
            sizeText.truncate(semi);
        bool ok = false;
        const qint64 size = sizeText.trimmed().toLongLong(&ok, 16);
        // Eight hex digits allow at most 4294967295, which keeps the sums below far from overflow.
        if (!ok || size < 0 || sizeText.trimmed().size() > 8)
            fail(QStringLiteral("Web服务的应答分块无效！"));
        // Tests the announced size, before the data has arrived, so an oversized chunk fails at
        // once instead of being collected.
        if (body.size() + size > maxBodyBytes)
            tooLarge(maxBodyBytes);
        const qsizetype dataStart = lineEnd + 2;
        if (size == 0)
            return body;  // trailers are not needed
        // The two extra bytes are the line break after the data; without waiting for them a chunk
        // cut between reads would look malformed.
        if (raw.size() < dataStart + size + 2)
            return std::nullopt;
        if (raw.mid(dataStart + size, 2) != "\r\n")
            fail(QStringLiteral("Web服务的应答分块无效！"));
        body.append(raw.constData() + dataStart, size);
        pos = dataStart + size + 2;
    }
}

} // namespace

SoapHttpClient::Reply SoapHttpClient::post(const QString &url, const QByteArray &soapAction,
                                           const QByteArray &envelope, int timeoutMs, int maxBodyBytes)
{
    const QUrl address(url, QUrl::StrictMode);
    // port() gives -1 when the address names none, so the port must be written out; 80 is not
    // assumed.
    const int port = address.port();
    if (!address.isValid() || address.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0
        || address.host().isEmpty() || port <= 0 || port > 65535)
        fail(QStringLiteral("Web服务地址无效：%1").arg(url));

    // Started before connecting, so the time spent on that is taken off what is left for sending
    // and reading.
    const QDeadlineTimer deadline(timeoutMs);
    QString reason;
    rpc::TcpSocket socket = rpc::TcpSocket::connectTo(address.host(), static_cast<quint16>(port), timeoutMs, &reason);
    if (!socket.isValid())
        fail(QStringLiteral("无法连接Web服务器%1:%2（%3）！").arg(address.host()).arg(port).arg(reason));

    QByteArray target = address.path(QUrl::FullyEncoded).toUtf8();
    if (target.isEmpty())
        target = "/";
    if (address.hasQuery())
        target += '?' + address.query(QUrl::FullyEncoded).toUtf8();
    QByteArray request = "POST " + target + " HTTP/1.1\r\n";
    request += "Host: " + address.host(QUrl::FullyEncoded).toUtf8() + ':' + QByteArray::number(port) + "\r\n";
    request += "Content-Type: text/xml; charset=utf-8\r\n";
    request += "SOAPAction: \"" + soapAction + "\"\r\n";
    request += "Content-Length: " + QByteArray::number(envelope.size()) + "\r\n";
    // Asks the server to close after its answer, which is what ends a body sent without a length.
    request += "Connection: close\r\n\r\n";
    request += envelope;
    // At least 1 ms is passed on, even when connecting has used up the time.
    socket.setSendTimeout(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
    if (!socket.sendAll(request.constData(), request.size()))
        fail(deadline.hasExpired() ? timeoutText(timeoutMs) : QStringLiteral("向Web服务发送请求失败！"));

    QByteArray buffer;
    qsizetype headEnd = -1;
    bool open = true;
    while ((headEnd = buffer.indexOf("\r\n\r\n")) < 0) {
        // Checked between reads, so the buffer can pass the cap by up to one 16 KiB chunk before
        // the call fails.
        if (buffer.size() > kMaxHeaderBytes)
            fail(QStringLiteral("Web服务的应答不是有效的HTTP应答！"));
        if (!open || !(open = readMore(socket, buffer, deadline, timeoutMs))) {
            if (buffer.isEmpty())
                fail(QStringLiteral("Web服务没有应答就关闭了连接！"));
            fail(QStringLiteral("Web服务的应答不完整！"));
        }
    }
    const Head head = parseHead(buffer.left(headEnd));
    // Bytes read past the blank line already belong to the body; 4 is the length of the separator.
    QByteArray raw = buffer.mid(headEnd + 4);
    buffer.clear();

    Reply reply;
    reply.status = head.status;
    for (;;) {
        if (head.chunked) {
            if (std::optional<QByteArray> body = dechunk(raw, maxBodyBytes)) {
                reply.body = std::move(*body);
                return reply;
            }
            // raw also holds size lines and line breaks, which the cap on the decoded body does
            // not count, hence the allowance.
            if (raw.size() > maxBodyBytes + kMaxHeaderBytes)
                tooLarge(maxBodyBytes);
        } else if (head.contentLength >= 0) {
            if (head.contentLength > maxBodyBytes)
                tooLarge(maxBodyBytes);
            if (raw.size() >= head.contentLength) {
                // Bytes beyond the stated length are dropped.
                reply.body = raw.left(head.contentLength);
                return reply;
            }
        } else if (raw.size() > maxBodyBytes) {
            tooLarge(maxBodyBytes);
        }
        if (!open || !(open = readMore(socket, raw, deadline, timeoutMs))) {
            // A close before the last chunk or the full length means a truncated answer; without
            // either, the close is the regular end.
            if (head.chunked || head.contentLength >= 0)
                fail(QStringLiteral("Web服务的应答不完整！"));
            reply.body = std::move(raw);  // the body ends with the connection
            return reply;
        }
    }
}

} // namespace zelkor::client
