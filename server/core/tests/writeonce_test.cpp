// Writes sent with a write id through the real server over TCP: the same id
// sent again is answered with the first answer and applied once, whatever the
// write (a change set, a command, a statement); another id, or none, is a new
// write; the same id with anything else is refused; the account remembers the
// id across a restart; a refused write keeps no id, so its repeat is applied
// afresh; two calls with one id at once apply it once; ids are forgotten
// after their days.
#include "testserver.h"

#include "platform/data/dataerror.h"
#include "platform/data/delta.h"
#include "platform/data/tablestream.h"
#include "platform/dataservice/appliedwrite.h"
#include "platform/db/attachment.h"
#include "platform/db/resultset.h"
#include "platform/db/transaction.h"
#include "platform/rpc/rpcerror.h"
#include "server/core/accountdatabase.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <functional>
#include <thread>

namespace writeonce_test {

using namespace zelkor;
using server::testing::TestClient;
using server::testing::TestServer;

const QString kAccount = QStringLiteral("演示帐套");

QString freshId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// How the account keys an id: its bytes in hex.
QString keyOf(const QString &id)
{
    return QString::fromLatin1(id.toUtf8().toHex());
}

// The refusal's code a call met; empty when it went through.
QString refusalOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const rpc::RpcError &e) {
        return e.refusal().code;
    }
    return QString();
}

// A client whose every write carries the id the test sets (none while empty).
class IdClient : public TestClient
{
public:
    explicit IdClient(quint16 port) : TestClient(port)
    {
        channel.setWriteIdSource([this](const QString &operation, const QString &subject) {
            asked << operation + QLatin1Char(':') + subject;
            return writeId;
        });
    }
    QString writeId;
    QStringList asked;
};

