// The public-pool job on embedded accounts: the two modes, the delay days,
// customers of closed deals, the parameter rules, the versions that are
// skipped, the length of one batch, and accounts that go wrong or are busy
// without holding up the others.
#include "testserver.h"

#include "platform/db/attachment.h"
#include "platform/db/resultset.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "server/core/accountdatabase.h"
#include "server/core/accountlocks.h"
#include "server/core/publicpooljob.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace publicpool_test {

using zelkor::server::AccountDatabase;
using zelkor::server::AccountList;
using zelkor::server::PublicPoolJob;
using zelkor::server::testing::TestServer;
namespace db = zelkor::db;

const QString kEast = QStringLiteral("东区");
const QString kWest = QStringLiteral("西区");
const QString kNorth = QStringLiteral("北区");

// The reference points into the server's own account list, so a test that writes accountVer
// through it changes what the next run sees. The index is used unchecked: the name must be one the
// server was made with.
zelkor::server::AccountRow &rowOf(TestServer &server, const QString &account)
{
    AccountList &list = server.core().accounts();
    return list.rows[std::size_t(list.indexOfName(account))];
}

// Opens a separate connection straight to the account's file, using the server's own settings, so
// the tests can arrange and read rows without logging in as a client.
db::Attachment attach(TestServer &server, const QString &account)
{
    return db::Attachment::open(AccountDatabase::paramsFor(server.core().settings(), rowOf(server, account).accountFileName));
}

// Commits before returning, because the job works on other connections and would not see
// uncommitted rows. The SQL goes in as finished text, so callers put the values and their quotes
// in themselves.
void exec(TestServer &server, const QString &account, const QString &sql)
{
    db::Attachment a = attach(server, account);
    db::Transaction t = a.begin();
    a.execute(t, sql, QStringLiteral("change the account in a test"));
    t.commit();
}

// Gives the first column of the first row as text, or a null string when no row matches. Each call
// begins a new transaction, so it sees what a run has committed just before.
QString query(TestServer &server, const QString &account, const QString &sql)
{
    db::Attachment a = attach(server, account);
    db::Transaction t = a.begin();
    db::Statement s = a.prepare(t, sql, QStringLiteral("read the account in a test"));
    db::ResultSet rs = s.openCursor(t);
    const QString v = rs.fetch() ? rs.row().text(0) : QString();
    rs.close();
    t.commit();
    return v;
}

// Values are text and go in unchecked, which lets a test store a malformed number such as "x" or
// "1.5". These are updates, so a parameter whose row is absent from SYSPARAMINFO stays absent.
void setParams(TestServer &server, const QString &account, const QString &enabled, const QString &mode,
               const QString &companyDays, const QString &deptDays, const QString &deptToCompanyDays)
{
    const QList<std::pair<QString, QString>> values = {
        {QStringLiteral("启动客户自动归入公海"), enabled},
        {QStringLiteral("未成交客户归入公海方式"), mode},
        {QStringLiteral("未成交客户直接归入公司公海天数"), companyDays},
        {QStringLiteral("未成交客户首先归入部门公海天数"), deptDays},
        {QStringLiteral("未成交客户归入部门公海此后归入公司公海天数"), deptToCompanyDays},
    };
    for (const auto &[name, value] : values)
        exec(server, account, QStringLiteral("UPDATE SYSPARAMINFO SET SYSPARAMVALUE = '%1' WHERE SYSPARAMNAME = '%2'").arg(value, name));
}

// A customer handed over ageDays ago; state NULL when empty is "NULL".
void addClient(TestServer &server, const QString &account, int id, int owner, int dept, int ageDays,
               const QString &state = QStringLiteral("'新建客户'"), const QString &delayDays = QStringLiteral("NULL"))
{
    // The state and the delay days are pasted in as SQL, so the caller writes 'text' with its
    // quotes or a bare NULL. The id fills every %1: id 101 gives number P101 and name 客户101. The
    // hand-over date is counted back from now, so ageDays 40 against a limit of 30 is ten days
    // overdue.
    exec(server, account,
         QStringLiteral("INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CLIENTSTATE, CREATEUSER, CLIENTDEPT, "
                        "HANDOVERDATE, GOSEADELAYDAYS) VALUES (%1, 'P%1', '客户%1', '客户%1', %2, %3, %4, "
                        "DATEADD(-%5 DAY TO CURRENT_TIMESTAMP), %6)")
             .arg(id)
             .arg(state)
             .arg(owner)
             .arg(dept)
             .arg(ageDays)
             .arg(delayDays));
}

