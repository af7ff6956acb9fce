// Steps that meet on one row: two claims of one pool customer, two approval
// steps on one application (on the engine and from two logged-in sessions), a
// pool run against a hand-over by hand. A third connection holds the row until
// both calls wait for it, so that they really overlap; then exactly one of
// them applies and the other answers in words.
#include "testserver.h"

#include "platform/db/attachment.h"
#include "platform/db/resultset.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "server/core/accountdatabase.h"
#include "server/core/publicpooljob.h"

#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <thread>

namespace poolrace_test {

using zelkor::server::AccountDatabase;
using zelkor::server::AccountList;
using zelkor::server::PublicPoolJob;
using zelkor::server::testing::TestClient;
using zelkor::server::testing::TestServer;
namespace db = zelkor::db;

const QString kEast = QStringLiteral("东区");

// One server with a single account, and helpers that open a new attachment for each call. Nothing
// they do stays attached or keeps a transaction open, so they hold no lock when a race begins.
struct Account {
    TestServer server{{kEast}};
    db::ConnectionParams params() const
    {
        // core() is reached through a non-const reference, while the helpers are const so that
        // race() can take the account as const. The cast bridges the two; the call only reads
        // settings and the file name.
        auto &self = const_cast<TestServer &>(server);
        return AccountDatabase::paramsFor(self.core().settings(), self.core().accounts().rows.front().accountFileName);
    }
    void exec(const QString &sql) const
    {
        db::Attachment a = db::Attachment::open(params());
        db::Transaction t = a.begin();
        a.execute(t, sql, QStringLiteral("change the account in a test"));
        t.commit();
    }
    // Gives the first column of the first row as text, so counts are turned into numbers by the
    // caller. No row gives a null string, which toInt() would turn into 0.
    QString query(const QString &sql) const
    {
        db::Attachment a = db::Attachment::open(params());
        db::Transaction t = a.begin();
        db::Statement s = a.prepare(t, sql, QStringLiteral("read the account in a test"));
        db::ResultSet rs = s.openCursor(t);
        const QString v = rs.fetch() ? rs.row().text(0) : QString();
        // The cursor belongs to the transaction, so it is closed before the commit ends it.
        rs.close();
        t.commit();
        return v;
    }
};

// success is the procedure's first output as text: "1" when the step was applied. It stays empty
// when the call threw, and message then holds the exception's text, so a loser has words to check
// either way.
struct Outcome {
    QString success;
    QString message;
};

// Runs "EXECUTE PROCEDURE ..." on a connection of its own and commits.
Outcome call(const db::ConnectionParams &params, const QString &sql)
{
    // Runs on a thread of race(), so it opens its own attachment and shares no database object
    // with the other step.
    Outcome out;
    try {
        db::Attachment a = db::Attachment::open(params);
        // With read committed, a step that waited for the row goes on with what the winner has
        // committed and can answer that it came too late. A snapshot taken before the wait would
        // run into an update conflict instead.
        db::Transaction t = a.begin(db::TransactionOptions{db::TransactionOptions::Isolation::ReadCommitted, false, 60});
        db::Statement s = a.prepare(t, sql, QStringLiteral("a step of a test"));
        s.execute(t);
        // The outputs are read while the transaction is still open; the commit afterwards makes
        // the step final and frees the row for the other one.
        out.success = s.output().text(0);
        out.message = s.output().text(1);
        t.commit();
    } catch (const std::exception &e) {
        // An exception that leaves a std::thread function ends the whole test program, so it is
        // turned into a message here.
        out.message = QString::fromUtf8(e.what());
    }
    return out;
}

// Holds the row (holdSql) while both steps start, until the database shows
// both statements (their text contains marker) running, then lets them go.
void race(const Account &account, const QString &holdSql, const QString &marker, const std::function<void()> &first,
          const std::function<void()> &second)
{
    // The uncommitted update keeps the row locked. It has to be done before the threads start, or
    // the first step could finish before the second has begun.
    db::Attachment holder = db::Attachment::open(account.params());
    db::Transaction hold = holder.begin();
    holder.execute(hold, holdSql, QStringLiteral("hold the row"));
    std::thread a(first);
    std::thread b(second);
    // A third attachment watches, so the holder's transaction stays untouched until it is time to
    // let go.
    db::Attachment monitor = db::Attachment::open(account.params());
    int waiting = 0;
    // Looks up to 2000 times with 10 ms between looks, so it gives up after 20 seconds or somewhat
    // more. It then goes on all the same, because the threads still have to be released and
    // joined.
    for (int i = 0; i < 2000 && waiting < 2; ++i) {
        // Firebird's monitoring tables show one fixed picture per transaction. A new transaction
        // for each look is what lets the count move from 0 to 2.
        db::Transaction t = monitor.begin();
        // State 1 means the statement is being executed. The query contains the marker in its own
        // text, so the monitor's own connection is left out; otherwise it would count itself as
        // one of the steps.
        db::Statement s = monitor.prepare(
            t, QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                           "AND MON$SQL_TEXT CONTAINING '%1'").arg(marker),
            QStringLiteral("watch the steps"));
        db::ResultSet rs = s.openCursor(t);
        waiting = rs.fetch() ? int(rs.row().integer(0)) : 0;
        rs.close();
        t.commit();
        if (waiting < 2)
            QThread::msleep(10);
    }
    // Frees the row. It has to come before the joins, since both threads are waiting for this very
    // commit.
    hold.commit();
    a.join();
    b.join();
    // Checked after the joins, so a failure here leaves no thread running. Without an overlap the
    // checks on the outcome would prove nothing about a race, even if they passed.
    EXPECT_EQ(waiting, 2) << "the steps did not overlap";
}

