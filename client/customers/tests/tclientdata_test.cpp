// The customer record: clearing, loading by id with the owner's and the
// departments' names, and copying.
#include "client/customers/tclientdata.h"
#include "customerseed.h"

#include <gtest/gtest.h>

namespace tclientdata_test {

using zelkor::client::TClientData;
using zelkor::client::testing::ClientFixture;

// Tests the customer record without any form around it. A fresh record holds zeros while a cleared
// one holds -1 in its id fields, and a failed load has to leave the cleared kind behind. One
// record is loaded again and again on purpose, so that values left over from the customer before
// would be noticed.
TEST(TClientData, AFreshRecordIsZeroAndAClearedOneHoldsNoCustomer)
{
    TClientData fresh;
    EXPECT_EQ(fresh.CLIENTID, 0);
    fresh.CLIENTNAME = QStringLiteral("甲");
    fresh.REGISTERMONEY = 5;
    fresh.CTYPE = 3;
    fresh.Clear();
    EXPECT_EQ(fresh.CLIENTID, -1);
    EXPECT_EQ(fresh.CREATEUSER, -1);
    EXPECT_EQ(fresh.USERDEPT, -1);
    EXPECT_EQ(fresh.CLIENTDEPT, -1);
    EXPECT_EQ(fresh.CTYPE, 0);
    EXPECT_TRUE(fresh.CLIENTNAME.isEmpty());
    EXPECT_EQ(fresh.REGISTERMONEY, 0);
}

TEST(TClientData, LoadsOwnedAndPoolCustomersAndClearsOnUnknownIds)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    customerseed::AddDepartments(f);
    customerseed::AddClient(f, {.id = 10, .name = QStringLiteral("张三的客户"), .owner = 2, .dept = 5,
                                .state = QStringLiteral("成交客户"), .createDate = QStringLiteral("2026-03-04 05:06:07")});
    // An owner of -2 puts a customer into a pool. Customer 11 has -2 as department too and belongs
    // to the whole company, while 12 keeps the real department 6.
    customerseed::AddClient(f, {.id = 11, .name = QStringLiteral("公司公海"), .owner = -2, .dept = -2});
    customerseed::AddClient(f, {.id = 12, .name = QStringLiteral("部门公海"), .owner = -2, .dept = 6});
    // Sets an amount with a fraction and a date with a time of day, so that a load which cut off
    // either would fail.
    f.execOnAccount(QStringLiteral("UPDATE CLIENTINFO SET REGISTERMONEY = 12.5, EXDATE1 = '2026-05-06 07:08:09' WHERE CLIENTID = 10"));
    ASSERT_TRUE(f.LogIn());

    TClientData c;
    ASSERT_TRUE(c.LoadById(10));
    EXPECT_EQ(c.CLIENTID, 10);
    EXPECT_EQ(c.CLIENTNAME, QStringLiteral("张三的客户"));
    EXPECT_EQ(c.CREATEUSER, 2);
    EXPECT_EQ(c.USERNAME, QStringLiteral("张三"));
    EXPECT_EQ(c.USERDEPT, 5);
    EXPECT_EQ(c.DEPTNAME, QStringLiteral("销售部"));
    EXPECT_EQ(c.CLIENTDEPTNAME, QStringLiteral("销售部"));
    EXPECT_EQ(c.CLIENTSTATE, QStringLiteral("成交客户"));
    EXPECT_EQ(c.CREATEDATE, QStringLiteral("2026-03-04 05:06:07"));
    EXPECT_DOUBLE_EQ(c.REGISTERMONEY, 12.5);
    EXPECT_EQ(c.EXDATE1, QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)));
    EXPECT_TRUE(c.HANDOVERDATE.isValid());

    // The company pool: the joins find nothing and no display text is applied.
    ASSERT_TRUE(c.LoadById(11));
    EXPECT_EQ(c.CREATEUSER, -2);
    EXPECT_EQ(c.CLIENTDEPT, -2);
    EXPECT_TRUE(c.USERNAME.isEmpty());
    EXPECT_TRUE(c.DEPTNAME.isEmpty());
    EXPECT_TRUE(c.CLIENTDEPTNAME.isEmpty());
    // Without a matching owner the load gives 0 here, unlike the -1 that Clear sets.
    EXPECT_EQ(c.USERDEPT, 0);

    ASSERT_TRUE(c.LoadById(12));
    EXPECT_TRUE(c.USERNAME.isEmpty());
    EXPECT_EQ(c.CLIENTDEPTNAME, QStringLiteral("技术部"));

    TClientData copy;
    zelkor::client::AssignClientData(copy, c);
    EXPECT_EQ(copy.CLIENTID, 12);
    EXPECT_EQ(copy.CLIENTDEPTNAME, QStringLiteral("技术部"));

    EXPECT_FALSE(c.LoadById(999));
    // The record held customer 12 until now, so the -1 shows that a load which finds nothing also
    // clears.
    EXPECT_EQ(c.CLIENTID, -1);
    EXPECT_TRUE(c.CLIENTNAME.isEmpty());

    // The server gone: the record is cleared as well.
    ASSERT_TRUE(c.LoadById(10));
    f.server().core().stopPorts();
    EXPECT_FALSE(c.LoadById(10));
    EXPECT_EQ(c.CLIENTID, -1);
}

} // namespace tclientdata_test
