// The stored procedures written in full, on a small company: two departments,
// three employees, three customers with contacts, office logs and a call log.
#include "server/schema/tests/testaccount.h"

#include <gtest/gtest.h>

#include <QDate>

#include <memory>

namespace procedures_test {

using schema_testing::TestAccount;

// Departments 10 销售部 and 20 市场部; employees 101 (operator, 销售部), 102
// (市场部) and 103 (no records); customers 1001 and 1002 of employee 101 and
// 1003 in the company pool; contacts 2001 (of 1001) and 2002 (of 1002).
const char *const kCompany = R"(
INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME) VALUES (10, '01', '销售部');
INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME) VALUES (20, '02', '市场部');
INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERDEPT, USERTYPE, USERSTATE, CONTACTPHONE)
  VALUES (101, 'E101', '张三', 10, 1, 1, '13800000101');
INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERDEPT, USERTYPE, USERSTATE, HOMEPHONE)
  VALUES (102, 'E102', '李四', 20, 1, 1, '02188880102');
INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERDEPT, USERTYPE, USERSTATE)
  VALUES (103, 'E103', '王五', 20, 1, 1);
INSERT INTO OPERINFO (OPERID, OPERNO, OPERNAME, ISUSE) VALUES (101, 'E101', '张三', 1);
INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CREATEUSER, CLIENTDEPT, CLIENTSTATE, TELEPHONE, CREATEDATE)
  VALUES (1001, '000000000001', '甲公司', '甲', 101, 10, '意向客户', '01066660001', '2026-01-05 09:00:00');
INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CREATEUSER, CLIENTDEPT, CLIENTSTATE, FAX, CREATEDATE)
  VALUES (1002, '000000000002', '乙公司', '乙', 101, 10, '新建客户', '01066660002', '2026-01-06 09:00:00');
INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CREATEUSER, CLIENTDEPT, CLIENTSTATE, CREATEDATE)
  VALUES (1003, '000000000003', '丙公司', '丙', -2, -2, '意向客户', '2026-01-07 09:00:00');
INSERT INTO USERINFO (USERID, USERNAME, USERTYPE, USERPARENT, CONTACTPHONE)
  VALUES (2001, '赵经理', 3, 1001, '13900002001');
INSERT INTO USERINFO (USERID, USERNAME, USERTYPE, USERPARENT, CONTACTPHONE)
  VALUES (2002, '钱经理', 3, 1002, '13900002002');
INSERT INTO CLIENTVISIBLERIGHT (ID, CLIENTID, USERID) VALUES (1, 1002, 102);
INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, NAME) VALUES ('办公类别', '001', '电话拜访');
INSERT INTO OFFICELOGINFO (ID, USERID, CLIENTID, CREATETIME, PROCSTATE, LOGTYPE, SUBJECT)
  VALUES (1, 101, 1001, '2026-02-01 10:00:00', 0, '001', '回访甲公司');
INSERT INTO OFFICELOGINFO (ID, USERID, CLIENTID, CREATETIME, PROCSTATE, SUBJECT)
  VALUES (2, 101, NULL, '2026-02-02 10:00:00', 0, '整理资料');
INSERT INTO OFFICELOGINFO (ID, USERID, CLIENTID, CREATETIME, PROCSTATE, SUBJECT)
  VALUES (3, 102, 1003, '2026-02-03 10:00:00', 2, '拜访丙公司');
INSERT INTO CLIENTFOLLOWINFO (ID, CLIENTID, LSTUSERID, CURUSERID, HANDOVERTIME)
  VALUES (GEN_ID(GEN_CLIENTFOLLOWINFO, 1), 1001, -2, 101, '2026-01-05 09:00:00');
INSERT INTO CALLLOG (ID, CLIENT_ID, CALL_PHONE) VALUES (1, 1001, '01066660001');
)";

// Each test runs against a TestAccount filled with the kCompany rows. The helpers boil a
// procedure's answer or a table's state down to one line of text, so that a test can compare whole
// results at once and a failure shows them in full.
class Procedures : public ::testing::Test
{
protected:
    // A fatal failure inside fresh() counts for SetUp() too, and GoogleTest then skips the test
    // body, so tests need not check the account again.
    void SetUp() override { fresh(); }

    // A new account with the company's rows.
    void fresh()
    {
        // Assigning replaces the account of an earlier case. The new one is built before the old
        // one is destroyed, so both exist for a moment.
        holder = std::make_unique<TestAccount>();
        // The ASSERT macros return without a value, so fresh() has to stay void. They leave only
        // fresh() itself: a test that calls it in a loop goes on with its next statement.
        ASSERT_TRUE(account().ok()) << account().error().toStdString();
        // exec() answers an error text, empty when the whole script ran. The Chinese literals are
        // UTF-8 bytes and need fromUtf8 to reach the database as the right characters.
        ASSERT_EQ(account().exec(QString::fromUtf8(kCompany)), QString());
    }

    // Follows holder without a check, so it may be used only after fresh() has filled it.
    const TestAccount &account() const { return *holder; }

    // Runs a command and answers its outputs joined by "|".
    QString command(const QString &call) const
    {
        // A result code and a message become one text, as in "1|移交成功！". A code with an empty
        // message keeps its bar, "1|", while a procedure with a single output gives the bare
        // value.
        return account().call(QStringLiteral("EXECUTE PROCEDURE ") + call).join(QLatin1Char('|'));
    }

    // Gives one word per customer, such as "1001:102/20*" for owner 102 in department 20. The star
    // marks a set HANDOVERDATE. Without one the IIF yields a blank that TRIM removes, so words
    // stay separated by exactly one space.
    QString owners(const QString &ids) const
    {
        // The ids go into the IN list as text, and the order comes from CLIENTID, not from the
        // order in which they were passed.
        return account().rows(QStringLiteral(
                   "SELECT TRIM(CLIENTID || ':' || CREATEUSER || '/' || CLIENTDEPT || IIF(HANDOVERDATE IS NULL, ' ', '*')) "
                   "FROM CLIENTINFO WHERE CLIENTID IN (%1) ORDER BY CLIENTID").arg(ids))
            .join(QLatin1Char(' '));
    }

    // Gives one word per hand-over in the form customer:old owner/old department>new owner/new
    // department, for example "1001:101/10>102/20".
    QString followRows() const
    {
        // ID > 1 leaves out the row that kCompany inserts, which draws the generator's first value
        // in a new account. In SQL a NULL operand makes the whole concatenation NULL, hence the
        // COALESCE around LSTDEPTID. CURDEPTID has none, so a hand-over that left it empty would
        // show up as a mismatch.
        return account().rows(QStringLiteral(
                   "SELECT CLIENTID || ':' || LSTUSERID || '/' || COALESCE(LSTDEPTID, 0) || '>' || CURUSERID || '/' "
                   "|| CURDEPTID FROM CLIENTFOLLOWINFO WHERE ID > 1 ORDER BY CLIENTID, ID"))
            .join(QLatin1Char(' '));
    }

    // Owns the current account. It is a pointer so that fresh() can swap the account in the middle
    // of a test.
    std::unique_ptr<TestAccount> holder;
};

// Checks both effects of a successful hand-over: the new owner and department on the customer, and
// one follow row that keeps the previous ones.
TEST_F(Procedures, HandOverToAnEmployeeAndToThePools)
{
    // The first argument picks the receiver: 0 an employee, 1 a department's pool, 2 the company
    // pool. Owner -2 stands for a pool. With kind 0, department 0 means the employee's own, so 102
    // brings 20. With kind 1, department -2 keeps the customer's own, so 1001 stays in 10. An id
    // listed twice is moved once and gets one follow row.
    const struct { const char *name; const char *call; const char *owners; const char *follow; } cases[] = {
        {"one customer to an employee, his own department",
         "PR_HANDOVERCLIENTINFO(0, '1001', 102, 0)",
         "1001:102/20* 1002:101/10 1003:-2/-2", "1001:101/10>102/20"},
        {"several customers to an employee of a named department",
         "PR_HANDOVERCLIENTINFO(0, '1001, 1002', 103, 10)",
         "1001:103/10* 1002:103/10* 1003:-2/-2", "1001:101/10>103/10 1002:101/10>103/10"},
        {"to the department pool as the public-pool job sends it",
         "PR_HANDOVERCLIENTINFO(1, '1001,1002', -2, -2)",
         "1001:-2/10* 1002:-2/10* 1003:-2/-2", "1001:101/10>-2/10 1002:101/10>-2/10"},
        {"to a named department's pool",
         "PR_HANDOVERCLIENTINFO(1, '1002', -2, 20)",
         "1001:101/10 1002:-2/20* 1003:-2/-2", "1002:101/10>-2/20"},
        {"to the company pool, an id listed twice",
         "PR_HANDOVERCLIENTINFO(2, '1001,1002,1001', 0, 0)",
         "1001:-2/-2* 1002:-2/-2* 1003:-2/-2", "1001:101/10>-2/-2 1002:101/10>-2/-2"},
        {"from the company pool to an employee",
         "PR_HANDOVERCLIENTINFO(0, '1003', 101, 10)",
         "1001:101/10 1002:101/10 1003:101/10*", "1003:-2/-2>101/10"},
    };
    // A hand-over changes owners for good, so each case needs the original company again for its
    // expected texts to hold.
    for (const auto &c : cases) {
        fresh();
        EXPECT_EQ(command(QString::fromUtf8(c.call)), QStringLiteral("1|移交成功！")) << c.name;
        // All three customers are read, not just those in the call, so that a customer moved by
        // mistake is noticed. Customers not listed must keep their owner and carry no star.
        EXPECT_EQ(owners(QStringLiteral("1001,1002,1003")), QString::fromUtf8(c.owners)) << c.name;
        // The left side of ">" must be the owner before the move. From the company pool that is
        // "-2/-2", as in "1003:-2/-2>101/10".
        EXPECT_EQ(followRows(), QString::fromUtf8(c.follow)) << c.name;
    }
}

