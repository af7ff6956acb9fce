// The customer visibility rule: its three shapes for combinations of rights
// and grants, and the rule of a real operator read from the server.
#include "client/customers/clientvisibility.h"
#include "client/customers/tclientdata.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/testing/clientfixture.h"

#include <gtest/gtest.h>

namespace clientvisibility_test {

using zelkor::client::ClientFilterShape;
using zelkor::client::ClientVisibilityInputs;
using zelkor::client::ClientVisibilityText;
using zelkor::client::testing::ClientFixture;

// Builds the inputs for operator 7 of department 3 by hand, without a server. The right codes
// become flags: {9012, 9014} sets department and companyPool and leaves the other three false.
ClientVisibilityInputs operator7(std::initializer_list<int> rights, QList<int> grants = {})
{
    ClientVisibilityInputs in;
    in.operId = 7;
    in.deptId = 3;
    for (int right : rights) {
        // The flags gather with |= because each pass looks at one right. With a plain assignment,
        // {9012, 9013} would lose department again on the second pass.
        in.all |= right == 9011;
        in.department |= right == 9012;
        in.departmentPool |= right == 9013;
        in.companyPool |= right == 9014;
        in.closedDeals |= right == 9015;
    }
    in.grantedClients = grants;
    return in;
}

// One row of the table: p is the prefix for the columns of the visibility conditions, q the one
// for ClientID in the grants. They differ where the two come from different tables, as with C. and
// O. for the contact records.
struct Case {
    const char *name;
    ClientVisibilityInputs in;
    ClientFilterShape shape;
    QString p, q;
    QString filter, grants;
};

// Texts are compared to the letter, double spaces included, so a change in how the pieces are
// joined shows up here even if the SQL would mean the same.
TEST(ClientVisibility, EachShapeForEachCombinationOfRightsAndGrants)
{
    // This shape puts the grants into the filter, joined with Or inside one pair of brackets, so
    // they widen the rule without escaping the leading And.
    const auto And = ClientFilterShape::LeadingAndWithGrants;
    // This shape drops the grants: with client 4 granted, the expected text still holds no
    // ClientID condition.
    const auto Birthday = ClientFilterShape::LeadingAndWithoutGrants;
    // The list shape has no leading And and hands the grants back as a separate text, so filter
    // and grants are checked apart.
    const auto List = ClientFilterShape::List;
    const QString c = QStringLiteral("C.");
    // The conditions come in a fixed order: department, owner, company pool, department pool,
    // closed deals. Right 9011 replaces them all with 1 > 0, except in the birthday shape, where
    // the whole text becomes empty. Grants stay in the text even beside 1 > 0.
    const Case cases[] = {
        {"no rights, list", operator7({}), List, {}, {}, " (CREATEUSER = 7)", {}},
        {"no rights, query window", operator7({}), And, c, c, " And ((C.CREATEUSER = 7) )", {}},
        {"no rights, picker", operator7({}), And, {}, c, " And ((CREATEUSER = 7))", {}},
        {"no rights, birthday", operator7({}), Birthday, c, {}, " And (C.CREATEUSER = 7)", {}},
        {"department, list", operator7({9012}), List, {}, {}, " (CLIENTDEPT = 3 Or CREATEUSER = 7)", {}},
        {"department and grant, query window", operator7({9012}, {15}), And, c, c,
         " And ((C.CLIENTDEPT = 3 Or C.CREATEUSER = 7)  Or C.ClientID In (-1,15))", {}},
        {"department and grant, contact records", operator7({9012}, {15}), And, c, QStringLiteral("O."),
         " And ((C.CLIENTDEPT = 3 Or C.CREATEUSER = 7)  Or O.ClientID In (-1,15))", {}},
        {"both pools, company first", operator7({9013, 9014}), List, {}, {},
         " (CREATEUSER = 7 Or (CREATEUSER = -2 And CLIENTDEPT = -2) Or (CREATEUSER = -2 And CLIENTDEPT = 3))", {}},
        {"department pool only, birthday", operator7({9013}), Birthday, c, {},
         " And (C.CREATEUSER = 7 Or (C.CREATEUSER = -2 And C.CLIENTDEPT = 3))", {}},
        {"closed deals, picker", operator7({9015}), And, {}, c, " And ((CREATEUSER = 7 Or CLIENTSTATE = '成交客户'))", {}},
        {"every right but 9011, birthday with grants ignored", operator7({9012, 9013, 9014, 9015}, {4}), Birthday, c,
         {},
         " And (C.CLIENTDEPT = 3 Or C.CREATEUSER = 7 Or (C.CREATEUSER = -2 And C.CLIENTDEPT = -2) Or (C.CREATEUSER = "
         "-2 And C.CLIENTDEPT = 3) Or C.CLIENTSTATE = '成交客户')",
         {}},
        {"grants apart in the list", operator7({}, {15, 22}), List, {}, {}, " (CREATEUSER = 7)",
         "ClientID In (-1,15,22)"},
        {"9011 in the list", operator7({9011}), List, {}, {}, " 1 > 0 ", {}},
        {"9011 with a grant in the list", operator7({9011}, {15}), List, {}, {}, " 1 > 0 ", "ClientID In (-1,15)"},
        {"9011 with a grant, query window", operator7({9011}, {15}), And, c, c, " And (1 > 0  Or C.ClientID In (-1,15))",
         {}},
        {"9011, picker without grants", operator7({9011}), And, {}, c, " And (1 > 0 )", {}},
        {"9011, birthday", operator7({9011, 9012}), Birthday, c, {}, {}, {}},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        const auto result = ClientVisibilityText(each.in, each.shape, each.p, each.q);
        EXPECT_EQ(result.filter, each.filter);
        // A case without grants leaves this QString null; Qt compares null and empty strings as
        // equal, so either result passes.
        EXPECT_EQ(result.grants, each.grants);
    }
}

// The rule as an operator gets it: rights and grants read from the account.
TEST(ClientVisibility, BuildsFromTheOperatorsRightsAndGrantsOnTheServer)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    // The department and the rights are stored before LogIn, because the operator's DeptID is
    // checked right after it and the expected texts are built on 5.
    f.execOnAccount(QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME) VALUES (5, 'D5', '销售部')"));
    f.execOnAccount(QStringLiteral("UPDATE USERINFO SET USERDEPT = 5 WHERE USERID = 2"));
    f.execOnAccount(QStringLiteral("INSERT INTO OPERRIGHT (OPERID, RIGHTCODE) VALUES (2, '9012')"));
    f.execOnAccount(QStringLiteral("INSERT INTO OPERRIGHT (OPERID, RIGHTCODE) VALUES (2, '9014')"));
    ASSERT_TRUE(f.LogIn(2, QStringLiteral("secret")));
    ASSERT_EQ(zelkor::client::OperData->DeptID, 5);

