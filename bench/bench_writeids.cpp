// bench_writeids: what a write id costs a client, at the wire. The server core
// runs in this process on an embedded account of the template; one client
// channel, logged in as the administrator, sends every write twice in each
// round, once with an id (as a window's press sends it: a new id, the request
// kept until its answer) and once without, side by side so that a busy
// moment of the machine weighs on both alike:
//   - a command: 100 SQLExecuteCommand updates of one customer row each;
//   - a delta: one UpdateData of 1,000 updated customer rows.
// Each figure is the best of the rounds. bench_datapath measures the same two
// writes on the data service alone, without the channel and the server core.
// The last lines are "name: value".
//
//   bench_writeids [rounds=15]
#include "bench/benchaccount.h"
#include "contract/tdataservice_proxy.h"
#include "contract/tloginservice_proxy.h"
#include "platform/data/delta.h"
#include "platform/data/tablestream.h"
#include "platform/rpc/clientchannel.h"
#include "server/core/servercore.h"
#include "server/core/servicebindings.h"
#include "server/core/serverlog.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUuid>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

using namespace zelkor;
using Clock = std::chrono::steady_clock;

constexpr int kCustomers = 1'000;
constexpr int kCommands = 100;

std::map<std::string, double> g_best;  // seconds, best of the rounds

void record(const std::string &name, double seconds)
{
    const auto found = g_best.find(name);
    if (found == g_best.end() || seconds < found->second)
        g_best[name] = seconds;
}

double since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class Client
{
public:
    explicit Client(quint16 port) : m_login(m_channel), m_data(m_channel)
    {
        rpc::ChannelSettings s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = port;
        m_channel.setSettings(s);
        m_channel.setWriteIdSource([this](const QString &, const QString &) {
            return m_withId ? QUuid::createUuid().toString(QUuid::WithoutBraces) : QString();
        });
        contract::TOperInfo info;
        bool ok = false;
        m_login.Login(QStringLiteral("演示帐套"), 1, QString(), server::ServerCore::serverVersion(), info, ok);
        if (!ok)
            throw std::runtime_error("the administrator's login was refused");
    }

    void withId(bool on) { m_withId = on; }
    contract::TDataService_Proxy &data() { return m_data; }

private:
    rpc::ClientChannel m_channel;
    contract::TLoginService_Proxy m_login;
    contract::TDataService_Proxy m_data;
    bool m_withId = false;
};

// Google Benchmark is not used here: the rounds are few and each names its
// own new value, so that no write stores what is already stored.
int g_round = 0;

void commandsOnce(Client &client, bool withId)
{
    const int round = g_round++;
    client.withId(withId);
    const auto start = Clock::now();
    for (int i = 1; i <= kCommands; ++i)
        client.data().SQLExecuteCommand(
            QStringLiteral("UPDATE CLIENTINFO SET CLIENTSTATE = '命令%1' WHERE CLIENTID = %2").arg(round).arg(i));
    record(withId ? "command_with_id" : "command_without_id", since(start) / kCommands);
    client.withId(false);
}

data::DataTable readCustomers(Client &client)
{
    contract::StringArray names;
    names.push_back(QStringLiteral("CLIENTINFO"));
    contract::TableRequestInfoArray requests;
    requests.push_back(contract::TableRequestInfo{QStringLiteral("1 = 1"), true, -1, {}});
    return data::TableStreamReader::decode(client.data().GetData(names, requests).bytes()).front();
}

bool deltaOnce(Client &client, bool withId)
{
    const data::DataTable current = readCustomers(client);
    const int noteField = data::fieldIndex(current.fields, QStringLiteral("CLIENTSTATE"));
    const QString value = QStringLiteral("差量%1").arg(g_round++);
    data::DatasetDelta delta{QStringLiteral("CLIENTINFO"), current.fields, {}, current.stamp};
    for (int i = 0; i < current.rows.size(); ++i) {
        data::Row changed = current.rows[i];
        changed[noteField] = value;
        delta.changes.append({quint32(i + 1), data::ChangeKind::Update, data::ChangeStatus::Pending, {}, current.rows[i], changed});
    }
    const QByteArray bytes = data::DeltaCodec::encode({delta});
    client.withId(withId);
    const auto start = Clock::now();
    const QByteArray answer = client.data().UpdateData(bytes);
    record(withId ? "delta_with_id" : "delta_without_id", since(start));
    client.withId(false);
    for (const data::DatasetDelta &processed : data::DeltaCodec::decode(answer)) {
        for (const data::DeltaChange &change : processed.changes) {
            if (change.status != data::ChangeStatus::Applied)
                return false;
        }
    }
    return current.rows.size() == kCustomers;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    server::ServerLog::setQuiet(true);
    QTemporaryDir home;
    if (!bench::prepareAccount(home.path(), kCustomers)) {
        std::fprintf(stderr, "bench_writeids: the account could not be prepared\n");
        return 1;
    }
    server::ServerCore core(home.path());
    bench::startOnLoopback(core);
    int failures = 0;
    {
        Client client(core.tcpPort());
        for (int r = 0; r < rounds; ++r) {
            // The order alternates, so that neither kind always goes first.
            const bool idFirst = r % 2 == 1;
            commandsOnce(client, idFirst);
            commandsOnce(client, !idFirst);
            failures += deltaOnce(client, idFirst) ? 0 : 1;
            failures += deltaOnce(client, !idFirst) ? 0 : 1;
        }
    }
    core.closeSequence();
    core.stopPorts();
    std::printf("rounds: %d\n", rounds);
    std::printf("failed_deltas: %d\n", failures);
    std::printf("command_without_id_ms: %.3f\n", g_best["command_without_id"] * 1e3);
    std::printf("command_with_id_ms: %.3f\n", g_best["command_with_id"] * 1e3);
    std::printf("delta_without_id_ms: %.1f\n", g_best["delta_without_id"] * 1e3);
    std::printf("delta_with_id_ms: %.1f\n", g_best["delta_with_id"] * 1e3);
    std::printf("wire_command_write_id_over_none: %.2f\n", g_best["command_with_id"] / g_best["command_without_id"]);
    std::printf("wire_delta_write_id_over_none: %.2f\n", g_best["delta_with_id"] / g_best["delta_without_id"]);
    return failures == 0 ? 0 : 1;
}