// Shows the owner as user/department: "1/5" is employee 1 in department 5, "-2/5" the pool of
// department 5 and "-2/-2" the company pool. In SQL a NULL on either side makes the whole text
// NULL.
QString ownerOf(TestServer &server, const QString &account, int id)
{
    return query(server, account, QStringLiteral("SELECT CREATEUSER || '/' || CLIENTDEPT FROM CLIENTINFO WHERE CLIENTID = %1").arg(id));
}

// Counts the customer's follow-up rows. A move is expected to write one, so the count also shows
// whether a customer was moved twice or touched without need.
int followRows(TestServer &server, const QString &account, int id)
{
    return query(server, account, QStringLiteral("SELECT COUNT(*) FROM CLIENTFOLLOWINFO WHERE CLIENTID = %1").arg(id)).toInt();
}

// Customers on both sides of each rule are put in first, then the due signal is emitted and the
// owners are read at once. That works because the run is complete when emit returns.
TEST(PublicPoolJob, ModeZeroMovesOverdueCustomersToTheCompanyPoolAndSkipsWhatItMust)
{
    // West comes first and has a broken mode; North is of another version.
    TestServer server({kWest, kEast, kNorth});
    ASSERT_TRUE(server.ok());
    setParams(server, kWest, QStringLiteral("True"), QStringLiteral("1.5"), QStringLiteral("30"), QStringLiteral("30"),
              QStringLiteral("30"));
    addClient(server, kWest, 1, 1, 5, 40);
    // The mode must be read despite the spaces around it. The two day counts that mode 0 has no
    // use for are not numbers, and they must not stop the account.
    setParams(server, kEast, QStringLiteral("True"), QStringLiteral(" 0 "), QStringLiteral("30"), QStringLiteral("x"),
              QStringLiteral("x"));
    addClient(server, kEast, 101, 1, 5, 40);                                        // an employee's: moves
    addClient(server, kEast, 102, -2, 5, 40);                                       // a department pool's: moves
    addClient(server, kEast, 103, -2, -2, 40);                                      // already in the company pool
    addClient(server, kEast, 104, 1, 5, 40, QStringLiteral("'成交客户'"));          // a deal: stays
    // In SQL a comparison with NULL is not true, so a plain "state differs from 成交客户" would leave
    // this customer out.
    addClient(server, kEast, 105, 1, 5, 40, QStringLiteral("NULL"));                // no state: moves
    // The customer's own delay is added to the limit: 30 + 20 = 50 days, and 40 have passed.
    addClient(server, kEast, 106, 1, 5, 40, QStringLiteral("'意向客户'"), QStringLiteral("20"));  // delayed: stays
    addClient(server, kEast, 107, 1, 5, 20);                                        // not due yet
    setParams(server, kNorth, QStringLiteral("True"), QStringLiteral("0"), QStringLiteral("30"), QStringLiteral("30"),
              QStringLiteral("30"));
    addClient(server, kNorth, 301, 1, 5, 40);
    // The owner of 103 would read -2/-2 even if the run moved it again. Its hand-over date, kept
    // here and compared later, would give that away.
    const QString before103 = query(server, kEast, QStringLiteral("SELECT HANDOVERDATE FROM CLIENTINFO WHERE CLIENTID = 103"));

    // One version below the required one and one above it, whatever the required one is now.
    const QStringList parts = AccountDatabase::requiredVersion().split(QLatin1Char('.'));
    // Raises the second part by one, so a required 2.7 would give 2.8. Deriving it keeps the test
    // valid when the required version changes.
    const QString newer = QStringLiteral("%1.%2").arg(parts.value(0)).arg(parts.value(1).toInt() + 1);
    for (const QString &version : {QStringLiteral("1.117"), newer}) {
        // Changes the version in the server's list, not in the account's file. Each pass of this
        // loop also runs the other two accounts, so East is processed twice.
        rowOf(server, kNorth).accountVer = version;
        emit server.core().publicPoolRunDue();
        EXPECT_EQ(ownerOf(server, kNorth, 301), QStringLiteral("1/5")) << version.toStdString();
    }

    // The broken mode leaves West's overdue customer where it was, while the checks below show
    // that East was still processed after it.
    EXPECT_EQ(ownerOf(server, kWest, 1), QStringLiteral("1/5"));
    EXPECT_EQ(ownerOf(server, kEast, 101), QStringLiteral("-2/-2"));
    EXPECT_EQ(ownerOf(server, kEast, 102), QStringLiteral("-2/-2"));
    EXPECT_EQ(ownerOf(server, kEast, 103), QStringLiteral("-2/-2"));
    EXPECT_EQ(query(server, kEast, QStringLiteral("SELECT HANDOVERDATE FROM CLIENTINFO WHERE CLIENTID = 103")), before103);
    EXPECT_EQ(ownerOf(server, kEast, 104), QStringLiteral("1/5"));
    EXPECT_EQ(ownerOf(server, kEast, 105), QStringLiteral("-2/-2"));
    EXPECT_EQ(ownerOf(server, kEast, 106), QStringLiteral("1/5"));
    EXPECT_EQ(ownerOf(server, kEast, 107), QStringLiteral("1/5"));
    // Still one row after two runs: the second found the customer already in the company pool.
    EXPECT_EQ(followRows(server, kEast, 101), 1);
    EXPECT_EQ(followRows(server, kEast, 103), 0);

    // The current version is processed; a logged line names the broken account.
    rowOf(server, kNorth).accountVer = AccountDatabase::requiredVersion();
    // A job made here, instead of the signal, lets the test read the logged lines. It takes the
    // server's own settings and locks, so it works under the same conditions.
    PublicPoolJob job(server.core().settings(), server.core().accountLocks());
    job.run(server.core().accounts().rows);
    EXPECT_EQ(ownerOf(server, kNorth, 301), QStringLiteral("-2/-2"));
    EXPECT_EQ(job.lines().filter(kWest).size(), 1) << job.lines().join(QLatin1Char('\n')).toStdString();
    // The line must quote the value that could not be used, so that an operator can find it.
    EXPECT_TRUE(job.lines().filter(kWest).value(0).contains(QStringLiteral("1.5")));
    EXPECT_EQ(ownerOf(server, kWest, 1), QStringLiteral("1/5"));
}

