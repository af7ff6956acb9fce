// The server's customer numbers: the next automatic number is made by one
// command for the desktop (card and import) and by the same rule for the web
// and mobile inserts; a number another customer holds is refused on a save
// unless the account allows repeated numbers, and clients saving the same
// number at the same moment store it once.
#include "testserver.h"
#include "platform/data/delta.h"
#include "platform/data/tablestream.h"
#include "platform/rpc/rpcerror.h"
#include "server/core/accountdatabase.h"
#include "server/core/clientnumbercheck.h"
#include "server/core/webclientcalls.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <thread>
#include <vector>

namespace clientnumbercheck_test {

using namespace zelkor;
using server::testing::TestClient;
using server::testing::TestServer;

const QString kAccount = QStringLiteral("演示帐套");

// Builds the encoded change set a client would send to UpdateData to insert one customer. The
// field list is fetched from the server first, so the row has the columns the table really has.
QByteArray newCustomer(TestClient &client, const QString &name, const QString &number)
{
    contract::StringArray names;
    names.push_back(QStringLiteral("CLIENTINFO"));
    contract::TableRequestInfoArray requests;
    // The condition "1 = 0" matches no row, so the answer carries only the field definitions.
    requests.push_back(contract::TableRequestInfo{QStringLiteral("1 = 0"), true, -1, {}});
    const auto tables = data::TableStreamReader::decode(client.data.GetData(names, requests).bytes());
    data::DatasetDelta delta{QStringLiteral("CLIENTINFO"), tables.front().fields, {}};
    data::Row row;
    // Values are appended in the order of the field list, because a row has no names of its own.
    // CLIENTNAME and CABBR both get the name, and the remaining fields stay null.
    for (const data::FieldDef &f : delta.fields) {
        const QString field = f.name.toUpper();
        row << (field == QStringLiteral("CLIENTNAME") || field == QStringLiteral("CABBR") ? QVariant(name)
                : field == QStringLiteral("CLIENTNO")                                    ? QVariant(number)
                                                                                          : QVariant());
    }
    delta.changes.append(data::DeltaChange{1, data::ChangeKind::Insert, data::ChangeStatus::Pending, {}, {}, row});
    return data::DeltaCodec::encode({delta});
}

// Counts through SQL what is really stored, independent of what a save reported.
int customersNumbered(TestClient &client, const QString &number)
{
    return client.select(QStringLiteral("select count(*) from CLIENTINFO where CLIENTNO = '%1'").arg(number))
        .rows.front()
        .front()
        .toInt();
}

// Returns the message of an RpcError, or an empty string if the call went through. Other
// exceptions pass on to the caller.
QString refusalOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const rpc::RpcError &error) {
        return error.message();
    }
    return QString();
}

QString nextNumberByCommand(TestClient &client)
{
    contract::DataParameterArray in, out;
    in.push_back(contract::DataParameter{QStringLiteral("CLIENTNO"), QString()});
    client.data.ExecuteCommandEx(server::NextClientNumberCommand(), in, out);
    // An empty value is a valid answer, meaning that no number can be made. An output without the
    // expected parameter therefore gives a text of its own, so that the two cannot be confused.
    return out.size() == 1 && out.Items(0).Name == QStringLiteral("CLIENTNO") ? out.Items(0).Value.toString()
                                                                               : QStringLiteral("<no CLIENTNO>");
}

QString webCustomer(const QString &name)
{
    QJsonObject j;
    // "clientno" is sent empty along with the rest, which leaves the numbering to the server.
    for (const char *member : {"caddress", "postcode", "linkman", "contactphone", "telephone", "clientqq", "fax",
                               "homepage", "email", "busiarea", "bank", "taxno", "accountno", "clientno"})
        j.insert(QLatin1String(member), QString());
    j.insert(QStringLiteral("clientname"), name);
    j.insert(QStringLiteral("cabbr"), name);
    j.insert(QStringLiteral("ausername"), QStringLiteral("管理员"));
    j.insert(QStringLiteral("ctype"), 0);
    return QString::fromUtf8(QJsonDocument(j).toJson(QJsonDocument::Compact));
}