class WriteOnce : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.ok());
        connect();
        exec(QStringLiteral("INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CREATEUSER, CLIENTDEPT) "
                            "VALUES (71, 'K71', '甲公司', '甲', 1, 0)"));
        exec(QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME) VALUES (75, 'D75', '销售部')"));
    }

    // A client of the server as it runs now, logged in.
    void connect()
    {
        client = std::make_unique<IdClient>(server.core().tcpPort());
        ASSERT_TRUE(client->logIn(kAccount));
    }

    db::ConnectionParams params()
    {
        return server::AccountDatabase::paramsFor(server.core().settings(),
                                                  server.core().accounts().rows.front().accountFileName);
    }

    void exec(const QString &sql)
    {
        db::Attachment a = db::Attachment::open(params());
        db::Transaction t = a.begin();
        a.execute(t, sql, QStringLiteral("arrange the test"));
        t.commit();
    }

    QString value(const QString &sql)
    {
        const data::DataTable table = client->select(sql);
        return table.rows.isEmpty() ? QString() : table.rows.front().value(0).toString();
    }
    int count(const QString &sql) { return value(sql).toInt(); }

    // A change set inserting one new row of the dataset, as a card saves it:
    // the given values by field, null elsewhere.
    QByteArray newRow(const QString &dataset, const QHash<QString, QVariant> &values)
    {
        contract::StringArray names;
        names.push_back(dataset);
        contract::TableRequestInfoArray requests;
        requests.push_back(contract::TableRequestInfo{QStringLiteral("1 = 0"), true, -1, {}});
        const data::DataTable table = data::TableStreamReader::decode(client->data.GetData(names, requests).bytes()).front();
        data::DatasetDelta delta{table.name, table.fields, {}};
        data::Row row;
        for (const data::FieldDef &f : table.fields)
            row << values.value(f.name.toUpper());
        delta.changes.append(data::DeltaChange{1, data::ChangeKind::Insert, data::ChangeStatus::Pending, {}, {}, row});
        return data::DeltaCodec::encode({delta});
    }

    // A new department of the given name, as a card saves it.
    QByteArray newDepartment(const QString &name)
    {
        return newRow(QStringLiteral("DEPTINFO"), {{QStringLiteral("DEPTID"), -1},
                                                   {QStringLiteral("DEPTNO"), QStringLiteral("D") + name.right(3)},
                                                   {QStringLiteral("DEPTNAME"), name}});
    }

    int departments(const QString &name)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM DEPTINFO WHERE DEPTNAME = '%1'").arg(name));
    }

    static contract::DataParameterArray handOver()
    {
        contract::DataParameterArray inputs;
        inputs.push_back(contract::DataParameter{QStringLiteral("HANDOVERTYPE"), 0});
        inputs.push_back(contract::DataParameter{QStringLiteral("IDLIST"), QStringLiteral("71")});
        inputs.push_back(contract::DataParameter{QStringLiteral("NEWUSERID"), 1});
        inputs.push_back(contract::DataParameter{QStringLiteral("NEWDEPTID"), 0});
        return inputs;
    }
    int handOvers() { return count(QStringLiteral("SELECT COUNT(*) FROM CLIENTFOLLOWINFO WHERE CLIENTID = 71")); }

    static QString insertStatement(int n)
    {
        return QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME) "
                              "VALUES (GEN_ID(GEN_DEPTINFO, 1), 'S', '语句部门%1')").arg(n);
    }

    static QString shown(const contract::DataParameterArray &outputs)
    {
        QStringList parts;
        for (const contract::DataParameter &p : outputs)
            parts << p.Name + QLatin1Char('=') + p.Value.toString();
        return parts.join(QLatin1Char(' '));
    }

    // One kind of write: it sends write number n (its own subject each time)
    // and answers what came back as text; effects counts what it did.
    struct Write {
        const char *name;
        std::function<QString(int n)> kind;  // what the channel asks the write-id source for
        std::function<QString(WriteOnce &, int n)> send;
        std::function<int(WriteOnce &, int n)> effects;
    };
    static std::vector<Write> writes()
    {
        return {
            {"a change set", [](int) { return QStringLiteral("UpdateData:"); },
             [](WriteOnce &t, int n) {
                 return QString::fromLatin1(t.client->data.UpdateData(t.newDepartment(QStringLiteral("部门%1").arg(n))).toHex());
             },
             [](WriteOnce &t, int n) { return t.departments(QStringLiteral("部门%1").arg(n)); }},
            {"a statement", [](int n) { return QStringLiteral("SQLExecuteCommand:") + insertStatement(n); },
             [](WriteOnce &t, int n) { return QString::number(t.client->data.SQLExecuteCommand(insertStatement(n))); },
             [](WriteOnce &t, int n) { return t.departments(QStringLiteral("语句部门%1").arg(n)); }},
            {"a command", [](int) { return QStringLiteral("ExecuteCommand:PR_HANDOVERCLIENTINFO"); },
             [](WriteOnce &t, int) {
                 return QString::number(t.client->data.ExecuteCommand(QStringLiteral("PR_HANDOVERCLIENTINFO"), handOver()));
             },
             [](WriteOnce &t, int) { return t.handOvers(); }},
            {"a command with outputs", [](int) { return QStringLiteral("ExecuteCommandEx:PR_HANDOVERCLIENTINFO"); },
             [](WriteOnce &t, int) {
                 contract::DataParameterArray outputs;
                 const int result = t.client->data.ExecuteCommandEx(QStringLiteral("PR_HANDOVERCLIENTINFO"), handOver(), outputs);
                 return QString::number(result) + QLatin1Char(' ') + shown(outputs);
             },
             [](WriteOnce &t, int) { return t.handOvers(); }},
        };
    }

    TestServer server{{kAccount}};
    std::unique_ptr<IdClient> client;
};

TEST_F(WriteOnce, TheSameWriteSentTwiceWithOneIdIsAppliedOnceAndAnsweredAlike)
{
    int n = 0;
    for (const Write &w : writes()) {
        SCOPED_TRACE(w.name);
        // Without an id (an older client) a repeat is a new write, as always.
        client->writeId.clear();
        const int before = w.effects(*this, ++n);
        w.send(*this, n);
        w.send(*this, n);
        EXPECT_EQ(w.effects(*this, n) - before, 2);
        // With one id: applied once, the second answer is the first.
        client->writeId = freshId();
        client->asked.clear();
        const int start = w.effects(*this, ++n);
        const QString first = w.send(*this, n);
        const QString again = w.send(*this, n);
        EXPECT_EQ(w.effects(*this, n) - start, 1);
        EXPECT_EQ(again, first);
        EXPECT_EQ(client->asked.value(0), w.kind(n));
        // Another id is another write.
        client->writeId = freshId();
        w.send(*this, n);
        EXPECT_EQ(w.effects(*this, n) - start, 2);
    }
    // The reads asked for no id.
    EXPECT_TRUE(client->asked.filter(QStringLiteral("GetData")).isEmpty()) << client->asked.join(u'|').toStdString();
}

