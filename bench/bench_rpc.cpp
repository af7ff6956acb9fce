// Benchmark of the RPC channel on loopback, each figure against a raw-socket
// baseline measured in the same run: the round trip of an empty call against a
// TCP ping-pong of the same sizes, throughput with 32 concurrent clients
// against 32 raw ping-pong pairs, and 10 MB both ways (packed bytes, bytes of
// 40 symbols, a table stream of text) against a raw socket copy. The headline ratios are the last lines.
//
//   bench_rpc [rtt] [throughput] [binary] [symbols] [table]   (the parts to run, for profiling one; all by default)
//   bench_rpc calls | pairs   (only the 32 clients, or only the 32 raw pairs, of the throughput part)
//
// During the round trips the client threads run on one CPU and every server
// thread (the raw peer's and the RPC server's) on another, when the machine
// has two: left to the scheduler, the two threads of the raw ping-pong often
// share one core, a luxury that a client and a server on two machines never have.
#include "bench/rawpeer.h"
#include "platform/data/tablestream.h"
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

#include <QDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <tuple>
#include <vector>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace zelkor::rpc;
using zelkor::bench::RawEcho;
using zelkor::bench::exchange;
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

qsizetype frameSize(const Message &m) { return FrameWriter::frames(1, MessageCodec::encode(m)).size(); }

// Places the calling thread on one CPU and every other thread of the process on
// another, and back on all CPUs the process started with.
class Placement
{
public:
    Placement() { sched_getaffinity(0, sizeof m_all, &m_all); }

    bool split()
    {
        std::vector<int> cpus;
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &m_all))
                cpus.push_back(c);
        if (cpus.size() < 2)
            return false;
        cpu_set_t client, server;
        CPU_ZERO(&client);
        CPU_ZERO(&server);
        CPU_SET(cpus[0], &client);
        CPU_SET(cpus[1], &server);
        apply(client, server);
        return true;
    }
    void restore() { apply(m_all, m_all); }

private:
    static void apply(const cpu_set_t &self, const cpu_set_t &others)
    {
        const pid_t me = static_cast<pid_t>(gettid());
        for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const pid_t tid = static_cast<pid_t>(task.toInt());
            sched_setaffinity(tid, sizeof(cpu_set_t), tid == me ? &self : &others);
        }
    }

    cpu_set_t m_all;
};

// The process's CPU time so far (all threads, user and system), in microseconds.
double cpuMicros()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto us = [](const timeval &t) { return double(t.tv_sec) * 1e6 + double(t.tv_usec); };
    return us(usage.ru_utime) + us(usage.ru_stime);
}

// Runs `clients` threads, each calling the function its maker gives as often
// as it can for two seconds once all are ready; returns the calls per second
// and the CPU time the process spent per call meanwhile.
template <typename MakeClient>
std::pair<double, double> throughput(int clients, MakeClient makeClient)
{
    std::atomic<int> ready {0};
    std::atomic<bool> go {false}, stop {false};
    std::atomic<long> calls {0};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            auto once = makeClient(c);
            once();
            ++ready;
            while (!go)
                std::this_thread::yield();
            long n = 0;
            while (!stop) {
                once();
                ++n;
            }
            calls += n;
        });
    }
    while (ready < clients)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto started = Clock::now();
    const double cpuStarted = cpuMicros();
    go = true;
    std::this_thread::sleep_for(std::chrono::seconds(2));
    stop = true;
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    for (auto &t : threads)
        t.join();
    const double cpu = cpuMicros() - cpuStarted;
    return {calls / seconds, cpu / std::max(1.0, double(calls.load()))};
}