// The desktop's command and the web insert number from the same highest
// customer number: the command's answer is the number the insert stores, and
// after it the command answers the one after.
TEST(ClientNumberCheck, TheCommandAndTheWebInsertCountOneSequence)
{
    TestServer server({kAccount});
    ASSERT_TRUE(server.ok());
    TestClient client(server.core().tcpPort());
    ASSERT_TRUE(client.logIn(kAccount));
    // The web call takes connection parameters instead of a logged-in client, so they are derived
    // from the definition behind the account's connection name.
    const auto definition = server.core().registry().definition(server.core().registry().getConnName(kAccount));
    ASSERT_TRUE(definition);
    const db::ConnectionParams account = server::AccountDatabase::paramsFor(server.core().settings(), definition->database);

    struct Case {
        const char *highest;  // nullptr: no customer
        const char *next;     // empty: none can be made, the web insert fails
        const char *after;
    };
    // Counting up keeps the length and carries to the left: 09 becomes 10, and in "A99" both nines
    // turn to 0 and the A becomes B. "ZZ" has no place left to carry into, so there is no next
    // number.
    const Case cases[] = {
        {nullptr, "000000000001", "000000000002"},
        {"000000000009", "000000000010", "000000000011"},
        {"A99", "B00", "B01"},
        {"ZZ", "", ""},
    };
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.highest ? c.highest : "no customer");
        // Each round starts with an empty table, so the highest number is exactly the seeded one,
        // or none at all.
        client.data.SQLExecuteCommand(QStringLiteral("delete from CLIENTINFO"));
        if (c.highest)
            client.data.SQLExecuteCommand(
                QStringLiteral("insert into CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CTYPE, CLIENTSTATE, CREATEUSER, "
                               "CLIENTDEPT) values (1, '%1', '种子', '种子', 0, '成交客户', 1, 0)").arg(QString::fromUtf8(c.highest)));
        // Asking for the number does not use it up: the web insert below must store this very
        // value.
        EXPECT_EQ(nextNumberByCommand(client), QString::fromUtf8(c.next));
        // The counter gives each round a name of its own, by which the inserted row is found
        // again.
        const QString name = QStringLiteral("网上客户%1").arg(++round);
        const QString answer = server.core().webCalls().insertClient(account, webCustomer(name));
        // insertClient reports its result as text: "1" for a stored customer, "0" for a failure.
        EXPECT_EQ(answer, QString::fromUtf8(*c.next ? "1" : "0"));
        const data::DataTable added =
            client.select(QStringLiteral("select CLIENTNO from CLIENTINFO where CLIENTNAME = '%1'").arg(name));
        if (*c.next) {
            ASSERT_EQ(added.rows.size(), 1);
            EXPECT_EQ(added.rows.front().front().toString(), QString::fromUtf8(c.next));
        } else {
            EXPECT_TRUE(added.rows.isEmpty());
        }
        // After "A99" the insert stored "B00", so the command now answers "B01". After "ZZ"
        // nothing was stored and the answer stays empty.
        EXPECT_EQ(nextNumberByCommand(client), QString::fromUtf8(c.after));
    }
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
    // Checked with contains, since the message that reaches the client may have more text around
    // it.
    EXPECT_TRUE(refusal.contains(server::ClientNumberTakenText())) << refusal.toStdString();
    // The refused save must not leave its row behind.
    EXPECT_EQ(customersNumbered(client, QStringLiteral("000000000001")), 1);

    // Changes the account's own parameter while the client stays logged in; the next save has to
    // follow the new value.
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
    // Atomic because the threads count into them at the same time.
    std::atomic<int> saved{0}, refused{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i) {
        // The loop variable is captured by value, since it changes while the threads run. The
        // other locals are captured by reference, which holds because all threads are joined
        // before the test ends.
        threads.emplace_back([&, i] {
            TestClient client(port);
            // A client that cannot log in counts as neither saved nor refused, so the totals below
            // fall short and the test fails.
            if (!client.logIn(kAccount))
                return;
            const QString refusal = refusalOf([&] {
                // The names differ from thread to thread, which leaves the number as the only
                // thing in conflict.
                client.data.UpdateData(newCustomer(client, QStringLiteral("同时%1").arg(i), QStringLiteral("000000000042")));
            });
            (refusal.isEmpty() ? saved : refused)++;
        });
    }
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(saved.load(), 1);
    // With six clients, one save succeeds and the other five must be refused.
    EXPECT_EQ(refused.load(), kClients - 1);
    TestClient reader(port);
    ASSERT_TRUE(reader.logIn(kAccount));
    // The stored rows are counted as well, in case two saves got through while the answers looked
    // right.
    EXPECT_EQ(customersNumbered(reader, QStringLiteral("000000000042")), 1);
}

} // namespace clientnumbercheck_test
