// The statements the server keeps on its pooled connections never stand in the
// way of the account's administration and never serve stale rows: a restore
// after the pools were cleared is read back at once, and DDL runs while other
// connections of the account are warm.
#include "testserver.h"

#include "platform/db/servicemanager.h"
#include "platform/rpc/rpcerror.h"
#include "server/core/accountdatabase.h"

#include <gtest/gtest.h>

namespace keptstatements_test {

using namespace zelkor;
using server::testing::TestClient;
using server::testing::TestServer;

const QString kA = QStringLiteral("演示帐套");

QString accountFile(TestServer &server)
{
    for (const server::AccountRow &row : server.core().accounts().rows) {
        if (row.accountName == kA)
            return row.accountFileName;
    }
    return {};
}

// The customers' names through the dataset read a client makes.
QStringList customerNames(TestClient &client)
{
    contract::StringArray names;
    names.push_back(QStringLiteral("CLIENTINFO"));
    contract::TableRequestInfoArray requests;
    requests.push_back(contract::TableRequestInfo{QString(), true, -1, {}});
    const auto tables = data::TableStreamReader::decode(client.data.GetData(names, requests).bytes());
    const data::DataTable &table = tables.front();
    int column = -1;
    for (int i = 0; i < table.fields.size(); ++i) {
        if (table.fields[i].name.compare(QStringLiteral("CLIENTNAME"), Qt::CaseInsensitive) == 0)
            column = i;
    }
    QStringList result;
    for (const data::Row &row : table.rows)
        result << row.value(column).toString();
    result.sort();
    return result;
}

void addCustomer(TestClient &client, int id, const QString &name)
{
    client.data.SQLExecuteCommand(QStringLiteral("INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CTYPE, "
                                                 "CLIENTSTATE, CREATEUSER, CLIENTDEPT) VALUES (%1, 'C%1', '%2', '%2', 0, "
                                                 "'成交客户', 1, 0)").arg(id).arg(name));
}

TEST(KeptStatements, ReadsAfterARestoreGiveTheRestoredRows)
{
    TestServer server({kA});
    ASSERT_TRUE(server.ok());
    TestClient client(server.core().tcpPort());
    ASSERT_TRUE(client.logIn(kA));
    addCustomer(client, 1, QStringLiteral("甲客户"));
    ASSERT_EQ(customerNames(client), QStringList{QStringLiteral("甲客户")});

    const QString file = accountFile(server);
    const db::ConnectionParams params = server::AccountDatabase::paramsFor(server.core().settings(), file);
    db::ServiceManager services(params);
    const QString backup = QDir(server.home()).filePath(QStringLiteral("before.ybk"));
    services.backup(file, backup);

    addCustomer(client, 2, QStringLiteral("乙客户"));
    ASSERT_EQ(customerNames(client).size(), 2);  // the read's statement is warm on its connection

    // What the administration does before it restores: no connection, kept statements included, stays attached.
    server.core().registry().clearPools();
    db::RestoreOptions replace;
    replace.replace = true;
    services.restore(backup, file, replace);

    EXPECT_EQ(customerNames(client), QStringList{QStringLiteral("甲客户")});
    EXPECT_EQ(client.select(QStringLiteral("select CLIENTNAME from CLIENTINFO")).rows.size(), 1);
}

TEST(KeptStatements, SchemaChangesAreNotRefusedBecauseOfWarmConnections)
{
    TestServer server({kA});
    ASSERT_TRUE(server.ok());
    TestClient client(server.core().tcpPort());
    ASSERT_TRUE(client.logIn(kA));
    client.data.SQLExecuteCommand(QStringLiteral("CREATE TABLE SCRATCH (N INTEGER)"));
    client.data.SQLExecuteCommand(QStringLiteral("INSERT INTO SCRATCH VALUES (1)"));
    client.data.SQLExecuteCommand(QStringLiteral("CREATE TABLE NOTES (N INTEGER)"));
    client.data.SQLExecuteCommand(QStringLiteral("INSERT INTO NOTES VALUES (1)"));
    const QString connName = server.core().registry().getConnName(kA);

    // Two connections of the account: the client's read warms one while the test holds the other.
    const auto warmOneConnection = [&](const QString &sql) {
        db::PooledConnection held = server.core().registry().acquire(connName);
        EXPECT_EQ(client.select(sql).rows.size(), 1);
        EXPECT_EQ(customerNames(client), QStringList());
    };
    warmOneConnection(QStringLiteral("select N from SCRATCH"));

    // DDL through the server runs on the cold connection; the warm one is let go first.
    client.data.SQLExecuteCommand(QStringLiteral("DROP TABLE SCRATCH"));
    EXPECT_THROW(client.select(QStringLiteral("select N from SCRATCH")), rpc::RpcError);

    // DDL of an upgrade script on its own attachment, after the pools were cleared.
    warmOneConnection(QStringLiteral("select N from NOTES"));
    const QString file = accountFile(server);
    db::Attachment script = db::Attachment::open(server::AccountDatabase::paramsFor(server.core().settings(), file));
    const auto runScript = [&](const QString &ddl) {
        db::TransactionOptions options;
        options.lockTimeoutSeconds = 1;
        db::Transaction t = script.begin(options);
        script.execute(t, ddl, QStringLiteral("upgrade"));
        t.commit();
    };
    server.core().registry().clearPools();
    EXPECT_NO_THROW(runScript(QStringLiteral("ALTER TABLE CLIENTINFO DROP OTHERINFO")));
    EXPECT_NO_THROW(runScript(QStringLiteral("DROP TABLE NOTES")));
    // The readers get statements prepared against the changed table.
    const auto tables = data::TableStreamReader::decode(
        client.data.SQLGetData(QStringLiteral("select * from CLIENTINFO"), true, -1).bytes());
    for (const data::FieldDef &f : tables.front().fields)
        EXPECT_NE(f.name, QStringLiteral("OTHERINFO"));
}

} // namespace keptstatements_test