// A refusal answers 0 with a message and must leave customers and follow rows as they were.
// Because of that, the cases can share one account.
TEST_F(Procedures, HandOverRefusesWithoutChangingAnything)
{
    // The list is checked as a whole before anything moves: in '1001,9999' the known 1001 stays
    // put because 9999 does not exist. An entry that is not a number is quoted back in the message
    // instead of becoming part of a statement. A list of blanks and commas counts as empty.
    // Contact 2001 is a USERINFO row too, but its USERTYPE 3 rules it out as a receiver.
    const struct { const char *name; const char *call; const char *message; } cases[] = {
        {"unknown kind", "PR_HANDOVERCLIENTINFO(5, '1001', 102, 20)", "无效的移交方式！"},
        {"unknown customer among known ones", "PR_HANDOVERCLIENTINFO(2, '1001,9999', -2, -2)", "客户不存在：9999"},
        {"text pasted into the list", "PR_HANDOVERCLIENTINFO(2, '1001) OR (1=1', -2, -2)", "无效的客户编号：1001) OR (1=1"},
        {"empty list", "PR_HANDOVERCLIENTINFO(2, ' , ', -2, -2)", "没有要移交的客户！"},
        {"receiver is a contact, not an employee", "PR_HANDOVERCLIENTINFO(0, '1001', 2001, 0)", "接收客户的员工不存在！"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(command(QString::fromUtf8(c.call)), QStringLiteral("0|") + QString::fromUtf8(c.message)) << c.name;
        // No star may appear either, so a refused call must not even set HANDOVERDATE.
        EXPECT_EQ(owners(QStringLiteral("1001,1002,1003")), QStringLiteral("1001:101/10 1002:101/10 1003:-2/-2")) << c.name;
        // followRows() skips the seeded row, so an empty text means that no hand-over was
        // recorded.
        EXPECT_EQ(followRows(), QString()) << c.name;
    }
}

// Despite its name, PR_CHECKDATABEFOREDEL also deletes the records once its checks pass, so the
// row counts are compared after refusals and after successes.
TEST_F(Procedures, DeleteIsRefusedForDependentRecordsAndAllowedWithout)
{
    // RDB$DATABASE is Firebird's one-row system table, which lets three independent counts come
    // back as a single value: customers/users/grants.
    const QString counts = QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM CLIENTINFO) || '/' || (SELECT COUNT(*) FROM USERINFO) || '/' "
        "|| (SELECT COUNT(*) FROM CLIENTVISIBLERIGHT) FROM RDB$DATABASE");
    // kCompany inserts five USERINFO rows, three employees and two contacts. The sixth is already
    // there in a new account.
    EXPECT_EQ(account().value(counts), QStringLiteral("3/6/1"));
    // One refused record holds back the whole list: 1002 can be deleted alone, but not together
    // with 1001. Employee 101 is an operator and has office logs as well, and the answer names the
    // operator, so that check has precedence. The table name is accepted in lower case.
    const struct { const char *name; const char *call; const char *answer; } refused[] = {
        {"customer with office logs", "PR_CHECKDATABEFOREDEL('1001', 'CLIENTINFO')", "0|客户“甲公司”存在联系记录，不能删除！"},
        {"a deletable customer listed with a refused one", "PR_CHECKDATABEFOREDEL('1002,1001', 'clientinfo')",
         "0|客户“甲公司”存在联系记录，不能删除！"},
        {"operator", "PR_CHECKDATABEFOREDEL('101', 'USERINFO')", "0|员工“张三”是系统操作员，不能删除！"},
        {"employee with office logs", "PR_CHECKDATABEFOREDEL('102', 'USERINFO')", "0|员工“李四”存在办公日志，不能删除！"},
        {"unknown id", "PR_CHECKDATABEFOREDEL('4711', 'CLIENTINFO')", "0|客户不存在：4711"},
        {"not an id", "PR_CHECKDATABEFOREDEL('1002;DELETE', 'CLIENTINFO')", "0|无效的编号：1002;DELETE"},
        {"other table", "PR_CHECKDATABEFOREDEL('1', 'DEPTINFO')", "0|不支持删除该表的数据：DEPTINFO"},
        {"nothing listed", "PR_CHECKDATABEFOREDEL('', 'CLIENTINFO')", "0|没有要删除的记录！"},
    };
    for (const auto &c : refused) {
        EXPECT_EQ(command(QString::fromUtf8(c.call)), QString::fromUtf8(c.answer)) << c.name;
        // Checked after each refusal, so a partial deletion is pinned to the case that caused it.
        EXPECT_EQ(account().value(counts), QStringLiteral("3/6/1")) << c.name;
    }

    // A customer without records goes with its contacts and grants; an
    // employee without records goes too.
    EXPECT_EQ(command(QStringLiteral("PR_CHECKDATABEFOREDEL('1002', 'CLIENTINFO')")), QStringLiteral("1|删除成功！"));
    // 103 can go because no office log names this employee and OPERINFO has no row for them,
    // unlike 101 and 102.
    EXPECT_EQ(command(QStringLiteral("PR_CHECKDATABEFOREDEL('103', 'USERINFO')")), QStringLiteral("1|删除成功！"));
    // Customer 1002 takes contact 2002 and the one grant along, and employee 103 is the other
    // user: 3-1 customers, 6-2 users and 1-1 grants.
    EXPECT_EQ(account().value(counts), QStringLiteral("2/4/0"));
    // The totals alone would also fit if two other users had gone, so the two expected ones are
    // looked up by id.
    EXPECT_EQ(account().value(QStringLiteral("SELECT COUNT(*) FROM USERINFO WHERE USERID IN (103, 2002)")), QStringLiteral("0"));
}

