// A card read before the account's file became another one: put back from a
// plain copy while the server was stopped, or made again from the template at
// the same path. Its transaction numbers count from elsewhere, so the read's
// stamp must not let a save answer the values sent: the save answers the row
// as the file now stores it.
#include "testserver.h"

#include "platform/data/delta.h"
#include "platform/data/tablestream.h"
#include "platform/db/attachment.h"
#include "platform/db/transaction.h"
#include "server/core/accountdatabase.h"
#include "server/schema/accounttemplate.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace readstamplife_test {

using namespace zelkor;
using server::testing::TestClient;
using server::testing::TestServer;

const QString kAccount = QStringLiteral("演示帐套");
const QString kSubject = QStringLiteral("原来的主题");

class ReadStampLife : public ::testing::Test
{
protected:
    QString accountFile() { return server.core().accounts().rows.front().accountFileName; }
    db::ConnectionParams params() { return server::AccountDatabase::paramsFor(server.core().settings(), accountFile()); }

    std::unique_ptr<TestClient> loggedIn()
    {
        auto client = std::make_unique<TestClient>(server.core().tcpPort());
        EXPECT_TRUE(client->logIn(kAccount));
        return client;
    }

    // The task card's read of task 901, as the desktop client reads it.
    static data::DataTable readTask(TestClient &client)
    {
        contract::StringArray names;
        names.push_back(QStringLiteral("TASKINFO"));
        contract::DataParameterArray task;
        task.push_back(contract::DataParameter{QStringLiteral("TASKID"), 901});
        contract::TableRequestInfoArray requests;
        requests.push_back(contract::TableRequestInfo{QString(), true, -1, task});
        return data::TableStreamReader::decode(client.data.GetData(names, requests).bytes()).front();
    }

    // The task's row as first stored: what each other life of the file holds.
    static void storeTask(db::Attachment &a)
    {
        db::Transaction t = a.begin();
        a.execute(t, QStringLiteral("insert into TASKINFO (TASKID, TASKSUBJECT, TASKPERCENT, EXFIELD1) "
                                    "values (901, '%1', 10, 'x')").arg(kSubject),
                  QStringLiteral("store the task"));
        t.commit();
    }

    TestServer server{{kAccount}};
};

TEST_F(ReadStampLife, ACardReadBeforeTheFileBecameAnotherIsAnsweredAsTheFileStoresIt)
{
    ASSERT_TRUE(server.ok());
    const QString file = accountFile();
    const db::ConnectionParams fileParams = params();  // the core is gone while the server is stopped
    QTemporaryDir aside;
    ASSERT_TRUE(aside.isValid());
    const QString copy = aside.filePath(QStringLiteral("copy.ydb"));
    {
        db::Attachment a = db::Attachment::open(fileParams);
        storeTask(a);
    }

    struct Case {
        const char *name;
        std::function<void()> whileStopped;
    };
    const Case cases[] = {
        {"the file copied back over itself",
         [&] {
             QFile::remove(file);
             ASSERT_TRUE(QFile::copy(copy, file));
         }},
        {"an account made again from the template at the same path",
         [&] {
             QFile::remove(file);
             const schema::AccountTemplate templ(schema::AccountTemplate::pathIn(server.home()));
             QString error;
             ASSERT_TRUE(templ.createAccount(file, &error)) << error.toStdString();
             db::Attachment a = db::Attachment::open(fileParams);
             storeTask(a);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A plain copy of the file while the server is stopped, as a person makes one.
        server.restart([&] {
            QFile::remove(copy);
            ASSERT_TRUE(QFile::copy(file, copy));
        });
        ASSERT_TRUE(server.ok());
        // Another operator changes the task; the card reads it afterwards.
        data::DataTable read;
        {
            const auto other = loggedIn();
            other->data.SQLExecuteCommand(
                QStringLiteral("update TASKINFO set TASKSUBJECT = '别人改的主题', TASKPERCENT = 60 where TASKID = 901"));
            const auto mine = loggedIn();
            read = readTask(*mine);
        }
        ASSERT_TRUE(read.stamp.isKnown());
        ASSERT_EQ(read.rows.size(), 1);
        const int subject = data::fieldIndex(read.fields, QStringLiteral("TASKSUBJECT"));
        const int percent = data::fieldIndex(read.fields, QStringLiteral("TASKPERCENT"));
        const int extra = data::fieldIndex(read.fields, QStringLiteral("EXFIELD1"));
        ASSERT_EQ(read.rows[0][subject].toString(), QStringLiteral("别人改的主题"));

        server.restart(c.whileStopped);
        ASSERT_TRUE(server.ok());

        // The card saves a field nobody changed in the file as it is now.
        const auto mine = loggedIn();
        data::Row changed = read.rows[0];
        changed[extra] = QStringLiteral("y");
        data::DatasetDelta delta{read.name, read.fields, {}, read.stamp};
        delta.changes.append({1, data::ChangeKind::Update, data::ChangeStatus::Pending, {}, read.rows[0], changed});
        const QList<data::DatasetDelta> processed =
            data::DeltaCodec::decode(mine->data.UpdateData(data::DeltaCodec::encode({delta})));
        ASSERT_EQ(processed.size(), 1);
        const data::DeltaChange &answer = processed[0].changes[0];
        ASSERT_EQ(answer.status, data::ChangeStatus::Applied);
        EXPECT_EQ(answer.newValues[subject].toString(), kSubject);
        EXPECT_EQ(answer.newValues[percent].toInt(), 10);
        EXPECT_EQ(answer.newValues[extra].toString(), QStringLiteral("y"));
        // And that is what the file stores.
        const data::DataTable stored = readTask(*mine);
        EXPECT_EQ(stored.rows[0][subject].toString(), kSubject);
        EXPECT_EQ(stored.rows[0][extra].toString(), QStringLiteral("y"));
        // The next case begins from the task as first stored.
        mine->data.SQLExecuteCommand(QStringLiteral("update TASKINFO set EXFIELD1 = 'x' where TASKID = 901"));
    }
}

} // namespace readstamplife_test
