// bench_transfer: the block file transfer through the real server on loopback
// (the document store's upload and download of 65,536-byte blocks, one call
// per block as the client makes them) against a raw TCP exchange of the same
// bytes in 65,536-byte request-and-answer steps, in the same run. A 100 MB file
// of random bytes (incompressible) and a 100 MB text file; the resident size
// of the process (client and server together) before and after each. The raw
// figures are the median of five runs.
//
//   bench_transfer [megabytes=100]
#include "bench/benchaccount.h"
#include "bench/rawpeer.h"
#include "contract/trfcservice_proxy.h"
#include "contract/tloginservice_proxy.h"
#include "platform/rpc/clientchannel.h"
#include "server/core/documentstore.h"
#include "server/core/servercore.h"
#include "server/core/servicebindings.h"
#include "server/core/serverlog.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using namespace zelkor;
using Clock = std::chrono::steady_clock;
constexpr qint64 kBlock = server::DocumentStore::kBlockSize;
// What a block call's other half carries: the request of a download, the answer of an upload.
constexpr qsizetype kSmallMessage = 64;

double millisSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

QByteArray randomBytes(qsizetype n)
{
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator gen(7);
    gen.fillRange(reinterpret_cast<quint32 *>(b.data()), n / 4);
    return b;
}

// Text like an export of customers: lines of names, addresses and notes.
QByteArray textBytes(qsizetype n)
{
    static const char *const words[] = {"客户", "有限公司", "北京市", "上海市", "电话", "地址", "联系人", "备注",
                                        "Zelkor", "order", "2026-03-05", "成交客户", "跟进", "报价单", "合同"};
    QByteArray b;
    b.reserve(n);
    QRandomGenerator gen(9);
    for (int line = 1; b.size() < n; ++line) {
        b += QByteArray::number(line);
        for (int w = 0; w < 12; ++w) {
            b += ',';
            b += words[gen.bounded(15)];
            b += QByteArray::number(gen.bounded(10000));
        }
        b += '\n';
    }
    b.truncate(n);
    return b;
}

struct Figures {
    double uploadMs = 0;
    double downloadMs = 0;
    long residentGrowthKiB = 0;
    bool intact = false;
};

Figures throughServer(contract::TRFCService_Proxy &rfc, const QString &name, const QByteArray &content)
{
    Figures f;
    const long before = bench::residentKiB();
    const qint64 size = content.size();
    auto start = Clock::now();
    for (qint64 offset = 0; offset < size; offset += kBlock)
        rfc.UploadBlock(name, offset, content.mid(offset, kBlock), size);
    f.uploadMs = millisSince(start);
    // Each block is compared with the content where it belongs: joining a
    // copy of the whole file would add the benchmark's own work (a 64 KiB
    // copy into fresh memory, 16 page faults) to every block of the figure.
    qint64 received = 0;
    bool same = true;
    start = Clock::now();
    for (qint64 block = 1;; ++block) {
        QByteArray data;
        qint64 fileSize = 0;
        if (rfc.DownloadBlock(name, block, data, fileSize) != 0 || data.isEmpty())
            break;
        same = same && received + data.size() <= size
            && std::memcmp(content.constData() + received, data.constData(), std::size_t(data.size())) == 0;
        received += data.size();
    }
    f.downloadMs = millisSince(start);
    f.intact = same && received == size;
    f.residentGrowthKiB = bench::residentKiB() - before;
    return f;
}

