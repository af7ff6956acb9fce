// The data path against the engine's own limits, on an embedded database of
// 100,000 customer-shaped rows (20 columns, Chinese text):
//   - the full path: a client memory table opened through the contract's
//     DataService proxy (GetData taken piece by piece, as the client's remote
//     adapter takes it), over loopback TCP, from the RPC server with the
//     contract's DataService bound, whose GetData takes a pooled connection and
//     produces the table stream through a ChunkPipe as the server core does;
//     against a raw fetch of the same rows in the same process. Set against the
//     old way too: the stream built whole on the server and received whole;
//   - a delta of 1,000 updated rows against 1,000 prepared UPDATEs in one transaction;
//   - the memory table's size against the stream's size;
//   - a local filter with Like on two fields, in rows per second;
//   - the time from the open of the client's table to the first rows of the
//     100,000-row read arriving on the client.
// The last lines are "name: value".
#include "contract/constants.h"
#include "contract/operations.h"
#include "contract/tdataservice_proxy.h"
#include "platform/dataservice/appliedwrite.h"
#include "platform/dataservice/chunkpipe.h"
#include "platform/dataservice/dataservice.h"
#include "platform/data/delta.h"
#include "platform/data/memtable.h"
#include "platform/data/schemaloader.h"
#include "platform/db/attachment.h"
#include "platform/db/connectionpool.h"
#include "platform/rpc/binarystream.h"
#include "platform/rpc/clientchannel.h"
#include "platform/rpc/dispatcher.h"
#include "platform/rpc/proxy.h"
#include "platform/rpc/rpcserver.h"
#include "platform/rpc/sessionmanager.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <QtEndian>

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <cstdio>
#include <map>
#include <memory>

namespace {

using namespace zelkor;
using Clock = std::chrono::steady_clock;

constexpr int kRows = 100'000;
constexpr int kUpdates = 1'000;

const char *kTable =
    "create table CLIENTINFO (CLIENTID integer not null primary key, CLIENTNO varchar(20), CLIENTNAME varchar(50),"
    " CABBR varchar(50), CADDRESS varchar(200), LINKMAN varchar(20), TELEPHONE varchar(20), EMAIL varchar(100),"
    " CLIENTTYPE varchar(50), CLIENTSTATE varchar(50), REGION varchar(50), REGISTERMONEY numeric(18,4),"
    " CREDITLIMIT numeric(18,4), CREATEDATE varchar(19), CREATEUSER integer, CLIENTDEPT integer,"
    " HANDOVERDATE timestamp, LASTLINKTIME timestamp, GOSEADELAYDAYS integer, CLIENTNOTE varchar(1000))";

// As the account has it.
const char *kAppliedWrite =
    "create table APPLIEDWRITE (WRITEID varchar(128) not null primary key,"
    " DIGEST char(64) not null, OPERID integer, APPLIEDAT timestamp not null,"
    " ANSWER blob sub_type 0)";

const char *kSchema = R"sql(
-- @dataset CLIENTINFO
-- @table CLIENTINFO
-- @key CLIENTID
SELECT CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CADDRESS, LINKMAN, TELEPHONE, EMAIL, CLIENTTYPE, CLIENTSTATE,
       REGION, REGISTERMONEY, CREDITLIMIT, CREATEDATE, CREATEUSER, CLIENTDEPT, HANDOVERDATE, LASTLINKTIME,
       GOSEADELAYDAYS, CLIENTNOTE
FROM CLIENTINFO WHERE {Where} ORDER BY CLIENTID
)sql";

struct Database {
    QTemporaryDir dir;
    db::ConnectionParams params;
    data::Schema schema = data::SchemaLoader::loadText(QString::fromUtf8(kSchema), QStringLiteral("bench.sql"));