// Deleting a record by any statement takes its detail rows with it and
// leaves the details of the record beside it.
TEST_F(Procedures, ARecordsDetailRowsGoWithIt)
{
    // Plans and summaries share WORKDETAILINFO and may carry the same id, so WORKTYPE tells their
    // items apart: 0 belongs to a plan, 1 to a summary. The seeds use one WORKID with both types
    // to show that deleting plan 901 spares the item of a summary 901, and the other way round.
    const struct {
        const char *pair;
        // Record ids start at 901 to stay clear of the company's rows and of rows that a new
        // account brings along.
        const char *seed;     // the record 901 and 902, each with detail rows
        const char *remove;   // deletes record 901
        // Where several detail tables are read together, a letter before the id names the table a
        // row came from. A filter such as ID > 900 keeps out rows that the seed did not insert.
        const char *details;  // the detail rows' owners, one row each
    } pairs[] = {
        {"office log and problems",
         "INSERT INTO OFFICELOGINFO (ID, USERID) VALUES (901, 101);"
         "INSERT INTO OFFICELOGINFO (ID, USERID) VALUES (902, 101);"
         "INSERT INTO OFFICEPROBLEM (ID, OFFICEID, PROBLEM) VALUES (1, 901, 'a');"
         "INSERT INTO OFFICEPROBLEM (ID, OFFICEID, PROBLEM) VALUES (2, 901, 'b');"
         "INSERT INTO OFFICEPROBLEM (ID, OFFICEID, PROBLEM) VALUES (3, 902, 'c');",
         "DELETE FROM OFFICELOGINFO WHERE ID = 901;",
         "SELECT OFFICEID FROM OFFICEPROBLEM ORDER BY ID"},
        {"work plan and items",
         "INSERT INTO WORKPLANINFO (ID, USERID, PLANTYPE, PLANSUBJECT) VALUES (901, 101, 1, 'a');"
         "INSERT INTO WORKPLANINFO (ID, USERID, PLANTYPE, PLANSUBJECT) VALUES (902, 101, 1, 'b');"
         "INSERT INTO WORKDETAILINFO (ID, WORKID, WORKTYPE, DETAILCONTEXT) VALUES (1, 901, 0, 'a');"
         "INSERT INTO WORKDETAILINFO (ID, WORKID, WORKTYPE, DETAILCONTEXT) VALUES (2, 901, 1, 'a summary''s');"
         "INSERT INTO WORKDETAILINFO (ID, WORKID, WORKTYPE, DETAILCONTEXT) VALUES (3, 902, 0, 'c');"
         "INSERT INTO WORKDETAILINFOOLD (ID, WORKID, WORKTYPE, DETAILCONTEXT) VALUES (4, 901, 0, 'd');",
         "DELETE FROM WORKPLANINFO WHERE ID = 901;",
         "SELECT WORKID || '/' || WORKTYPE FROM WORKDETAILINFO ORDER BY ID"},
        {"work summary and items",
         "INSERT INTO WORKSUMMARYINFO (ID, USERID, SUMMTYPE, SUMMSUBJECT) VALUES (901, 101, 1, 'a');"
         "INSERT INTO WORKDETAILINFO (ID, WORKID, WORKTYPE, DETAILCONTEXT) VALUES (1, 901, 1, 'a');"
         "INSERT INTO WORKDETAILINFO (ID, WORKID, WORKTYPE, DETAILCONTEXT) VALUES (2, 901, 0, 'a plan''s');",
         "DELETE FROM WORKSUMMARYINFO WHERE ID = 901;",
         "SELECT WORKID || '/' || WORKTYPE FROM WORKDETAILINFO ORDER BY ID"},
        {"document and files",
         "INSERT INTO DOCMGRINFO (ID, DOCTYPE, DOCSUBJECT) VALUES (901, '01', 'a');"
         "INSERT INTO DOCMGRINFO (ID, DOCTYPE, DOCSUBJECT) VALUES (902, '01', 'b');"
         "INSERT INTO DOCDETAILINFO (ID, DOCID, DOCNAME) VALUES (1, 901, 'a');"
         "INSERT INTO DOCDETAILINFO (ID, DOCID, DOCNAME) VALUES (2, 902, 'b');",
         "DELETE FROM DOCMGRINFO WHERE ID = 901;",
         "SELECT DOCID FROM DOCDETAILINFO ORDER BY ID"},
        {"knowledge, its details and learned marks",
         "INSERT INTO THESAURUSINFO (ID, QUESTION) VALUES (901, 'a');"
         "INSERT INTO THESAURUSINFO (ID, QUESTION) VALUES (902, 'b');"
         "INSERT INTO THEDETAIL (ID, THID) VALUES (1, 901);"
         "INSERT INTO THEDETAIL (ID, THID) VALUES (2, 902);"
         "INSERT INTO THESLEARN (USERID, THID, ISLEARN) VALUES (101, 901, 1);",
         "DELETE FROM THESAURUSINFO WHERE ID = 901;",
         "SELECT 'D' || THID FROM THEDETAIL UNION ALL SELECT 'L' || THID FROM THESLEARN"},
        {"bug, its details, owners and steps",
         "INSERT INTO BUGINFO (BUGID) VALUES (901);"
         "INSERT INTO BUGINFO (BUGID) VALUES (902);"
         "INSERT INTO BUGDETAIL (ID, DETAILID) VALUES (1, 901);"
         "INSERT INTO BUGOWN (ID, BUGID, USERID) VALUES (1, 901, 101);"
         "INSERT INTO BUGFLOW (ID, BUGID) VALUES (1, 901);"
         "INSERT INTO BUGFLOW (ID, BUGID) VALUES (2, 902);",
         "DELETE FROM BUGINFO WHERE BUGID = 901;",
         "SELECT 'D' || DETAILID FROM BUGDETAIL UNION ALL SELECT 'O' || BUGID FROM BUGOWN "
         "UNION ALL SELECT 'F' || BUGID FROM BUGFLOW"},
        {"suggestion, its owners, steps and votes",
         "INSERT INTO SUGGESTINFO (ID) VALUES (901);"
         "INSERT INTO SUGGESTINFO (ID) VALUES (902);"
         "INSERT INTO SUGOWN (ID, SUGID, USERID) VALUES (1, 901, 101);"
         "INSERT INTO SUGFLOW (ID, SUGID) VALUES (1, 901);"
         "INSERT INTO SUGGVOTE (SUGID, USERID, VOTESTATE) VALUES (901, 101, 1);"
         "INSERT INTO SUGGVOTE (SUGID, USERID, VOTESTATE) VALUES (902, 101, 1);",
         "DELETE FROM SUGGESTINFO WHERE ID = 901;",
         "SELECT 'O' || SUGID FROM SUGOWN UNION ALL SELECT 'F' || SUGID FROM SUGFLOW "
         "UNION ALL SELECT 'V' || SUGID FROM SUGGVOTE"},
        {"short message and receivers",
         "INSERT INTO SMSINFO (ID, SENDUSER) VALUES (901, 101);"
         "INSERT INTO SMSINFO (ID, SENDUSER) VALUES (902, 101);"
         "INSERT INTO SMSRECVINFO (ID, SMSID, RECVUSER) VALUES (1, 901, 102);"
         "INSERT INTO SMSRECVINFO (ID, SMSID, RECVUSER) VALUES (2, 902, 102);",
         "DELETE FROM SMSINFO WHERE ID = 901;",
         "SELECT SMSID FROM SMSRECVINFO ORDER BY ID"},
        {"import scheme and fields",
         "INSERT INTO IMPORTSCHEME (SCHEMEID) VALUES (901);"
         "INSERT INTO IMPORTSCHEME (SCHEMEID) VALUES (902);"
         "INSERT INTO IMPORTFIELD (ID, SCHEMEID, FIELDNAME) VALUES (1, 901, 'A');"
         "INSERT INTO IMPORTFIELD (ID, SCHEMEID, FIELDNAME) VALUES (2, 902, 'B');",
         "DELETE FROM IMPORTSCHEME WHERE SCHEMEID = 901;",
         "SELECT SCHEMEID FROM IMPORTFIELD ORDER BY ID"},
        {"approval flow, its steps and people",
         "INSERT INTO FLOWINFO (ID) VALUES (901);"
         "INSERT INTO FLOWINFO (ID) VALUES (902);"
         "INSERT INTO FLOWPHASE (ID, FLOWID) VALUES (901, 901);"
         "INSERT INTO FLOWPHASE (ID, FLOWID) VALUES (902, 902);"
         "INSERT INTO USERFLOWPHASE (ID, FLOWID, USERID) VALUES (901, 901, 101);",
         "DELETE FROM FLOWINFO WHERE ID = 901;",
         "SELECT 'P' || FLOWID FROM FLOWPHASE WHERE ID > 900 UNION ALL "
         "SELECT 'U' || FLOWID FROM USERFLOWPHASE WHERE ID > 900"},
        {"employee, education and languages",
         "INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERTYPE) VALUES (901, 'E901', 'x', 1);"
         "INSERT INTO EDUCATIONWORKINFO (ID, USERID) VALUES (901, 901);"
         "INSERT INTO EDUCATIONWORKINFO (ID, USERID) VALUES (902, 101);"
         "INSERT INTO FOREIGNLANGLEVEL (ID, USERID, LANGUAGETYPE) VALUES (901, 901, '英语');",
         "DELETE FROM USERINFO WHERE USERID = 901;",
         "SELECT 'E' || USERID FROM EDUCATIONWORKINFO WHERE ID > 900 UNION ALL "
         "SELECT 'L' || USERID FROM FOREIGNLANGLEVEL WHERE ID > 900"},
    };
    // Matched to pairs by position, so both lists must be extended at the same place. "901/1
    // 902/0" means that plan 901 lost its own item but not the summary's. "F902" means that
    // BUGDETAIL and BUGOWN are empty and only the step of bug 902 is left.
    const char *expected[] = {"902", "901/1 902/0", "901/0", "902", "D902", "F902", "V902", "902", "902", "P902",
                              "E101"};
    int i = 0;
    for (const auto &c : pairs) {
        // Adds the pair's name to every failure in this round, which saves repeating it in each
        // check.
        SCOPED_TRACE(c.pair);
        // Each pair gets its own account because the seeds reuse ids: both the plan and the
        // summary insert items 1 and 2. Inside the loop this variable hides the fixture's fresh().
        TestAccount fresh;
        // Here the assertions stand in the test body itself, so a failure ends the whole test and
        // not just this round.
        ASSERT_TRUE(fresh.ok()) << fresh.error().toStdString();
        ASSERT_EQ(fresh.exec(QString::fromUtf8(kCompany)), QString());
        // Advances once per round. No path continues the loop without passing here, so the index
        // cannot drift from the pair.
        const char *left = expected[i++];
        // Seed and removal use EXPECT, so an SQL error is reported and the remaining checks and
        // pairs still run.
        EXPECT_EQ(fresh.exec(QString::fromUtf8(c.seed)), QString());
        EXPECT_EQ(fresh.exec(QString::fromUtf8(c.remove)), QString());
        // What is left must be exactly the other record's rows: a missing cascade adds a word, one
        // that reaches too far drops a word.
        EXPECT_EQ(fresh.rows(QString::fromUtf8(c.details)).join(QLatin1Char(' ')), QString::fromUtf8(left));
    }
}

