// bench_server: 200 desktop-like clients on loopback, each logged in and
// reading 100 customers with GetData in a loop for a bounded time, against the
// server core in this process with an embedded account. Prints throughput,
// p50 and p99 latency, errors (a failed call or an answer that is not the 100
// rows), and the process memory (server and clients together) at start, once
// warm, and at the end. A single client first measures the baseline latency
// that the loaded figures are set against.
//
// The floors, measured in the same run: the dataset's own statement (the text
// the server runs for the request) straight on the embedded engine, prepared
// once, in a read-only transaction per read, 100 rows with every field read
// (blobs included); one thread for latency, 8 threads (each with its own
// attachment) for throughput.
//
// While the 200 clients are busy, a child process of this program opens idle
// connections up to the server's connection cap and logs each in; the server's
// added threads and resident size for them are printed.
//
//   bench_server [seconds=10] [clients=200]
//   bench_server --single seconds   (the floors and the one client only, for profiling)
#include "bench/benchaccount.h"
#include "common/scrambler.h"
#include "platform/data/statementtext.h"
#include "contract/tdataservice_proxy.h"
#include "contract/tloginservice_proxy.h"
#include "platform/db/attachment.h"
#include "platform/data/tablestream.h"
#include "platform/db/fbstatus.h"
#include "platform/rpc/clientchannel.h"
#include "server/core/accountadministration.h"
#include "server/core/accountdatabase.h"
#include "server/core/servercore.h"
#include "server/core/servicebindings.h"
#include "server/core/serverlog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

namespace {

using namespace zelkor;
using Clock = std::chrono::steady_clock;
constexpr int kCustomers = 100;

// The process's CPU time so far (all threads, user and system), in milliseconds.
double cpuMillis()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// One read of the floor: the statement's rows in a read-only snapshot, every
// field of every row touched (blobs read), as the server's streamer does.
long readAllFields(db::Attachment &a, db::Statement &statement)
{
    db::TransactionOptions options;
    options.isolation = db::TransactionOptions::Isolation::Snapshot;
    options.readOnly = true;
    db::Transaction t = a.begin(options);
    db::ResultSet rows = statement.openCursor(t);
    long sum = 0;
    while (rows.fetch()) {
        const db::RowView row = rows.row();
        for (int i = 0; i < row.count(); ++i) {
            sum += row.visit(i, [&](const auto &v) -> long {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, std::string_view>)
                    return long(v.size());
                else if constexpr (std::is_same_v<V, db::BlobId>)
                    return long(rows.readBlob(i).size());
                else
                    return 1;
            });
        }
    }
    rows.close();
    t.commit();
    return sum;
}

struct Floor {
    double p50Ms = 0;
    double readsPerSecond = 0;
    std::vector<double> latenciesMs;  // sorted
};

// The statement the server runs for the clients' request, straight on the engine.
Floor measureFloor(const db::ConnectionParams &params, const QString &sql, double seconds, int threads)
{
    std::vector<double> latencies;
    std::mutex mutex;
    std::atomic<long> reads {0};
    std::atomic<int> ready {0};
    std::atomic<bool> go {false};
    std::vector<std::thread> workers;
    for (int w = 0; w < threads; ++w) {
        workers.emplace_back([&] {
            db::Attachment a = db::Attachment::open(params);
            db::Transaction t = a.begin();
            db::Statement statement = a.prepare(t, sql, QStringLiteral("floor"));
            t.commit();
            readAllFields(a, statement);  // warm
            ++ready;
            while (!go)
                std::this_thread::yield();
            std::vector<double> mine;
            const auto end = Clock::now() + std::chrono::duration<double>(seconds);
            while (Clock::now() < end) {
                const auto start = Clock::now();
                readAllFields(a, statement);
                mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            }
            reads += long(mine.size());
            std::lock_guard lock(mutex);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
        });
    }
    while (ready < threads)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto started = Clock::now();
    go = true;
    for (std::thread &t : workers)
        t.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
    std::sort(latencies.begin(), latencies.end());
    Floor floor;
    floor.p50Ms = latencies.empty() ? 0 : latencies[latencies.size() / 2];
    floor.readsPerSecond = double(reads.load()) / elapsed;
    floor.latenciesMs = std::move(latencies);
    return floor;
}

