// bench_server: 200 desktop-like clients on loopback, each logged in and
// reading 100 customers with GetData in a loop for a bounded time, against the
// server core in this process with an embedded account. Prints throughput,
// p50 and p99 latency, errors (a failed call or an answer that is not the 100
// rows), and the process memory (server and clients together) at start, once
// warm, and at the end. A single client first measures the baseline latency
// that the loaded figures are set against.
//
//   bench_server [seconds=10] [clients=200]
#include "common/scrambler.h"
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

namespace {

using namespace zelkor;
using Clock = std::chrono::steady_clock;
constexpr int kCustomers = 100;

long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

bool prepareAccount(const QString &home)
{
    QFile::copy(QStringLiteral(ZELKOR_SCHEMA_TEMPLATE), QDir(home).filePath(QStringLiteral("EModel.fmd")));
    server::ServerSettings settings = server::ServerSettings::load(home);
    server::AccountList list = server::AccountList::load(settings.accountListPath);
    server::AccountRegistry registry;
    server::AccountAdministration admin(settings, list, registry);
    QString message;
    if (!admin.createAccount(QStringLiteral("演示帐套"), &message))
        return false;
    db::Attachment a = db::Attachment::open(server::AccountDatabase::paramsFor(settings, list.rows.back().accountFileName));
    db::Transaction t = a.begin();
    db::Statement insert = a.prepare(t, QStringLiteral("INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CTYPE, "
                                                       "CLIENTSTATE, CREATEUSER, CLIENTDEPT) VALUES (?, ?, ?, ?, 0, '成交客户', 1, 0)"),
                                     QStringLiteral("add customers"));
    for (int i = 1; i <= kCustomers; ++i) {
        insert.params().setValue(0, i);
        insert.params().setValue(1, QStringLiteral("%1").arg(i, 12, 10, QLatin1Char('0')));
        insert.params().setValue(2, QStringLiteral("客户%1有限公司").arg(i));
        insert.params().setValue(3, QStringLiteral("客户%1").arg(i));
        insert.execute(t);
    }
    t.commit();
    return true;
}

struct Results {
    std::mutex mutex;
    std::vector<double> latenciesMs;
    std::atomic<long> errors {0};
    std::atomic<long> calls {0};
};

void runClient(quint16 port, Clock::time_point end, Results &results)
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
    while (Clock::now() < end) {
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
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    const int clients = argc > 2 ? std::atoi(argv[2]) : 200;
    server::ServerLog::setQuiet(true);
    QTemporaryDir home;
    if (!prepareAccount(home.path())) {
        std::fprintf(stderr, "bench_server: the account could not be prepared\n");
        return 1;
    }
    server::ServerCore core(home.path());
    server::bindServices(core);
    server::StartOptions options;
    options.listenAddress = QStringLiteral("127.0.0.1");
    options.tcpPort = 0;
    options.webPort = 0;
    core.start(options);
    const long memoryStart = residentKiB();

    // The baseline: one client alone, a tenth of the time (at least a second).
    Results single;
    runClient(core.tcpPort(), Clock::now() + std::chrono::milliseconds(std::max(1000, seconds * 100)), single);

    Results results;
    const auto begin = Clock::now();
    const auto end = begin + std::chrono::seconds(seconds);
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i)
        threads.emplace_back(runClient, core.tcpPort(), end, std::ref(results));
    // Memory once every client is connected and the pools are warm, against the end: no growth per request.
    std::this_thread::sleep_until(begin + std::chrono::milliseconds(seconds * 250));
    const long memoryWarm = residentKiB();
    const long callsWarm = results.calls.load();
    for (std::thread &t : threads)
        t.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
    const long memoryEnd = residentKiB();
    core.closeSequence();
    core.stopPorts();

    std::printf("clients: %d\n", clients);
    std::printf("seconds: %.1f\n", elapsed);
    std::printf("calls: %ld\n", results.calls.load());
    std::printf("throughput_calls_per_s: %.1f\n", double(results.calls.load()) / elapsed);
    std::printf("p50_ms: %.2f\n", percentile(results.latenciesMs, 0.50));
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
    return results.errors.load() + single.errors.load() == 0 ? 0 : 2;
}
