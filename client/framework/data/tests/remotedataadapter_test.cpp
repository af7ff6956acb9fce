// The memory tables' reads over the real server: a table stream of several MB
// arrives in many pieces and loads while it arrives; a read whose production
// fails half-way throws and leaves the table as it was; a client that gives up
// or goes away mid-stream leaves the server with no connection borrowed; a
// save that meets another's change throws the server's text and keeps the edits.
#include "testserver.h"

#include "client/framework/data/remotedataadapter.h"
#include "platform/data/memtable.h"
#include "platform/rpc/rpcerror.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <stdexcept>

namespace remotedataadapter_test {

using namespace zelkor;
using server::testing::TestClient;
using server::testing::TestServer;

const QString kAccount = QStringLiteral("流式账套");
constexpr int kRows = 6000;

// Counts what reaches the table (and may stop after some pieces).
class CountingSource : public data::DataSource
{
public:
    explicit CountingSource(data::DataSource &inner) : m_inner(inner) {}

    void getData(const QStringList &names, const QList<data::TableRequest> &requests, const ChunkSink &sink) override
    {
        m_inner.getData(names, requests, counted(sink));
    }
    void sqlGetData(const QString &sql, int maxRecords, const ChunkSink &sink) override
    {
        m_inner.sqlGetData(sql, maxRecords, counted(sink));
    }
    QByteArray updateData(const QByteArray &delta) override { return m_inner.updateData(delta); }

    qint64 bytes = 0;
    int pieces = 0;
    int stopAfter = -1;  // pieces; negative: never

private:
    ChunkSink counted(const ChunkSink &sink)
    {
        bytes = 0;
        pieces = 0;
        return [this, sink](const QByteArray &piece) {
            bytes += piece.size();
            if (++pieces == stopAfter)
                throw std::runtime_error("the reader gave up");
            sink(piece);
        };
    }