TEST_F(WriteOnce, ARepeatAnnouncesNothing)
{
    client->writeId = freshId();
    client->data.UpdateData(newDepartment(QStringLiteral("通告部门")));
    ASSERT_TRUE(client->waitForEvent(QStringLiteral("onDataTableChange|DEPTINFO")));
    client->events.clear();
    client->data.UpdateData(newDepartment(QStringLiteral("通告部门")));
    client->writeId.clear();
    // An announcement of a later save arrives after any of the repeat's.
    client->data.UpdateData(newDepartment(QStringLiteral("其后的部门")));
    ASSERT_TRUE(client->waitForEvent(QStringLiteral("onDataTableChange|DEPTINFO")));
    EXPECT_EQ(client->events, QStringList{QStringLiteral("onDataTableChange|DEPTINFO")});
    EXPECT_EQ(departments(QStringLiteral("通告部门")), 1);
}

TEST_F(WriteOnce, TheAccountRemembersAnIdAcrossARestart)
{
    client->writeId = freshId();
    const QByteArray delta = newDepartment(QStringLiteral("重启部门"));
    const QByteArray first = client->data.UpdateData(delta);
    const QString id = client->writeId;
    client.reset();
    server.restart();
    ASSERT_TRUE(server.ok());
    connect();
    client->writeId = id;
    EXPECT_EQ(client->data.UpdateData(delta), first);
    EXPECT_EQ(departments(QStringLiteral("重启部门")), 1);
}

// A write that failed keeps no id: sent again with it, it is applied afresh.
TEST_F(WriteOnce, ARefusedWriteIsAppliedAfreshWhenSentAgain)
{
    const auto codeOf = refusalOf;
    const QString statement = QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME) VALUES (75, 'D76', '新部门')");
    client->writeId = freshId();
    // A key another row holds: refused; once that row is gone the same write goes in.
    EXPECT_EQ(codeOf([&] { client->data.SQLExecuteCommand(statement); }), QString::fromLatin1(data::refusal::kNumberTaken));
    exec(QStringLiteral("DELETE FROM DEPTINFO WHERE DEPTID = 75"));
    EXPECT_EQ(client->data.SQLExecuteCommand(statement), 1);
    EXPECT_EQ(departments(QStringLiteral("新部门")), 1);
    // A NULL into a NOT NULL column: refused each time, and no id kept.
    client->writeId = freshId();
    const QString missing = QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME) VALUES (77, 'D77', NULL)");
    for (int attempt = 1; attempt <= 2; ++attempt) {
        EXPECT_EQ(codeOf([&] { client->data.SQLExecuteCommand(missing); }), QString::fromLatin1(data::refusal::kValueRequired))
            << attempt;
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM APPLIEDWRITE WHERE WRITEID = '%1'").arg(keyOf(client->writeId))), 0);
}

// The second of two calls with one id waits for the first at the id and then
// answers the first's answer: the write is applied once.
TEST_F(WriteOnce, TwoCallsWithOneIdAtOnceApplyItOnce)
{
    IdClient second(server.core().tcpPort());
    ASSERT_TRUE(second.logIn(kAccount));
    client->writeId = second.writeId = freshId();
    // Another transaction holds the row, so that both calls are inside the server at once.
    db::Attachment holder = db::Attachment::open(params());
    db::Transaction held = holder.begin();
    holder.execute(held, QStringLiteral("UPDATE DEPTINFO SET DEPTPHONE = '1' WHERE DEPTID = 75"), QStringLiteral("hold the row"));
    const QString statement = QStringLiteral("UPDATE DEPTINFO SET DEPTNOTE = COALESCE(DEPTNOTE, '') || 'x' WHERE DEPTID = 75");
    int answers[2] = {-1, -1};
    std::thread one([&] { answers[0] = client->data.SQLExecuteCommand(statement); });
    std::thread two([&] { answers[1] = second.data.SQLExecuteCommand(statement); });
    // Both wait: one for the row, the other for the id the first one took.
    const auto waiting = [&] {
        db::Transaction t = holder.begin();
        db::Statement s = holder.prepare(t, QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 "
                                                           "AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION"),
                                         QStringLiteral("count the waiting statements"));
        db::ResultSet rs = s.openCursor(t);
        const bool both = rs.fetch() && rs.row().integer(0) >= 2;
        rs.close();
        t.commit();
        return both;
    };
    EXPECT_TRUE(client->waitFor(waiting));
    held.rollback();
    one.join();
    two.join();
    EXPECT_EQ(answers[0], 1);
    EXPECT_EQ(answers[1], 1);
    EXPECT_EQ(value(QStringLiteral("SELECT DEPTNOTE FROM DEPTINFO WHERE DEPTID = 75")), QStringLiteral("x"));
}

