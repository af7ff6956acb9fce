// The analysis and search procedures behind the customer queries, through the
// data service with the operator's visibility text: counts per owner and
// state, per classification node (its kind and code in quotes, as the
// window sends them), per employee and office category, and the contact and
// contact-record searches with their aliases.
#include "client/customers/clientvisibility.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "customerseed.h"
#include "platform/data/memtable.h"

#include <gtest/gtest.h>

namespace customeranalyses_test {

using zelkor::client::BuildClientVisibilityFilter;
using zelkor::client::ClientFilterShape;
using zelkor::client::testing::ClientFixture;

// The rows of a procedure dataset as "a|b|c" texts of the given columns.
QStringList Rows(const QString &dataset, const QList<std::pair<QString, QVariant>> &params, const QStringList &columns)
{
    // A new table for each call, so no parameter or row of an earlier query carries over.
    zelkor::data::MemTable t;
    t.setDataSource(&zelkor::client::DM->RemoteDataAdapter());
    // The logical name selects the procedure; it and the parameters must be set before open(),
    // which sends the request.
    t.setLogicalName(dataset);
    for (const auto &[name, value] : params)
        t.setParam(name, value);
    t.open();
    QStringList rows;
    for (int r = 0; r < t.rowCount(); ++r) {
        QStringList cells;
        // Columns are looked up by name, so the cells follow the caller's order and not that of
        // the dataset.
        for (const QString &c : columns)
            cells << t.value(r, t.fieldIndex(c)).toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// The conditions on the customer keep C. throughout; the argument changes the prefix of the
// granted ClientID alone. The text belongs to whoever is logged in, so call this after LogIn and
// again after a change of operator.
QString Visibility(const QString &grantPrefix = QStringLiteral("C."))
{
    return BuildClientVisibilityFilter(ClientFilterShape::LeadingAndWithGrants, QStringLiteral("C."), grantPrefix).filter;
}

// Holds the data for the three tests below. googletest builds a new object for each test, so they
// don't see each other's changes; SetUp logs nobody in, and each test picks its operator.
class CustomerAnalyses : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(f.ok());
        customerseed::AddDepartments(f);
        using customerseed::AddClient;
        // Owner 2 gets customers 1 and 2, owner 1 gets 3, 4 and 5, each in a different state, so
        // every state column in the result can be traced to one customer.
        AddClient(f, {.id = 1, .name = QStringLiteral("甲"), .owner = 2, .dept = 5, .state = QStringLiteral("新建客户")});
        AddClient(f, {.id = 2, .name = QStringLiteral("乙"), .owner = 2, .dept = 5, .state = QStringLiteral("成交客户")});
        AddClient(f, {.id = 3, .name = QStringLiteral("丙"), .owner = 1, .dept = 6, .state = QStringLiteral("意向客户")});
        AddClient(f, {.id = 4, .name = QStringLiteral("丁"), .owner = 1, .dept = 6, .state = QStringLiteral("潜力客户")});
        AddClient(f, {.id = 5, .name = QStringLiteral("戊"), .owner = 1, .dept = 6});
        // A NULL state has to be written afterwards; this customer is the one counted under
        // NOSTATE.
        f.execOnAccount(QStringLiteral("UPDATE CLIENTINFO SET CLIENTSTATE = NULL WHERE CLIENTID = 5"));
        // Customers 1 and 3 sit on the parent code 001, 4 on its child 001001 and 2 on 002. A
        // count for 001 that takes in its child is therefore 3, and 2 without it.
        f.execOnAccount(QStringLiteral("UPDATE CLIENTINFO SET CLIENTSOURCE = '001' WHERE CLIENTID IN (1, 3)"));
        f.execOnAccount(QStringLiteral("UPDATE CLIENTINFO SET CLIENTSOURCE = '001001' WHERE CLIENTID = 4"));
        f.execOnAccount(QStringLiteral("UPDATE CLIENTINFO SET CLIENTSOURCE = '002' WHERE CLIENTID = 2"));
        for (const auto &[code, name] : {std::pair{"001", "展会"}, std::pair{"001001", "春季展会"}, std::pair{"002", "网络"}})
            f.execOnAccount(QStringLiteral("INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, NAME, PARENTCODE) VALUES ('客户来源', '%1', '%2', '')")
                                .arg(QLatin1String(code), QString::fromUtf8(name)));
        // Customer 3 (管理员's) is granted to 张三.
        f.execOnAccount(QStringLiteral("INSERT INTO CLIENTVISIBLERIGHT (ID, CLIENTID, USERID) VALUES (1, 3, 2)"));
        // USERPARENT names the customer a contact belongs to: 101 is under customer 1, 104 under
        // customer 4, which 张三 can't see.
        f.execOnAccount(QStringLiteral("INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERTYPE, USERPARENT) VALUES (101, 'L1', '联系人甲', 3, 1)"));
        f.execOnAccount(QStringLiteral("INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERTYPE, USERPARENT) VALUES (104, 'L4', '联系人丁', 3, 4)"));
        f.execOnAccount(QStringLiteral("INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, NAME, PARENTCODE) VALUES ('办公类别', '01', '电话', '')"));
        // Two records for customer 1, one each for 3 and 4, all by employee 2. arg(id) fills both
        // places of %1, so record 3 gets the subject 回访3, which the search test looks for.
        for (const auto &[id, client] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{3, 3}, std::pair{4, 4}})
            f.execOnAccount(QStringLiteral("INSERT INTO OFFICELOGINFO (ID, USERID, CLIENTID, CREATETIME, LOGTYPE, SUBJECT, PROCSTATE) "
                                           "VALUES (%1, 2, %2, '2026-05-01 10:00:00', '01', '回访%1', 0)")
                                .arg(id)
                                .arg(client));
    }
    ClientFixture f;
};