// A table stream of customers (text fields, as the customers list fetches
// them) of about `bytes` bytes.
QByteArray customersTable(qsizetype bytes, QRandomGenerator &gen)
{
    using zelkor::data::FieldDef;
    using zelkor::data::FieldType;
    static const char *const first[] = {"Anna", "Bernd", "Clara", "Dieter", "Eva", "Frank", "Gisela", "Hans", "Ingrid", "Jens"};
    static const char *const last[] = {"Müller", "Schmidt", "Schneider", "Fischer", "Weber", "Meyer", "Wagner", "Becker"};
    static const char *const cities[] = {"Berlin", "Hamburg", "München", "Köln", "Frankfurt am Main", "Stuttgart", "Leipzig"};
    static const char *const streets[] = {"Hauptstraße", "Bahnhofstraße", "Gartenweg", "Schulstraße", "Lindenallee"};
    const zelkor::data::FieldList fields = {
        {QStringLiteral("CustomerId"), FieldType::Integer}, {QStringLiteral("Name"), FieldType::Text, 80},
        {QStringLiteral("Street"), FieldType::Text, 80},    {QStringLiteral("Zip"), FieldType::Text, 10},
        {QStringLiteral("City"), FieldType::Text, 60},      {QStringLiteral("Phone"), FieldType::Text, 30},
        {QStringLiteral("Email"), FieldType::Text, 80},     {QStringLiteral("Note"), FieldType::Text, 200},
    };
    QByteArray out;
    zelkor::data::TableStreamWriter writer([&out](const QByteArray &chunk) { out += chunk; });
    writer.beginTable(QStringLiteral("Customers"), fields);
    for (int id = 1; out.size() < bytes; ++id) {
        const QString firstName = QString::fromUtf8(first[gen.bounded(10)]);
        const QString lastName = QString::fromUtf8(last[gen.bounded(8)]);
        writer.addRow({id, firstName + u' ' + lastName,
                       QString::fromUtf8(streets[gen.bounded(5)]) + u' ' + QString::number(gen.bounded(1, 200)),
                       QString::number(gen.bounded(10000, 99999)), QString::fromUtf8(cities[gen.bounded(7)]),
                       QStringLiteral("+49 %1 %2").arg(gen.bounded(100, 999)).arg(gen.bounded(1000000, 9999999)),
                       firstName.toLower() + u'.' + lastName.toLower() + QStringLiteral("@example.de"),
                       QStringLiteral("Kunde seit %1, Rabattgruppe %2").arg(gen.bounded(1990, 2026)).arg(QChar(u'A' + gen.bounded(5)))});
    }
    writer.endTable();
    writer.finish();
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList parts = app.arguments().mid(1);
    const auto runs = [&parts](const char *part) { return parts.isEmpty() || parts.contains(QLatin1String(part)); };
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

    channel.open();
    Placement placement;
    const bool split = placement.split();

    const int rounds = runs("rtt") ? 20000 : 0;
    std::vector<double> rpcTimes, rawTimes;
    rpcTimes.reserve(rounds);
    rawTimes.reserve(rounds);
    for (int i = 0; i < std::min(rounds, 2000); ++i) {  // warm up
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
    placement.restore();
    const double rpcRtt = rounds > 0 ? median(rpcTimes) : 0;
    const double rawRtt = rounds > 0 ? median(rawTimes) : 1;

    // 2. Throughput: 32 clients, each on its own connection, against 32 raw ping-pong pairs.
    constexpr int kClients = 32;
    double callsPerSecond = 0, rawPerSecond = 1, cpuPerCall = 0, cpuPerExchange = 0;
    if (runs("throughput") || runs("calls")) {
        std::tie(callsPerSecond, cpuPerCall) = throughput(kClients, [&](int) {
            auto ch = std::make_shared<ClientChannel>();
            ch->setSettings(settings);
            return [ch, p = std::make_shared<Proxy<BenchService>>(*ch, kLibrary)] { p->call<Empty>(); };
        });
    }
    if (runs("throughput") || runs("pairs")) {
        std::vector<std::unique_ptr<RawEcho>> peers;
        for (int c = 0; c < kClients; ++c)
            peers.push_back(std::make_unique<RawEcho>(requestBytes, responseBytes));
        std::tie(rawPerSecond, cpuPerExchange) = throughput(kClients, [&](int c) {
            QString err;
            auto s = std::make_shared<TcpSocket>(TcpSocket::connectTo(QStringLiteral("127.0.0.1"), peers[c]->port, 5000, &err));
            return [s, request = rawRequest, buffer = QByteArray(65536, Qt::Uninitialized), responseBytes]() mutable {
                exchange(*s, request, buffer, responseBytes);
            };
        });
    }

    // 3. 10 MB up and back down as a Binary, against a raw copy of the same
    // bytes both ways: packed bytes (an image, an archive), bytes of 40
    // symbols (some redundancy) and a customers table stream of text.
    const auto bothWays = [&](const char *part, const QByteArray &data) -> std::pair<double, double> {
        if (!runs(part))
            return {0, 1};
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
            if (back != data)
                std::fprintf(stderr, "Blob answered other bytes (%lld)\n", static_cast<long long>(back.size()));
            blobTimes.push_back(micros(t1 - t0) / 1000);
            copyTimes.push_back(micros(t2 - t1) / 1000);
        }
        return std::pair {median(blobTimes), median(copyTimes)};
    };
    QRandomGenerator gen(11);
    QByteArray packed(10 << 20, Qt::Uninitialized);
    gen.fillRange(reinterpret_cast<quint32 *>(packed.data()), packed.size() / 4);
    QByteArray symbols(10 << 20, Qt::Uninitialized);
    for (char &c : symbols)
        c = static_cast<char>('0' + gen.bounded(40));
    const QByteArray table = customersTable(10 << 20, gen);
    const auto [blobMs, copyMs] = bothWays("binary", packed);
    const auto [symbolsMs, symbolsCopyMs] = bothWays("symbols", symbols);
    const auto [tableMs, tableCopyMs] = bothWays("table", table);

    channel.close();
    server.stop();
    std::printf("round trips: client and servers on %s\n", split ? "two CPUs" : "one CPU (the process may use only one)");
    std::printf("rtt rpc median us: %.1f\n", rpcRtt);
    std::printf("rtt raw median us: %.1f\n", rawRtt);
    std::printf("throughput 32 clients calls/s: %.0f\n", callsPerSecond);
    std::printf("throughput 32 raw pairs exchanges/s: %.0f\n", rawPerSecond);
    std::printf("throughput cpu us per call: %.1f, per raw exchange: %.1f\n", cpuPerCall, cpuPerExchange);
    std::printf("binary 10MB both ways ms: %.1f\n", blobMs);
    std::printf("binary raw copy ms: %.1f\n", copyMs);
    std::printf("binary of 40 symbols 10MB both ways ms: %.1f (raw copy %.1f), ratio %.2f\n", symbolsMs, symbolsCopyMs,
                symbolsMs / symbolsCopyMs);
    std::printf("table stream 10MB both ways ms: %.1f\n", tableMs);
    std::printf("table stream raw copy ms: %.1f\n", tableCopyMs);
    std::printf("rtt ratio: %.2f\n", rpcRtt / rawRtt);
    std::printf("throughput ratio: %.2f\n", callsPerSecond / rawPerSecond);
    std::printf("binary ratio: %.2f\n", blobMs / copyMs);
    std::printf("table stream ratio: %.2f\n", tableMs / tableCopyMs);
    return 0;
}