// The first argument is the customer to dissolve, the second the one that takes over its records.
TEST_F(Procedures, MergeMovesTheDependentRecords)
{
    // Merges into a pool customer, 1003, which already has office log 3, so that moved and
    // existing records meet there.
    EXPECT_EQ(command(QStringLiteral("PR_MERGERCLIENTINFO(1001, 1003)")), QStringLiteral("1|合并成功！"));
    EXPECT_EQ(account().value(QStringLiteral("SELECT COUNT(*) FROM CLIENTINFO WHERE CLIENTID = 1001")), QStringLiteral("0"));
    // Log 1, contact 2001, the follow row and the call move from 1001 to 1003. Log 3 was there
    // before, and contact 2002 stays with 1002. Log 2 belongs to no customer and would give a NULL
    // text, so it is filtered out.
    EXPECT_EQ(account().rows(QStringLiteral(
                  "SELECT 'log ' || ID || ':' || CLIENTID FROM OFFICELOGINFO WHERE CLIENTID IS NOT NULL "
                  "UNION ALL SELECT 'contact ' || USERID || ':' || USERPARENT FROM USERINFO WHERE USERTYPE = 3 "
                  "UNION ALL SELECT 'follow ' || CLIENTID FROM CLIENTFOLLOWINFO "
                  "UNION ALL SELECT 'call ' || CLIENT_ID FROM CALLLOG")),
              (QStringList{QStringLiteral("log 1:1003"), QStringLiteral("log 3:1003"),
                           QStringLiteral("contact 2001:1003"), QStringLiteral("contact 2002:1002"),
                           QStringLiteral("follow 1003"), QStringLiteral("call 1003")}));

    // Relies on the merge above: 1001 is gone by now and serves as the missing source. These cases
    // therefore have to stay behind it.
    const struct { const char *name; const char *call; } refused[] = {
        {"into itself", "PR_MERGERCLIENTINFO(1002, 1002)"},
        {"missing source", "PR_MERGERCLIENTINFO(1001, 1002)"},
        {"missing target", "PR_MERGERCLIENTINFO(1002, 4711)"},
        {"no ids", "PR_MERGERCLIENTINFO(NULL, 1002)"},
    };
    for (const auto &c : refused) {
        // Only the refusal code is fixed here, the wording of the message is left open.
        EXPECT_TRUE(command(QString::fromUtf8(c.call)).startsWith(QStringLiteral("0|"))) << c.name;
        // Two customers, 1002 and 1003, remain after the merge. Merging 1002 into itself or into
        // an unknown target must not delete it.
        EXPECT_EQ(account().value(QStringLiteral("SELECT COUNT(*) FROM CLIENTINFO")), QStringLiteral("2")) << c.name;
    }
}

// The numbers must follow each other within one account, so the order of these calls matters.
TEST_F(Procedures, NextNumberCountsUpWithTheDay)
{
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    // A number is the day as yyyyMMdd plus a six-digit counter: on 2 March 2026 the first would be
    // 20260302000001.
    EXPECT_EQ(command(QStringLiteral("PR_GETNUM(1)")), day + QStringLiteral("000001"));
    // The counter is stored by the call itself, so a repeated call never answers the same number.
    EXPECT_EQ(command(QStringLiteral("PR_GETNUM(1)")), day + QStringLiteral("000002"));
    // A kind without a number series yields an empty answer, not an error text.
    EXPECT_EQ(command(QStringLiteral("PR_GETNUM(2)")), QString());
}

