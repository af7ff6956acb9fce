// What the datasets return on real rows: pool names, outer and inner joins,
// WHERE texts, fixed limits and constant columns, as the data service runs them.
#include "server/schema/tests/definitionfiles.h"
#include "server/schema/tests/testaccount.h"

#include "testing/testpaths.h"

#include <gtest/gtest.h>

namespace datasets_test {

using schema_testing::Definition;
using schema_testing::DefinitionFiles;
using schema_testing::TestAccount;

// Several rows are odd on purpose. Customer 1002 has region 999, which has no CLASSIFYINFO row,
// and 1003 has no region. An owner or department of -2 has no row of its own and is shown as the
// pool. Flow 2 has the unknown data type 9, flow 3 is switched off, approval 2 names the missing
// user 999, bug 2 has the unnamed state 7, and message 2 is deleted. Operators 101 and 102 share a
// name. The expected lists below depend on these ids, so a changed row has to be followed through
// the tests.
const char *const kRows = R"(
INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME) VALUES (10, '01', '销售部');
INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERDEPT, USERTYPE, USERSTATE) VALUES (101, 'E101', '张三', 10, 1, 1);
INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERDEPT, USERTYPE, USERSTATE) VALUES (102, 'E102', '李四', 10, 1, 0);
INSERT INTO USERINFO (USERID, USERNAME, USERTYPE, USERPARENT) VALUES (201, '赵经理', 3, 1001);
INSERT INTO USERINFO (USERID, USERNAME, USERTYPE, USERPARENT) VALUES (202, '家属', 2, 101);
INSERT INTO OPERINFO (OPERID, OPERNO, OPERNAME, ISUSE) VALUES (101, 'E101', '张三', 1);
INSERT INTO OPERINFO (OPERID, OPERNO, OPERNAME, ISUSE) VALUES (102, 'E102', '张三', 1);
INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, NAME) VALUES ('地区编码', '001', '北京');
INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CREATEUSER, CLIENTDEPT, REGION)
  VALUES (1001, '1', '甲公司', '甲', 101, 10, '001');
INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CREATEUSER, CLIENTDEPT, REGION)
  VALUES (1002, '2', '乙公司', '乙', -2, -2, '999');
INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CREATEUSER, CLIENTDEPT)
  VALUES (1003, '3', '丙公司', '丙', -2, 10);
