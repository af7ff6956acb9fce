// The caller lookup against the real server's PR_QUERY_CALLPHONE and the
// area lookup on the generated phone-area file.
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/testing/clientfixture.h"
#include "client/telephony/callerlookup.h"
#include "client/telephony/tests/telephonytesting.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlDatabase>

namespace lookup_test {

using namespace zelkor::client;
using zelkor::client::testing::ClientFixture;

// Covers the order in which the rules apply: blanks are trimmed, service prefixes come before the
// length test, and mobile numbers and area codes are looked up in the file.
TEST(PhoneAreaLookup, FindsMobileCitiesAreaCodesAndSpecialNumbers)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(telephonytesting::InstallPhoneArea(f.home()));
    // For 13490451234 both 1349 and 1349045 are in the data, and the longer prefix decides for
    // 福建省泉州市; 13491230000 has only 1349 and gets 北京市. 8001234 is as long as 1234567 but is named
    // by its prefix 800 instead of counting as a local number. In 0755' or '1'='1 the leading area
    // code still matches, and the rest changes nothing.
    const struct {
        const char *number;
        const char *area;
    } cases[] = {
        {"13900001234", "新疆乌鲁木齐市"},       // seven digits in the data
        {"013900001234", "新疆乌鲁木齐市"},      // a leading 0: the seven digits after it
        {"13491230000", "北京市"},               // the data gives only 1349
        {"13490451234", "福建省泉州市"},         // ... and 1349045 itself, which wins
        {" 18610001234 ", "北京市"},
        {"02112345678", "上海市"},               // 021 (and 0211): the county names the province
        {"01066660001", "北京市"},
        {"031187654321", "河北省 石家庄市"},     // 0311: province, one blank, county
        {"047912345678", "内蒙古 锡林郭勒盟"},
        {"4001234567", "400电话"},
        {"8001234", "800客服电话"},              // before the length test
        {"1234567", "本地或特殊电话"},
        {"110", "本地或特殊电话"},
        {"", ""},
        {"   ", ""},
        {"13'; drop table phoneArea; --", ""},    // mobile-looking, no such prefix
        {"0755' or '1'='1", "广东省 深圳市"},      // quotes reach the query bound, as text
        {"0999' or 1=1 --", "新疆 伊犁哈萨克自治州"},
        {"0000' or 1=1 --", ""},
        {"139abc12345", ""},
        {"9912345678", ""},                       // no such area code
    };
    // The number is printed with a failure, and the loop goes on, so one run shows each wrong
    // case.
    for (const auto &c : cases)
        EXPECT_EQ(LookupPhoneArea(QString::fromUtf8(c.number)), QString::fromUtf8(c.area)) << c.number;
    // The area file must still open after the numbers that contain SQL text.
    EXPECT_TRUE(OpenPhoneAreaDb());
}

// Without usable data the lookups give an empty area and do not throw, and a 400 number still gets
// its name.
TEST(PhoneAreaLookup, AMissingEmptyOrForeignFileGivesNoArea)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    const QString file = f.home() + QStringLiteral("/PhoneArea.dat");
    const struct {
        const char *name;
        QByteArray content;  // null: no file
    } cases[] = {{"missing", QByteArray()}, {"empty", QByteArray("")}, {"not SQLite", QByteArray(4096, 'x')}};
    // isNull separates the cases: QByteArray() is null and creates no file, while QByteArray("")
    // is empty but not null and creates a file of 0 bytes.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The connection is closed before the file is exchanged; an open one could go on reading
        // the previous file.
        DM->AdoDBConn().close();
        QFile::remove(file);
        if (!c.content.isNull()) {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.content);
        }
        // SQLite does not read the content when it opens a file, so the empty and the foreign file
        // open without an error and only the queries on them find nothing. The missing file is the
        // one that fails to open.
        EXPECT_EQ(OpenPhoneAreaDb(), !c.content.isNull());
        EXPECT_EQ(LookupPhoneArea(QStringLiteral("13900001234")), QString());
        EXPECT_EQ(LookupPhoneArea(QStringLiteral("02112345678")), QString());
        EXPECT_EQ(LookupPhoneArea(QStringLiteral("4001234567")), QStringLiteral("400电话"));
    }
    // The file put in place later is used without a restart.
    DM->AdoDBConn().close();
    QFile::remove(file);
    ASSERT_TRUE(telephonytesting::InstallPhoneArea(f.home()));
    // The same number gave no area in the three rounds above, so this also shows that an earlier
    // failure is not remembered.
    EXPECT_EQ(LookupPhoneArea(QStringLiteral("13900001234")), QStringLiteral("新疆乌鲁木齐市"));
}