    data::DataSource &m_inner;
};

// kRows customers with a kilobyte of notes each, made on the server in one statement.
void addCustomers(TestClient &client)
{
    client.data.SQLExecuteCommand(QStringLiteral(
        "execute block as declare i integer = 1; begin "
        "while (i <= %1) do begin "
        "insert into CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CTYPE, CLIENTSTATE, CREATEUSER, CLIENTDEPT, "
        "BUSIAREA, CLIENTNOTE) values (1000 + :i, lpad(:i, 12, '0'), '客户' || :i || '有限公司', '客户' || :i, 0, "
        "'成交客户', 1, 0, rpad('经营范围' || :i, 300, '贸易'), rpad('备注' || :i, 300, '回访')); "
        "i = i + 1; end end").arg(kRows));
}

// Waits (bounded) until the server has every connection of the account back.
bool connectionsReturned(TestServer &server)
{
    const QString conn = server.core().registry().getConnName(kAccount);
    QElapsedTimer timer;
    timer.start();
    while (server.core().registry().connectionsInUse(conn) > 0) {
        if (timer.elapsed() > 20000)
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    return true;
}

TEST(RemoteDataAdapter, ALargeResultLoadsWhileItArrives)
{
    TestServer server({kAccount});
    ASSERT_TRUE(server.ok());
    TestClient client(server.core().tcpPort());
    ASSERT_TRUE(client.logIn(kAccount));
    addCustomers(client);
    client::RemoteDataAdapter adapter(client.data, client.channel);
    CountingSource source(adapter);

    for (const bool bySql : {false, true}) {
        data::MemTable table;
        table.setDataSource(&source);
        if (bySql) {
            table.openBySql(QStringLiteral("select CLIENTID, CLIENTNAME, BUSIAREA, CLIENTNOTE from CLIENTINFO order by CLIENTID"));
        } else {
            table.setLogicalName(QStringLiteral("CLIENTINFO"));
            table.setWhere(QStringLiteral("1 = 1"));
            table.open();
        }
        ASSERT_EQ(table.rowCount(), kRows) << bySql;
        // Several MB in the table stream's own chunks, not one message.
        EXPECT_GT(source.bytes, 4 << 20) << bySql;
        EXPECT_GT(source.pieces, 20) << bySql;
        QSet<int> ids;
        for (int row = 0; row < table.rowCount(); ++row) {
            const int id = table.value(row, table.fieldIndex(QStringLiteral("CLIENTID"))).toInt();
            ids.insert(id);
            if (id == 1000 + kRows / 2) {
                EXPECT_EQ(table.value(row, table.fieldIndex(QStringLiteral("CLIENTNAME"))).toString(),
                          QStringLiteral("客户%1有限公司").arg(kRows / 2));
                const QString notes = table.value(row, table.fieldIndex(QStringLiteral("CLIENTNOTE"))).toString();
                EXPECT_EQ(notes.size(), 300);
                EXPECT_TRUE(notes.startsWith(QStringLiteral("备注%1回访").arg(kRows / 2))) << notes.left(20).toStdString();
            }
        }
        EXPECT_EQ(ids.size(), kRows) << bySql;
        EXPECT_TRUE(ids.contains(1001) && ids.contains(1000 + kRows)) << bySql;
    }
    EXPECT_TRUE(connectionsReturned(server));
}

// The engine fails at a row half-way through the result (a division by zero
// on that row), after megabytes went out: the client gets the server's error,
// and the table still holds what it held before.
TEST(RemoteDataAdapter, AFailureHalfWayThrowsAndKeepsTheTable)
{
    TestServer server({kAccount});
    ASSERT_TRUE(server.ok());
    TestClient client(server.core().tcpPort());
    ASSERT_TRUE(client.logIn(kAccount));
    addCustomers(client);
    client::RemoteDataAdapter adapter(client.data, client.channel);
    CountingSource source(adapter);

    data::MemTable table;
    table.setDataSource(&source);
    const QString good = QStringLiteral("select CLIENTID, CLIENTNAME from CLIENTINFO where CLIENTID <= 1010 order by CLIENTID");
    table.openBySql(good);
    ASSERT_EQ(table.rowCount(), 10);
    table.setCurrentRow(3);

    const QString failing = QStringLiteral("select CLIENTID, CLIENTNOTE, BUSIAREA, 1 / (CLIENTID - %1) as X from CLIENTINFO")
                                .arg(1000 + kRows * 3 / 4);
    try {
        table.openBySql(failing);
        ADD_FAILURE() << "no exception";
    } catch (const rpc::RpcError &e) {
        EXPECT_EQ(e.kind(), rpc::RpcError::Kind::ServerError);
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_GT(source.bytes, 1 << 20) << "the failure came after part of the result was sent";
    EXPECT_TRUE(table.isOpen());
    ASSERT_EQ(table.rowCount(), 10);
    ASSERT_EQ(table.fields().size(), 2);
    EXPECT_EQ(table.currentRow(), 3);
    EXPECT_EQ(table.value(0, 0).toInt(), 1001);
    EXPECT_EQ(table.value(9, 1).toString(), QStringLiteral("客户10有限公司"));

    // The connection goes on serving, and the server has its connection back.
    table.refresh();
    EXPECT_EQ(table.rowCount(), 10);
    EXPECT_TRUE(connectionsReturned(server));
}

// A save that meets a row someone else changed or deleted meanwhile: the
// server writes nothing and answers with its exception (kind ServerError)
// whose text names the conflict; no processed delta comes back. The table
// keeps every edit pending, as the user made it, and saves once the rows are
// read again.
TEST(RemoteDataAdapter, AConflictingSaveThrowsTheServersTextAndKeepsTheEdits)
{
    TestServer server({kAccount});
    ASSERT_TRUE(server.ok());
    TestClient client(server.core().tcpPort());
    ASSERT_TRUE(client.logIn(kAccount));
    TestClient other(server.core().tcpPort());
    ASSERT_TRUE(other.logIn(kAccount));
    client.data.SQLExecuteCommand(QStringLiteral(
        "insert into CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CTYPE, CLIENTSTATE, CREATEUSER, CLIENTDEPT) "
        "select 5000 + CLIENTID, 'K' || CLIENTID, '冲突客户' || CLIENTID, '冲突' || CLIENTID, 0, '成交客户', 1, 0 "
        "from (select 1 as CLIENTID from RDB$DATABASE union all select 2 from RDB$DATABASE)"));
    client::RemoteDataAdapter adapter(client.data, client.channel);

    data::MemTable table;
    table.setDataSource(&adapter);
    table.setLogicalName(QStringLiteral("CLIENTINFO"));
    table.setWhere(QStringLiteral("CLIENTID > 5000"));
    table.open();
    ASSERT_EQ(table.rowCount(), 2);
    const int name = table.fieldIndex(QStringLiteral("CLIENTNAME"));
    const int id = table.fieldIndex(QStringLiteral("CLIENTID"));

    struct Case {
        const char *what;
        QString otherStatement;
        QString expected;
        QString code;
    };
    const Case cases[] = {
        {"changed meanwhile", QStringLiteral("update CLIENTINFO set CLIENTNAME = '别人改的' where CLIENTID = 5001"),
         QStringLiteral("记录已被他人修改"), QStringLiteral("RowChanged")},
        {"deleted meanwhile", QStringLiteral("delete from CLIENTINFO where CLIENTID = 5001"), QStringLiteral("记录已不存在"),
         QStringLiteral("RowDeleted")},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(table.locate({QStringLiteral("CLIENTID")}, {5001})) << c.what;
        table.setValue(QStringLiteral("CLIENTNAME"), QStringLiteral("我改的"));
        table.post();
        other.data.SQLExecuteCommand(c.otherStatement);
        try {
            table.applyUpdates();
            ADD_FAILURE() << c.what << ": the save went through";
        } catch (const rpc::RpcError &e) {
            // A refusal with its code; the server's words travel with it, for the log.
            EXPECT_EQ(e.kind(), rpc::RpcError::Kind::Refused) << c.what;
            EXPECT_EQ(e.refusal().code, c.code) << c.what;
            EXPECT_TRUE(e.message().contains(c.expected)) << c.what << ": " << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("CLIENTID=5001"))) << c.what << ": " << e.message().toStdString();
        }
        EXPECT_TRUE(table.hasPendingChanges()) << c.what;
        ASSERT_TRUE(table.locate({QStringLiteral("CLIENTID")}, {5001})) << c.what;
        EXPECT_EQ(table.value(QStringLiteral("CLIENTNAME")).toString(), QStringLiteral("我改的")) << c.what;
        table.cancelPendingChanges();
    }
    // Nothing of the refused saves was written, and the rows read again save.
    table.refresh();
    ASSERT_EQ(table.rowCount(), 1);
    EXPECT_EQ(table.value(0, id).toInt(), 5002);
    table.setCurrentRow(0);
    table.setValue(QStringLiteral("CLIENTNAME"), QStringLiteral("我改的"));
    table.post();
    table.applyUpdates();
    EXPECT_FALSE(table.hasPendingChanges());
    EXPECT_EQ(other.select(QStringLiteral("select CLIENTNAME from CLIENTINFO where CLIENTID = 5002")).rows.front().front().toString(),
              QStringLiteral("我改的"));
    EXPECT_EQ(table.value(0, name).toString(), QStringLiteral("我改的"));
}

// A reader that gives up mid-stream, and a client that goes away mid-stream:
// the server's producer stops or finishes, its connection goes back to the pool,
// and the server goes on answering.
TEST(RemoteDataAdapter, GivingUpOrLeavingMidStreamReleasesTheServer)
{
    TestServer server({kAccount});
    ASSERT_TRUE(server.ok());
    {
        TestClient client(server.core().tcpPort());
        ASSERT_TRUE(client.logIn(kAccount));
        addCustomers(client);
        client::RemoteDataAdapter adapter(client.data, client.channel);
        CountingSource source(adapter);
        source.stopAfter = 3;
        data::MemTable table;
        table.setDataSource(&source);
        table.setLogicalName(QStringLiteral("CLIENTINFO"));
        table.setWhere(QStringLiteral("1 = 1"));
        EXPECT_THROW(table.open(), std::runtime_error);
        EXPECT_FALSE(table.isOpen());
        // The same channel serves the next read whole.
        source.stopAfter = -1;
        table.open();
        EXPECT_EQ(table.rowCount(), kRows);

        // Leaving: the channel closes inside the read, while the server still sends.
        data::MemTable other;
        other.setLogicalName(QStringLiteral("CLIENTINFO"));
        other.setWhere(QStringLiteral("1 = 1"));
        int seen = 0;
        class ClosingSource : public data::DataSource
        {
        public:
            ClosingSource(data::DataSource &inner, rpc::ClientChannel &channel, int &seen)
                : m_inner(inner), m_channel(channel), m_seen(seen) {}
            void getData(const QStringList &n, const QList<data::TableRequest> &r, const ChunkSink &sink) override
            {
                m_inner.getData(n, r, [&](const QByteArray &piece) {
                    if (++m_seen == 2)
                        m_channel.close();
                    sink(piece);
                });
            }
            void sqlGetData(const QString &, int, const ChunkSink &) override {}
            QByteArray updateData(const QByteArray &) override { return {}; }

        private:
            data::DataSource &m_inner;
            rpc::ClientChannel &m_channel;
            int &m_seen;
        } closing(adapter, client.channel, seen);
        other.setDataSource(&closing);
        EXPECT_THROW(other.open(), rpc::RpcError);
        EXPECT_GE(seen, 2);
    }
    EXPECT_TRUE(connectionsReturned(server));
    TestClient next(server.core().tcpPort());
    ASSERT_TRUE(next.logIn(kAccount));
    EXPECT_EQ(next.select(QStringLiteral("select count(*) from CLIENTINFO where CLIENTID > 1000")).rows.value(0).value(0).toInt(), kRows);
}

} // namespace remotedataadapter_test