INSERT INTO OFFICELOGINFO (ID, USERID, CLIENTID, SUBJECT) VALUES (1, 101, NULL, '内部会议');
INSERT INTO TASKINFO (TASKID, TASKSUBJECT, OWNERID, "LEVEL") VALUES (1, '任务一', 101, '高');
INSERT INTO TASKINFO (TASKID, TASKSUBJECT, OWNERID) VALUES (2, '任务二', 102);
INSERT INTO FLOWINFO (ID, DATATYPE, FLOWNAME, PHASECOUNT, ISUSE) VALUES (1, 1, '归海延期', 1, 1);
INSERT INTO FLOWINFO (ID, DATATYPE, FLOWNAME, PHASECOUNT, ISUSE) VALUES (2, 9, '无类型', 1, 1);
INSERT INTO FLOWINFO (ID, DATATYPE, FLOWNAME, PHASECOUNT, ISUSE) VALUES (3, 2, '停用流程', 1, 0);
INSERT INTO FLOWPHASE (ID, FLOWID, PHASENUM, PHASENAME, ISFINISH) VALUES (1, 1, 1, '审批', 1);
INSERT INTO FLOWPHASE (ID, FLOWID, PHASENUM, PHASENAME, ISFINISH) VALUES (2, 3, 1, '审批', 1);
INSERT INTO USERFLOWPHASE (ID, FLOWID, PHASENUM, USERID) VALUES (1, 1, 1, 101);
INSERT INTO USERFLOWPHASE (ID, FLOWID, PHASENUM, USERID) VALUES (2, 3, 1, 101);
INSERT INTO WORKPHASE (ID, DATAID, DATATYPE, PHASENUM, WORKUSERID) VALUES (1, 5, 1, 1, 101);
INSERT INTO WORKPHASE (ID, DATAID, DATATYPE, PHASENUM, WORKUSERID) VALUES (2, 5, 1, 1, 999);
INSERT INTO BUGINFO (BUGID, BUGSUBJECT, STATE) VALUES (1, '错误一', 1);
INSERT INTO BUGINFO (BUGID, BUGSUBJECT, STATE) VALUES (2, '错误二', 7);
INSERT INTO SMSINFO (ID, SENDUSER, SMCONTEXT, ISDELETE) VALUES (1, 101, '你好', 0);
INSERT INTO SMSINFO (ID, SENDUSER, SMCONTEXT, ISDELETE) VALUES (2, 101, '已删', 1);
INSERT INTO SMSRECVINFO (ID, SMSID, RECVUSER, ISREAD) VALUES (11, 1, 102, 0);
INSERT INTO SMSRECVINFO (ID, SMSID, RECVUSER, ISREAD) VALUES (12, 2, 102, 0);
INSERT INTO REPORTDATASET (ID, FORMNO, DATASETNAME) VALUES (1, '2001', 'dtClient');
INSERT INTO ROLEINFO (ROLEID, ROLENAME) VALUES (2, '销售');
INSERT INTO ROLERIGHT (ROLEID, RIGHTCODE) VALUES (2, '2001');
INSERT INTO OPERROLE (OPERID, ROLEID) VALUES (101, 2);
INSERT INTO OPERRIGHT (OPERID, RIGHTCODE) VALUES (101, '2001');
INSERT INTO OPERRIGHT (OPERID, RIGHTCODE) VALUES (101, '9001');
)";

// GoogleTest builds a new fixture object for each test, so each one starts with its own account
// holding the rows of kRows. A test may therefore change data, as the operator test does, without
// disturbing the others.
class Datasets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() keeps the test body from running, so no test compares results
        // from an account that did not open or was only partly filled.
        ASSERT_TRUE(account.ok()) << account.error().toStdString();
        // exec() gives an empty string on success and otherwise a message, which the failed
        // comparison then prints.
        ASSERT_EQ(account.exec(QString::fromUtf8(kRows)), QString());
        // Twelve questions are two more than the ten THESAURUSLIST is expected to return, so its
        // limit shows. Both %1 marks take the same number: i = 3 inserts (3, 'Q3').
        for (int i = 1; i <= 12; ++i) {
            ASSERT_EQ(account.exec(QStringLiteral("INSERT INTO THESAURUSINFO (ID, QUESTION) VALUES (%1, 'Q%1');").arg(i)),
                      QString());
        }
    }

    // The rows of a dataset as the data service reads them, each shown by
    // the expression `show` over the dataset's fields.
    QStringList open(const DefinitionFiles &files, const char *name, const QString &show, const QString &where = {},
                     const QHash<QString, QString> &params = {}) const
    {
        const Definition *d = files.find(Definition::Dataset, QString::fromLatin1(name));
        // A missing dataset comes back as a one-item list holding the message. The caller's
        // comparison then fails with a readable text and no null pointer is followed.
        if (!d)
            return {QStringLiteral("no dataset ") + QString::fromLatin1(name)};
        // The dataset's statement becomes a derived table, so `show` can use only the columns the
        // dataset returns. `where` goes inside the statement and has to use the table aliases
        // found there, such as C.CREATEUSER. The two-argument arg() fills both marks in one pass,
        // so a percent sign in `show` is not taken for a mark.
        return account.rows(QStringLiteral("SELECT %1 FROM (%2) DS").arg(show, d->statement(where, params)));
    }

    QStringList open(const char *name, const QString &show, const QString &where = {},
                     const QHash<QString, QString> &params = {}) const
    {
        // Short form for the data service's own definitions; the login schema is passed explicitly
        // to the overload above.
        return open(service, name, show, where, params);
    }

    DefinitionFiles service{zelkor::testing::sourcePath(QStringLiteral("server/schema/datasets"))};
    TestAccount account;
};

