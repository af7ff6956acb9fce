#pragma once
// A hand-driven client of the demo server for the tests: sends raw bytes,
// reads frames itself.

#include "platform/rpc/framereader.h"
#include "platform/rpc/framewriter.h"
#include "platform/rpc/messagecodec.h"
#include "platform/rpc/tcpsocket.h"
#include "platform/rpc/tests/demoserver.h"

#include <optional>

namespace zelkor::rpc::demo {

// A hand-driven client: sends raw bytes, reads frames itself.
class RawClient
{
public:
    explicit RawClient(quint16 port)
    {
        QString error;
        socket = TcpSocket::connectTo(QStringLiteral("127.0.0.1"), port, 5000, &error);
        const auto welcome = read();
        sessionId = welcome ? welcome->sessionId : QString();
    }

    void send(const QByteArray &bytes) { socket.sendAll(bytes.constData(), bytes.size()); }

    void sendRequest(quint32 id, const QString &service, const QString &operation, std::vector<Value> values)
    {
        Message m;
        m.library = kLibrary;
        m.service = service;
        m.operation = operation;
        m.values = std::move(values);
        send(FrameWriter::frames(id, MessageCodec::encode(m)));
    }

    // The next message, or nothing when the server closed the connection (or 10 s passed).
    std::optional<Message> read()
    {
        char buffer[65536];
        for (;;) {
            if (auto body = frames.next()) {
                Message m = MessageCodec::decode(body->bytes, clientLimits());
                m.streamId = body->streamId;
                return m;
            }
            if (!socket.waitReadable(10000))
                return std::nullopt;
            const qsizetype n = socket.receive(buffer, sizeof buffer);
            if (n <= 0)
                return std::nullopt;
            frames.feed(buffer, n);
        }
    }

    // True when the server closes the connection (messages before that are skipped).
    bool closedByServer()
    {
        while (read()) {
        }
        char c;
        return socket.waitReadable(10000) && socket.receive(&c, 1) <= 0;
    }

    TcpSocket socket;
    FrameReader frames {clientLimits()};
    QString sessionId;
};

// Requests 1..count of DemoService.Hold(millis), framed back to back as one burst.
inline QByteArray HoldBurst(quint32 count, int millis)
{
    QByteArray burst;
    for (quint32 id = 1; id <= count; ++id) {
        Message m;
        m.library = kLibrary;
        m.service = QStringLiteral("DemoService");
        m.operation = QStringLiteral("Hold");
        m.values = {Value::integer(millis)};
        burst += FrameWriter::frames(id, MessageCodec::encode(m));
    }
    return burst;
}

} // namespace zelkor::rpc::demo