// Both halves ask the same procedure for the same columns; the visibility text alone makes the
// difference.
TEST_F(CustomerAnalyses, StateCountsPerOwnerWithAndWithoutRightToSeeAll)
{
    ASSERT_TRUE(f.LogIn(1));
    const QStringList columns = {QStringLiteral("USERID"), QStringLiteral("NEWCRECLIENT"), QStringLiteral("INTENTCLIENT"),
                                 QStringLiteral("HIDDENCLIENT"), QStringLiteral("TRADEDCLIENT"), QStringLiteral("NOSTATE"),
                                 QStringLiteral("SUMCOUNT")};
    // Owner 1 has customers 3, 4 and 5: one intent, one hidden, one without state, 3 in all. Owner
    // 2 has one new and one traded, 2 in all.
    EXPECT_EQ(Rows(QStringLiteral("PR_QUERY_CLIENTSTATE"), {{QStringLiteral("SQLWHERE"), Visibility()}}, columns),
              (QStringList{QStringLiteral("1|0|1|1|0|1|3"), QStringLiteral("2|1|0|0|1|0|2")}));
    // 张三 sees his own customers and the one granted to him.
    ASSERT_TRUE(f.LogIn(2, QStringLiteral("secret")));
    // Owner 1's row shrinks to the granted customer 3, so it shows one intent and a sum of 1;
    // customers 4 and 5 are gone from every column.
    EXPECT_EQ(Rows(QStringLiteral("PR_QUERY_CLIENTSTATE"), {{QStringLiteral("SQLWHERE"), Visibility()}}, columns),
              (QStringList{QStringLiteral("1|0|1|0|0|0|1"), QStringLiteral("2|1|0|0|1|0|2")}));
}