// 0x4E00 is where the common Chinese characters begin in Unicode. A message of the engine starts
// with a Latin letter, such as 'd' at 0x64, and fails the test, as does an empty text.
bool isChinese(const QString &text)
{
    return !text.isEmpty() && text.at(0).unicode() >= 0x4E00;
}

TEST(PoolRace, TwoClaimsOfOnePoolCustomerGiveItToExactlyOne)
{
    Account account;
    ASSERT_TRUE(account.server.ok());
    // CREATEUSER and CLIENTDEPT of -2 put the customer into the pool. The claims pass -2, -2 as
    // the last two arguments, the owner they expect to find.
    account.exec(QStringLiteral("INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CLIENTSTATE, CREATEUSER, "
                                "CLIENTDEPT, HANDOVERDATE) VALUES (1, 'P1', '公海客户', '公海客户', '新建客户', -2, -2, CURRENT_TIMESTAMP)"));
    Outcome one, two;
    const auto claim = [&](int employee) {
        return QStringLiteral("EXECUTE PROCEDURE PR_HANDOVERCLIENTINFO(0, '1', %1, 0, -2, -2)").arg(employee);
    };
    // Setting the name to itself locks the row but changes no value, so both claims meet the
    // customer exactly as inserted.
    race(account, QStringLiteral("UPDATE CLIENTINFO SET CLIENTNAME = CLIENTNAME WHERE CLIENTID = 1"),
         QStringLiteral("PR_HANDOVERCLIENTINFO"), [&] { one = call(account.params(), claim(1)); },
         [&] { two = call(account.params(), claim(2)); });
    // Adding the two results catches both faults at once: 2 means the customer was given out
    // twice, 0 that nobody got it.
    EXPECT_EQ(int(one.success == QLatin1String("1")) + int(two.success == QLatin1String("1")), 1)
        << one.message.toStdString() << " / " << two.message.toStdString();
    const Outcome &loser = one.success == QLatin1String("1") ? two : one;
    EXPECT_TRUE(isChinese(loser.message)) << loser.message.toStdString();
    // A claim that is applied writes one row of history, so a second row would betray a loser that
    // was refused in words but still did part of its work.
    EXPECT_EQ(account.query(QStringLiteral("SELECT COUNT(*) FROM CLIENTFOLLOWINFO WHERE CLIENTID = 1")).toInt(), 1);
    const QString winner = one.success == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("2");
    EXPECT_EQ(account.query(QStringLiteral("SELECT CREATEUSER FROM CLIENTINFO WHERE CLIENTID = 1")), winner);

    // A later claim of a customer no longer in the pool moves nothing.
    const Outcome late = call(account.params(), claim(winner == QLatin1String("1") ? 2 : 1));
    // This claim comes from the employee who lost and runs with no one in its way. It must be
    // refused because the owner is no longer -2, not because of a lock.
    EXPECT_EQ(late.success, QStringLiteral("0"));
    EXPECT_EQ(late.message, QStringLiteral("客户已被他人领取或移交，请刷新后重试！"));
    EXPECT_EQ(account.query(QStringLiteral("SELECT CREATEUSER FROM CLIENTINFO WHERE CLIENTID = 1")), winner);
}

