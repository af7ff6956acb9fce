// A write whose answer was lost after the server had applied it (the relay
// closes the connection instead of passing the answer on): the write is in
// doubt. After the login (是 now, or 是 to a later press after 否) the client
// sends it again under its id before anything else, the server answers it
// without applying it twice, and its answer goes to the table that sent it;
// the press then runs again on what is settled: one new row, a delete told as
// done, no box of a false failure, and nothing sent before the settling.
#include "client/framework/data/actionguard.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/logagain.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/tpubvars.h"
#include "client/framework/testing/answerdropper.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modaldriver.h"
#include "platform/data/memtable.h"
#include "platform/db/attachment.h"
#include "platform/db/resultset.h"

#include <gtest/gtest.h>

#include <QDialog>

namespace lostanswer_test {

using namespace zelkor;
using client::DM;
using client::testing::AnswerDropper;
using client::testing::ClientFixture;
using client::testing::ModalDriver;

// The client reaches the server through the relay, logged in, and logs in
// again through it when the press asks.
class LostAnswer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(f.ok());
        ASSERT_TRUE(relay.listening());
        DM->SetServer(QStringLiteral("127.0.0.1"), quint16(relay.port()));
        client::PubVars->Port = relay.port();
        ASSERT_TRUE(f.LogIn());
        client::SetLogInAgain([this] { return f.LogIn(); }, [] { return QStringLiteral("管理员"); });
    }
    void TearDown() override { client::SetLogInAgain({}); }

    QString value(const QString &sql)
    {
        db::Attachment a = db::Attachment::open(f.accountParams());
        db::Transaction t = a.begin();
        db::Statement s = a.prepare(t, sql, QStringLiteral("read what the test left"));
        db::ResultSet rows = s.openCursor(t);
        const QString first = rows.fetch() ? rows.row().text(0) : QString();
        rows.close();
        t.commit();
        return first;
    }

    ClientFixture f;
    AnswerDropper relay {f.port()};
};

TEST_F(LostAnswer, ANewRowWhoseAnswerWasLostIsSavedOnceWhenThePressRunsAgain)
{
    data::MemTable table;
    table.setDataSource(&DM->DADataAdapter());
    table.setLogicalName(QStringLiteral("DEPTINFO"));
    table.setWhere(QStringLiteral("1 = 0"));
    table.open();
    // What the person typed before pressing 保存.
    table.insert();
    table.setValue(QStringLiteral("DEPTID"), -1);
    table.setValue(QStringLiteral("DEPTNO"), QStringLiteral("D90"));
    table.setValue(QStringLiteral("DEPTNAME"), QStringLiteral("失联部门"));
    table.post();

    relay.dropNextAnswerOf(QStringLiteral("UpdateData"));
    ModalDriver<QDialog> person;
    int runs = 0;
    client::RunAction(QStringLiteral("保存"), [&] {
        ++runs;
        table.applyUpdates();
    });

    EXPECT_EQ(relay.dropped(), 1);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(person.questions, QStringList{client::LogInAgainQuestion()});
    EXPECT_TRUE(person.warnings.isEmpty()) << person.warnings.join(u'|').toStdString();
    EXPECT_FALSE(DM->Disconnected());
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM DEPTINFO WHERE DEPTNAME = '失联部门'")), QStringLiteral("1"));
    // The row took the key the server gave it the first time.
    EXPECT_FALSE(table.hasPendingChanges());
    EXPECT_EQ(table.value(QStringLiteral("DEPTID")).toString(),
              value(QStringLiteral("SELECT DEPTID FROM DEPTINFO WHERE DEPTNAME = '失联部门'")));
}

TEST_F(LostAnswer, ADeleteWhoseAnswerWasLostIsToldDoneWhenThePressRunsAgain)
{
    f.execOnAccount(QStringLiteral("INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CREATEUSER, CLIENTDEPT) "
                                   "VALUES (91, 'K91', '失联公司', '失联', 1, 0)"));
    relay.dropNextAnswerOf(QStringLiteral("ExecuteCommandEx"));
    ModalDriver<QDialog> person;
    int runs = 0;
    bool deleted = false;
    client::RunAction(QStringLiteral("删除"), [&] {
        ++runs;
        deleted = client::CheckDataBeforeDelete(QStringLiteral("91"), QStringLiteral("CLIENTINFO"));
    });

    EXPECT_EQ(relay.dropped(), 1);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(person.questions, QStringList{client::LogInAgainQuestion()});
    // Not "客户不存在：91": the repeat answers what the first delete answered.
    EXPECT_TRUE(person.warnings.isEmpty()) << person.warnings.join(u'|').toStdString();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM CLIENTINFO WHERE CLIENTID = 91")), QStringLiteral("0"));
}

