// Benchmark of the RPC channel on loopback, each figure against a raw-socket
// baseline measured in the same run: the round trip of an empty call against a
// TCP ping-pong of the same sizes, throughput with 32 concurrent clients, and a
// 10 MB Binary both ways against a raw socket copy.
#include "platform/rpc/clientchannel.h"
#include "platform/rpc/dispatcher.h"
#include "platform/rpc/framewriter.h"
#include "platform/rpc/messagecodec.h"
#include "platform/rpc/proxy.h"
#include "platform/rpc/rpcserver.h"
#include "platform/rpc/sessionmanager.h"
#include "platform/rpc/tcpsocket.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using namespace zelkor::rpc;
using Clock = std::chrono::steady_clock;

using Empty = Operation<"Empty", OperationFlag::None, NoResult>;
using Blob = Operation<"Blob", OperationFlag::None, Binary, In<"AData", Binary>>;
using BenchService = Service<"BenchService", Empty, Blob>;
const QString kLibrary = QStringLiteral("BenchLibrary");

class BenchImpl : public ServiceObject
{
public:
    void Empty() {}
    QByteArray Blob(const QByteArray &data) { return data; }
};

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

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

void exchange(TcpSocket &s, const QByteArray &request, QByteArray &buffer, qsizetype answer)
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

qsizetype frameSize(const Message &m) { return FrameWriter::frames(1, MessageCodec::encode(m)).size(); }

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("zelkor.rpc.info=false"));
    ServiceLibrary library(kLibrary);
    SessionManager sessions;
    Dispatcher dispatcher(library);
    dispatcher.bind<BenchService, BenchImpl>(perCall<BenchImpl>())
        .implement<Empty>(&BenchImpl::Empty)
        .implement<Blob>(&BenchImpl::Blob);
    RpcServer server(dispatcher, sessions);
    ChannelSettings settings;
    settings.port = server.listen(QStringLiteral("127.0.0.1"), 0);

    // 1. Round trip of an empty call against a raw ping-pong of the same sizes.
    Message request;
    request.library = kLibrary;
    request.service = BenchService::name();
    request.operation = Empty::name();
    Message response = request;
    response.kind = protocol::MessageKind::Response;
    response.operation += QStringLiteral("Response");
    const qsizetype requestBytes = frameSize(request);
    const qsizetype responseBytes = frameSize(response);

    ClientChannel channel;
    channel.setSettings(settings);
    Proxy<BenchService> proxy(channel, kLibrary);
    RawEcho echo(requestBytes, responseBytes);
    QString error;
    TcpSocket raw = TcpSocket::connectTo(QStringLiteral("127.0.0.1"), echo.port, 5000, &error);
    const QByteArray rawRequest(requestBytes, 'q');
    QByteArray rawBuffer(65536, Qt::Uninitialized);

    const int rounds = 20000;
    std::vector<double> rpcTimes, rawTimes;
    rpcTimes.reserve(rounds);
    rawTimes.reserve(rounds);
    for (int i = 0; i < 2000; ++i) {  // warm up
        proxy.call<Empty>();
        exchange(raw, rawRequest, rawBuffer, responseBytes);
    }
    // Interleaved, so both see the same machine load.
    for (int i = 0; i < rounds; ++i) {
        auto t0 = Clock::now();
        proxy.call<Empty>();
        auto t1 = Clock::now();
        exchange(raw, rawRequest, rawBuffer, responseBytes);
        auto t2 = Clock::now();
        rpcTimes.push_back(micros(t1 - t0));
        rawTimes.push_back(micros(t2 - t1));
    }
    const double rpcRtt = median(rpcTimes);
    const double rawRtt = median(rawTimes);

    // 2. Throughput: 32 clients, each on its own connection, calling for 2 s.
    std::atomic<bool> go {false}, stop {false};
    std::atomic<long> calls {0};
    std::vector<std::thread> clients;
    for (int c = 0; c < 32; ++c) {
        clients.emplace_back([&] {
            ClientChannel ch;
            ch.setSettings(settings);
            Proxy<BenchService> p(ch, kLibrary);
            p.call<Empty>();
            while (!go)
                std::this_thread::yield();
            long n = 0;
            while (!stop) {
                p.call<Empty>();
                ++n;
            }
            calls += n;
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto started = Clock::now();
    go = true;
    std::this_thread::sleep_for(std::chrono::seconds(2));
    stop = true;
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    for (auto &t : clients)
        t.join();
    const double callsPerSecond = calls / seconds;

    // 3. 10 MB Binary up and back down, against a raw copy of the same bytes both ways.
    QByteArray data(10 << 20, Qt::Uninitialized);
    QRandomGenerator gen(11);
    for (char &c : data)
        c = static_cast<char>('0' + gen.bounded(40));  // table-like bytes: some redundancy
    RawEcho copy(data.size(), data.size());
    TcpSocket rawCopy = TcpSocket::connectTo(QStringLiteral("127.0.0.1"), copy.port, 5000, &error);
    QByteArray copyBuffer(1 << 20, Qt::Uninitialized);
    std::vector<double> blobTimes, copyTimes;
    for (int i = 0; i < 7; ++i) {
        auto t0 = Clock::now();
        const QByteArray back = proxy.call<Blob>(data);
        auto t1 = Clock::now();
        exchange(rawCopy, data, copyBuffer, data.size());
        auto t2 = Clock::now();
        if (back.size() != data.size())
            std::fprintf(stderr, "Blob answered %lld bytes\n", static_cast<long long>(back.size()));
        blobTimes.push_back(micros(t1 - t0) / 1000);
        copyTimes.push_back(micros(t2 - t1) / 1000);
    }
    const double blobMs = median(blobTimes);
    const double copyMs = median(copyTimes);

    channel.close();
    server.stop();
    std::printf("rtt rpc median us: %.1f\n", rpcRtt);
    std::printf("rtt raw median us: %.1f\n", rawRtt);
    std::printf("throughput 32 clients calls/s: %.0f\n", callsPerSecond);
    std::printf("binary 10MB both ways ms: %.1f\n", blobMs);
    std::printf("binary raw copy ms: %.1f\n", copyMs);
    std::printf("binary ratio: %.2f\n", blobMs / copyMs);
    std::printf("rtt ratio: %.2f\n", rpcRtt / rawRtt);
    return 0;
}
