// The data path against the engine's own limits, on an embedded database of
// 100,000 customer-shaped rows (20 columns, Chinese text):
//   - GetData streamed in 64 KiB chunks, each deflated (zlib level 1) and sent
//     over a loopback TCP socket by a server thread, inflated and decoded into a
//     memory table by the client, against a raw fetch of the same rows;
//   - a delta of 1,000 updated rows against 1,000 prepared UPDATEs in one transaction;
//   - the memory table's size against the stream's size;
//   - a local filter with Like on two fields, in rows per second.
// The last lines are "name: value".
#include "platform/data/businessprocessor.h"
#include "platform/data/dataservice.h"
#include "platform/data/delta.h"
#include "platform/data/memtable.h"
#include "platform/data/schemaloader.h"

#include "platform/db/attachment.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <map>
#include <thread>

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
void rawFetch(benchmark::State &state)
{
    db::Attachment a = db::Attachment::open(g_db->params);
    for (auto _ : state) {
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
}

void writeAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            throw std::runtime_error("send failed");
        data += n;
        size -= std::size_t(n);
    }
}

bool readAll(int fd, char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::recv(fd, data, size, 0);
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

// Frames as the RPC layer sends them: length, flag, then the chunk deflated on its own.
void sendFrame(int fd, const QByteArray &chunk)
{
    QByteArray out;
    uLongf packed = compressBound(uLong(chunk.size()));
    out.resize(qsizetype(packed));
    compress2(reinterpret_cast<Bytef *>(out.data()), &packed, reinterpret_cast<const Bytef *>(chunk.constData()),
              uLong(chunk.size()), 1);
    const quint32 header[2] = {quint32(packed), quint32(chunk.size())};
    writeAll(fd, reinterpret_cast<const char *>(header), sizeof header);
    writeAll(fd, out.constData(), packed);
}

void fullPath(benchmark::State &state)
{
    for (auto _ : state) {
        int sockets[2];
        // A loopback TCP pair: listen, connect, accept.
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len);
        ::listen(listener, 1);
        sockets[0] = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(sockets[0], reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        sockets[1] = ::accept(listener, nullptr, nullptr);
        ::close(listener);

        const auto start = Clock::now();
        // The server fetches and encodes on one thread and compresses and sends
        // on another, as a pipelined RPC layer does.
        std::thread server([fd = sockets[1]] {
            std::mutex mutex;
            std::condition_variable ready;
            std::deque<QByteArray> queue;
            bool done = false;
            std::thread sender([&] {
                for (;;) {
                    std::unique_lock lock(mutex);
                    ready.wait(lock, [&] { return done || !queue.empty(); });
                    if (queue.empty())
                        break;
                    QByteArray chunk = std::move(queue.front());
                    queue.pop_front();
                    lock.unlock();
                    sendFrame(fd, chunk);
                }
                const quint32 end[2] = {0, 0};
                writeAll(fd, reinterpret_cast<const char *>(end), sizeof end);
            });
            db::Attachment a = db::Attachment::open(g_db->params);
            data::DataService service(g_db->schema, a);
            service.getData({QStringLiteral("CLIENTINFO")}, {data::TableRequest{}}, [&](const QByteArray &chunk) {
                std::lock_guard lock(mutex);
                queue.push_back(chunk);
                ready.notify_one();
            });
            {
                std::lock_guard lock(mutex);
                done = true;
                ready.notify_one();
            }
            sender.join();
        });

        struct FrameSource : data::DataSource {
            int fd;
            qint64 bytes = 0;
            void getData(const QStringList &, const QList<data::TableRequest> &, const ChunkSink &sink) override
            {
                QByteArray packed, chunk;
                for (;;) {
                    quint32 header[2];
                    if (!readAll(fd, reinterpret_cast<char *>(header), sizeof header) || header[0] == 0)
                        return;
                    packed.resize(header[0]);
                    chunk.resize(header[1]);
                    readAll(fd, packed.data(), header[0]);
                    uLongf size = header[1];
                    uncompress(reinterpret_cast<Bytef *>(chunk.data()), &size, reinterpret_cast<const Bytef *>(packed.constData()), header[0]);
                    bytes += chunk.size();
                    sink(chunk);
                }
            }
            void sqlGetData(const QString &, int, const ChunkSink &) override {}
            QByteArray updateData(const QByteArray &) override { return {}; }
        } source;
        source.fd = sockets[0];
        const std::size_t heapBefore = mallinfo2().uordblks;
        {
            data::MemTable table;
            table.setDataSource(&source);
            table.setLogicalName(QStringLiteral("CLIENTINFO"));
            table.open();
            server.join();
            record("full_path", since(start));
            g_streamBytes = source.bytes;
            g_tableBytes = mallinfo2().uordblks - heapBefore;
            if (table.rowCount() != kRows)
                state.SkipWithError("rows missing");

            const auto filterStart = Clock::now();
            table.setFilter(QStringLiteral("CLIENTNAME Like '%第7%' Or CADDRESS Like '%99号%'"));
            table.setFiltered(true);
            benchmark::DoNotOptimize(table.rowCount());
            g_filterRowsPerSecond = std::max(g_filterRowsPerSecond, kRows / since(filterStart));
        }
        ::close(sockets[0]);
        ::close(sockets[1]);
    }
}

void preparedUpdates(benchmark::State &state)
{
    db::Attachment a = db::Attachment::open(g_db->params);
    int round = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        db::Transaction t = a.begin();
        db::Statement s = a.prepare(t, QStringLiteral("update CLIENTINFO set CLIENTSTATE = ? where CLIENTID = ?"), QStringLiteral("update"));
        for (int i = 1; i <= kUpdates; ++i) {
            s.params().setText(0, QStringLiteral("状态%1").arg(round));
            s.params().setInt64(1, i);
            s.execute(t);
        }
        t.commit();
        record("prepared_updates", since(start));
        ++round;
    }
}