TEST_F(Datasets, CustomersShowPoolNamesAndOuterJoins)
{
    // In SQL a NULL operand makes the whole || result NULL. Only REGIONNAME is guarded, so a
    // customer without a user or department name would lose its whole line and fail the
    // comparison.
    const QString show = QStringLiteral("CLIENTID || ' ' || USERNAME || ' ' || DEPTNAME || ' ' || COALESCE(REGIONNAME, '-')");
    // 1001 has creator 101, department 10 and region 001, which all resolve. 1002 has -2 twice and
    // an unknown region. 1003 mixes a pool owner with a real department, so the two names must be
    // worked out separately.
    EXPECT_EQ(open("CLIENTINFO", show),
              (QStringList{QStringLiteral("1001 张三 销售部 北京"), QStringLiteral("1002 公海客户 公海客户 -"),
                           QStringLiteral("1003 公海客户 销售部 -")}));
    // Customer 1003 is also owned by -2 but belongs to department 10, so the second half of the
    // condition removes it.
    EXPECT_EQ(open("CLIENTINFO", show, QStringLiteral("C.CREATEUSER = -2 And C.CLIENTDEPT = -2")),
              QStringList{QStringLiteral("1002 公海客户 公海客户 -")});
    // Contact 201 is of type 3 under customer 1001, while 202 in the next check is of type 2 under
    // employee 101. Parameter names are given in upper case because statement() looks them up that
    // way.
    EXPECT_EQ(open("LINKMAN", QStringLiteral("USERNAME"), {}, {{QStringLiteral("USERPARENT"), QStringLiteral("1001")}}),
              QStringList{QStringLiteral("赵经理")});
    EXPECT_EQ(open("USERLINKMAN", QStringLiteral("USERNAME"), {}, {{QStringLiteral("USERPARENT"), QStringLiteral("101")}}),
              QStringList{QStringLiteral("家属")});
}

TEST_F(Datasets, EmployeeListIgnoresTheWhereText)
{
    const QString show = QStringLiteral("USERID || ' ' || COALESCE(DEPTNAME, '-')");
    // User 1 is not in kRows; the new account already contains it, without a department. Users 201
    // and 202 are of types 3 and 2 and must not appear.
    const QStringList employees{QStringLiteral("1 -"), QStringLiteral("101 销售部"), QStringLiteral("102 销售部")};
    EXPECT_EQ(open("USERLIST", show), employees);
    // The condition is false for every row, so it would empty the list if the dataset applied it.
    EXPECT_EQ(open("USERLIST", show, QStringLiteral("1 = 0")), employees);
}