// Mode 1 has two steps: A takes an employee's customer to the department pool after 30 days, B
// takes it from there to the company pool after 10. The day count for mode 0 is "x" and must be
// ignored.
TEST(PublicPoolJob, ModeOneMovesToTheDepartmentPoolAndOnToTheCompanyPoolInOneRun)
{
    TestServer server({kEast});
    ASSERT_TRUE(server.ok());
    setParams(server, kEast, QStringLiteral("True"), QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("30"),
              QStringLiteral("10"));
    // Its 40 days exceed B's limit of 10 as well, yet it must end the run in the department pool,
    // at -2/5, and not pass through both steps at once.
    addClient(server, kEast, 201, 1, 5, 40);                                         // step A
    addClient(server, kEast, 202, -2, 5, 15);                                        // step B
    // With the delay counted, B's limit would be 10 + 100 = 110 days and the customer would stay.
    // It moves, as 15 is past 10.
    addClient(server, kEast, 203, -2, 5, 15, QStringLiteral("'意向客户'"), QStringLiteral("100"));  // B counts no delay
    // Here the delay counts: 30 + 15 = 45 days, more than the 40 that have passed.
    addClient(server, kEast, 204, 1, 5, 40, QStringLiteral("'意向客户'"), QStringLiteral("15"));    // A counts it
    addClient(server, kEast, 205, -2, 5, 5);                                         // not due for B
    emit server.core().publicPoolRunDue();
    EXPECT_EQ(ownerOf(server, kEast, 201), QStringLiteral("-2/5"));
    EXPECT_EQ(ownerOf(server, kEast, 202), QStringLiteral("-2/-2"));
    EXPECT_EQ(ownerOf(server, kEast, 203), QStringLiteral("-2/-2"));
    EXPECT_EQ(ownerOf(server, kEast, 204), QStringLiteral("1/5"));
    EXPECT_EQ(ownerOf(server, kEast, 205), QStringLiteral("-2/5"));
    EXPECT_EQ(followRows(server, kEast, 201), 1);
}