// The child's part: `count` connections logged in (16 at a time), then idle until stdin closes.
int holdIdleConnections(quint16 port, int count)
{
    std::vector<std::unique_ptr<rpc::ClientChannel>> channels(std::size_t(std::max(0, count)));
    std::atomic<int> next {0};
    std::atomic<int> failed {0};
    std::vector<std::thread> openers;
    for (int t = 0; t < 16; ++t) {
        openers.emplace_back([&] {
            for (int i = next++; i < count; i = next++) {
                auto channel = std::make_unique<rpc::ClientChannel>();
                rpc::ChannelSettings s;
                s.host = QStringLiteral("127.0.0.1");
                s.port = port;
                s.connectTimeoutMs = 30000;
                s.requestTimeoutMs = 60000;
                channel->setSettings(s);
                try {
                    contract::TLoginService_Proxy login(*channel);
                    contract::TOperInfo info;
                    bool ok = false;
                    login.Login(QStringLiteral("演示帐套"), 1, QString(), server::ServerCore::serverVersion(), info, ok);
                    failed += ok ? 0 : 1;
                } catch (const std::exception &) {
                    ++failed;
                }
                channels[std::size_t(i)] = std::move(channel);
            }
        });
    }
    for (std::thread &t : openers)
        t.join();
    std::printf("logged-in %d failed %d\n", count - failed.load(), failed.load());
    std::fflush(stdout);
    char c;
    while (std::fread(&c, 1, 1, stdin) == 1) {
    }
    return 0;
}

struct Results {
    std::mutex mutex;
    std::vector<double> latenciesMs;
    std::atomic<long> errors {0};
    std::atomic<long> calls {0};
};

// Reads until `end` (which the main thread may move on while the clients run).
void runClient(quint16 port, const std::atomic<Clock::time_point> &end, Results &results)
{
    rpc::ClientChannel channel;
    rpc::ChannelSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = port;
    s.connectTimeoutMs = 30000;
    s.requestTimeoutMs = 60000;
    channel.setSettings(s);
    contract::TLoginService_Proxy login(channel);
    contract::TDataService_Proxy data(channel);
    std::vector<double> mine;
    try {
        contract::TOperInfo info;
        bool ok = false;
        login.Login(QStringLiteral("演示帐套"), 1, QString(), server::ServerCore::serverVersion(), info, ok);
        if (!ok) {
            ++results.errors;
            return;
        }
    } catch (const std::exception &) {
        ++results.errors;
        return;
    }
    contract::StringArray names;
    names.push_back(QStringLiteral("CLIENTINFO"));
    contract::TableRequestInfoArray requests;
    requests.push_back(contract::TableRequestInfo{QStringLiteral("1 = 1"), true, -1, {}});
    while (Clock::now() < end.load()) {
        const auto start = Clock::now();
        try {
            const auto tables = data::TableStreamReader::decode(data.GetData(names, requests).bytes());
            if (tables.size() != 1 || tables.front().rows.size() != kCustomers)
                ++results.errors;
        } catch (const std::exception &) {
            ++results.errors;
        }
        mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        ++results.calls;
    }
    std::lock_guard lock(results.mutex);
    results.latenciesMs.insert(results.latenciesMs.end(), mine.begin(), mine.end());
}

