// The data service's check of customer numbers on a save: a number another
// customer holds is refused unless the account allows repeated numbers, and
// clients saving the same number at the same moment store it once.
#include "testserver.h"
#include "platform/data/delta.h"
#include "platform/data/tablestream.h"
#include "platform/rpc/rpcerror.h"
#include "server/core/clientnumbercheck.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace clientnumbercheck_test {

using namespace zelkor;
using server::testing::TestClient;
using server::testing::TestServer;

const QString kAccount = QStringLiteral("演示帐套");

QByteArray newCustomer(TestClient &client, const QString &name, const QString &number)
{
    contract::StringArray names;
    names.push_back(QStringLiteral("CLIENTINFO"));
    contract::TableRequestInfoArray requests;
    requests.push_back(contract::TableRequestInfo{QStringLiteral("1 = 0"), true, -1, {}});
    const auto tables = data::TableStreamReader::decode(client.data.GetData(names, requests).bytes());
    data::DatasetDelta delta{QStringLiteral("CLIENTINFO"), tables.front().fields, {}};
    data::Row row;
    for (const data::FieldDef &f : delta.fields) {
        const QString field = f.name.toUpper();
        row << (field == QStringLiteral("CLIENTNAME") || field == QStringLiteral("CABBR") ? QVariant(name)
                : field == QStringLiteral("CLIENTNO")                                    ? QVariant(number)
                                                                                          : QVariant());
    }
    delta.changes.append(data::DeltaChange{1, data::ChangeKind::Insert, data::ChangeStatus::Pending, {}, {}, row});
    return data::DeltaCodec::encode({delta});
}

int customersNumbered(TestClient &client, const QString &number)
{
    return client.select(QStringLiteral("select count(*) from CLIENTINFO where CLIENTNO = '%1'").arg(number))
        .rows.front()
        .front()
        .toInt();
}

QString refusalOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const rpc::RpcError &error) {
        return error.message();
    }
    return QString();
}

TEST(ClientNumberCheck, ATakenNumberIsRefusedUnlessNumbersMayRepeat)
{
    TestServer server({kAccount});
    ASSERT_TRUE(server.ok());
    TestClient client(server.core().tcpPort());
    ASSERT_TRUE(client.logIn(kAccount));

    client.data.UpdateData(newCustomer(client, QStringLiteral("甲"), QStringLiteral("000000000001")));
    const QString refusal =
        refusalOf([&] { client.data.UpdateData(newCustomer(client, QStringLiteral("乙"), QStringLiteral("000000000001"))); });
    EXPECT_TRUE(refusal.contains(server::ClientNumberTakenText())) << refusal.toStdString();
    EXPECT_EQ(customersNumbered(client, QStringLiteral("000000000001")), 1);

    client.data.SQLExecuteCommand(
        QStringLiteral("update SYSPARAMINFO set SYSPARAMVALUE = 'True' where SYSPARAMNAME = '允许客户编码重复'"));
    client.data.UpdateData(newCustomer(client, QStringLiteral("丙"), QStringLiteral("000000000001")));
    EXPECT_EQ(customersNumbered(client, QStringLiteral("000000000001")), 2);
}

TEST(ClientNumberCheck, ClientsSavingOneNumberAtOnceStoreItOnce)
{
    TestServer server({kAccount});
    ASSERT_TRUE(server.ok());
    const quint16 port = server.core().tcpPort();
    constexpr int kClients = 6;
    std::atomic<int> saved{0}, refused{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i) {
        threads.emplace_back([&, i] {
            TestClient client(port);
            if (!client.logIn(kAccount))
                return;
            const QString refusal = refusalOf([&] {
                client.data.UpdateData(newCustomer(client, QStringLiteral("同时%1").arg(i), QStringLiteral("000000000042")));
            });
            (refusal.isEmpty() ? saved : refused)++;
        });
    }
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(saved.load(), 1);
    EXPECT_EQ(refused.load(), kClients - 1);
    TestClient reader(port);
    ASSERT_TRUE(reader.logIn(kAccount));
    EXPECT_EQ(customersNumbered(reader, QStringLiteral("000000000042")), 1);
}

} // namespace clientnumbercheck_test
