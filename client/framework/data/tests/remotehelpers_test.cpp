// The remote data helpers against the real server.
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/uitesting.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "common/msgform.h"

#include <QApplication>
#include <QDateTime>
#include <QRegularExpression>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace remotehelpers_test {

using namespace zelkor::client;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::TodaysErrorLog;

// Answers every message box that comes up while it lives, recording the texts.
class Boxes
{
public:
    // Looks for a box every 20 ms. A modal box runs its own event loop, in which the timer still
    // fires, so the box can be accepted while the tested call is blocked in it. The object must
    // therefore exist before that call. The lambda holds this, but the connection ends with the
    // timer, which is a member.
    Boxes()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // The cast gives null when no modal widget is up or when it is not a message box, so
            // other dialogs are left alone.
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                texts << box->text();
                box->accept();
            }
        });
        m_timer.start();
    }
    // One entry for each box answered, in order; an empty list after a call means that no box was
    // seen.
    QStringList texts;

private:
    QTimer m_timer;
};

TEST(RemoteHelpers, RawReadsAndStatements)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    // An empty statement is answered with false, not with an exception.
    EXPECT_FALSE(ExecRemoteSQL(QString()));
    EXPECT_TRUE(ExecRemoteSQL(QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME) VALUES (50, 'd50', '销售部')")));
    EXPECT_FALSE(ExecRemoteSQL(QStringLiteral("INSERT INTO NO_SUCH_TABLE VALUES (1)")));
    // Reading the row back shows that the insert reached the database, beyond the true it
    // returned.
    ASSERT_TRUE(OpenTableBySQL(QStringLiteral("SELECT DEPTID, DEPTNAME FROM DEPTINFO WHERE DEPTID = 50"), DM->dtTemp));
    EXPECT_EQ(DM->dtTemp->rowCount(), 1);
    EXPECT_EQ(DM->dtTemp->value(QStringLiteral("DEPTNAME")).toString(), QStringLiteral("销售部"));
    EXPECT_FALSE(OpenTableBySQL(QStringLiteral("SELECT broken FROM"), DM->dtTemp));
}

TEST(RemoteHelpers, RawSqlTheServerRefusesIsLoggedWithWhatWasBeingDoneAndAnswersFalse)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    // The statement sets a column to itself, so it succeeds without altering a value. The
    // successful calls come first to show that they leave the log empty, and so that whatever is
    // logged later comes from the failing cases.
    ASSERT_TRUE(ExecRemoteSQL(QStringLiteral("UPDATE SYSPARAMINFO SET SYSPARAMNOTE = SYSPARAMNOTE")));
    ASSERT_TRUE(OpenTableBySQL(QStringLiteral("SELECT DEPTID FROM DEPTINFO"), DM->dtTemp));
    EXPECT_TRUE(TodaysErrorLog(f.home()).isEmpty());

    struct Case {
        const char *name;
        std::function<bool()> call;
        // Goes into the regular expression below unescaped, so it must hold no pattern characters.
        QString purposeLine;
    };
    const Case cases[] = {
        {"a statement", [] { return ExecRemoteSQL(QStringLiteral("UPDATE NO_SUCH_TABLE SET X = 1")); },
         QStringLiteral("执行远程SQL语句：")},
        {"a read", [] { return OpenTableBySQL(QStringLiteral("SELECT broken FROM"), DM->dtTemp); },
         QStringLiteral("按SQL读取数据：")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.call());
        // The purpose opens a line of its own and the server's reason follows it.
        const QString log = TodaysErrorLog(f.home());
        // After the purpose one character must follow that is neither a semicolon nor white space,
        // so a line that ends at the purpose, with no reason behind it, does not match.
        const QRegularExpression line(QStringLiteral("\\] ") + c.purposeLine + QStringLiteral("[^;\\s]"));
        EXPECT_TRUE(line.match(log).hasMatch()) << log.toStdString();
    }
    // A statement the server refuses is not a lost connection, and the client must not treat it as
    // one.
    EXPECT_FALSE(DM->Disconnected());
}

TEST(RemoteHelpers, DuplicateCheckQuotesTextsAndRefusesNonNumbers)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    f.execOnAccount(QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME) VALUES (60, 'd60', 'O''Brien部')"));
    struct Case {
        const char *name;
        QString field;
        QString value;
        // The record being edited, which the search leaves out; 0 leaves out none of the rows used
        // here.
        int id;
        // True compares the value as text; false puts it in as a number, so it has to be one.
        bool quoted;
        bool exists;
    };
    const Case cases[] = {
        {"another record holds the name", QStringLiteral("DEPTNAME"), QStringLiteral("O'Brien部"), 0, true, true},
        {"the record itself does not count", QStringLiteral("DEPTNAME"), QStringLiteral("O'Brien部"), 60, true, false},
        {"an injected text is only a value", QStringLiteral("DEPTNAME"), QStringLiteral("x' OR '1'='1"), 0, true, false},
        {"a number unquoted", QStringLiteral("DEPTID"), QStringLiteral("60"), 0, false, true},
        {"a non-number unquoted is no duplicate", QStringLiteral("DEPTID"), QStringLiteral("60 OR 1=1"), 0, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The stored name with id 0 finds row 60 and answers true; with id 60 the only match is
        // the record itself, so the answer is false. "60 OR 1=1" would be true for each row if it
        // became part of the statement, but as a non-number it answers false.
        EXPECT_EQ(ValueExistsInTable(QStringLiteral("DEPTINFO"), QStringLiteral("DEPTID"), c.field, c.value, c.id, c.quoted),
                  c.exists);
    }
}