    using zelkor::client::BuildClientVisibilityFilter;
    auto list = BuildClientVisibilityFilter(ClientFilterShape::List);
    // 9012 brings the CLIENTDEPT = 5 part and 9014 the pool part with -2 twice; the operator's own
    // customers need no right.
    EXPECT_EQ(list.filter, " (CLIENTDEPT = 5 Or CREATEUSER = 2 Or (CREATEUSER = -2 And CLIENTDEPT = -2))");
    EXPECT_EQ(list.grants, QString());

    // The grants arrive after LogIn and still appear in the next text, so they are read when the
    // filter is built. Row 1 counts although its DEPTID 9 is not the operator's department, and
    // row 3 belongs to user 1 and stays out.
    f.execOnAccount(QStringLiteral("INSERT INTO CLIENTVISIBLERIGHT (ID, CLIENTID, USERID, DEPTID) VALUES (1, 41, 2, 9)"));
    f.execOnAccount(QStringLiteral("INSERT INTO CLIENTVISIBLERIGHT (ID, CLIENTID, USERID) VALUES (2, 40, 2)"));
    f.execOnAccount(QStringLiteral("INSERT INTO CLIENTVISIBLERIGHT (ID, CLIENTID, USERID) VALUES (3, 50, 1)"));
    list = BuildClientVisibilityFilter(ClientFilterShape::List);
    // The clients stand in the order of the grant rows, 41 before 40, not sorted by client number.
    EXPECT_EQ(list.grants, "ClientID In (-1,41,40)");
    EXPECT_EQ(BuildClientVisibilityFilter(ClientFilterShape::LeadingAndWithoutGrants, QStringLiteral("C.")).filter,
              " And (C.CLIENTDEPT = 5 Or C.CREATEUSER = 2 Or (C.CREATEUSER = -2 And C.CLIENTDEPT = -2))");

    // A right granted meanwhile counts at once.
    f.execOnAccount(QStringLiteral("INSERT INTO OPERRIGHT (OPERID, RIGHTCODE) VALUES (2, '9011')"));
    // The column prefix can stay empty here, since 1 > 0 names no column; C. goes to ClientID
    // alone. The grants added above are still joined on.
    EXPECT_EQ(BuildClientVisibilityFilter(ClientFilterShape::LeadingAndWithGrants, {}, QStringLiteral("C.")).filter,
              " And (1 > 0  Or C.ClientID In (-1,41,40))");
}

} // namespace clientvisibility_test