TEST(PublicPoolJob, LowerCaseTrueOtherModesAndABusyAccountMoveNothing)
{
    TestServer server({kEast});
    ASSERT_TRUE(server.ok());
    // At 400 days the customer is far past every limit set below, so if it stays, the switch, the
    // mode or the lock is the reason.
    addClient(server, kEast, 101, 1, 5, 400);
    struct Case {
        QString enabled, mode;
    };
    // The switch is compared exactly, so "true" does not turn the job on. Mode 2 is a whole number
    // but neither of the two modes, and it moves nothing.
    for (const Case &c : {Case{QStringLiteral("true"), QStringLiteral("0")}, Case{QStringLiteral("True"), QStringLiteral("2")},
                          Case{QStringLiteral("False"), QStringLiteral("0")}}) {
        setParams(server, kEast, c.enabled, c.mode, QStringLiteral("30"), QStringLiteral("30"), QStringLiteral("30"));
        emit server.core().publicPoolRunDue();
        EXPECT_EQ(ownerOf(server, kEast, 101), QStringLiteral("1/5")) << c.enabled.toStdString() << c.mode.toStdString();
    }
    setParams(server, kEast, QStringLiteral("True"), QStringLiteral("0"), QStringLiteral("30"), QStringLiteral("30"),
              QStringLiteral("30"));
    {
        // A backup or restore holds the account: the run leaves it for the next one.
        const auto busy = server.core().accountLocks().lock(kEast);
        PublicPoolJob job(server.core().settings(), server.core().accountLocks());
        job.run(server.core().accounts().rows);
        EXPECT_EQ(ownerOf(server, kEast, 101), QStringLiteral("1/5"));
        // The skipped account leaves one line in the log.
        EXPECT_EQ(job.lines().size(), 1);
    }
    // With the lock released and nothing else changed, the next run moves the customer, which
    // shows that the lock alone held it back.
    emit server.core().publicPoolRunDue();
    EXPECT_EQ(ownerOf(server, kEast, 101), QStringLiteral("-2/-2"));
}