    Database()
    {
        params = db::ConnectionParams::embedded(dir.filePath(QStringLiteral("bench.ydb")));
        db::Attachment a = db::Attachment::create(params);
        db::Transaction ddl = a.begin();
        a.execute(ddl, QString::fromUtf8(kTable), QStringLiteral("create"));
        a.execute(ddl, QString::fromUtf8(kAppliedWrite), QStringLiteral("create"));
        ddl.commit();
        db::Transaction t = a.begin();
        db::Statement insert = a.prepare(t, QStringLiteral("insert into CLIENTINFO values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                                         QStringLiteral("fill"));
        const QDateTime time(QDate(2024, 5, 1), QTime(13, 45, 10));
        for (int i = 1; i <= kRows; ++i) {
            auto &p = insert.params();
            p.setInt64(0, i);
            p.setText(1, QStringLiteral("KH%1").arg(i, 8, 10, QLatin1Char('0')));
            p.setText(2, QStringLiteral("上海华东国际贸易有限公司第%1分公司").arg(i));
            p.setText(3, QStringLiteral("华东贸易%1").arg(i));
            p.setText(4, QStringLiteral("上海市浦东新区世纪大道%1号国际金融中心大厦").arg(i % 1000));
            p.setText(5, QStringLiteral("张三%1").arg(i % 97));
            p.setText(6, QStringLiteral("021-5888%1").arg(i % 10000, 4, 10, QLatin1Char('0')));
            p.setText(7, QStringLiteral("client%1@example.com").arg(i));
            p.setText(8, QStringLiteral("00%1").arg(i % 7));
            p.setText(9, i % 3 == 0 ? QStringLiteral("成交客户") : QStringLiteral("意向客户"));
            p.setText(10, QStringLiteral("001%1").arg(i % 31));
            p.setDouble(11, 1000000.25 + i);
            p.setDouble(12, 50000.5);
            p.setText(13, QStringLiteral("2024-05-01 13:45:10"));
            p.setInt64(14, i % 50);
            p.setInt64(15, i % 9);
            p.setDateTime(16, time);
            p.setDateTime(17, time.addSecs(i));
            p.setInt64(18, i % 5);
            p.setText(19, QStringLiteral("重要客户，需要定期回访，注意合同续签时间。"));
            insert.execute(t);
        }
        t.commit();
    }
};

Database *g_db = nullptr;
std::map<std::string, double> g_best;  // seconds, best of the runs
qint64 g_streamBytes = 0;
std::size_t g_tableBytes = 0;
double g_filterRowsPerSecond = 0;

void record(const std::string &name, double seconds)
{
    auto it = g_best.find(name);
    if (it == g_best.end() || seconds < it->second)
        g_best[name] = seconds;
}

double since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The engine's limit: every value of every row read from the message buffer.
void rawFetchOnce(db::Attachment &a)
{
    const auto start = Clock::now();
    db::Transaction t = a.begin();
    db::Statement s = a.prepare(t, QStringLiteral("select * from CLIENTINFO order by CLIENTID"), QStringLiteral("raw"));
    db::ResultSet rs = s.openCursor(t);
    std::size_t bytes = 0;
    while (rs.fetch()) {
        const db::RowView row = rs.row();
        for (int i = 0; i < row.count(); ++i) {
            if (!row.isNull(i))
                bytes += row.column(i).isText() ? row.textBytes(i).size() : 8;
        }
    }
    benchmark::DoNotOptimize(bytes);
    t.commit();
    record("raw_fetch", since(start));
}

// The old way, for comparison: GetData declared as a plain Binary that the
// server builds whole before sending and the client receives whole.
namespace wire {
using GetDataWhole = rpc::Operation<"GetData", rpc::OperationFlag::None, rpc::Binary,
                                    rpc::In<"aTableNameArray", contract::StringArrayType>,
                                    rpc::In<"aTableRequestInfoArray", contract::TableRequestInfoArrayType>>;
using WholeService = rpc::Service<"WholeDataService", GetDataWhole>;
} // namespace wire

db::ConnectionPool *g_pool = nullptr;

QStringList namesOf(const contract::StringArray &array)
{
    QStringList names;
    for (const QString &n : array)
        names << n;
    return names;
}

QList<data::TableRequest> requestsOf(const contract::TableRequestInfoArray &array)
{
    QList<data::TableRequest> requests;
    for (const contract::TableRequestInfo &r : array) {
        data::DataParameterList params;
        for (const contract::DataParameter &p : r.Parameters)
            params.append({p.Name, p.Value});
        requests.append({r.UserFilter, r.IncludeSchema, r.MaxRecords, params});
    }
    return requests;
}

// The server side: a pooled connection of the account, the data service on it.
class BenchDataService : public rpc::ServiceObject
{
public:
    QByteArray GetDataWhole(const contract::StringArray &names, const contract::TableRequestInfoArray &requests)
    {
        db::PooledConnection connection = g_pool->acquire();
        return data::DataService(g_db->schema, *connection).getData(namesOf(names), requestsOf(requests));
    }

    // The server core's GetData (TDataService::GetData): the connection is taken
    // now, the producer owns it and runs the fetch through a ChunkPipe when the
    // answer is sent.
    rpc::BinaryStream GetData(const contract::StringArray &names, const contract::TableRequestInfoArray &requests)
    {
        auto connection = std::make_shared<db::PooledConnection>(g_pool->acquire());
        return rpc::BinaryStream::produced([connection, n = namesOf(names), r = requestsOf(requests)](
                                               const rpc::BinaryChunkSink &sink) {
            data::DataService service(g_db->schema, **connection);
            data::ChunkPipe::run([&](const data::ChunkPipe::Sink &pipe) { service.getData(n, r, pipe); }, sink);
        });
    }
};

struct BenchServer {
    rpc::ServiceLibrary library{contract::kLibraryName};
    rpc::SessionManager sessions;
    rpc::Dispatcher dispatcher{library};
    std::unique_ptr<rpc::RpcServer> server;
    quint16 port = 0;

    BenchServer()
    {
        dispatcher.bind<contract::DataService, BenchDataService>(rpc::perCall<BenchDataService>())
            .implement<contract::dataaccess::GetData>(&BenchDataService::GetData);
        dispatcher.bind<wire::WholeService, BenchDataService>(rpc::perCall<BenchDataService>())
            .implement<wire::GetDataWhole>(&BenchDataService::GetDataWhole);
        server = std::make_unique<rpc::RpcServer>(dispatcher, sessions);
        port = server->listen(QStringLiteral("127.0.0.1"), 0);
    }
    ~BenchServer() { server->stop(); }
};

BenchServer *g_server = nullptr;

// The client side: a memory table's data source over the contract's proxy,
// as client/framework/remotedataadapter.cpp reads (or the old whole read).
class RpcDataSource : public data::DataSource
{
public:
    RpcDataSource(rpc::ClientChannel &channel, bool streamed) : m_proxy(channel), m_whole(channel, contract::kLibraryName), m_streamed(streamed) {}

    void getData(const QStringList &tableNames, const QList<data::TableRequest> &requests, const ChunkSink &sink) override
    {
        contract::StringArray names;
        for (const QString &n : tableNames)
            names.push_back(n);
        contract::TableRequestInfoArray infos;
        for (const data::TableRequest &r : requests) {
            contract::DataParameterArray params;
            for (const data::DataParameter &p : r.parameters)
                params.push_back(contract::DataParameter{p.name, p.value});
            infos.push_back(contract::TableRequestInfo{r.userFilter, r.includeSchema, r.maxRecords, params});
        }
        received = 0;
        firstRowAt.reset();
        if (m_streamed) {
            RowsSpotter spotter;
            m_proxy.GetData.streamed([&](const QByteArray &chunk) {
                received += chunk.size();
                if (!firstRowAt && spotter.rowsIn(chunk))
                    firstRowAt = Clock::now();
                sink(chunk);
            }, names, infos);
            return;
        }
        const QByteArray stream = m_whole.template call<wire::GetDataWhole>(names, infos);
        received = stream.size();
        sink(stream);
    }
    void sqlGetData(const QString &, int, const ChunkSink &) override {}
    QByteArray updateData(const QByteArray &) override { return {}; }

    qint64 received = 0;
    std::optional<Clock::time_point> firstRowAt;  // when the first rows of the stream arrived

private:
    // Follows the table stream's chunk headers (after the 4-byte magic: a tag
    // byte and a little-endian u32 length) across the pieces as they arrive,
    // until a chunk of rows begins.
    struct RowsSpotter {
        qint64 skip = 4;     // bytes to pass before the next chunk header
        QByteArray header;   // a chunk header split between pieces
        bool rowsIn(const QByteArray &piece)
        {
            qsizetype at = 0;
            while (at < piece.size()) {
                const qsizetype passed = qsizetype(std::min<qint64>(skip, piece.size() - at));
                at += passed;
                skip -= passed;
                if (skip > 0)
                    return false;
                const qsizetype need = 5 - header.size();
                header += piece.mid(at, need);
                at += std::min(need, piece.size() - at);
                if (header.size() < 5)
                    return false;
                if (header[0] == 'R')
                    return true;
                skip = qFromLittleEndian<quint32>(header.constData() + 1);
                header.clear();
            }
            return false;
        }
    };

    contract::TDataService_Proxy m_proxy;
    rpc::Proxy<wire::WholeService> m_whole;
    bool m_streamed;
};

// Resident memory of the process, after free memory went back to the system
// (a buffer's capacity that nothing wrote to costs no memory).
std::size_t residentBytes()
{
    malloc_trim(0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? std::size_t(fields[1].toLongLong()) * std::size_t(sysconf(_SC_PAGESIZE)) : 0;
}

// Server GetData -> table stream -> RPC frames over loopback TCP -> client memory table.
void fullPathOnce(benchmark::State &state, RpcDataSource &source, bool streamed)
{
    auto table = std::make_unique<data::MemTable>();
    table->setDataSource(&source);
    table->setLogicalName(QStringLiteral("CLIENTINFO"));
    const auto start = Clock::now();
    table->open();
    record(streamed ? "full_path" : "full_path_whole_binary", since(start));
    if (streamed && source.firstRowAt)
        record("first_row", std::chrono::duration<double>(*source.firstRowAt - start).count());
    if (table->rowCount() != kRows)
        state.SkipWithError("rows missing");
    if (!streamed)
        return;
    g_streamBytes = source.received;

    const auto filterStart = Clock::now();
    table->setFilter(QStringLiteral("CLIENTNAME Like '%第7%' Or CADDRESS Like '%99号%'"));
    table->setFiltered(true);
    benchmark::DoNotOptimize(table->rowCount());
    g_filterRowsPerSecond = std::max(g_filterRowsPerSecond, kRows / since(filterStart));

    // What the table occupies is what the process gives back when it goes.
    const std::size_t withTable = residentBytes();
    table.reset();
    g_tableBytes = withTable - std::min(withTable, residentBytes());
}

// The three reads one after another in every round, so that a busy machine
// slows each of them alike and their ratios hold.
void reads(benchmark::State &state)
{
    db::Attachment raw = db::Attachment::open(g_db->params);
    rpc::ClientChannel channel;
    rpc::ChannelSettings settings;
    settings.port = g_server->port;
    channel.setSettings(settings);
    channel.open();
    RpcDataSource streamed(channel, true);
    RpcDataSource whole(channel, false);
    for (auto _ : state) {
        rawFetchOnce(raw);
        fullPathOnce(state, streamed, true);
        fullPathOnce(state, whole, false);
    }
}

// The rows the update rounds change, read as a client reads them before editing.
// Reading also lets the engine collect the versions the last round left behind,
// so both kinds of update start from the same state.
data::DataTable readUpdatedRows(data::DataService &service)
{
    return data::TableStreamReader::decode(service.getData(
        {QStringLiteral("CLIENTINFO")}, {data::TableRequest{QStringLiteral("CLIENTID <= %1").arg(kUpdates), true, -1, {}}}))[0];
}

void checkUpdated(benchmark::State &state, data::DataService &service, const QString &value)
{
    const auto check = data::TableStreamReader::decode(service.sqlGetData(
        QStringLiteral("select count(*) from CLIENTINFO where CLIENTID <= %1 and CLIENTSTATE = '%2'").arg(kUpdates).arg(value),
        true, -1));
    if (check[0].rows[0][0].toInt() != kUpdates)
        state.SkipWithError("not every row was updated");
}

// Google Benchmark calls a function anew for each repetition: the round that
// names the new value counts across all of them, so that no round writes the
// value already stored (an update that changes nothing writes nothing).
int g_round = 0;

void preparedUpdatesOnce(benchmark::State &state, db::Attachment &a, data::DataService &service)
{
    benchmark::DoNotOptimize(readUpdatedRows(service));
    const QString value = QStringLiteral("语句%1").arg(g_round++);
    const auto start = Clock::now();
    db::Transaction t = a.begin();
    db::Statement s = a.prepare(t, QStringLiteral("update CLIENTINFO set CLIENTSTATE = ? where CLIENTID = ?"), QStringLiteral("update"));
    for (int i = 1; i <= kUpdates; ++i) {
        s.params().setText(0, value);
        s.params().setInt64(1, i);
        s.execute(t);
    }
    t.commit();
    record("prepared_updates", since(start));
    checkUpdated(state, service, value);
}

void deltaUpdatesOnce(benchmark::State &state, data::DataService &service)
{
    // Each round changes what the last one wrote, so every update finds its row unchanged.
    const data::DataTable current = readUpdatedRows(service);
    const int stateField = data::fieldIndex(current.fields, QStringLiteral("CLIENTSTATE"));
    const QString value = QStringLiteral("差量%1").arg(g_round++);
    // As the client's memory table sends it: with the stamp of the read its rows came from.
    data::DatasetDelta delta{QStringLiteral("CLIENTINFO"), current.fields, {}, current.stamp};
    for (int i = 0; i < current.rows.size(); ++i) {
        data::Row changed = current.rows[i];
        changed[stateField] = value;
        delta.changes.append({quint32(i + 1), data::ChangeKind::Update, data::ChangeStatus::Pending, {}, current.rows[i], changed});
    }
    const QByteArray bytes = data::DeltaCodec::encode({delta});
    const auto start = Clock::now();
    service.updateData(bytes);
    record("delta_updates", since(start));
    checkUpdated(state, service, value);
}

// The id a write carries, with the digest the server takes of the request.
std::optional<data::AppliedWrite> writeId(const QByteArray &request)
{
    return data::AppliedWrite(QUuid::createUuid().toString(QUuid::WithoutBraces),
                              QCryptographicHash::hash(request, QCryptographicHash::Sha256), 1);
}

void deltaWithIdOnce(benchmark::State &state, data::DataService &service, bool withId)
{
    const data::DataTable current = readUpdatedRows(service);
    const int stateField = data::fieldIndex(current.fields, QStringLiteral("CLIENTSTATE"));
    const QString value = QStringLiteral("标识%1").arg(g_round++);
    data::DatasetDelta delta{QStringLiteral("CLIENTINFO"), current.fields, {}, current.stamp};
    for (int i = 0; i < current.rows.size(); ++i) {
        data::Row changed = current.rows[i];
        changed[stateField] = value;
        delta.changes.append({quint32(i + 1), data::ChangeKind::Update, data::ChangeStatus::Pending, {}, current.rows[i], changed});
    }
    const QByteArray bytes = data::DeltaCodec::encode({delta});
    const auto start = Clock::now();
    service.setAppliedWrite(withId ? writeId(bytes) : std::nullopt);
    service.updateData(bytes);
    record(withId ? "delta_with_id" : "delta_without_id", since(start));
    service.setAppliedWrite(std::nullopt);
    checkUpdated(state, service, value);
}

constexpr int kCommands = 100;

void commandsOnce(data::DataService &service, bool withId)
{
    const int round = g_round++;
    const auto start = Clock::now();
    for (int i = 1; i <= kCommands; ++i) {
        const QString sql = QStringLiteral("update CLIENTINFO set CLIENTNOTE = '命令%1' where CLIENTID = %2").arg(round).arg(i);
        service.setAppliedWrite(withId ? writeId(sql.toUtf8()) : std::nullopt);
        service.sqlExecuteCommand(sql);
    }
    record(withId ? "command_with_id" : "command_without_id", since(start) / kCommands);
    service.setAppliedWrite(std::nullopt);
}

// With and without an id side by side in every round.
void writeIds(benchmark::State &state)
{
    db::Attachment a = db::Attachment::open(g_db->params);
    data::DataService service(g_db->schema, a);
    for (auto _ : state) {
        deltaWithIdOnce(state, service, false);
        deltaWithIdOnce(state, service, true);
        commandsOnce(service, false);
        commandsOnce(service, true);
    }
}

// Both kinds of update in every round, for the same reason as the reads.
void updates(benchmark::State &state)
{
    db::Attachment a = db::Attachment::open(g_db->params);
    data::DataService service(g_db->schema, a);
    for (auto _ : state) {
        preparedUpdatesOnce(state, a, service);
        deltaUpdatesOnce(state, service);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Database db;
    g_db = &db;
    db::ConnectionPool pool(db.params);
    g_pool = &pool;
    BenchServer server;
    g_server = &server;
    // Each figure is the best of its rounds.
    benchmark::RegisterBenchmark("reads", reads)->Iterations(1)->Repetitions(6)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("updates", updates)->Iterations(1)->Repetitions(15)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("write_ids", writeIds)->Iterations(1)->Repetitions(15)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("raw_fetch_seconds: %.3f\n", g_best["raw_fetch"]);
    std::printf("full_path_seconds: %.3f\n", g_best["full_path"]);
    std::printf("full_path_whole_binary_seconds: %.3f\n", g_best["full_path_whole_binary"]);
    std::printf("prepared_updates_seconds: %.4f\n", g_best["prepared_updates"]);
    std::printf("delta_updates_seconds: %.4f\n", g_best["delta_updates"]);
    std::printf("first_row_on_client_seconds: %.4f\n", g_best["first_row"]);
    std::printf("stream_bytes: %lld\n", static_cast<long long>(g_streamBytes));
    std::printf("local_filter_rows_per_second: %.0f\n", g_filterRowsPerSecond);
    std::printf("full_path_whole_binary_over_raw_fetch: %.2f\n", g_best["full_path_whole_binary"] / g_best["raw_fetch"]);
    std::printf("full_path_over_raw_fetch: %.2f\n", g_best["full_path"] / g_best["raw_fetch"]);
    std::printf("delta_over_prepared_updates: %.2f\n", g_best["delta_updates"] / g_best["prepared_updates"]);
    std::printf("table_memory_over_stream: %.2f\n", double(g_tableBytes) / double(g_streamBytes));
    std::printf("delta_write_id_over_none: %.2f\n", g_best["delta_with_id"] / g_best["delta_without_id"]);
    std::printf("command_write_id_over_none: %.2f\n", g_best["command_with_id"] / g_best["command_without_id"]);
    return 0;
}