// The number 13800000101 is entered twice, for employee 101 and for contact 2003 of customer 1001,
// to show which of them gives the name.
TEST(CallerLookup, NamesTheCustomerContactOrEmployeeOfANumber)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    for (const char *sql : {
             "INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CLIENTSTATE, TELEPHONE) "
             "VALUES (1001, '000000000001', '甲公司', '甲', '意向客户', '01066660001')",
             "INSERT INTO USERINFO (USERID, USERNAME, USERTYPE, USERPARENT, CONTACTPHONE) "
             "VALUES (2001, '赵经理', 3, 1001, '13900002001')",
             "INSERT INTO USERINFO (USERID, USERNAME, USERTYPE, USERPARENT, CONTACTPHONE) "
             "VALUES (2002, '孙小姐', 3, 9999, '13900002002')",
             "INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERTYPE, USERSTATE, CONTACTPHONE) "
             "VALUES (101, 'E101', '张三', 1, 1, '13800000101')",
             "INSERT INTO USERINFO (USERID, USERNAME, USERTYPE, USERPARENT, CONTACTPHONE) "
             "VALUES (2003, '周经理', 3, 1001, '13800000101')",
         })
        f.execOnAccount(QString::fromUtf8(sql));
    ASSERT_TRUE(f.LogIn());
    // The link type is 1 for the customer's own telephone, 2 for a contact and 3 for an employee.
    // The employee wins the name and the type, yet the ids of the customer and the contact are
    // filled as well. An id that does not apply is "0" when something was found, and the contact
    // alone still reports 9999, the customer number stored with it.
    const struct {
        const char *name;
        const char *number;
        bool found;
        const char *display, *linkType, *clientId, *linkmanId, *memberId;
    } cases[] = {
        {"a customer with a contact", "13900002001", true, "甲公司(赵经理)", "2", "1001", "2001", "0"},
        {"the customer's own telephone", "01066660001", true, "甲公司", "1", "1001", "0", "0"},
        {"a contact alone", "13900002002", true, "孙小姐", "2", "9999", "2002", "0"},
        {"an employee, also a contact", "13800000101", true, "内部职员(张三)", "3", "1001", "2003", "101"},
        {"nobody", "02199999999", false, "", "0", "keep", "keep", "keep"},
        {"quotes", "1' or '1'='1", false, "", "0", "keep", "keep", "keep"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CallerInfo info;
        // The old values show what a lookup without a match touches: the three ids keep "keep",
        // while the display name is emptied and the link type becomes "0".
        info.ClientId = info.LinkmanId = info.MemberId = QStringLiteral("keep");
        info.DisplayName = QStringLiteral("old");
        EXPECT_EQ(LookupCaller(QString::fromUtf8(c.number), info), c.found);
        EXPECT_EQ(info.DisplayName, QString::fromUtf8(c.display));
        EXPECT_EQ(info.LinkType, QString::fromUtf8(c.linkType));
        EXPECT_EQ(info.ClientId, QString::fromUtf8(c.clientId));
        EXPECT_EQ(info.LinkmanId, QString::fromUtf8(c.linkmanId));
        EXPECT_EQ(info.MemberId, QString::fromUtf8(c.memberId));
        // The dataset is shared through DM, so each lookup has to leave it closed, with or without
        // a match.
        EXPECT_FALSE(DM->dtQueryCallPhone->isOpen());
    }
}

// Needs no fixture, as CallerDisplayName only combines the four texts it is given.
TEST(CallerLookup, DisplayNameRules)
{
    // An employee's name replaces everything else, even the customer's. Otherwise the first name
    // present stands bare and later ones follow in brackets, so customer, contact and member give
    // 甲公司(赵经理)(会员甲), and a contact without a customer has no brackets.
    const struct {
        const char *client, *linkman, *member, *user, *display;
    } cases[] = {
        {"甲公司", "赵经理", "", "", "甲公司(赵经理)"},
        {"", "赵经理", "", "", "赵经理"},
        {"", "", "会员甲", "", "会员甲"},
        {"甲公司", "赵经理", "会员甲", "", "甲公司(赵经理)(会员甲)"},
        {"甲公司", "", "", "张三", "内部职员(张三)"},
        {"", "", "", "", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CallerDisplayName(QString::fromUtf8(c.client), QString::fromUtf8(c.linkman),
                                    QString::fromUtf8(c.member), QString::fromUtf8(c.user)),
                  QString::fromUtf8(c.display));
}

} // namespace lookup_test