// One id names one request of one operator: the same id with another body,
// another operation, or from another operator's session is refused whole
// with a code of its own, and nothing of it is applied; the first request's
// repeat is still answered.
TEST_F(WriteOnce, AnIdUsedForAnotherRequestIsRefusedAndAppliesNothing)
{
    const QString taken = QString::fromLatin1(data::refusal::kWriteIdTaken);
    client->writeId = freshId();
    const QByteArray first = newDepartment(QStringLiteral("甲部门"));
    const QByteArray answer = client->data.UpdateData(first);
    struct Case {
        const char *name;
        std::function<void()> send;
        QString applied;  // what it would have stored
    };
    IdClient other(server.core().tcpPort());
    ASSERT_TRUE(other.logIn(kAccount, 2, QStringLiteral("secret")));
    other.writeId = client->writeId;
    const Case cases[] = {
        {"another body", [&] { client->data.UpdateData(newDepartment(QStringLiteral("乙部门"))); },
         QStringLiteral("SELECT COUNT(*) FROM DEPTINFO WHERE DEPTNAME = '乙部门'")},
        {"another table", [&] { client->data.UpdateData(newRow(QStringLiteral("USERINFO"), {{QStringLiteral("USERID"), -1},
                                                                                           {QStringLiteral("USERNO"), QStringLiteral("E091")},
                                                                                           {QStringLiteral("USERNAME"), QStringLiteral("王五")},
                                                                                           {QStringLiteral("USERTYPE"), 1}})); },
         QStringLiteral("SELECT COUNT(*) FROM USERINFO WHERE USERNO = 'E091'")},
        {"another operation", [&] { client->data.SQLExecuteCommand(insertStatement(1)); },
         QStringLiteral("SELECT COUNT(*) FROM DEPTINFO WHERE DEPTNAME = '语句部门1'")},
        {"another operator, the same bytes", [&] { other.data.UpdateData(first); },
         QStringLiteral("SELECT COUNT(*) - 1 FROM DEPTINFO WHERE DEPTNAME = '甲部门'")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.send();
            ADD_FAILURE() << "applied";
        } catch (const rpc::RpcError &e) {
            EXPECT_EQ(e.kind(), rpc::RpcError::Kind::Refused);
            EXPECT_EQ(e.refusal().code, taken);
            EXPECT_EQ(e.message(), QStringLiteral("写操作标识已用于另一项操作，未执行。"));
        }
        EXPECT_EQ(count(c.applied), 0);
    }
    EXPECT_EQ(client->data.UpdateData(first), answer);
    EXPECT_EQ(departments(QStringLiteral("甲部门")), 1);
}

// An id is its bytes: ids that differ only in trailing blanks are two ids,
// each applying its write (bytes that are no UTF-8 are refused at the wire:
// badinput_test).
TEST_F(WriteOnce, IdsThatDifferOnlyInTrailingBlanksAreTwoIds)
{
    const QString statement = insertStatement(7);
    for (const QString &id : {QStringLiteral("x"), QStringLiteral("x "), QStringLiteral("x  ")}) {
        client->writeId = id;
        EXPECT_EQ(client->data.SQLExecuteCommand(statement), 1);
        EXPECT_EQ(client->data.SQLExecuteCommand(statement), 1) << "a repeat, answered";
    }
    EXPECT_EQ(departments(QStringLiteral("语句部门7")), 3);
}