TEST(PoolRace, TwoStepsOnOneApplicationApplyExactlyOne)
{
    struct Case {
        const char *what;
        // Flag 2 approves and flag 3 voids, as the names of the cases say; the user is the
        // operator taking the step.
        int flagA, userA, flagB, userB;
    };
    for (const Case &c : {Case{"two approvers", 2, 1, 2, 2}, Case{"an approval and a void", 2, 1, 3, 2}}) {
        SCOPED_TRACE(c.what);
        Account account;
        // The account is made anew for each case, since the first one leaves the application
        // changed and a row in its history.
        ASSERT_TRUE(account.server.ok());
        account.exec(QStringLiteral("INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CREATEUSER, CLIENTDEPT, "
                                    "HANDOVERDATE) VALUES (1, 'P1', '甲', '甲', 1, 0, CURRENT_TIMESTAMP)"));
        // A flow of two phases, the second marked as the finishing one. A single approval thus
        // leaves the application open, and the second approver cannot be turned away merely
        // because it is finished.
        account.exec(QStringLiteral("INSERT INTO FLOWINFO (ID, DATATYPE, PHASECOUNT, ISUSE) VALUES (1, 1, 2, 1)"));
        account.exec(QStringLiteral("INSERT INTO FLOWPHASE (ID, FLOWID, PHASENUM, PHASENAME, ISFINISH) VALUES (1, 1, 1, '一审', 0)"));
        account.exec(QStringLiteral("INSERT INTO FLOWPHASE (ID, FLOWID, PHASENUM, PHASENAME, ISFINISH) VALUES (2, 1, 2, '二审', 1)"));
        // Both users are entitled to phase 1, so the loser is refused because the other step came
        // first and not for lack of a right.
        account.exec(QStringLiteral("INSERT INTO USERFLOWPHASE (ID, FLOWID, PHASENUM, USERID) VALUES (1, 1, 1, 1)"));
        account.exec(QStringLiteral("INSERT INTO USERFLOWPHASE (ID, FLOWID, PHASENUM, USERID) VALUES (2, 1, 1, 2)"));
        account.exec(QStringLiteral("INSERT INTO GOSEAAPPROVALINFO (ID, CLIENTID, APPLYUSERID, APPLYSTATE, CURPHASENUM, "
                                    "CURPHASENAME, APPLYDAYS) VALUES (1, 1, 1, 1, 0, '待审核', 10)"));
        const auto step = [](int flag, int user) {
            return QStringLiteral("EXECUTE PROCEDURE PR_AFTERGOSEAAPPAPPLY(1, 1, %1, %2, '意见')").arg(flag).arg(user);
        };
        Outcome a, b;
        race(account, QStringLiteral("UPDATE GOSEAAPPROVALINFO SET ID = ID WHERE ID = 1"),
             QStringLiteral("PR_AFTERGOSEAAPPAPPLY"), [&] { a = call(account.params(), step(c.flagA, c.userA)); },
             [&] { b = call(account.params(), step(c.flagB, c.userB)); });
        // Either step may win, so the test fixes only that exactly one does and finds the loser
        // from the result.
        EXPECT_EQ(int(a.success == QLatin1String("1")) + int(b.success == QLatin1String("1")), 1)
            << a.message.toStdString() << " / " << b.message.toStdString();
        const Outcome &loser = a.success == QLatin1String("1") ? b : a;
        EXPECT_TRUE(isChinese(loser.message)) << loser.message.toStdString();
        // One row of history whichever step won; a void is expected to be recorded just as an
        // approval is.
        EXPECT_EQ(account.query(QStringLiteral("SELECT COUNT(*) FROM WORKPHASE WHERE DATAID = 1")).toInt(), 1);
    }
}