void deltaUpdates(benchmark::State &state)
{
    db::Attachment a = db::Attachment::open(g_db->params);
    data::DataService service(g_db->schema, a);
    const auto tables = data::TableStreamReader::decode(service.getData(
        {QStringLiteral("CLIENTINFO")}, {data::TableRequest{QStringLiteral("CLIENTID <= %1").arg(kUpdates), true, -1, {}}}));
    const data::DataTable &rows = tables[0];
    const int stateField = data::fieldIndex(rows.fields, QStringLiteral("CLIENTSTATE"));
    int round = 0;
    for (auto _ : state) {
        // Each round reads what the last one wrote, so every update finds its row unchanged.
        const auto current = data::TableStreamReader::decode(service.getData(
            {QStringLiteral("CLIENTINFO")}, {data::TableRequest{QStringLiteral("CLIENTID <= %1").arg(kUpdates), true, -1, {}}}))[0];
        data::DatasetDelta delta{QStringLiteral("CLIENTINFO"), rows.fields, {}};
        for (int i = 0; i < current.rows.size(); ++i) {
            data::Row changed = current.rows[i];
            changed[stateField] = QStringLiteral("差量%1").arg(round);
            delta.changes.append({quint32(i + 1), data::ChangeKind::Update, data::ChangeStatus::Pending, {}, current.rows[i], changed});
        }
        const QByteArray bytes = data::DeltaCodec::encode({delta});
        const auto start = Clock::now();
        service.updateData(bytes);
        record("delta_updates", since(start));
        const auto check = data::TableStreamReader::decode(service.sqlGetData(
            QStringLiteral("select count(*) from CLIENTINFO where CLIENTSTATE = '差量%1'").arg(round), true, -1));
        if (check[0].rows[0][0].toInt() != kUpdates)
            state.SkipWithError("the delta did not update every row");
        ++round;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Database db;
    g_db = &db;
    benchmark::RegisterBenchmark("raw_fetch", rawFetch)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("full_path", fullPath)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("prepared_updates", preparedUpdates)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("delta_updates", deltaUpdates)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("raw_fetch_seconds: %.3f\n", g_best["raw_fetch"]);
    std::printf("full_path_seconds: %.3f\n", g_best["full_path"]);
    std::printf("stream_bytes: %lld\n", static_cast<long long>(g_streamBytes));
    std::printf("local_filter_rows_per_second: %.0f\n", g_filterRowsPerSecond);
    std::printf("full_path_over_raw_fetch: %.2f\n", g_best["full_path"] / g_best["raw_fetch"]);
    std::printf("delta_over_prepared_updates: %.2f\n", g_best["delta_updates"] / g_best["prepared_updates"]);
    std::printf("table_memory_over_stream: %.2f\n", double(g_tableBytes) / double(g_streamBytes));
    return 0;
}
