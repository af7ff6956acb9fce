#pragma once
// Raw TCP peers for the benchmarks: what the same bytes cost on loopback
// without the channel, the floor the channel's figures are set against.

#include "platform/rpc/tcpsocket.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <thread>

namespace zelkor::bench {

using rpc::TcpListener;
using rpc::TcpSocket;

// A raw TCP peer: for every `in` bytes it reads it answers `out` bytes.
class RawEcho
{
public:
    RawEcho(qsizetype in, qsizetype out) : m_in(in), m_out(out)
    {
        QString error;
        port = m_listener.listen(QStringLiteral("127.0.0.1"), 0, &error);
        m_thread = std::thread([this] { serve(); });
    }
    ~RawEcho()
    {
        m_listener.shutdown();
        m_thread.join();
    }
    quint16 port = 0;

private:
    void serve()
    {
        TcpSocket s = m_listener.accept();
        QByteArray buffer(std::max<qsizetype>(m_in, 65536), Qt::Uninitialized);
        const QByteArray answer(m_out, 'r');
        for (;;) {
            qsizetype got = 0;
            while (got < m_in) {
                const qsizetype n = s.receive(buffer.data() + got, m_in - got);
                if (n <= 0)
                    return;
                got += n;
            }
            if (!s.sendAll(answer.constData(), answer.size()))
                return;
        }
    }
    qsizetype m_in, m_out;
    TcpListener m_listener;
    std::thread m_thread;
};

inline void exchange(TcpSocket &s, const QByteArray &request, QByteArray &buffer, qsizetype answer)
{
    s.sendAll(request.constData(), request.size());
    qsizetype got = 0;
    while (got < answer) {
        const qsizetype n = s.receive(buffer.data(), std::min<qsizetype>(buffer.size(), answer - got));
        if (n <= 0)
            return;
        got += n;
    }
}


} // namespace zelkor::bench