// One step of a logged-in operator through the data service, decided on the
// application as his window showed it (state 1 at phase seenPhase).
Outcome stepInSession(quint16 port, int user, int flag, int seenPhase)
{
    Outcome out;
    try {
        TestClient client(port);
        // Operator 1 logs in with an empty password, operator 2 with "secret". A failed login is
        // returned as the message; its Latin text then fails the caller's check for Chinese.
        if (!client.logIn(kEast, user, user == 1 ? QString() : QStringLiteral("secret"))) {
            out.message = QStringLiteral("login failed");
            return out;
        }
        using zelkor::contract::DataParameter;
        // EXPECTSTATE and EXPECTPHASE carry what the operator saw before deciding. Both sessions
        // send the same pair, and after the winner's step it no longer matches the row, which is
        // how a late step can be recognised.
        const zelkor::contract::DataParameterArray in = {
            DataParameter{QStringLiteral("ID"), 1},        DataParameter{QStringLiteral("DATATYPE"), 1},
            DataParameter{QStringLiteral("FLAG"), flag},   DataParameter{QStringLiteral("USERID"), user},
            DataParameter{QStringLiteral("APPROVALIDEA"), QStringLiteral("意见")},
            DataParameter{QStringLiteral("EXPECTSTATE"), 1}, DataParameter{QStringLiteral("EXPECTPHASE"), seenPhase}};
        zelkor::contract::DataParameterArray outs;
        client.data.ExecuteCommandEx(QStringLiteral("PR_AFTERGOSEAAPPAPPLY"), in, outs);
        // The outputs are picked by name, so their order in the reply does not matter.
        for (const DataParameter &p : outs) {
            if (p.Name == QLatin1String("ISUCCESS"))
                out.success = p.Value.toString();
            else if (p.Name == QLatin1String("SMSG"))
                out.message = p.Value.toString();
        }
    } catch (const std::exception &e) {
        out.message = QString::fromUtf8(e.what());
    }
    return out;
}

// Two managers step one delay application at the same moment from their own
// clients. The application, its approval history and the customer's delay days
// must tell one story: the winner's step, once.
struct StepCase {
    // Also used as the name of the test, so it has to be made of letters and digits without
    // spaces.
    const char *what;
    // phases is the length of the flow, and seenPhase the phase the application has already
    // reached: 0 means nobody has approved yet.
    int phases, seenPhase;
    int flagA, flagB;  // operator 1 takes A, operator 2 takes B
};

// GoogleTest finds this by its name and prints the case's name; without it a failure would show
// the raw bytes of the struct.
void PrintTo(const StepCase &c, std::ostream *os)
{
    *os << c.what;
}

class TwoSessionsSteppingOneApplication : public ::testing::TestWithParam<StepCase>
{
};