// The one-thread floor and the single client take turns in short slices, so
// that both see the same machine: on a shared or virtual machine a core's
// speed and the placement of threads change from one second to the next, and
// a floor taken wholly before the client would be set against another machine.
Floor measureBaseline(const db::ConnectionParams &params, const QString &sql, quint16 port, double seconds,
                      Results &single)
{
    constexpr int kTurns = 5;
    const double slice = seconds / kTurns;
    std::vector<double> floorLatencies;
    for (int turn = 0; turn < kTurns; ++turn) {
        const Floor f = measureFloor(params, sql, slice, 1);
        floorLatencies.insert(floorLatencies.end(), f.latenciesMs.begin(), f.latenciesMs.end());
        const std::atomic<Clock::time_point> end =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(slice));
        runClient(port, end, single);
    }
    std::sort(floorLatencies.begin(), floorLatencies.end());
    Floor floor;
    floor.p50Ms = floorLatencies.empty() ? 0 : floorLatencies[floorLatencies.size() / 2];
    floor.latenciesMs = std::move(floorLatencies);
    return floor;
}

double percentile(std::vector<double> &v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::string(argv[1]) == "--idle")
        return holdIdleConnections(quint16(std::atoi(argv[2])), std::atoi(argv[3]));
    const bool singleOnly = argc == 3 && std::string(argv[1]) == "--single";
    const int seconds = singleOnly ? 10 : argc > 1 ? std::atoi(argv[1]) : 10;
    const int clients = argc > 2 ? std::atoi(argv[2]) : 200;
    constexpr int kConnectionCap = 1000;
    server::ServerLog::setQuiet(true);
    QTemporaryDir home;
    if (!bench::prepareAccount(home.path(), kCustomers)) {
        std::fprintf(stderr, "bench_server: the account could not be prepared\n");
        return 1;
    }
    server::ServerCore core(home.path());
    bench::startOnLoopback(core);
    const long memoryStart = bench::residentKiB();

    // The floors: the statement text the server prepares for the clients' request.
    const data::DatasetDef &dataset = core.dataSchema().requireDataset(QStringLiteral("CLIENTINFO"));
    const QString floorSql = data::StatementText::build(dataset.sql, QStringLiteral("1 = 1"), {}).text;
    const auto accountParams = server::AccountDatabase::paramsFor(core.settings(), core.accounts().rows.back().accountFileName);
    const Floor floorEight = measureFloor(accountParams, floorSql, std::max(2.0, seconds / 5.0), 8);

    // The baseline: one client alone against the one-thread floor, taking
    // turns, twice a tenth of the time (at least two seconds).
    Results single;
    if (singleOnly) {
        const Floor floorOne = measureBaseline(accountParams, floorSql, core.tcpPort(), std::atoi(argv[2]), single);
        core.closeSequence();
        core.stopPorts();
        const double p50 = percentile(single.latenciesMs, 0.50);
        std::printf("single_client_p50_ms: %.2f\n", p50);
        std::printf("floor_one_thread_p50_ms: %.2f\n", floorOne.p50Ms);
        std::printf("one_client_p50_over_floor: %.2f\n", floorOne.p50Ms > 0 ? p50 / floorOne.p50Ms : 0.0);
        return single.errors.load() == 0 ? 0 : 2;
    }
    const Floor floorOne =
        measureBaseline(accountParams, floorSql, core.tcpPort(), std::max(1.0, seconds / 10.0) * 2, single);

    Results results;
    const auto begin = Clock::now();
    std::atomic<Clock::time_point> end = begin + std::chrono::seconds(seconds);
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i)
        threads.emplace_back(runClient, core.tcpPort(), std::cref(end), std::ref(results));
    // Idle logged-in connections up to the cap, beside the busy ones, once those are going.
    std::this_thread::sleep_until(begin + std::chrono::milliseconds(seconds * 150));
    const int idleCount = std::max(0, kConnectionCap - clients);
    const int threadsBusy = threadCount();
    const long memoryBusy = bench::residentKiB();
    QProcess idle;
    idle.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--idle"), QString::number(core.tcpPort()), QString::number(idleCount)});
    idle.waitForStarted();
    // The busy clients go on until the idle ones are in and then for most of the given time.
    end = Clock::now() + std::chrono::seconds(300);
    idle.waitForReadyRead(240 * 1000);
    const QByteArray idleReport = idle.readLine().trimmed();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const int threadsWithIdle = threadCount();
    const long memoryWithIdle = bench::residentKiB();

    // The measured window: every connection there, the pools warm. Memory at its
    // start against its end: no growth per request.
    const long memoryWarm = bench::residentKiB();
    const long callsWarm = results.calls.load();
    const auto windowStart = Clock::now();
    const double cpuWindowStart = cpuMillis();
    end = windowStart + std::chrono::milliseconds(std::max(3000, seconds * 700));
    for (std::thread &t : threads)
        t.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
    const double window = std::chrono::duration<double>(Clock::now() - windowStart).count();
    const long callsInWindow = results.calls.load() - callsWarm;
    const double cpuInWindow = cpuMillis() - cpuWindowStart;
    const long memoryEnd = bench::residentKiB();
    idle.closeWriteChannel();
    idle.waitForFinished(30000);
    core.closeSequence();
    core.stopPorts();

    std::printf("clients: %d\n", clients);
    std::printf("seconds: %.1f\n", elapsed);
    std::printf("calls: %ld\n", results.calls.load());
    std::printf("throughput_calls_per_s: %.1f\n", double(callsInWindow) / window);
    std::printf("p50_ms: %.2f\n", percentile(results.latenciesMs, 0.50));
    // Server and clients together (the clients' decoding included), while all were busy.
    std::printf("cpu_ms_per_call: %.3f\n", cpuInWindow / double(std::max(1L, callsInWindow)));
    std::printf("p99_ms: %.2f\n", percentile(results.latenciesMs, 0.99));
    const double singleP50 = percentile(single.latenciesMs, 0.50);
    std::printf("single_client_p50_ms: %.2f\n", singleP50);
    std::printf("p50_vs_single_client: %.1f\n", singleP50 > 0 ? percentile(results.latenciesMs, 0.50) / singleP50 : 0.0);
    std::printf("errors: %ld\n", results.errors.load() + single.errors.load());
    const long callsAfterWarm = std::max(1L, results.calls.load() - callsWarm);
    std::printf("memory_start_kib: %ld\n", memoryStart);
    std::printf("memory_warm_kib: %ld\n", memoryWarm);
    std::printf("memory_end_kib: %ld\n", memoryEnd);
    std::printf("memory_growth_per_1000_calls_kib: %.2f\n", double(memoryEnd - memoryWarm) * 1000.0 / double(callsAfterWarm));
    std::printf("idle_connections: %d (%s)\n", idleCount, idleReport.constData());
    std::printf("threads_with_%d_busy: %d\n", clients, threadsBusy);
    std::printf("threads_with_%d_idle_beside: %d\n", idleCount, threadsWithIdle);
    std::printf("threads_added_by_%d_idle: %d\n", idleCount, threadsWithIdle - threadsBusy);
    std::printf("resident_kib_with_%d_busy: %ld\n", clients, memoryBusy);
    std::printf("resident_kib_with_%d_idle_beside: %ld\n", idleCount, memoryWithIdle);
    std::printf("resident_kib_added_by_%d_idle: %ld\n", idleCount, memoryWithIdle - memoryBusy);
    std::printf("floor_one_thread_p50_ms: %.2f\n", floorOne.p50Ms);
    std::printf("floor_8_threads_reads_per_s: %.1f\n", floorEight.readsPerSecond);
    std::printf("one_client_p50_over_floor: %.2f\n", floorOne.p50Ms > 0 ? singleP50 / floorOne.p50Ms : 0.0);
    std::printf("throughput_%d_over_floor: %.2f\n", clients,
                floorEight.readsPerSecond > 0 ? double(callsInWindow) / window / floorEight.readsPerSecond : 0.0);
    return results.errors.load() + single.errors.load() == 0 ? 0 : 2;
}