TEST(RemoteHelpers, ServerTimeFallsBackToTheLocalClock)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
    const QString server = GetServerTimeText();
    EXPECT_TRUE(shape.match(server).hasMatch()) << server.toStdString();
    const QDateTime read = QDateTime::fromString(server, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // An invalid QDateTime makes secsTo return 0, which would pass, so the shape check above is
    // needed too. The wide limit leaves room for a server clock that differs from the client's.
    EXPECT_LT(qAbs(read.secsTo(QDateTime::currentDateTime())), 120);

    f.server().core().stopPorts();
    const QString local = GetServerTimeText();
    EXPECT_TRUE(shape.match(local).hasMatch());
    // The fallback and the comparison read the same clock, so a few seconds are enough.
    EXPECT_LT(qAbs(QDateTime::fromString(local, QStringLiteral("yyyy-MM-dd hh:mm:ss")).secsTo(QDateTime::currentDateTime())), 5);
}

TEST(RemoteHelpers, RefreshCachedTableByExactNameClearsItsFlag)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    DM->SetTableChanged(QStringLiteral("USERINFO"), true);
    DM->SetTableChanged(QStringLiteral("CLIENTINFO"), true);
    RefreshCachedTable(QStringLiteral("userinfo"));  // lower case: nothing
    EXPECT_TRUE(DM->TableChanged(QStringLiteral("USERINFO")));
    RefreshCachedTable(QStringLiteral("CLIENTINFO"));  // never opened: stays closed, flag cleared
    EXPECT_FALSE(DM->dtClientInfo->isOpen());
    EXPECT_FALSE(DM->TableChanged(QStringLiteral("CLIENTINFO")));

    // Only an open table can show a reload; the closed one above just had its flag cleared.
    DM->dtUserList->open();
    const int before = DM->dtUserList->rowCount();
    // Inserted straight into the database, so the open table doesn't have the row until it is read
    // again.
    f.execOnAccount(QStringLiteral("INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERSTATE, USERTYPE) "
                                   "VALUES (70, 'E070', '王五', 1, 1)"));
    // USERINFO is the table's name on the server, dtUserList the memory table that holds it. Its
    // flag is still set from the start of the test, since the lower-case name did nothing.
    RefreshCachedTable(QStringLiteral("USERINFO"));
    EXPECT_EQ(DM->dtUserList->rowCount(), before + 1);
    EXPECT_FALSE(DM->TableChanged(QStringLiteral("USERINFO")));
}

TEST(RemoteHelpers, SharedTablesOpenAfterLogin)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    OpenSharedTables(DM->LoginOperInfo().OperID);
    for (zelkor::data::MemTable *t : {DM->dtDataDictInfo, DM->dtBillCfg, DM->dtDeptInfo, DM->dtUserList, DM->dtOperInfo,
                                      DM->dtUserFlowPhase})
        EXPECT_TRUE(t->isOpen()) << t->objectName().toStdString();
    // The operator's id given to OpenSharedTables ends up as this table's parameter; the default
    // login is operator 1.
    EXPECT_EQ(DM->dtUserFlowPhase->param(QStringLiteral("USERID")).toInt(), 1);
}

TEST(RemoteHelpers, DepartmentByNameIsFoundOrCreated)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    f.execOnAccount(QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME) VALUES (80, 'd80', '财务部')"));
    EXPECT_EQ(GetDeptIDByName(QStringLiteral("财务部")), 80);
    // No such department exists, so the call inserts one and returns its new id. The quote in the
    // name has to survive both the search and the insert.
    const int created = GetDeptIDByName(QStringLiteral("市场'部"));
    EXPECT_GT(created, 0);
    EXPECT_NE(created, 80);
    // The second call must find the row just made and not add another.
    EXPECT_EQ(GetDeptIDByName(QStringLiteral("市场'部")), created);
    ASSERT_TRUE(OpenTableBySQL(QStringLiteral("SELECT DEPTNO, DEPTPYM FROM DEPTINFO WHERE DEPTID = %1").arg(created), DM->dtTemp));
    // The code is built from the pinyin initials: 市场部 is Shi Chang Bu, which gives SCB, and the
    // quote adds nothing. The department number is the same code in lower case.
    EXPECT_EQ(DM->dtTemp->value(QStringLiteral("DEPTPYM")).toString(), QStringLiteral("SCB"));
    EXPECT_EQ(DM->dtTemp->value(QStringLiteral("DEPTNO")).toString(), QStringLiteral("scb"));
    // A name longer than the code columns still saves.
    EXPECT_GT(GetDeptIDByName(QStringLiteral("第一第二第三第四第五第六第七第八第九第十第十一部")), 0);
}