// Kind and code are handed over with their own quotes, and an empty text means no restriction.
TEST_F(CustomerAnalyses, ClassificationCountsTakeTheQuotedKindAndCode)
{
    ASSERT_TRUE(f.LogIn(1));
    const QStringList columns = {QStringLiteral("CLASSIFY"), QStringLiteral("CODE"), QStringLiteral("ICOUNT")};
    struct Case {
        QString kind, code;
        QStringList rows;
    };
    // Code '001' returns its child 001001 as well but not 002, and leaving out the kind gives the
    // same rows as naming it, as one kind is seeded with customers. The parent's 3 is customers 1
    // and 3 plus 4 from the child.
    const QList<Case> cases = {
        {QStringLiteral("'客户来源'"), QString(), {"客户来源|001|3", "客户来源|001001|1", "客户来源|002|1"}},
        {QStringLiteral("'客户来源'"), QStringLiteral("'001'"), {"客户来源|001|3", "客户来源|001001|1"}},
        {QString(), QString(), {"客户来源|001|3", "客户来源|001001|1", "客户来源|002|1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.kind + c.code).toStdString());
        EXPECT_EQ(Rows(QStringLiteral("PR_QUERY_CLIENTCLASSIFY"),
                       {{QStringLiteral("ICLASSIFY"), c.kind}, {QStringLiteral("ICODE"), c.code},
                        {QStringLiteral("SQLWHERE"), Visibility()}},
                       columns),
                  c.rows);
    }
    ASSERT_TRUE(f.LogIn(2, QStringLiteral("secret")));
    // 张三 sees customers 1, 2 and 3. So 001 counts 1 and 3, 001001 loses customer 4 but stays in
    // the result with 0, and 002 counts customer 2.
    EXPECT_EQ(Rows(QStringLiteral("PR_QUERY_CLIENTCLASSIFY"),
                   {{QStringLiteral("ICLASSIFY"), QStringLiteral("'客户来源'")}, {QStringLiteral("ICODE"), QString()},
                    {QStringLiteral("SQLWHERE"), Visibility()}},
                   columns),
              (QStringList{"客户来源|001|2", "客户来源|001001|0", "客户来源|002|1"}));
}

TEST_F(CustomerAnalyses, ContactsAndContactRecordsWithTheirAliases)
{
    ASSERT_TRUE(f.LogIn(2, QStringLiteral("secret")));
    // Contact 104 is missing because its customer 4 belongs to owner 1 and is not granted.
    EXPECT_EQ(Rows(QStringLiteral("PR_QUERY_CLIENTLINKMAN"), {{QStringLiteral("SQLWHERE"), Visibility()}},
                   {QStringLiteral("USERNAME"), QStringLiteral("CLIENTNAME")}),
              QStringList{QStringLiteral("联系人甲|甲")});
    // Records of visible customers, found also through R and with a quoted fast-find text.
    const QString records = Visibility(QStringLiteral("O."));
    // Record 3 comes in through the grant on O.ClientID; record 4 stays out with its customer,
    // although 张三 wrote it himself. Visibility goes by customer, not by the author of the record.
    EXPECT_EQ(Rows(QStringLiteral("PR_QUERY_RELATIONRECORD"), {{QStringLiteral("SQLWHERE"), records}},
                   {QStringLiteral("ID"), QStringLiteral("CLIENTNAME"), QStringLiteral("LOGTYPENAME")}),
              (QStringList{QStringLiteral("1|甲|电话"), QStringLiteral("2|甲|电话"), QStringLiteral("3|丙|电话")}));
    // Both pieces start with And, so a search condition can be put in front of the visibility text
    // as it is. 访3 occurs in the subject of record 3 and in no other.
    EXPECT_EQ(Rows(QStringLiteral("PR_QUERY_RELATIONRECORD"),
                   {{QStringLiteral("SQLWHERE"), QStringLiteral(" And R.SUBJECT Like '%访3%'") + records}},
                   {QStringLiteral("ID")}),
              QStringList{QStringLiteral("3")});
    // The 3 is records 1, 2 and 3, grouped under employee 2 and category 01; record 4 is left out
    // here as well.
    EXPECT_EQ(Rows(QStringLiteral("PR_QUERY_CLIENTRELATION"), {{QStringLiteral("SQLWHERE"), records}},
                   {QStringLiteral("USERID"), QStringLiteral("LOGTYPE"), QStringLiteral("NAME"), QStringLiteral("SUMCOUNT")}),
              QStringList{QStringLiteral("2|01|电话|3")});
}

} // namespace customeranalyses_test
