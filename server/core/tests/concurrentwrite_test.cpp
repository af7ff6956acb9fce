// A write of the data service that meets another user's change of the same row
// at the same moment: sent once more when that user's transaction has ended,
// so it applies after it; refused as RowLocked in the server's own words when
// the row stays held past the wait, with the engine's text in the server's log only.
#include "testserver.h"

#include "platform/data/delta.h"
#include "platform/db/attachment.h"
#include "platform/db/resultset.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "server/core/accountdatabase.h"
#include "server/core/serverlog.h"
#include "testing/eventwait.h"

#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <thread>

namespace concurrentwrite_test {

using zelkor::server::AccountDatabase;
using zelkor::server::ServerLog;
using zelkor::server::testing::TestClient;
using zelkor::server::testing::TestServer;
namespace db = zelkor::db;
namespace data = zelkor::data;

const QString kAccount = QStringLiteral("东区");

class ConcurrentWrite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.ok());
        exec(QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME) VALUES (5, 'D5', '销售部')"));
        ASSERT_TRUE(client.logIn(kAccount));
        previous = ServerLog::setSink([this](const QString &line) {
            const std::lock_guard<std::mutex> lock(logMutex);
            log << line;
        });
    }
    void TearDown() override { ServerLog::setSink(previous); }

    db::ConnectionParams params()
    {
        return AccountDatabase::paramsFor(server.core().settings(), server.core().accounts().rows.front().accountFileName);
    }
    void exec(const QString &sql)
    {
        db::Attachment a = db::Attachment::open(params());
        db::Transaction t = a.begin();
        a.execute(t, sql, QStringLiteral("change the account in a test"));
        t.commit();
    }
    QString department()
    {
        db::Attachment a = db::Attachment::open(params());
        db::Transaction t = a.begin();
        db::Statement s = a.prepare(t, QStringLiteral("SELECT DEPTNO || ' ' || DEPTNAME FROM DEPTINFO WHERE DEPTID = 5"),
                                    QStringLiteral("read the department"));
        db::ResultSet rs = s.openCursor(t);
        const QString v = rs.fetch() ? rs.row().text(0) : QString();
        rs.close();
        t.commit();
        return v;
    }

    // The department's name changed from 销售部 to 市场部, as a card saves it.
    QByteArray renameDelta()
    {
        zelkor::contract::StringArray names;
        names.push_back(QStringLiteral("DEPTINFO"));
        zelkor::contract::TableRequestInfoArray requests;
        requests.push_back(zelkor::contract::TableRequestInfo{QStringLiteral("DEPTID = 5"), true, -1, {}});
        const auto tables = data::TableStreamReader::decode(client.data.GetData(names, requests).bytes());
        data::DatasetDelta delta{QStringLiteral("DEPTINFO"), tables.front().fields, {}};
        const data::Row old = tables.front().rows.front();
        data::Row renamed = old;
        for (int i = 0; i < delta.fields.size(); ++i) {
            if (delta.fields[i].name.compare(QStringLiteral("DEPTNAME"), Qt::CaseInsensitive) == 0)
                renamed[i] = QStringLiteral("市场部");
        }
        delta.changes.append(data::DeltaChange{1, data::ChangeKind::Update, data::ChangeStatus::Pending, {}, old, renamed});
        return data::DeltaCodec::encode({delta});
    }

    // A third connection changes the department's number and holds the row
    // until the request waits for it; then ends its transaction by `end`.
    // Answers what the request threw, in words, or an empty text.
    QString whileHeld(const std::function<void(db::Transaction &)> &end, const std::function<void()> &request,
                      bool endAfterRequest = false)
    {
        db::Attachment holder = db::Attachment::open(params());
        db::Transaction hold = holder.begin();
        holder.execute(hold, QStringLiteral("UPDATE DEPTINFO SET DEPTNO = 'D6' WHERE DEPTID = 5"), QStringLiteral("hold the row"));
        QString failure;
        std::thread requester([&] {
            try {
                request();
            } catch (const zelkor::rpc::RpcError &e) {
                failure = e.message() + (e.className().isEmpty() ? QString() : QStringLiteral(" [") + e.className() + u']');
            }
        });
        bool waiting = false;
        for (QDeadlineTimer until(zelkor::testing::kEventWaitMs); !waiting && !until.hasExpired();) {
            db::Transaction t = holder.begin();
            db::Statement s = holder.prepare(
                t, QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 AND MON$ATTACHMENT_ID <> "
                                  "CURRENT_CONNECTION AND MON$SQL_TEXT CONTAINING 'DEPTINFO'"),
                QStringLiteral("watch the request"));
            db::ResultSet rs = s.openCursor(t);
            waiting = rs.fetch() && rs.row().integer(0) > 0;
            rs.close();
            t.commit();
            if (!waiting)
                QThread::msleep(10);
        }
        EXPECT_TRUE(waiting) << "the request did not wait for the row";
        if (endAfterRequest)
            requester.join();
        end(hold);
        if (!endAfterRequest)
            requester.join();
        return failure;
    }

    TestServer server{{kAccount}};
    TestClient client{server.core().tcpPort()};
    ServerLog::Sink previous;
    std::mutex logMutex;
    QStringList log;
};

TEST_F(ConcurrentWrite, AWriteThatWaitedForAChangeThatEndedAppliesAfterIt)
{
    const struct { const char *name; std::function<void(TestClient &, const QByteArray &)> request; } cases[] = {
        {"a statement",
         [](TestClient &c, const QByteArray &) {
             EXPECT_EQ(c.data.SQLExecuteCommand(QStringLiteral("UPDATE DEPTINFO SET DEPTNAME = '市场部' WHERE DEPTID = 5")), 1);
         }},
        {"a saved row", [](TestClient &c, const QByteArray &delta) { c.data.UpdateData(delta); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("UPDATE DEPTINFO SET DEPTNO = 'D5', DEPTNAME = '销售部' WHERE DEPTID = 5"));
        const QByteArray delta = renameDelta();  // read before the other user changed the row
        const QString failure = whileHeld([](db::Transaction &t) { t.commit(); }, [&] { c.request(client, delta); });
        EXPECT_EQ(failure, QString());
        // Both changes stand: the other user's number and this request's name.
        EXPECT_EQ(department(), QStringLiteral("D6 市场部"));
    }
}

TEST_F(ConcurrentWrite, ARowStillHeldAfterTheWaitIsToldInTheServersWords)
{
    // The row stays held past both waits (the first and the one sent once
    // more): a short wait keeps the test from sitting out the default twice.
    server.core().settings().rowWaitSeconds = 2;
    const QString failure = whileHeld([](db::Transaction &t) { t.rollback(); },
                                      [&] { client.data.SQLExecuteCommand(QStringLiteral(
                                                "UPDATE DEPTINFO SET DEPTNAME = '市场部' WHERE DEPTID = 5")); },
                                      true);
    EXPECT_EQ(failure, QStringLiteral("该记录正被他人修改，请稍后重试！ [RowLocked]"));
    EXPECT_EQ(department(), QStringLiteral("D5 销售部"));
    const std::lock_guard<std::mutex> lock(logMutex);
    EXPECT_TRUE(log.join(u'\n').contains(QStringLiteral("lock"), Qt::CaseInsensitive)) << log.join(u'\n').toStdString();
}

} // namespace concurrentwrite_test