// 否 leaves the delete in doubt, and nothing else goes out meanwhile. The same
// 删除 pressed again asks again; after 是 the delete in doubt is settled first
// and the press, sending the very same command, takes its answer: done once,
// told as done.
TEST_F(LostAnswer, ADeleteWhoseAnswerWasLostThenNoIsDoneOnceWhenPressedAgain)
{
    f.execOnAccount(QStringLiteral("INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CREATEUSER, CLIENTDEPT) "
                                   "VALUES (92, 'K92', '否后公司', '否后', 1, 0)"));
    relay.dropNextAnswerOf(QStringLiteral("ExecuteCommandEx"));
    int runs = 0;
    bool deleted = false;
    const auto press = [&] {
        client::RunAction(QStringLiteral("删除"), [&] {
            ++runs;
            deleted = client::CheckDataBeforeDelete(QStringLiteral("92"), QStringLiteral("CLIENTINFO"));
        });
    };
    {
        ModalDriver<QDialog> person;
        person.answerYes = false;
        press();
        EXPECT_EQ(person.questions, QStringList{client::LogInAgainQuestion()});
        EXPECT_TRUE(person.warnings.isEmpty()) << person.warnings.join(u'|').toStdString();
    }
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(deleted);
    EXPECT_TRUE(DM->TcpChannel().hasWritesInDoubt());
    // Nothing else is sent while the delete is in doubt: a read meets the lost connection.
    data::MemTable table;
    EXPECT_FALSE(client::OpenTableBySQL(QStringLiteral("SELECT CLIENTID FROM CLIENTINFO"), &table));

    ModalDriver<QDialog> person;
    press();
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(person.questions, QStringList{client::LogInAgainQuestion()});
    EXPECT_TRUE(person.warnings.isEmpty()) << person.warnings.join(u'|').toStdString();
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(DM->TcpChannel().hasWritesInDoubt());
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM CLIENTINFO WHERE CLIENTID = 92")), QStringLiteral("0"));
}

// A new row whose answer was lost, 否, more typing, then 保存 again and 是:
// the insert is settled first (the row takes its key and is a stored one),
// and the save sends the later typing as a change of that row.
TEST_F(LostAnswer, ANewRowWhoseAnswerWasLostThenNoTakesItsKeyAndTheLaterTypingOnce)
{
    data::MemTable table;
    table.setDataSource(&DM->DADataAdapter());
    table.setLogicalName(QStringLiteral("DEPTINFO"));
    table.setWhere(QStringLiteral("1 = 0"));
    table.open();
    table.insert();
    table.setValue(QStringLiteral("DEPTID"), -1);
    table.setValue(QStringLiteral("DEPTNO"), QStringLiteral("D93"));
    table.setValue(QStringLiteral("DEPTNAME"), QStringLiteral("否后部门"));
    table.post();
    relay.dropNextAnswerOf(QStringLiteral("UpdateData"));
    const auto save = [&] { client::RunAction(QStringLiteral("保存"), [&] { table.applyUpdates(); }); };
    {
        ModalDriver<QDialog> person;
        person.answerYes = false;
        save();
    }
    ASSERT_TRUE(table.currentRowIsNew());
    table.edit();
    table.setValue(QStringLiteral("DEPTPHONE"), QStringLiteral("021-1234"));
    table.post();
    int settled = 0;
    QObject::connect(&table, &data::MemTable::settled, [&] { ++settled; });
    ModalDriver<QDialog> person;
    save();
    EXPECT_EQ(settled, 1);
    EXPECT_EQ(person.questions, QStringList{client::LogInAgainQuestion()});
    EXPECT_TRUE(person.warnings.isEmpty()) << person.warnings.join(u'|').toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM DEPTINFO WHERE DEPTNAME = '否后部门'")), QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("SELECT DEPTPHONE FROM DEPTINFO WHERE DEPTNAME = '否后部门'")), QStringLiteral("021-1234"));
    EXPECT_FALSE(table.hasPendingChanges());
    EXPECT_FALSE(table.currentRowIsNew());
    EXPECT_EQ(table.value(QStringLiteral("DEPTID")).toString(),
              value(QStringLiteral("SELECT DEPTID FROM DEPTINFO WHERE DEPTNAME = '否后部门'")));
}

} // namespace lostanswer_test