// Works out from the winner's flag what the application, its history and the delay days must be,
// then compares all three with the database. The result is right whichever session wins.
TEST_P(TwoSessionsSteppingOneApplication, ApplyExactlyOne)
{
    const StepCase &c = GetParam();
    Account account;
    ASSERT_TRUE(account.server.ok());
    account.exec(QStringLiteral("INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CREATEUSER, CLIENTDEPT, "
                                "HANDOVERDATE, GOSEADELAYDAYS) VALUES (1, 'P1', '甲', '甲', 1, 0, CURRENT_TIMESTAMP, 0)"));
    account.exec(QStringLiteral("INSERT INTO FLOWINFO (ID, DATATYPE, PHASECOUNT, ISUSE) VALUES (1, 1, %1, 1)").arg(c.phases));
    // Builds as many phases as the case asks for and marks the last one as finishing. Both
    // operators get a right to each phase, with ids such as 11 and 12 for phase 1 and 21 and 22
    // for phase 2, so they cannot collide.
    for (int phase = 1; phase <= c.phases; ++phase) {
        account.exec(QStringLiteral("INSERT INTO FLOWPHASE (ID, FLOWID, PHASENUM, PHASENAME, ISFINISH) VALUES (%1, 1, %1, '%2审', %3)")
                         .arg(phase).arg(phase).arg(phase == c.phases ? 1 : 0));
        for (int user = 1; user <= 2; ++user)
            account.exec(QStringLiteral("INSERT INTO USERFLOWPHASE (ID, FLOWID, PHASENUM, USERID) VALUES (%1, 1, %2, %3)")
                             .arg(phase * 10 + user).arg(phase).arg(user));
    }
    // An application past phase 0 names operator 1 as the one who took it there; at phase 0 there
    // is no such operator, hence NULL.
    account.exec(QStringLiteral("INSERT INTO GOSEAAPPROVALINFO (ID, CLIENTID, APPLYUSERID, APPLYSTATE, CURPHASENUM, "
                                "CURPHASENAME, CURPHASEUSERID, APPLYDAYS) VALUES (1, 1, 1, 1, %1, '待审核', %2, 7)")
                     .arg(c.seenPhase).arg(c.seenPhase > 0 ? QStringLiteral("1") : QStringLiteral("NULL")));
    // The approval that led to phase 1 needs its row of history too. Its opinion 已有 differs from
    // the 意见 of the racing steps, so the later look at the history can leave it out.
    if (c.seenPhase > 0)
        account.exec(QStringLiteral("INSERT INTO WORKPHASE (ID, DATAID, DATATYPE, FLOWID, PHASENUM, PHASENAME, WORKUSERID, "
                                    "WORKOPINION, ISRETURN) VALUES (GEN_ID(GEN_WORKPHASE, 1), 1, 1, 1, 1, '1审', 1, '已有', 0)"));
    const quint16 port = account.server.core().tcpPort();
    Outcome a, b;
    race(account, QStringLiteral("UPDATE GOSEAAPPROVALINFO SET ID = ID WHERE ID = 1"),
         QStringLiteral("PR_AFTERGOSEAAPPAPPLY"), [&] { a = stepInSession(port, 1, c.flagA, c.seenPhase); },
         [&] { b = stepInSession(port, 2, c.flagB, c.seenPhase); });
    // Fatal, unlike the checks that follow, because winner and loser have no meaning unless
    // exactly one step was applied.
    ASSERT_EQ(int(a.success == QLatin1String("1")) + int(b.success == QLatin1String("1")), 1)
        << a.message.toStdString() << " / " << b.message.toStdString();
    const bool aWon = a.success == QLatin1String("1");
    const Outcome &loser = aWon ? b : a;
    EXPECT_TRUE(isChinese(loser.message)) << loser.message.toStdString();
    const int winnerFlag = aWon ? c.flagA : c.flagB;
    const int winner = aWon ? 1 : 2;

    // The application stands where the winner's step left it.
    int phase = c.seenPhase, state = 1;
    // An approval moves one phase on and finishes the application when that was the last: from 0
    // in a one-phase flow it reaches phase 1 and state 2, from 0 of two phases it reaches phase 1
    // and stays in state 1. A void keeps the phase and sets state 3; taking back goes from phase 1
    // to 0 and keeps state 1.
    if (winnerFlag == 2) {
        phase = c.seenPhase + 1;
        state = phase == c.phases ? 2 : 1;
    } else if (winnerFlag == 3) {
        state = 3;
    } else if (winnerFlag == 4) {
        phase = c.seenPhase - 1;
    }
    // Both values are read in one query and compared as one text, such as "2 1" for a finished
    // one-phase flow, so they come from the same moment.
    EXPECT_EQ(account.query(QStringLiteral("SELECT APPLYSTATE || ' ' || CURPHASENUM FROM GOSEAAPPROVALINFO WHERE ID = 1")),
              QStringLiteral("%1 %2").arg(state).arg(phase));
    // One step in the history, the winner's.
    EXPECT_EQ(account.query(QStringLiteral("SELECT CAST(LIST(WORKUSERID || ':' || ISRETURN) AS VARCHAR(200)) FROM WORKPHASE WHERE DATAID = 1 "
                                           "AND WORKOPINION = '意见'")),
              QStringLiteral("%1:%2").arg(winner).arg(winnerFlag == 4 ? 1 : 0));
    // The days are given once, and only by the approval that finished it.
    EXPECT_EQ(account.query(QStringLiteral("SELECT GOSEADELAYDAYS FROM CLIENTINFO WHERE CLIENTID = 1")),
              state == 2 ? QStringLiteral("7") : QStringLiteral("0"));
}