TEST(RemoteHelpers, CloneAndCopyRecordFields)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    DM->dtOperInfo->open();
    const int all = DM->dtOperInfo->rowCount();
    // With fewer than two operators the filter below would hide nothing, and the clone's row count
    // would prove nothing.
    ASSERT_GE(all, 2);
    DM->dtOperInfo->setFilter(QStringLiteral("OPERID = 2"));
    DM->dtOperInfo->setFiltered(true);
    ASSERT_TRUE(CloneMemTable(DM->dtOperInfo, DM->dtCopy));
    EXPECT_EQ(DM->dtCopy->rowCount(), all);  // every row, not only the filtered ones
    EXPECT_EQ(DM->dtCopy->logicalName(), QStringLiteral("OPERINFO"));
    // The clone has to see past the filter, yet the source must keep both its filter text and its
    // single visible row.
    EXPECT_EQ(DM->dtOperInfo->filter(), QStringLiteral("OPERID = 2"));
    EXPECT_EQ(DM->dtOperInfo->rowCount(), 1);

    DM->dtCopy->first();
    DM->dtOperInfo->setFiltered(false);
    // CopyRecordFields writes into the current record, so the target row is chosen first, with the
    // filter off.
    ASSERT_TRUE(DM->dtOperInfo->locate({QStringLiteral("OPERID")}, {2}));
    CopyRecordFields(DM->dtCopy, DM->dtOperInfo);
    // The source comes first and the target second. The copy leaves the target in edit state, so
    // posting or cancelling is up to the caller.
    EXPECT_EQ(DM->dtOperInfo->state(), zelkor::data::MemTable::State::Edit);
    EXPECT_EQ(DM->dtOperInfo->value(QStringLiteral("OPERNAME")).toString(),
              DM->dtCopy->value(QStringLiteral("OPERNAME")).toString());
    // Drops the copied values, so that the shared table keeps its own row.
    DM->dtOperInfo->cancel();
}

TEST(RemoteHelpers, CommandsAnswerTheirOutputsAndShowRefusals)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    QString num;
    GetNewNumber(1, num);
    EXPECT_TRUE(num.startsWith(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")))) << num.toStdString();
    // Notices from elsewhere may still be alive, so the test compares with the count before the
    // call and not with zero.
    const int notices = zelkor::TMsgForm::LiveNotices().size();
    GetNewNumber(99, num);
    // num still held the number from the first call, so a refusal has to empty it; a caller can't
    // go on with an old number.
    EXPECT_TRUE(num.isEmpty());
    EXPECT_EQ(zelkor::TMsgForm::LiveNotices().size(), notices + 1);
    EXPECT_EQ(zelkor::TMsgForm::LiveNotices().last()->text(), QStringLiteral("号码生成失败！"));

    f.execOnAccount(QStringLiteral("INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CREATEUSER, CLIENTDEPT) "
                                   "VALUES (501, 'C501', '甲公司', '甲', 1, 0)"));
    EXPECT_TRUE(CheckDataBeforeDelete(QStringLiteral("501"), QStringLiteral("CLIENTINFO")));
    // Made only now, because the allowed check above shows no box, while the next call would wait
    // in its box with nobody to answer it.
    Boxes boxes;
    // The id arrives as text, and one that is not a plain number is refused with a message.
    EXPECT_FALSE(CheckDataBeforeDelete(QStringLiteral("501 OR 1=1"), QStringLiteral("CLIENTINFO")));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_FALSE(boxes.texts.first().isEmpty());
}

TEST(RemoteHelpers, ACallThatFailsAnswersFalseWithoutABoxAndIsLogged)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    f.server().core().stopPorts();
    // Here it serves as a detector: had the failed call shown a box, its text would be in the
    // list.
    Boxes boxes;
    EXPECT_FALSE(MergeClients(1, 2));
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_TRUE(TodaysErrorLog(f.home()).contains(QStringLiteral("执行服务器命令PR_MERGERCLIENTINFO：")));
    // Unlike MergeClients, this helper lets the failure through as an exception, so its callers
    // have to catch it.
    EXPECT_ANY_THROW(ExecFlowCommand(QStringLiteral("PR_INIDATATYPEFLOWINFO"), 0));
}

} // namespace remotehelpers_test