// The fragment is SQL text starting with "And" that the caller appends to the query. It has to act
// as one unit, whatever operators it contains.
TEST_F(Procedures, CustomerQueryTakesTheFragmentAsOneCondition)
{
    // The fragment sits inside an SQL string literal, so quotes within it are written twice. EMAIL
    // is empty for all three customers and would turn each row into NULL without its COALESCE.
    const QString columns = QStringLiteral(
        "SELECT CLIENTID || ' ' || USERNAME || ' ' || DEPTNAME || ' ' || COALESCE(EMAIL, '-') FROM PR_QUERY_CLIENTINFO('%1')");
    // Empty and blank fragments both mean no condition. Two customers are 意向客户 and two belong to
    // 101, but only 1001 is both. In the last case nobody belongs to 102, so the row comes from
    // the second half of the OR. Customer 1003 has owner and department -2 and shows the pool's
    // name for both.
    const struct { const char *name; const char *where; QStringList rows; } cases[] = {
        {"empty", "", {QStringLiteral("1001 张三 销售部 -"), QStringLiteral("1002 张三 销售部 -"),
                       QStringLiteral("1003 公海客户 公海客户 -")}},
        {"blank", "   ", {QStringLiteral("1001 张三 销售部 -"), QStringLiteral("1002 张三 销售部 -"),
                          QStringLiteral("1003 公海客户 公海客户 -")}},
        {"restrictive", " And C.CLIENTSTATE = ''意向客户'' And C.CREATEUSER = 101",
         {QStringLiteral("1001 张三 销售部 -")}},
        {"an OR inside", " And ((C.CREATEUSER = 102) Or C.ClientID In (-1,1003))",
         {QStringLiteral("1003 公海客户 公海客户 -")}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(account().rows(columns.arg(QString::fromUtf8(c.where))), c.rows) << c.name;

    // A long e-mail address comes back whole.
    const QString email = QStringLiteral("a.very.long.mailbox.name.for.tests@example-mail.cn");
    // Pins the length that this check depends on, so that an edit of the address cannot quietly
    // make it too short to show a cut-off value.
    ASSERT_EQ(email.size(), 50);
    ASSERT_EQ(account().exec(QStringLiteral("UPDATE CLIENTINFO SET EMAIL = '%1' WHERE CLIENTID = 1002;").arg(email)), QString());
    // The result must equal the stored text in full, so the procedure's output column has to be
    // wide enough for it.
    EXPECT_EQ(account().value(QStringLiteral("SELECT EMAIL FROM PR_QUERY_CLIENTINFO(' And C.CLIENTID = 1002')")), email);
}

// A customer with an owner but no department must not be labelled as a pool customer: the
// department name stays NULL and the owner's name still appears.
TEST_F(Procedures, CustomerQueryReturnsTheCardsColumnsAndNamesOnlyThePoolAsPool)
{
    // Sets one NULL time and a NULL department next to filled columns, so that the query has to
    // pass both kinds through.
    ASSERT_EQ(account().exec(QStringLiteral(
                  "UPDATE CLIENTINFO SET CLIENTFINISH = '有力客户倡议-50%', OTHERINFO = '转介绍', "
                  "LASTLINKTIME = '2026-05-02 15:00:00', NEXTLINKTIME = NULL, CLIENTDEPT = NULL WHERE CLIENTID = 1001;")),
              QString());
    // Joining a timestamp to text makes Firebird write it with four decimals, hence
    // "15:00:00.0000". The COALESCE shows a missing value as the word NULL, which would otherwise
    // swallow the whole line.
    EXPECT_EQ(account().value(QStringLiteral(
                  "SELECT CLIENTFINISH || '|' || OTHERINFO || '|' || LASTLINKTIME || '|' || COALESCE(NEXTLINKTIME, 'NULL') || '|' || "
                  "USERNAME || '|' || COALESCE(DEPTNAME, 'NULL') FROM PR_QUERY_CLIENTINFO(' And C.CLIENTID = 1001')")),
              QStringLiteral("有力客户倡议-50%|转介绍|2026-05-02 15:00:00.0000|NULL|张三|NULL"));
}

// Shows both sides of the fragment check: what is harmless inside literals must pass, and what
// would change the structure of the surrounding query must raise an error.
TEST_F(Procedures, AFragmentThatCouldLeaveItsParenthesesIsRefused)
{
    // Puts a quote, brackets, a semicolon and dashes into one name, so a single lookup exercises
    // all the characters that the check has to ignore within a literal.
    ASSERT_EQ(account().exec(QStringLiteral("UPDATE CLIENTINFO SET CLIENTNAME = 'O''Neil (北京); --公司' WHERE CLIENTID = 1002;")),
              QString());
    // Brackets, quotes, dashes and semicolons inside literals are the fragment's own.
    const QString ids = QStringLiteral("SELECT CLIENTID FROM PR_QUERY_CLIENTINFO('%1')");
    // The quotes are doubled twice. ''O''''Neil in this statement is 'O''Neil in the fragment, and
    // that is the value O'Neil in the table.
    EXPECT_EQ(account().rows(ids.arg(QStringLiteral(" And C.CLIENTNAME = ''O''''Neil (北京); --公司''"))),
              QStringList{QStringLiteral("1002")});
    // The bracket within the pattern must not count as closing the group. 1002 matches through the
    // bracket in its name and 1001 through the OR. arg() does not scan inserted text again, so the
    // percent signs stay as they are.
    EXPECT_EQ(account().rows(ids.arg(QStringLiteral(" And (C.CLIENTNAME Like ''%)%'' Or C.CLIENTID = 1001)"))),
              (QStringList{QStringLiteral("1001"), QStringLiteral("1002")}));
    // Double quotes delimit a name, not a literal, and are allowed as well.
    EXPECT_EQ(account().rows(ids.arg(QStringLiteral(" And \"C\".CLIENTID = 1003"))), QStringList{QStringLiteral("1003")});

    // The first fragment has as many opening as closing brackets, so comparing totals would let it
    // pass. Read from the left, it closes a bracket before it has opened one, and that is what
    // must be refused. Comments are refused even where the brackets balance.
    const struct { const char *name; const char *where; } refused[] = {
        {"closes the bracket and opens its own", " And C.CREATEUSER = 102) Or (1 = 1"},
        {"bracket left open", " And (C.CREATEUSER = 102"},
        {"literal left open", " And C.CLIENTNAME = ''甲公司"},
        {"line comment", " And C.CREATEUSER = 102 --"},
        {"block comment", " And C.CREATEUSER = 102 /* */"},
        {"second statement", " And 1 = 1; DELETE FROM CLIENTINFO"},
    };
    for (const auto &c : refused) {
        // rows() reports a failed statement as a single row that starts with "ERROR: ".
        const QStringList answer = account().rows(ids.arg(QString::fromUtf8(c.where)));
        // Fatal, because first() must not be called on an empty list.
        ASSERT_EQ(answer.size(), 1) << c.name;
        // The message is checked along with the prefix: a plain syntax error from the database
        // would also start with "ERROR: ", but would not show that the procedure itself had
        // refused the fragment.
        EXPECT_TRUE(answer.first().startsWith(QStringLiteral("ERROR: ")) && answer.first().contains(QStringLiteral("查询条件无效")))
            << c.name << ": " << answer.first().toStdString();
    }
    // The other procedures that take a fragment refuse it the same way.
    for (const char *select : {"SELECT COUNT(*) FROM PR_QUERY_OFFICELOGINFO(' and O.USERID = 0) Or (1 = 1')",
                               "SELECT COUNT(*) FROM PR_PLAT(0, 101, 0, ' And 1 = 0) Or (1 = 1', 0)"}) {
        // Both fragments close a bracket early and reopen one. value() carries the error text
        // here, so no separate error call is needed.
        EXPECT_TRUE(account().value(QString::fromUtf8(select)).contains(QStringLiteral("查询条件无效"))) << select;
    }
    // The case with a second statement must not have deleted anything.
    EXPECT_EQ(account().value(QStringLiteral("SELECT COUNT(*) FROM CLIENTINFO")), QStringLiteral("3"));
}

// Checks the names that the query adds to each log, and that fragments may filter on columns of
// the log, its employee and its customer.
TEST_F(Procedures, OfficeLogsForTheToDoPanel)
{
    // A log without a customer or a kind shows "-" for it. ALOGTYPE, ALOGOPTION and ALOGSTATE are
    // joined without a separator, so "000" is three columns.
    const QString select = QStringLiteral(
        "SELECT ID || ' ' || USERNAME || ' ' || DEPTID || ' ' || COALESCE(CLIENTNAME, '-') || ' ' "
        "|| COALESCE(LOGTYPENAME, '-') || ' ' || ALOGTYPE || ALOGOPTION || ALOGSTATE || ' ' || ALOGCOLOR "
        "FROM PR_QUERY_OFFICELOGINFO('%1')");
    // The kind's name is looked up in CLASSIFYINFO: log 1 has code 001 and shows 电话拜访. In the
    // second case 101 owns open logs 1 and 2, and the start date of 2 February leaves log 2. In
    // the third the OR takes log 1 by its kind and log 3 by its customer.
    const struct { const char *name; const char *where; QStringList rows; } cases[] = {
        {"everything", "", {QStringLiteral("1 张三 10 甲公司 电话拜访 000 15780518"),
                            QStringLiteral("2 张三 10 - - 000 15780518"),
                            QStringLiteral("3 李四 20 丙公司 - 000 15780518")}},
        {"the panel's own open logs",
         " and O.USERID = 101 and PROCSTATE = 0 and CREATETIME >= ''2026-02-02 00:00:00'' and USERSTATE = 1 and DeptID = 10",
         {QStringLiteral("2 张三 10 - - 000 15780518")}},
        {"by kind and customer", " and LOGTYPE = ''001'' or CLIENTNAME = ''丙公司''",
         {QStringLiteral("1 张三 10 甲公司 电话拜访 000 15780518"), QStringLiteral("3 李四 20 丙公司 - 000 15780518")}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(account().rows(select.arg(QString::fromUtf8(c.where))), c.rows) << c.name;
}

// The answer says what kind of party a number belongs to, with the ids and names of everyone it
// leads to.
TEST_F(Procedures, CallerLookup)
{
    // Columns that do not apply to the kind of caller are NULL, so each is replaced by 0 or an
    // empty text to keep the line readable.
    const QString select = QStringLiteral(
        "SELECT LINK_TYPE || '|' || COALESCE(CLIENT_ID, 0) || '|' || COALESCE(CLIENT_NAME, '') || '|' "
        "|| COALESCE(LINKMAN_ID, 0) || '|' || COALESCE(LINKMAN_NAME, '') || '|' || COALESCE(MEMBER_ID, 0) || '|' "
        "|| COALESCE(USER_ID, 0) || '|' || COALESCE(USER_NAME, '') FROM PR_QUERY_CALLPHONE('%1')");
    // LINK_TYPE is 1 for a customer, 2 for a contact and 3 for an employee. A contact also leads
    // to its customer, so 2001 brings 1001 along. For an employee MEMBER_ID and USER_ID are the
    // same id. Blanks around the number are ignored. An unknown or empty number gives no row at
    // all.
    const struct { const char *name; const char *phone; QStringList rows; } cases[] = {
        {"customer's telephone", "01066660001", {QStringLiteral("1|1001|甲公司|0||0|0|")}},
        {"customer's fax", " 01066660002 ", {QStringLiteral("1|1002|乙公司|0||0|0|")}},
        {"contact's mobile", "13900002001", {QStringLiteral("2|1001|甲公司|2001|赵经理|0|0|")}},
        {"employee's mobile", "13800000101", {QStringLiteral("3|0||0||101|101|张三")}},
        {"employee's home phone", "02188880102", {QStringLiteral("3|0||0||102|102|李四")}},
        {"nobody's number", "4008001234", {}},
        {"empty number", "", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(account().rows(select.arg(QString::fromUtf8(c.phone))), c.rows) << c.name;

    // A number that a contact and an employee share names both, as an employee.
    ASSERT_EQ(account().exec(QStringLiteral("UPDATE USERINFO SET CONTACTPHONE = '13800000101' WHERE USERID = 2002;")), QString());
    // The two matches come back as one row, not two: LINK_TYPE 3 takes precedence, while the
    // contact 2002 and its customer 1002 stay filled in.
    EXPECT_EQ(account().rows(select.arg(QStringLiteral("13800000101"))),
              QStringList{QStringLiteral("3|1002|乙公司|2002|钱经理|101|101|张三")});
}

// With flag 0 the customer counts cover the given employee's own customers, with flag 1 those of
// the given department.
TEST_F(Procedures, DashboardCountsStayWithinTheEmployee)
{
    // Both values go into one arg() call, which replaces the markers in a single pass, so text in
    // the fragment is never taken for a marker.
    const QString select = QStringLiteral(
        "SELECT PLATTYPE || ' ' || PLATNAME || ' ' || PLATNUM FROM PR_PLAT(0, %1, 0, '%2', 0)");
    // The message is unread for 101 and read for 102. Item 1 is visible to everyone, item 2 only
    // to department 20, and 102 both wrote them and works in that department.
    ASSERT_EQ(account().exec(QStringLiteral(
                  "INSERT INTO SMSINFO (ID, SENDUSER, CREATETIME, ISDELETE) VALUES (1, 102, '2026-03-01 08:00:00', 0);"
                  "INSERT INTO SMSRECVINFO (ID, SMSID, RECVUSER, ISREAD) VALUES (1, 1, 101, 0);"
                  "INSERT INTO SMSRECVINFO (ID, SMSID, RECVUSER, ISREAD) VALUES (2, 1, 102, 1);"
                  "INSERT INTO THESAURUSINFO (ID, CREATEUSER, VISIBLERIGHT) VALUES (1, 102, 0);"
                  "INSERT INTO THESAURUSINFO (ID, CREATEUSER, VISIBLERIGHT, VISIBLEDEPT) VALUES (2, 102, 1, 20);")),
              QString());
    // 101 has one unread message, the customers 1001 and 1002, of which only 1001 is 意向客户, and
    // sees one knowledge item.
    EXPECT_EQ(account().rows(select.arg(QStringLiteral("101"), QStringLiteral(" "))),
              (QStringList{QStringLiteral("1 未读消息 1"), QStringLiteral("2 意向客户 1"),
                           QStringLiteral("3 我的客户 2"), QStringLiteral("4 知识宝库 1")}));
    // An OR in the fragment cannot reach other employees' customers.
    EXPECT_EQ(account().rows(select.arg(QStringLiteral("101"), QStringLiteral(" And 1 = 0 Or 1 = 1"))),
              (QStringList{QStringLiteral("1 未读消息 1"), QStringLiteral("2 意向客户 1"),
                           QStringLiteral("3 我的客户 2"), QStringLiteral("4 知识宝库 1")}));
    // 102 owns no customers, yet every line still comes, with 0. The fragment narrows only the
    // customer counts and leaves messages and knowledge alone.
    EXPECT_EQ(account().rows(select.arg(QStringLiteral("102"), QStringLiteral(" And C.CLIENTSTATE = ''意向客户''"))),
              (QStringList{QStringLiteral("1 未读消息 0"), QStringLiteral("2 意向客户 0"),
                           QStringLiteral("3 我的客户 0"), QStringLiteral("4 知识宝库 2")}));
    // FLAG 1 counts the customers of the department, with and without a fragment; the pool's too.
    const QString byDepartment = QStringLiteral(
        "SELECT PLATTYPE || ' ' || PLATNUM FROM PR_PLAT(0, 102, %1, '%2', 1) WHERE PLATTYPE IN (2, 3)");
    const struct { const char *name; const char *dept; const char *where; QStringList rows; } departments[] = {
        {"department", "10", " ", {QStringLiteral("2 1"), QStringLiteral("3 2")}},
        {"department narrowed", "10", " And C.CLIENTSTATE = ''新建客户''", {QStringLiteral("2 0"), QStringLiteral("3 1")}},
        {"the company pool", "-2", "", {QStringLiteral("2 1"), QStringLiteral("3 1")}},
        {"no such department", "99", " And 1 = 1", {QStringLiteral("2 0"), QStringLiteral("3 0")}},
    };
    for (const auto &c : departments)
        EXPECT_EQ(account().rows(byDepartment.arg(QString::fromLatin1(c.dept), QString::fromUtf8(c.where))), c.rows) << c.name;
}

// The same customers are counted in three groupings, so the expected figures can be checked
// against each other.
TEST_F(Procedures, SalesChancesCountCustomersPerStage)
{
    // 1001 stays without a stage; 1002, 1004 and 1005 take stages of 101 and
    // 102; 1006 an unknown stage; the pool customer 1003 has no owner.
    ASSERT_EQ(account().exec(QStringLiteral(
                  "UPDATE CLIENTINFO SET CLIENTFINISH = '了解客户需求-20%' WHERE CLIENTID = 1002;"
                  "UPDATE CLIENTINFO SET CLIENTFINISH = '业务成交-100%' WHERE CLIENTID = 1003;"
                  "INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CABBR, CLIENTNAME, CREATEUSER, CLIENTDEPT, CLIENTFINISH) "
                  "VALUES (1004, 'N1004', 'A1004', '丁公司', 101, 10, '业务成交-100%');"
                  "INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CABBR, CLIENTNAME, CREATEUSER, CLIENTDEPT, CLIENTFINISH) "
                  "VALUES (1005, 'N1005', 'A1005', '戊公司', 102, 20, '买卖商务谈判-90%');"
                  "INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CABBR, CLIENTNAME, CREATEUSER, CLIENTDEPT, CLIENTFINISH) "
                  "VALUES (1006, 'N1006', 'A1006', '己公司', 101, 10, '其他');")),
              QString());
    // The seven stage counts are joined without separators, which stays readable because each is
    // below 10 here. Their order is 20, 30, 50, 60, 70, 90 and 100 percent, followed by the
    // customers without a known stage and the total.
    const QString select = QStringLiteral(
        "SELECT COALESCE(USERID, 0) || ' ' || COALESCE(USERNAME, '-') || ' ' || COALESCE(DEPTNAME, '-') || ' ' "
        "|| COALESCE(DEPTID, 0) || ' ' || TWENTYPERCENT || THIRTYPERCENT || FIFTYPERCENT || SIXTYPERCENT "
        "|| SEVENTYPERCENT || NINETYPERCENT || HURDENTPERCENT || ' ' || NOSTATE || ' ' || SUMCOUNT "
        "FROM PR_QUERY_SALECHANCE(%1, '%2')");
    // Type 1 groups by employee, 2 by department and 0 takes all. For 101, "1000001 2 4" is 1002
    // at 20%, 1004 at 100%, 1001 and 1006 without a known stage, four in all. Pool customer 1003
    // counts only under type 0, where it raises the last stage to 2 and helps the total to 6. With
    // no customers left, type 0 still gives a row of zeros, while type 1 gives none.
    const struct { const char *name; int type; const char *where; QStringList rows; } cases[] = {
        {"per employee", 1, "",
         {QStringLiteral("101 张三 销售部 10 1000001 2 4"), QStringLiteral("102 李四 市场部 20 0000010 0 1")}},
        {"one employee", 1, " and C.CREATEUSER=101 ", {QStringLiteral("101 张三 销售部 10 1000001 2 4")}},
        {"per department", 2, "", {QStringLiteral("0 - 销售部 10 1000001 2 4"), QStringLiteral("0 - 市场部 20 0000010 0 1")}},
        {"all customers", 0, "", {QStringLiteral("0 - - 0 1000012 2 6")}},
        {"all customers, none left", 0, " and C.CREATEUSER = 999", {QStringLiteral("0 - - 0 0000000 0 0")}},
        {"no employee left", 1, " and C.CREATEUSER = 999", {}},
        {"an owner who is no employee", 1, " and C.CLIENTID = 1003", {}},
    };
    // The type is filled in first and the fragment last, so nothing inside the fragment can be
    // replaced.
    for (const auto &c : cases)
        EXPECT_EQ(account().rows(select.arg(c.type).arg(QString::fromUtf8(c.where))), c.rows) << c.name;
}

TEST_F(Procedures, DelayApplicationPassesItsFlow)
{
    // A three-phase flow: 101 approves phases 1 and 3, 102 phase 2; customer
    // 1001 asks for 15 days in application 1, customer 1002 for 7 in application 2.
    ASSERT_EQ(account().exec(QStringLiteral(
                  "INSERT INTO FLOWINFO (ID, DATATYPE, FLOWNAME, PHASECOUNT, ISUSE) VALUES (1, 1, '归海延期', 3, 1);"
                  "INSERT INTO FLOWPHASE (ID, FLOWID, PHASENUM, PHASENAME, ISFINISH) VALUES (1, 1, 1, '部门审批', 0);"
                  "INSERT INTO FLOWPHASE (ID, FLOWID, PHASENUM, PHASENAME, ISFINISH) VALUES (2, 1, 2, '经理审批', 0);"
                  "INSERT INTO FLOWPHASE (ID, FLOWID, PHASENUM, PHASENAME, ISFINISH) VALUES (3, 1, 3, '总经理审批', 1);"
                  "INSERT INTO USERFLOWPHASE (ID, FLOWID, PHASENUM, USERID) VALUES (1, 1, 1, 101);"
                  "INSERT INTO USERFLOWPHASE (ID, FLOWID, PHASENUM, USERID) VALUES (2, 1, 2, 102);"
                  "INSERT INTO USERFLOWPHASE (ID, FLOWID, PHASENUM, USERID) VALUES (3, 1, 3, 101);"
                  "UPDATE CLIENTINFO SET GOSEADELAYDAYS = 5 WHERE CLIENTID = 1001;"
                  "INSERT INTO GOSEAAPPROVALINFO (ID, CLIENTID, APPLYUSERID, APPLYSTATE, CURPHASENUM, CURPHASENAME, APPLYDAYS) "
                  "VALUES (1, 1001, 101, 1, 0, '待审核', 15);"
                  "INSERT INTO GOSEAAPPROVALINFO (ID, CLIENTID, APPLYUSERID, APPLYSTATE, CURPHASENUM, CURPHASENAME, APPLYDAYS) "
                  "VALUES (2, 1002, 101, 1, 0, '待审核', 7);")),
              QString());
    // State, phase, phase name, acting operator, opinion, and the customer's delay days.
    const QString state = QStringLiteral(
        "SELECT APPLYSTATE || ' ' || CURPHASENUM || ' ' || CURPHASENAME || ' ' || COALESCE(CURPHASEUSERID, 0) "
        "|| ' ' || COALESCE(APPROVALIDEA, '-') || ' ' || IIF(CURPHASEDATE IS NULL, '?', 'd') || ' ' "
        "|| (SELECT COALESCE(GOSEADELAYDAYS, 0) FROM CLIENTINFO C WHERE C.CLIENTID = G.CLIENTID) "
        "FROM GOSEAAPPROVALINFO G WHERE ID = %1");
    // The steps build on each other and must keep their order. The third argument is the step: 1
    // submits, 2 approves, 3 voids, 4 takes back. The optional last two are the state and phase
    // that the caller last saw, and if either has changed since, the call is refused before other
    // checks. Approving goes to the next phase, here 1 to 3, and only its approver may do it. The
    // last phase sets state 2 and adds the days once: 5 + 15 = 20. Voiding sets state 3.
    const struct { const char *name; int id; const char *call; const char *answer; const char *state; } steps[] = {
        {"submit", 1, "PR_AFTERGOSEAAPPAPPLY(1, 1, 1, 101, '请延期')", "1|", "1 0 待审核 0 - ? 5"},
        {"submit again while pending", 1, "PR_AFTERGOSEAAPPAPPLY(1, 1, 1, 101, '再次提交')", "1|", "1 0 待审核 0 - ? 5"},
        {"phase 2 approver first", 1, "PR_AFTERGOSEAAPPAPPLY(1, 1, 2, 102, '同意')",
         "0|您不是“部门审批”环节的审批人！", "1 0 待审核 0 - ? 5"},
        {"phase 1", 1, "PR_AFTERGOSEAAPPAPPLY(1, 1, 2, 101, '部门同意')", "1|", "1 1 部门审批 101 部门同意 d 5"},
        {"approve from a view of phase 0", 1, "PR_AFTERGOSEAAPPAPPLY(1, 1, 2, 102, '同意', 1, 0)",
         "0|该申请已被他人处理，请刷新后重试！", "1 1 部门审批 101 部门同意 d 5"},
        {"void from a view before the approval", 1, "PR_AFTERGOSEAAPPAPPLY(1, 1, 3, 101, '不要了', 1, 0)",
         "0|该申请已被他人处理，请刷新后重试！", "1 1 部门审批 101 部门同意 d 5"},
        {"void after an approval", 1, "PR_AFTERGOSEAAPPAPPLY(1, 1, 3, 101, '不要了')",
         "0|申请已进入审批，不能作废！", "1 1 部门审批 101 部门同意 d 5"},
        {"phase 2 from a view of phase 1", 1, "PR_AFTERGOSEAAPPAPPLY(1, 1, 2, 102, '经理同意', 1, 1)", "1|",
         "1 2 经理审批 102 经理同意 d 5"},
        {"take back by someone else", 1, "PR_AFTERGOSEAAPPAPPLY(1, 1, 4, 103, '撤回')",
         "0|只有当前环节的审批人可以取消审批！", "1 2 经理审批 102 经理同意 d 5"},
        {"take back phase 2: phase 1 stands again", 1, "PR_AFTERGOSEAAPPAPPLY(1, 1, 4, 102, '撤回')", "1|",
         "1 1 部门审批 101 部门同意 d 5"},
        {"take back phase 1: back to the submission", 1, "PR_AFTERGOSEAAPPAPPLY(1, 1, 4, 101, '撤回')", "1|",
         "1 0 待审核 0 - ? 5"},
        {"nothing left to take back", 1, "PR_AFTERGOSEAAPPAPPLY(1, 1, 4, 101, '撤回')",
         "0|该申请没有可取消的审批！", "1 0 待审核 0 - ? 5"},
        {"phase 1 again", 1, "PR_AFTERGOSEAAPPAPPLY(1, 1, 2, 101, '同意')", "1|", "1 1 部门审批 101 同意 d 5"},
        {"phase 2 again", 1, "PR_AFTERGOSEAAPPAPPLY(1, 1, 2, 102, '同意')", "1|", "1 2 经理审批 102 同意 d 5"},
        {"last phase adds the days", 1, "PR_AFTERGOSEAAPPAPPLY(1, 1, 2, 101, '准')", "1|", "2 3 总经理审批 101 准 d 20"},
        {"take back from a view before the last phase", 1, "PR_AFTERGOSEAAPPAPPLY(1, 1, 4, 101, '撤回', 1, 2)",
         "0|该申请已被他人处理，请刷新后重试！", "2 3 总经理审批 101 准 d 20"},
        {"approve a finished application", 1, "PR_AFTERGOSEAAPPAPPLY(1, 1, 2, 101, '准')",
         "0|只能审批待审核的申请！", "2 3 总经理审批 101 准 d 20"},
        {"void a finished application", 1, "PR_AFTERGOSEAAPPAPPLY(1, 1, 3, 101, '作废')",
         "0|只能作废待审核的申请！", "2 3 总经理审批 101 准 d 20"},
        {"other data type", 1, "PR_AFTERGOSEAAPPAPPLY(1, 2, 1, 101, '')", "0|此命令只处理归海延期申请！",
         "2 3 总经理审批 101 准 d 20"},
        {"unknown step", 2, "PR_AFTERGOSEAAPPAPPLY(2, 1, 9, 101, '')", "0|无效的审批操作：9", "1 0 待审核 0 - ? 0"},
        {"submit the second", 2, "PR_AFTERGOSEAAPPAPPLY(2, 1, 1, 101, '请延期')", "1|", "1 0 待审核 0 - ? 0"},
        {"void shows who voided it and why", 2, "PR_AFTERGOSEAAPPAPPLY(2, 1, 3, 102, '重复申请')", "1|",
         "3 0 已作废 102 重复申请 d 0"},
        {"approve a voided application", 2, "PR_AFTERGOSEAAPPAPPLY(2, 1, 2, 101, '同意')",
         "0|只能审批待审核的申请！", "3 0 已作废 102 重复申请 d 0"},
        {"approve from a view before the void", 2, "PR_AFTERGOSEAAPPAPPLY(2, 1, 2, 101, '同意', 1, 0)",
         "0|该申请已被他人处理，请刷新后重试！", "3 0 已作废 102 重复申请 d 0"},
    };
    // All steps share the account from SetUp(), so a step that fails is likely to fail its
    // followers too. Eleven steps are answered with "1|", and the history read afterwards has the
    // same eleven rows.
    for (const auto &s : steps) {
        // Success has an empty message, hence the bare "1|". A refusal for a missing right names
        // the phase that is due, as in 部门审批.
        EXPECT_EQ(command(QString::fromUtf8(s.call)), QString::fromUtf8(s.answer)) << s.name;
        // Read after refusals as well, where the text must equal that of the step before. Taking
        // back phase 2 must bring back the approver and opinion of phase 1, not just its number.
        // The time is reduced to "d" for set and "?" for empty because its value differs from run
        // to run.
        EXPECT_EQ(account().value(state.arg(s.id)), QString::fromUtf8(s.state)) << s.name;
    }
    // Every step that was taken, and only those, is in the approval history.
    EXPECT_EQ(account().rows(QStringLiteral(
                  "SELECT DATAID || ' ' || PHASENUM || ' ' || PHASENAME || ' ' || WORKUSERID || ' ' || ISRETURN "
                  "|| ' ' || COALESCE(WORKOPINION, '-') FROM WORKPHASE WHERE DATATYPE = 1 ORDER BY ID")),
              (QStringList{QStringLiteral("1 0 提交申请 101 0 请延期"), QStringLiteral("1 0 提交申请 101 0 再次提交"),
                           QStringLiteral("1 1 部门审批 101 0 部门同意"), QStringLiteral("1 2 经理审批 102 0 经理同意"),
                           QStringLiteral("1 2 取消审批 102 1 撤回"), QStringLiteral("1 1 取消审批 101 1 撤回"),
                           QStringLiteral("1 1 部门审批 101 0 同意"), QStringLiteral("1 2 经理审批 102 0 同意"),
                           QStringLiteral("1 3 总经理审批 101 0 准"), QStringLiteral("2 0 提交申请 101 0 请延期"),
                           QStringLiteral("2 0 作废 102 0 重复申请")}));
}

// A window that writes an application's row back as it read it cannot undo a
// step: the state, phase, acting approver, time and opinion change only
// through PR_AFTERGOSEAAPPAPPLY, while the applicant may still change the days
// and the reason of a pending application.
TEST_F(Procedures, AnApplicationsStepMovesOnlyThroughItsCommand)
{
    // The flow has a single phase that is also the finishing one, so one approval takes the
    // application from state 1 to state 2.
    ASSERT_EQ(account().exec(QStringLiteral(
                  "INSERT INTO FLOWINFO (ID, DATATYPE, FLOWNAME, PHASECOUNT, ISUSE) VALUES (1, 1, '归海延期', 1, 1);"
                  "INSERT INTO FLOWPHASE (ID, FLOWID, PHASENUM, PHASENAME, ISFINISH) VALUES (1, 1, 1, '部门审批', 1);"
                  "INSERT INTO USERFLOWPHASE (ID, FLOWID, PHASENUM, USERID) VALUES (1, 1, 1, 101);"
                  "INSERT INTO GOSEAAPPROVALINFO (ID, CLIENTID, APPLYUSERID, APPLYSTATE, CURPHASENUM, CURPHASENAME, APPLYDAYS) "
                  "VALUES (1, 1001, 101, 1, 0, '待审核', 7);")),
              QString());
    // Shows state, phase, days and opinion, for example "2 1 9 同意" for an application approved in
    // phase 1 with 9 days.
    const QString state = QStringLiteral("SELECT APPLYSTATE || ' ' || CURPHASENUM || ' ' || APPLYDAYS || ' ' "
                                         "|| COALESCE(APPROVALIDEA, '-') FROM GOSEAAPPROVALINFO WHERE ID = 1");
    // Goes through because the application is still pending and none of the guarded columns is
    // touched.
    EXPECT_EQ(account().exec(QStringLiteral("UPDATE GOSEAAPPROVALINFO SET APPLYDAYS = 9 WHERE ID = 1")), QString());
    // The state and phase passed as last seen, 1 and 0, still match after the change of days, so
    // that edit does not make the caller's view outdated.
    EXPECT_EQ(command(QStringLiteral("PR_AFTERGOSEAAPPAPPLY(1, 1, 2, 101, '同意', 1, 0)")), QStringLiteral("1|"));
    EXPECT_EQ(account().value(state), QStringLiteral("2 1 9 同意"));
    // The first write imitates a window that saves the row as it was before the approval. The
    // others change one guarded column each, so that none of them is covered only by the check on
    // another.
    const struct { const char *name; const char *update; } writes[] = {
        {"state and phase as read before the approval",
         "UPDATE GOSEAAPPROVALINFO SET APPLYSTATE = 1, CURPHASENUM = 0, CURPHASENAME = '待审核' WHERE ID = 1"},
        {"the state alone", "UPDATE GOSEAAPPROVALINFO SET APPLYSTATE = 3 WHERE ID = 1"},
        {"the opinion", "UPDATE GOSEAAPPROVALINFO SET APPROVALIDEA = '改过' WHERE ID = 1"},
        {"the approver", "UPDATE GOSEAAPPROVALINFO SET CURPHASEUSERID = 102 WHERE ID = 1"},
    };
    for (const auto &w : writes) {
        // exec() answers the error raised by the database, which wraps the message in other text,
        // so it is searched for and not compared.
        EXPECT_TRUE(account().exec(QString::fromUtf8(w.update)).contains(QStringLiteral("申请的审批状态只能由审批操作修改")))
            << w.name;
        // The refused write must be undone as a whole, including columns that would have been
        // allowed on their own.
        EXPECT_EQ(account().value(state), QStringLiteral("2 1 9 同意")) << w.name;
    }
    // A write that leaves the step as it is goes through.
    EXPECT_EQ(account().exec(QStringLiteral("UPDATE GOSEAAPPROVALINFO SET APPLYSTATE = 2, APPLYTIME = CURRENT_TIMESTAMP "
                                            "WHERE ID = 1")),
              QString());
}

TEST_F(Procedures, KnowledgeItemsWithNamesAndTheOperatorsLearnedMark)
{
    // Code 01 exists in two classes, so the type's name must come from 知识类别 and read 产品, not 拜访.
    // Item 2 has the subtype 0101, which has no name of its own, and item 3 has no type. Each
    // operator has learned a different item.
    ASSERT_EQ(account().exec(QStringLiteral(
                  "INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, NAME) VALUES ('知识类别', '01', '产品');"
                  "INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, NAME) VALUES ('办公类别', '01', '拜访');"
                  "INSERT INTO THESAURUSINFO (ID, CREATEUSER, CREATETIME, THESAURUSTYPE, VISIBLERIGHT, VISIBLEDEPT) "
                  "VALUES (1, 101, '2026-03-01 08:00:00', '01', 0, 0);"
                  "INSERT INTO THESAURUSINFO (ID, CREATEUSER, CREATETIME, THESAURUSTYPE, VISIBLERIGHT, VISIBLEDEPT) "
                  "VALUES (2, 102, '2026-03-02 08:00:00', '0101', 1, 10);"
                  "INSERT INTO THESAURUSINFO (ID, CREATEUSER, CREATETIME, VISIBLERIGHT, VISIBLEDEPT) "
                  "VALUES (3, 102, '2026-04-01 08:00:00', 1, 20);"
                  "INSERT INTO THESLEARN (USERID, THID, ISLEARN) VALUES (101, 2, 1);"
                  "INSERT INTO THESLEARN (USERID, THID, ISLEARN) VALUES (102, 1, 1);")),
              QString());
    // ISLEARN has no COALESCE, so the procedure itself must answer 0 for an item without a learned
    // mark. A NULL there would blank the whole row.
    const QString select = QStringLiteral(
        "SELECT ID || ' ' || USERNAME || ' ' || COALESCE(DEPTNAME, '-') || ' ' || COALESCE(THESAURUSTYPENAME, '-') "
        "|| ' ' || ISLEARN FROM PR_QUERY_THESAURUSINFO('%1', %2)");
    // The mark depends on the operator passed: 101 has learned item 2 and 102 item 1, and operator
    // -1 has no marks. In the list's fragment the dates drop item 3 of April, STARTING WITH takes
    // both 01 and 0101, item 1 is visible to all and item 2 to department 10.
    const struct { const char *name; const char *where; int user; QStringList rows; } cases[] = {
        {"everything", "", 101, {QStringLiteral("1 张三 - 产品 0"), QStringLiteral("2 李四 销售部 - 1"),
                                 QStringLiteral("3 李四 市场部 - 0")}},
        {"another operator's marks", "", 102, {QStringLiteral("1 张三 - 产品 1"), QStringLiteral("2 李四 销售部 - 0"),
                                               QStringLiteral("3 李四 市场部 - 0")}},
        {"the list's fragment",
         " and  CREATETIME >= ''2026-03-01 00:00:00'' And CREATETIME <=''2026-03-31 23:59:59'' And THESAURUSTYPE "
         "STARTING WITH ''01'' And ((VISIBLERIGHT = 0) Or (VISIBLERIGHT = 1 And VISIBLEDEPT = 10) Or (VISIBLERIGHT = 2))",
         101, {QStringLiteral("1 张三 - 产品 0"), QStringLiteral("2 李四 销售部 - 1")}},
        {"no operator", " and VISIBLEDEPT = 20", -1, {QStringLiteral("3 李四 市场部 - 0")}},
    };
    // arg() fills the lowest marker that is left, so the fragment goes in first and the operator's
    // id second.
    for (const auto &c : cases)
        EXPECT_EQ(account().rows(select.arg(QString::fromUtf8(c.where)).arg(c.user)), c.rows) << c.name;
}

} // namespace procedures_test