// The last case starts at phase 1 of two: an approval would finish the flow and give the 7 days,
// while taking back returns to phase 0 and gives none.
INSTANTIATE_TEST_SUITE_P(PoolRace, TwoSessionsSteppingOneApplication,
                         ::testing::Values(StepCase{"TwoApprovalsOfAOnePhaseFlow", 1, 0, 2, 2},
                                           StepCase{"TwoApprovalsOfPhase1OfTwo", 2, 0, 2, 2},
                                           StepCase{"AnApprovalAgainstAVoid", 1, 0, 2, 3},
                                           StepCase{"ApprovingPhase2AgainstTakingBackPhase1", 2, 1, 2, 4}),
                         [](const ::testing::TestParamInfo<StepCase> &info) { return std::string(info.param.what); });

TEST(PoolRace, APoolRunAndAHandOverByHandNeverBothApply)
{
    Account account;
    ASSERT_TRUE(account.server.ok());
    // Turns the automatic pool on with a limit of 30 days. The customer below was handed over 40
    // days ago and so is due for the pool when the job runs.
    account.exec(QStringLiteral("UPDATE SYSPARAMINFO SET SYSPARAMVALUE = 'True' WHERE SYSPARAMNAME = '启动客户自动归入公海'"));
    account.exec(QStringLiteral("UPDATE SYSPARAMINFO SET SYSPARAMVALUE = '0' WHERE SYSPARAMNAME = '未成交客户归入公海方式'"));
    account.exec(QStringLiteral("UPDATE SYSPARAMINFO SET SYSPARAMVALUE = '30' WHERE SYSPARAMNAME = '未成交客户直接归入公司公海天数'"));
    account.exec(QStringLiteral("INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CLIENTSTATE, CREATEUSER, CLIENTDEPT, "
                                "HANDOVERDATE) VALUES (1, 'P1', '甲', '甲', '新建客户', 1, 0, DATEADD(-40 DAY TO CURRENT_TIMESTAMP))"));
    // The job is built with the running server's own settings and locks and is called for this one
    // account, so the test need not wait for a schedule.
    PublicPoolJob job(account.server.core().settings(), account.server.core().accountLocks());
    const zelkor::server::AccountRow row = account.server.core().accounts().rows.front();
    Outcome byHand;
    // The pool run goes through the same procedure as the hand-over by hand, which is why one
    // marker finds both statements waiting.
    race(account, QStringLiteral("UPDATE CLIENTINFO SET CLIENTNAME = CLIENTNAME WHERE CLIENTID = 1"),
         QStringLiteral("PR_HANDOVERCLIENTINFO"), [&] { job.runAccount(row); },
         [&] { byHand = call(account.params(), QStringLiteral("EXECUTE PROCEDURE PR_HANDOVERCLIENTINFO(0, '1', 2, 0)")); });
    // Counts the hand-overs really made: two rows would mean that both were applied one after the
    // other, which the owner alone would not show.
    EXPECT_EQ(account.query(QStringLiteral("SELECT COUNT(*) FROM CLIENTFOLLOWINFO WHERE CLIENTID = 1")).toInt(), 1)
        << byHand.message.toStdString() << " / " << job.lines().join(QLatin1Char('|')).toStdString();
    const QString owner = account.query(QStringLiteral("SELECT CREATEUSER FROM CLIENTINFO WHERE CLIENTID = 1"));
    // The owner has to agree with the answer given: 2 when the hand-over by hand reported success,
    // otherwise -2, the pool.
    EXPECT_EQ(owner, byHand.success == QLatin1String("1") ? QStringLiteral("2") : QStringLiteral("-2"));
}

} // namespace poolrace_test