// The same steps on a raw socket: up, a block out and a short answer back; down, the reverse.
Figures rawSteps(qsizetype size)
{
    Figures f;
    const qsizetype steps = (size + kBlock - 1) / kBlock;
    QByteArray buffer(kBlock, Qt::Uninitialized);
    QString error;
    {
        bench::RawEcho peer(kBlock, kSmallMessage);
        bench::TcpSocket s = bench::TcpSocket::connectTo(QStringLiteral("127.0.0.1"), peer.port, 5000, &error);
        const QByteArray block(kBlock, 'u');
        const auto start = Clock::now();
        for (qsizetype i = 0; i < steps; ++i)
            bench::exchange(s, block, buffer, kSmallMessage);
        f.uploadMs = millisSince(start);
    }
    {
        bench::RawEcho peer(kSmallMessage, kBlock);
        bench::TcpSocket s = bench::TcpSocket::connectTo(QStringLiteral("127.0.0.1"), peer.port, 5000, &error);
        const QByteArray request(kSmallMessage, 'd');
        const auto start = Clock::now();
        for (qsizetype i = 0; i < steps; ++i)
            bench::exchange(s, request, buffer, kBlock);
        f.downloadMs = millisSince(start);
    }
    f.intact = true;
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qsizetype megabytes = argc > 1 ? std::atoi(argv[1]) : 100;
    const qsizetype size = megabytes * 1024 * 1024;
    server::ServerLog::setQuiet(true);
    QTemporaryDir home;
    if (!bench::prepareAccount(home.path(), 0)) {
        std::fprintf(stderr, "bench_transfer: the account could not be prepared\n");
        return 1;
    }
    server::ServerCore core(home.path());
    bench::startOnLoopback(core);

    rpc::ClientChannel channel;
    rpc::ChannelSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = core.tcpPort();
    s.requestTimeoutMs = 60000;
    channel.setSettings(s);
    contract::TLoginService_Proxy login(channel);
    contract::TRFCService_Proxy rfc(channel);
    contract::TOperInfo info;
    bool ok = false;
    login.Login(QStringLiteral("演示帐套"), 1, QString(), server::ServerCore::serverVersion(), info, ok);
    if (!ok) {
        std::fprintf(stderr, "bench_transfer: login refused\n");
        return 1;
    }

    const long residentStart = bench::residentKiB();
    const QByteArray random = randomBytes(size);
    const QByteArray text = textBytes(size);
    // The raw floor is cheap and the machine may be shared: its median of five.
    std::vector<Figures> raws;
    for (int i = 0; i < 5; ++i)
        raws.push_back(rawSteps(size));
    const auto median = [&](double Figures::*field) {
        std::vector<double> v;
        for (const Figures &r : raws)
            v.push_back(r.*field);
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    Figures raw;
    raw.uploadMs = median(&Figures::uploadMs);
    raw.downloadMs = median(&Figures::downloadMs);
    // The session reaches only its own account's folder.
    rfc.MakeDir(QStringLiteral("\\演示帐套"));
    const Figures binary = throughServer(rfc, QStringLiteral("\\演示帐套\\random.bin"), random);
    const Figures textual = throughServer(rfc, QStringLiteral("\\演示帐套\\customers.txt"), text);
    core.closeSequence();
    core.stopPorts();

    std::printf("megabytes: %lld\n", static_cast<long long>(megabytes));
    std::printf("raw upload ms: %.1f\n", raw.uploadMs);
    std::printf("raw download ms: %.1f\n", raw.downloadMs);
    std::printf("random upload ms: %.1f\n", binary.uploadMs);
    std::printf("random download ms: %.1f\n", binary.downloadMs);
    std::printf("text upload ms: %.1f\n", textual.uploadMs);
    std::printf("text download ms: %.1f\n", textual.downloadMs);
    std::printf("intact: %s\n", binary.intact && textual.intact ? "yes" : "NO");
    std::printf("resident kib at start: %ld\n", residentStart);
    std::printf("resident growth kib random: %ld\n", binary.residentGrowthKiB);
    std::printf("resident growth kib text: %ld\n", textual.residentGrowthKiB);
    std::printf("text upload ratio: %.2f\n", textual.uploadMs / raw.uploadMs);
    std::printf("text download ratio: %.2f\n", textual.downloadMs / raw.downloadMs);
    std::printf("upload ratio: %.2f\n", binary.uploadMs / raw.uploadMs);
    std::printf("download ratio: %.2f\n", binary.downloadMs / raw.downloadMs);
    return binary.intact && textual.intact ? 0 : 2;
}