// "No department" is 0, however the row was written (the card writes 0, a
// hand-over to an employee without a department sent NULL). Such a customer
// is its employee's, not a pool's, and when overdue goes to the company pool
// in both modes: there is no department pool for it.
struct NoDepartmentCase {
    // Both fields are plain text because they serve twice: in the SQL and in the name of the test
    // case.
    const char *mode;
    const char *written;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failure would print the raw bytes of the two pointers.
void PrintTo(const NoDepartmentCase &c, std::ostream *os)
{
    *os << "mode " << c.mode << ", written " << c.written;
}

class ACustomerWithoutADepartment : public ::testing::TestWithParam<NoDepartmentCase>
{
};

TEST_P(ACustomerWithoutADepartment, IsStillItsEmployeesAndGoesToTheCompanyPool)
{
    const NoDepartmentCase &c = GetParam();
    TestServer server({kEast});
    ASSERT_TRUE(server.ok());
    // Customer 402 is 20 days old, between the pool limit of 10 and the employee limit of 30. If
    // mode 1 took it for a department pool's customer it would move, so its staying shows that it
    // still counts as the employee's.
    setParams(server, kEast, QStringLiteral("True"), QLatin1String(c.mode), QStringLiteral("30"), QStringLiteral("30"),
              QStringLiteral("10"));
    addClient(server, kEast, 401, 1, 5, 40);
    addClient(server, kEast, 402, 1, 5, 20);  // not due
    // Without a WHERE this sets every customer in the account, replacing the department 5 given
    // above.
    exec(server, kEast, QStringLiteral("UPDATE CLIENTINFO SET CLIENTDEPT = %1").arg(QLatin1String(c.written)));
    // COALESCE makes a stored NULL visible as "1/NULL"; otherwise the whole text would be NULL and
    // the failure would say little.
    const QString owner = QStringLiteral("SELECT CREATEUSER || '/' || COALESCE(CLIENTDEPT, 'NULL') FROM CLIENTINFO WHERE CLIENTID = %1");
    // Read before any run. In the cases written as NULL it already shows 0, and since the update
    // went straight to the file, it is the database that turns NULL into 0.
    EXPECT_EQ(query(server, kEast, owner.arg(402)), QStringLiteral("1/0"));
    emit server.core().publicPoolRunDue();
    // The same result is expected in mode 1, where a customer with a department would go to that
    // department's pool first.
    EXPECT_EQ(query(server, kEast, owner.arg(401)), QStringLiteral("-2/-2"));
    EXPECT_EQ(query(server, kEast, owner.arg(402)), QStringLiteral("1/0"));
    EXPECT_EQ(followRows(server, kEast, 401), 1);
}

INSTANTIATE_TEST_SUITE_P(PublicPoolJob, ACustomerWithoutADepartment,
                         ::testing::Values(NoDepartmentCase{"0", "0"}, NoDepartmentCase{"0", "NULL"},
                                           NoDepartmentCase{"1", "0"}, NoDepartmentCase{"1", "NULL"}),
                         [](const ::testing::TestParamInfo<NoDepartmentCase> &info) {
                             // Gives names such as Mode1WrittenNULL. GoogleTest accepts letters,
                             // digits and underscores here, and each name must be unique in the
                             // suite.
                             return std::string("Mode") + info.param.mode + "Written" + info.param.written;
                         });

// A claim or hand-over to an employee without a department stores 0 as the
// card does; handing such a customer to "its department's pool" gives it to
// the company pool.
TEST(PublicPoolJob, HandOversWriteNoDepartmentAsTheCardDoes)
{
    TestServer server({kEast});
    ASSERT_TRUE(server.ok());
    // One customer for each direction: 501 is claimed out of the company pool, 502 belongs to
    // employee 1 without a department and is given up to a pool.
    addClient(server, kEast, 501, -2, -2, 1);  // in the company pool
    addClient(server, kEast, 502, 1, 0, 1);
    zelkor::server::testing::TestClient client(server.core().tcpPort());
    ASSERT_TRUE(client.logIn(kEast));
    // Runs the hand-over procedure through the logged-in client, as a real request, and returns
    // the text of its SMSG output, or a null string if there is none.
    const auto handOver = [&](int type, int id, int user) {
        using zelkor::contract::DataParameter;
        // The new department is an empty QVariant in both calls, so it is up to the server side to
        // settle which department is stored.
        const zelkor::contract::DataParameterArray in = {
            DataParameter{QStringLiteral("HANDOVERTYPE"), type}, DataParameter{QStringLiteral("IDLIST"), QString::number(id)},
            DataParameter{QStringLiteral("NEWUSERID"), user}, DataParameter{QStringLiteral("NEWDEPTID"), QVariant()}};
        zelkor::contract::DataParameterArray out;
        client.data.ExecuteCommandEx(QStringLiteral("PR_HANDOVERCLIENTINFO"), in, out);
        QString message;
        for (const DataParameter &p : out)
            if (p.Name == QStringLiteral("SMSG"))
                message = p.Value.toString();
        return message;
    };
    // 张三 has no department: the claim from the pool gives the customer none, as 0.
    EXPECT_EQ(handOver(0, 501, TestServer::kZhangId), QStringLiteral("移交成功！"));
    EXPECT_EQ(ownerOf(server, kEast, 501), QStringLiteral("%1/0").arg(TestServer::kZhangId));
    // The follow-up row must carry the same 0 as the customer.
    EXPECT_EQ(query(server, kEast, QStringLiteral("SELECT CURDEPTID FROM CLIENTFOLLOWINFO WHERE CLIENTID = 501")), QStringLiteral("0"));
    // User -2 asks for a pool. With department 0 there is no department pool to use, so the
    // customer lands in the company pool.
    EXPECT_EQ(handOver(1, 502, -2), QStringLiteral("移交成功！"));
    EXPECT_EQ(ownerOf(server, kEast, 502), QStringLiteral("-2/-2"));
}

TEST(PublicPoolJob, OneHandOverTakesAtMostTwoThousandCharactersOfIds)
{
    TestServer server({kEast});
    ASSERT_TRUE(server.ok());
    setParams(server, kEast, QStringLiteral("True"), QStringLiteral("0"), QStringLiteral("30"), QStringLiteral("30"),
              QStringLiteral("30"));
    // One statement adds 400 overdue customers, ids 10000 to 10399. All the ids have five digits,
    // so the length of the id list can be worked out exactly.
    exec(server, kEast,
         QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 10000; BEGIN WHILE (I < 10400) DO BEGIN "
                        "INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CLIENTSTATE, CREATEUSER, CLIENTDEPT, HANDOVERDATE) "
                        "VALUES (:I, 'P' || :I, '客户' || :I, '客户' || :I, '新建客户', 1, 5, DATEADD(-40 DAY TO CURRENT_TIMESTAMP)); "
                        "I = I + 1; END END"));
    const QString moved = QStringLiteral("SELECT COUNT(*) FROM CLIENTINFO WHERE CREATEUSER = -2 AND CLIENTDEPT = -2");
    emit server.core().publicPoolRunDue();
    // 333 five-digit ids and their commas are 1997 characters; the 334th would pass 2000.
    EXPECT_EQ(query(server, kEast, moved).toInt(), 333);
    // The first run stopped after one batch, so this one takes the remaining 400 - 333 = 67.
    emit server.core().publicPoolRunDue();
    EXPECT_EQ(query(server, kEast, moved).toInt(), 400);

    std::vector<qint64> ids;
    for (int i = 0; i < 334; ++i)
        ids.push_back(10000 + i);
    // Checks the cut directly: 333 ids of 5 characters and 332 commas make 1665 + 332 = 1997. One
    // more id with its comma would make 2003, so it is left out whole and not cut in the middle.
    EXPECT_EQ(PublicPoolJob::acceptedIdList(ids).size(), 1997);
    EXPECT_EQ(PublicPoolJob::acceptedIdList({}), QString());
}

} // namespace publicpool_test