// An id keeps what a repeat must answer and no more: the keys the server made,
// never the bytes the request carried. A 4 MB photo's insert keeps a few bytes,
// and its repeat is answered as the first time.
TEST_F(WriteOnce, AnIdKeepsOnlyWhatTheRequestDoesNotCarry)
{
    exec(QStringLiteral("ALTER SEQUENCE GEN_USERINFO RESTART WITH 100"));  // past the seeded employees
    QByteArray photo(4 << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < photo.size(); ++i)
        photo[i] = char((i * 7919) >> 3);
    const QByteArray delta = newRow(QStringLiteral("USERINFO"), {{QStringLiteral("USERID"), -1},
                                                                 {QStringLiteral("USERNO"), QStringLiteral("E092")},
                                                                 {QStringLiteral("USERNAME"), QStringLiteral("赵六")},
                                                                 {QStringLiteral("USERTYPE"), 1},
                                                                 {QStringLiteral("USERPHOTO"), photo}});
    client->writeId = freshId();
    const QByteArray first = client->data.UpdateData(delta);
    const int kept = count(QStringLiteral("SELECT OCTET_LENGTH(ANSWER) FROM APPLIEDWRITE WHERE WRITEID = '%1'")
                               .arg(keyOf(client->writeId)));
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, 200);
    EXPECT_EQ(client->data.UpdateData(delta), first);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM USERINFO WHERE USERNO = 'E092'")), 1);
    // The answer gives the key the server made.
    const QList<data::DatasetDelta> processed = data::DeltaCodec::decode(first);
    const int key = processed.front().changes.front().newValues.front().toInt();
    EXPECT_EQ(count(QStringLiteral("SELECT USERID FROM USERINFO WHERE USERNO = 'E092'")), key);
}

// Old ids are forgotten when the server starts, not only at the job's rounds.
TEST_F(WriteOnce, AStartForgetsIdsOlderThanTheirDays)
{
    client->writeId = freshId();
    const QString old = client->writeId;
    client->data.SQLExecuteCommand(insertStatement(8));
    exec(QStringLiteral("UPDATE APPLIEDWRITE SET APPLIEDAT = DATEADD(%1 DAY TO CURRENT_TIMESTAMP) WHERE WRITEID = '%2'")
             .arg(-(data::AppliedWrite::kKeptDays + 1))
             .arg(keyOf(old)));
    client.reset();
    server.restart();
    ASSERT_TRUE(server.ok());
    connect();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM APPLIEDWRITE WHERE WRITEID = '%1'").arg(keyOf(old))), 0);
}

// The public-pool job's round forgets ids older than their days; a write sent
// again with a forgotten id is a new write.
TEST_F(WriteOnce, IdsAreForgottenAfterTheirDays)
{
    client->writeId = freshId();
    const QString old = client->writeId;
    client->data.SQLExecuteCommand(QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME) VALUES (81, 'D81', '旧部门')"));
    client->writeId = freshId();
    const QString recent = client->writeId;
    client->data.SQLExecuteCommand(QStringLiteral("DELETE FROM DEPTINFO WHERE DEPTID = 81"));
    const auto daysBack = [&](const QString &id, int days) {
        exec(QStringLiteral("UPDATE APPLIEDWRITE SET APPLIEDAT = DATEADD(%1 DAY TO CURRENT_TIMESTAMP) WHERE WRITEID = '%2'")
                 .arg(-days)
                 .arg(keyOf(id)));
    };
    daysBack(old, data::AppliedWrite::kKeptDays + 1);
    daysBack(recent, data::AppliedWrite::kKeptDays - 1);
    emit server.core().publicPoolRunDue();
    const QString kept = QStringLiteral("SELECT COUNT(*) FROM APPLIEDWRITE WHERE WRITEID = '%1'");
    EXPECT_EQ(count(kept.arg(keyOf(old))), 0);
    EXPECT_EQ(count(kept.arg(keyOf(recent))), 1);
    client->writeId = old;
    EXPECT_EQ(client->data.SQLExecuteCommand(
                  QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME) VALUES (81, 'D81', '旧部门')")),
              1);
    EXPECT_EQ(departments(QStringLiteral("旧部门")), 1);
}

} // namespace writeonce_test