TEST_F(Datasets, ListsFilterAndJoinAsTheirWindowsExpect)
{
    // A log without a customer is listed with empty customer columns.
    EXPECT_EQ(open("OFFICELOGLIST", QStringLiteral(
                       "ID || ' ' || USERNAME || ' ' || COALESCE(CLIENTNAME, '-') || ' ' || ALOGTYPE || ALOGOPTION || ALOGSTATE "
                       "|| ' ' || ALOGCOLOR")),
              QStringList{QStringLiteral("1 张三 - 000 15780518")});
    // The task list applies the owner condition it is sent.
    EXPECT_EQ(open("TASKLIST", QStringLiteral("TASKID || ' ' || OWNERNAME || ' ' || COALESCE(\"LEVEL\", '-') || ' ' || IS_SELECT")),
              (QStringList{QStringLiteral("1 张三 高 0"), QStringLiteral("2 李四 - 0")}));
    // The alias c is part of the dataset's SQL. Renaming it there would break the condition texts
    // written for it.
    EXPECT_EQ(open("TASKLIST", QStringLiteral("TASKID"), QStringLiteral("c.OWNERID = 102")), QStringList{QStringLiteral("2")});
    // The progress view's tasks: the owner's id without the names, the chart's constants.
    EXPECT_EQ(open("TASKPROGRESS", QStringLiteral("TASKID || ' ' || OWNERID || ' ' || ALOGCOLOR || ' ' || IS_SELECT"),
                   QStringLiteral("c.OWNERID = 102")),
              QStringList{QStringLiteral("2 102 15780518 0")});
    // Flows only of known data types; approvals only of existing approvers;
    // an employee's phases only in flows in use.
    EXPECT_EQ(open("FLOWINFO", QStringLiteral("ID || ' ' || DATANAME")),
              (QStringList{QStringLiteral("1 归海延期申请"), QStringLiteral("3 工作计划")}));
    // Both WORKPHASE rows match data id 5 and type 1. Row 2 drops out because user 999 does not
    // exist.
    EXPECT_EQ(open("WORKPHASE", QStringLiteral("ID || ' ' || WORKUSERNAME"), {},
                   {{QStringLiteral("DATAID"), QStringLiteral("5")}, {QStringLiteral("DATATYPE"), QStringLiteral("1")}}),
              QStringList{QStringLiteral("1 张三")});
    // User 101 has a phase in flow 1 and one in flow 3. Flow 3 has ISUSE 0, so one line remains:
    // flow 1, data type 1, finishing phase.
    EXPECT_EQ(open("CURUSERFLOWPHASE", QStringLiteral("FLOWID || ' ' || DATATYPE || ' ' || ISFINISH"), {},
                   {{QStringLiteral("USERID"), QStringLiteral("101")}}),
              QStringList{QStringLiteral("1 1 1")});
    // Unlike the list above, this one keeps the phase of the disabled flow 3.
    EXPECT_EQ(open("FLOWPHASELIST", QStringLiteral("FLOWID || ' ' || PHASENAME")),
              (QStringList{QStringLiteral("1 审批"), QStringLiteral("3 审批")}));
}

TEST_F(Datasets, CollaborationListsShowTheirComputedColumns)
{
    // State 7 has no name and falls back to the dash, yet the bug must stay in the list. Bug 2 is
    // expected before bug 1. TRIM keeps padding blanks out of the comparison.
    EXPECT_EQ(open("BUGLIST", QStringLiteral("BUGID || ' ' || TRIM(COALESCE(STATENAME, '-'))")),
              (QStringList{QStringLiteral("2 -"), QStringLiteral("1 到测试员")}));
    // Every receiver row, deleted messages included.
    EXPECT_EQ(open("SMSLIST", QStringLiteral("ID || ' ' || SMCONTEXT || ' ' || ISDELETE || ' ' || SENDUSERNAME || ' ' || USERNAME")),
              (QStringList{QStringLiteral("11 你好 0 张三 李四"), QStringLiteral("12 已删 1 张三 李四")}));
    // The ids are those of the receiver rows, 11 and 12, while S.ISDELETE is the flag of the
    // message. Row 12 belongs to the deleted message 2.
    EXPECT_EQ(open("SMSLIST", QStringLiteral("ID"), QStringLiteral("S.ISDELETE = 0")), QStringList{QStringLiteral("11")});
    // Ten of the twelve rows from SetUp().
    EXPECT_EQ(open("THESAURUSLIST", QStringLiteral("COUNT(*)")), QStringList{QStringLiteral("10")});
    // Parameter values are pasted into the SQL as they are, so a text value has to bring its own
    // quotes. The report dataset has no field rows here and must still give one line, with an
    // empty field name.
    EXPECT_EQ(open("REPORTDATASETFIELD", QStringLiteral("DATASETNAME || ' ' || COALESCE(FIELDNAME, '-')"), {},
                   {{QStringLiteral("FORMNO"), QStringLiteral("'2001'")}, {QStringLiteral("DATASETNAME"), QStringLiteral("'dtClient'")}}),
              QStringList{QStringLiteral("dtClient -")});
}

