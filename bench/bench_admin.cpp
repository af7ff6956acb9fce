// bench_admin: the administration's work on one account must leave the other
// accounts served. Two embedded accounts of 100,000 customers each; clients of
// account A read 100 customers with GetData in a loop, first alone (the
// baseline), then while account B is backed up, restored and validated. Prints
// both throughputs, their ratio (the goal: at least 0.5) and the times of the
// backup, the restore and the validation.
//
//   bench_admin [baseline_seconds=5] [clients=8]
#include "bench/benchaccount.h"
#include "contract/tdataservice_proxy.h"
#include "contract/tloginservice_proxy.h"
#include "platform/data/tablestream.h"
#include "platform/db/attachment.h"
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

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using namespace zelkor;
using Clock = std::chrono::steady_clock;
// The clients ask for ids up to 100 and expect exactly 100 rows back, so this must stay at 100 or
// more.
constexpr int kCustomers = 100000;
const QString kA = QStringLiteral("甲公司");
const QString kB = QStringLiteral("乙公司");

// Builds and fills both accounts on disk with a settings, list and registry set of its own, all
// gone again before main constructs the server core over the same home. Stops with false at the
// first account that cannot be created.
bool prepareAccounts(const QString &home)
{
    QFile::copy(QStringLiteral(ZELKOR_SCHEMA_TEMPLATE), QDir(home).filePath(QStringLiteral("EModel.fmd")));
    server::ServerSettings settings = server::ServerSettings::load(home);
    server::AccountList list = server::AccountList::load(settings.accountListPath);
    server::AccountRegistry registry;
    server::AccountAdministration admin(settings, list, registry);
    for (const QString &name : {kA, kB}) {
        QString message;
        if (!admin.createAccount(name, &message))
            return false;
        // Takes the last row of the list as the account just created, so this relies on
        // createAccount appending to the list it was given.
        db::Attachment a = db::Attachment::open(server::AccountDatabase::paramsFor(settings, list.rows.back().accountFileName));
        db::Transaction t = a.begin();
        // One block inserts all the rows inside the engine, without a round trip per customer. Ids
        // run from 1 without gaps; id 42 gets CLIENTNO 000000000042.
        a.execute(t,
                  QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                 "INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CTYPE, CLIENTSTATE, CREATEUSER, "
                                 "CLIENTDEPT) VALUES (:I, LPAD(:I, 12, '0'), '客户' || :I || '有限公司', '客户' || :I, 0, "
                                 "'成交客户', 1, 0); I = I + 1; END END")
                      .arg(kCustomers),
                  QStringLiteral("add customers"));
        // One commit per account covers the whole load.
        t.commit();
    }
    return true;
}

// One instance is shared by main and all client threads, hence the atomics. It must outlive the
// threads, which hold it by reference.
struct Counter {
    std::atomic<long> calls {0};
    std::atomic<long> errors {0};
    // Read only between calls, so a client finishes the request it is in before it ends.
    std::atomic<bool> stop {false};
};

// Body of one client thread, with its own channel and login to account A. A failed login adds one
// error and ends this thread alone; the others read on, but the run can no longer return 0.
void runClient(quint16 port, Counter &counter)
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
    try {
        contract::TOperInfo info;
        bool ok = false;
        login.Login(kA, 1, QString(), server::ServerCore::serverVersion(), info, ok);
        if (!ok) {
            ++counter.errors;
            return;
        }
    } catch (const std::exception &) {
        ++counter.errors;
        return;
    }
    contract::StringArray names;
    names.push_back(QStringLiteral("CLIENTINFO"));
    contract::TableRequestInfoArray requests;
    // Ids start at 1, so this condition selects exactly 100 customers.
    requests.push_back(contract::TableRequestInfo{QStringLiteral("CLIENTID <= 100"), true, -1, {}});
    while (!counter.stop) {
        try {
            const auto tables = data::TableStreamReader::decode(data.GetData(names, requests).bytes());
            // A reply that decodes but has the wrong shape is an error too, so a fast but
            // incomplete answer cannot pass as served.
            if (tables.size() != 1 || tables.front().rows.size() != 100)
                ++counter.errors;
        } catch (const std::exception &) {
            ++counter.errors;
        }
        // Failed calls count as well, so the throughputs mean something only when errors is 0.
        ++counter.calls;
    }
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int baselineSeconds = argc > 1 ? std::atoi(argv[1]) : 5;
    const int clients = argc > 2 ? std::atoi(argv[2]) : 8;
    server::ServerLog::setQuiet(true);
    // Declared before the core so that it is destroyed after it; the directory with the databases
    // outlasts the server.
    QTemporaryDir home;
    if (!prepareAccounts(home.path())) {
        std::fprintf(stderr, "bench_admin: the accounts could not be prepared\n");
        return 1;
    }
    server::ServerCore core(home.path());
    bench::startOnLoopback(core);

    Counter counter;
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i)
        threads.emplace_back(runClient, core.tcpPort(), std::ref(counter));
    // Warm up, then the baseline.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // The counter is never reset; each rate is a difference from a snapshot. With 1,000 calls here
    // and 6,000 five seconds later, the baseline is 1,000 per second.
    long before = counter.calls;
    auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(baselineSeconds));
    const double baseline = double(counter.calls - before) / secondsSince(start);

    // Account B backed up, restored and validated while A's clients keep reading.
    const QString backupFile = QDir(home.path()).filePath(QStringLiteral("b.ybk"));
    before = counter.calls;
    start = Clock::now();
    auto step = Clock::now();
    // The three steps run one after another on this thread, and the restore reads the file this
    // backup writes, so their order is fixed.
    const server::AdminOutcome backup = core.maintenance().backupAccount(kB, server::BackupKind::Manual, backupFile);
    const double backupSeconds = secondsSince(step);
    step = Clock::now();
    const server::AdminOutcome restore = core.maintenance().restoreAccount(kB, backupFile);
    const double restoreSeconds = secondsSince(step);
    step = Clock::now();
    const server::AdminOutcome validate = core.maintenance().validateAccount(kB);
    const double validateSeconds = secondsSince(step);
    // Taken before the clients are stopped, and averaged over all three steps, so the longest step
    // weighs most.
    const double during = double(counter.calls - before) / secondsSince(start);
    counter.stop = true;
    for (std::thread &t : threads)
        t.join();
    // The clients have been joined by now, so closing the server cannot add errors to their count.
    core.closeSequence();
    core.stopPorts();

    const bool adminOk = backup.ok && restore.ok && validate.ok;
    if (!adminOk)
        std::fprintf(stderr, "bench_admin: %s | %s | %s\n", qPrintable(backup.message), qPrintable(restore.message),
                     qPrintable(validate.message));
    std::printf("clients: %d\n", clients);
    std::printf("customers_per_account: %d\n", kCustomers);
    std::printf("errors: %ld\n", counter.errors.load());
    std::printf("admin_ok: %d\n", adminOk ? 1 : 0);
    std::printf("backup_seconds: %.2f\n", backupSeconds);
    std::printf("restore_seconds: %.2f\n", restoreSeconds);
    std::printf("validate_seconds: %.2f\n", validateSeconds);
    std::printf("baseline_calls_per_s: %.1f\n", baseline);
    std::printf("during_admin_calls_per_s: %.1f\n", during);
    std::printf("throughput_ratio: %.2f\n", baseline > 0 ? during / baseline : 0.0);
    // The exit code reflects failures only: a ratio below the goal is printed but still returns 0.
    return adminOk && counter.errors == 0 ? 0 : 2;
}