TEST_F(Datasets, ProcedureResultsMatchTheListsTheyFeed)
{
    // The office-log list and the cached office-log table carry the same fields.
    const Definition *list = service.find(Definition::Dataset, QStringLiteral("OFFICELOGLIST"));
    const Definition *query = service.find(Definition::Dataset, QStringLiteral("PR_QUERY_OFFICELOGINFO"));
    // Both pointers are checked before the lists below follow them.
    ASSERT_TRUE(list && query);
    // columns() describes a column as a name with its size, such as EMAIL(202). Cutting at the
    // bracket leaves the name, so differing sizes do not matter here.
    QStringList listNames, queryNames;
    for (const QString &c : account.columns(list->statement(QString())))
        listNames << c.section(QLatin1Char('('), 0, 0);
    for (const QString &c : account.columns(query->statement(QString())))
        queryNames << c.section(QLatin1Char('('), 0, 0);
    // The fixed count is needed beside the comparison below, which two equally shortened or empty
    // lists would also pass. That comparison covers the order of the fields too.
    EXPECT_EQ(queryNames.size(), 33);
    EXPECT_EQ(queryNames, listNames);
    // The customer query returns e-mail addresses at the column's size.
    const Definition *customers = service.find(Definition::Dataset, QStringLiteral("PR_QUERY_CLIENTINFO"));
    // customers is followed in the next check, so a missing dataset has to end the test here.
    ASSERT_TRUE(customers);
    EXPECT_TRUE(account.columns(customers->statement(QString())).contains(QStringLiteral("EMAIL(202)")));
    // CALLLOG is read directly here, not through its dataset.
    EXPECT_TRUE(account.columns(QStringLiteral("SELECT * FROM CALLLOG")).contains(QStringLiteral("RECTOTAL(40)")));
}

TEST_F(Datasets, OperatorsAndTheirRights)
{
    // The inserted OPERINFO rows name no department, so 销售部 has to come from the employee with the
    // same id. Operator 1 comes with the new account and has none.
    EXPECT_EQ(open("OPERINFO", QStringLiteral("OPERID || ' ' || COALESCE(DEPTNAME, '-') || ' ' || ISSELECT")),
              (QStringList{QStringLiteral("1 - 0"), QStringLiteral("101 销售部 0"), QStringLiteral("102 销售部 0")}));
    // A right held directly and through a role is read once.
    EXPECT_EQ(account.rows(QStringLiteral(
                  " Select  Distinct RIGHTCODE, RIGHTNAME From V_OPERRIGHT Where OperID = 101 Order By RIGHTCODE")),
              (QStringList{QStringLiteral("2001"), QStringLiteral("9001")}));
    // kRows stores just the code 2001 for role 2; the right's name has to come from the account
    // itself.
    EXPECT_EQ(account.rows(QStringLiteral("SELECT RIGHTNAME FROM V_ROLERIGHT WHERE ROLEID = 2")),
              QStringList{QStringLiteral("客户信息管理")});

    // The login schema: by id, by name (two operators share a name), enabled ones.
    const DefinitionFiles login(zelkor::testing::sourcePath(QStringLiteral("server/schema/login")));
    EXPECT_EQ(open(login, "CheckLogin", QStringLiteral("OPERNO || ' ' || DEPTNAME"), {}, {{QStringLiteral("OPERID"), QStringLiteral("101")}}),
              QStringList{QStringLiteral("E101 销售部")});
    // Only the count is compared: 101 and 102 are both called 张三, and a lookup by name must give
    // both to the caller.
    EXPECT_EQ(open(login, "mbCheckLogin", QStringLiteral("OPERID"), {}, {{QStringLiteral("OPERNAME"), QStringLiteral("'张三'")}}).size(), 2);
    // Operator 102 is switched off only now, because the checks above expect it as inserted.
    ASSERT_EQ(account.exec(QStringLiteral("UPDATE OPERINFO SET ISUSE = 0 WHERE OPERID = 102;")), QString());
    QStringList enabled = open(login, "USERLIST", QStringLiteral("OPERNO"));
    // Sorted here, so the test does not depend on the order the list returns. ADMIN comes with the
    // new account.
    enabled.sort();
    EXPECT_EQ(enabled, (QStringList{QStringLiteral("ADMIN"), QStringLiteral("E101")}));
}

} // namespace datasets_test
