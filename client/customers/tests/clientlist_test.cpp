// The customer list: its where text, the customers each operator sees, the
// tree, search and date range, the commands with their questions and limits,
// and the grant tab.
#include "client/customers/clientlistquery.h"
#include "client/customers/customerwindows.h"
#include "client/customers/tfrmclientlist.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/registry/formregistry.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/pickertesting.h"
#include "client/framework/testing/uitesting.h"
#include "customerseed.h"
#include "customerworld.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTreeWidget>

#include <memory>
#include <ostream>
#include <string>

namespace clientlist_test {

using customerseed::AddClient;
using zelkor::client::BuildClientListWhere;
using zelkor::client::ClientListQuery;
using zelkor::client::ClientVisibility;
using zelkor::client::DM;
using zelkor::client::TFrmClientList;
using zelkor::client::testing::ClientFixture;
using Driver = zelkor::client::testing::ModalDriver<QDialog>;

// ---- the where text ----

TEST(ClientListWhere, JoinsCategorySearchVisibilityGrantsAndTheDateRange)
{
    const QDate day(2026, 3, 4);
    // The query covers day and the day after, but the upper bound is midnight of day plus two with
    // a strict less-than. A customer created late on the last day is therefore still inside.
    const QString range = " And ( c.CREATEDATE >= '2026-03-04 00:00:00' And  c.CREATEDATE < '2026-03-06 00:00:00')";
    // The first text is the ownership rule, the second the granted ids, empty when there are none.
    // The rule starts with a space, which is why the expected texts have two spaces after And.
    const ClientVisibility own{" (CREATEUSER = 7)", {}};
    const ClientVisibility shared{" (CREATEUSER = 7)", "ClientID In (-1,15)"};
    // The texts are compared character by character, spaces included. A search value is trimmed
    // first, so " abc " becomes '%abc%' and a value of blanks adds no condition. With grants, the
    // rule and the id list are bracketed together, so that the Or cannot escape the category
    // condition.
    const struct {
        const char *name;
        ClientListQuery query;
        ClientVisibility visibility;
        QString where;
    } cases[] = {
        {"nothing but the rule", {{}, {}, {}, {}, day, day.addDays(1)}, own, "( (CREATEUSER = 7))" + range},
        {"grants without a category", {{}, {}, {}, {}, day, day.addDays(1)}, shared,
         "( (CREATEUSER = 7) Or ClientID In (-1,15))" + range},
        {"a region subtree", {"0101", "地区编码", {}, {}, day, day.addDays(1)}, own,
         "( C.REGION Like '0101%' And  (CREATEUSER = 7))" + range},
        {"a category with grants", {"02", "客户分类", {}, {}, day, day.addDays(1)}, shared,
         "( C.CLIENTTYPE Like '02%'And ( (CREATEUSER = 7) Or ClientID In (-1,15)))" + range},
        {"source and search", {"001", "客户来源", "CLIENTNAME", " abc ", day, day.addDays(1)}, own,
         "( C.CLIENTSOURCE Like '001%' And C.CLIENTNAME Like '%abc%' And  (CREATEUSER = 7))" + range},
        {"industry, another kind adds nothing", {"9", "其他", "TRADETYPE", {}, day, day.addDays(1)}, own,
         "( (CREATEUSER = 7))" + range},
        {"a search column without a value", {{}, {}, "CLIENTNO", "   ", day, day.addDays(1)}, own,
         "( (CREATEUSER = 7))" + range},
        {"the mobile column carries the alias", {{}, {}, "CONTACTPHONE", "138", day, day.addDays(1)}, own,
         "(C.CONTACTPHONE Like '%138%' And  (CREATEUSER = 7))" + range},
        // Typed quotes and parentheses stay inside the literal: the rule cannot be widened.
        {"a quote and a parenthesis", {{}, {}, "CLIENTNAME", "x') Or (1=1", day, day.addDays(1)}, own,
         "(C.CLIENTNAME Like '%x'') Or (1=1%' And  (CREATEUSER = 7))" + range},
        {"percent and underscore match themselves", {{}, {}, "CABBR", "5%_a", day, day.addDays(1)}, own,
         "(C.CABBR Like '%5\\%\\_a%' Escape '\\' And  (CREATEUSER = 7))" + range},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BuildClientListWhere(c.query, c.visibility), c.where);
    }
    // The limit is inclusive: 2000 characters still fit, 2001 do not. It counts the characters of
    // the joined id text, not the ids.
    EXPECT_TRUE(zelkor::client::ClientIdListFits(QString(2000, u'1')));
    EXPECT_FALSE(zelkor::client::ClientIdListFits(QString(2001, u'1')));
}

// ---- the window ----

using ListWorld = customerworld::CustomerWorld;

// Lays out one customer for each reason operator 2 may or may not see one. Owner -2 means a pool:
// with department -2 it is the company's, otherwise that department's. Customer 9 belongs to the
// operator but is years old, so only the date range can hide it.
void seedVisibilityWorld(ClientFixture &f)
{
    customerseed::AddDepartments(f);
    const QString old = QStringLiteral("2020-01-01 10:00:00");
    customerseed::AddClients(f, {
        {.id = 1, .name = QStringLiteral("张三自己的"), .owner = 2, .dept = 5},
        {.id = 2, .name = QStringLiteral("同部门的"), .owner = 1, .dept = 5},
        {.id = 3, .name = QStringLiteral("别部门的"), .owner = 1, .dept = 6},
        {.id = 4, .name = QStringLiteral("公司公海"), .owner = -2, .dept = -2},
        {.id = 5, .name = QStringLiteral("部门公海"), .owner = -2, .dept = 5},
        {.id = 6, .name = QStringLiteral("别部门公海"), .owner = -2, .dept = 6},
        {.id = 7, .name = QStringLiteral("成交的"), .owner = 1, .dept = 6, .state = QStringLiteral("成交客户")},
        {.id = 8, .name = QStringLiteral("授权的"), .owner = 1, .dept = 6},
        {.id = 9, .name = QStringLiteral("早年的自己的"), .owner = 2, .dept = 5, .createDate = old},
    });
    // Customer 8 belongs to user 1 in department 6, so without one of the wider rights this grant
    // row is the only thing that shows it to user 2.
    f.execOnAccount(QStringLiteral("INSERT INTO CLIENTVISIBLERIGHT (ID, CLIENTID, USERID) VALUES (1, 8, 2)"));
}

// The rights are those granted on top of what the operator has anyway, and ids are the customers
// then expected, in list order. Customers 1 and 8 are in every case, since owning and being
// granted need no right.
struct VisibilityCase {
    const char *name;
    QStringList rights;
    QList<int> ids;
};

// GoogleTest finds this function through the parameter's namespace, so it must stay beside the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const VisibilityCase &c, std::ostream *os)
{
    *os << c.name;
}

class ShowsExactlyTheCustomers : public ::testing::TestWithParam<VisibilityCase>
{
};

TEST_P(ShowsExactlyTheCustomers, TheOperatorMaySee)
{
    const VisibilityCase &c = GetParam();
    ListWorld w;
    seedVisibilityWorld(w.f);
    for (const QString &right : c.rights)
        customerseed::GrantRight(w.f, 2, right);
    ASSERT_TRUE(w.open(2, QStringLiteral("secret")));
    // The expected ids depend on this preset: with a wider range customer 9 would show up as the
    // operator's own.
    ASSERT_EQ(w.list->cbxDate->currentText(), QStringLiteral("今天"));
    w.query();
    EXPECT_EQ(w.shownIds(), c.ids);
}

// The cases show how the rights differ: 9012 adds customers 2 and 5, the whole of department 5
// with its pool, while 9013 adds only 5, the pool itself. Customer 6 lies in another department's
// pool and comes only with 9011. The last argument builds the test names, so each case name must
// be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(TFrmClientList, ShowsExactlyTheCustomers,
                         ::testing::Values(VisibilityCase{"OwnAndGranted", {}, {1, 8}},
                                           VisibilityCase{"Department", {"9012"}, {1, 2, 5, 8}},
                                           VisibilityCase{"DepartmentPool", {"9013"}, {1, 5, 8}},
                                           VisibilityCase{"CompanyPool", {"9014"}, {1, 4, 8}},
                                           VisibilityCase{"ClosedDeals", {"9015"}, {1, 7, 8}},
                                           VisibilityCase{"All", {"9011"}, {1, 2, 3, 4, 5, 6, 7, 8}}),
                         [](const ::testing::TestParamInfo<VisibilityCase> &info) { return std::string(info.param.name); });

// A sales operator given the customer list (2001) and not 9001 presses 增加:
// the box says which right he lacks, so that the administrator knows what to
// tick; once it is ticked, the same press opens the card.
TEST(TFrmClientList, AddRefusedForAMissingRightNamesTheRight)
{
    ListWorld w;
    customerseed::GrantRight(w.f, 2, QStringLiteral("2001"));
    ASSERT_TRUE(w.open(2, QStringLiteral("secret")));
    w.list->show();
    {
        // The block ends this driver before the next one starts, so the boxes and windows of the
        // two presses are counted apart.
        zelkor::client::testing::ModalDriver<QWidget> driver;
        zelkor::client::testing::ClickAction(w.list->dxBLBAdd);
        EXPECT_EQ(driver.warnings,
                  QStringList{zelkor::client::testing::NoRightBox(QStringLiteral("9001"), QStringLiteral("新增"))});
        // The refusal box is counted among the warnings and not as a window, so zero here means
        // that the card did not open.
        EXPECT_EQ(driver.windows, 0);
    }
    // The right is granted while the operator is logged in and the list is open. The second press
    // can pass only if the right is looked up at the press and not remembered from the login.
    customerseed::GrantRight(w.f, 2, QStringLiteral("9001"));
    // The card is rejected as soon as it appears; otherwise the press would wait in the modal
    // window.
    zelkor::client::testing::ModalDriver<QDialog> driver([](QDialog *card) { card->reject(); });
    zelkor::client::testing::ClickAction(w.list->dxBLBAdd);
    EXPECT_TRUE(driver.warnings.isEmpty()) << driver.warnings.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(driver.windows, 1);
}

TEST(TFrmClientList, TreeSearchAndDateRangeNarrowTheList)
{
    ListWorld w;
    ClientFixture &f = w.f;
    f.execOnAccount(QStringLiteral("INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, NAME, PARENTCODE) VALUES ('地区编码', '01', '华东', NULL)"));
    f.execOnAccount(QStringLiteral("INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, NAME, PARENTCODE) VALUES ('地区编码', '0101', '上海', '01')"));
    // This parent is an empty text where 01 has NULL. Both must count as top level, which the
    // check for two region children below confirms.
    f.execOnAccount(QStringLiteral("INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, NAME, PARENTCODE) VALUES ('地区编码', '02', '华南', '')"));
    AddClient(f, {.id = 1, .name = QStringLiteral("上海甲"), .region = QStringLiteral("0101"), .pym = QStringLiteral("SHJ"),
                  .phone = QStringLiteral("13800000001")});
    AddClient(f, {.id = 2, .name = QStringLiteral("华东乙"), .region = QStringLiteral("01"), .pym = QStringLiteral("HDY")});
    // The apostrophe in the name is there for the search further down, which types one.
    AddClient(f, {.id = 3, .name = QStringLiteral("华南丙's"), .region = QStringLiteral("02"), .pym = QStringLiteral("HNB")});
    // This customer has region 01 like customer 2, so its absence from the region results is due
    // to the date range alone.
    AddClient(f, {.id = 4, .name = QStringLiteral("去年的"),
                  .createDate = QDate::currentDate().addYears(-1).toString(QStringLiteral("yyyy-MM-dd 08:00:00")),
                  .region = QStringLiteral("01")});
    ASSERT_TRUE(w.open());

    // The tree: the root, the four kinds, the region codes below their parents.
    QTreeWidgetItem *root = w.list->TV1->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), QStringLiteral("我的客户"));
    ASSERT_EQ(root->childCount(), 4);
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("客户分类"));
    QTreeWidgetItem *regions = root->child(3);
    EXPECT_EQ(regions->text(0), QStringLiteral("地区编码"));
    ASSERT_EQ(regions->childCount(), 2);
    QTreeWidgetItem *east = regions->child(0);
    ASSERT_EQ(east->childCount(), 1);

    // Choosing a node runs the query by itself, so no call to query follows here or for the next
    // two nodes.
    w.list->TV1->setCurrentItem(east->child(0));
    EXPECT_EQ(w.shownIds(), QList<int>({1}));
    // A node takes in its whole subtree by code prefix: 01 matches both 01 and 0101, hence
    // customers 1 and 2.
    w.list->TV1->setCurrentItem(east);
    EXPECT_EQ(w.shownIds(), QList<int>({1, 2}));
    w.list->TV1->setCurrentItem(regions);
    EXPECT_EQ(w.shownIds(), QList<int>({1, 2, 3})) << "a kind node restricts nothing";

    // The search column and value; "无" ignores the value.
    w.list->EdtSearchField->setCurrentText(QStringLiteral("助 记 码"));
    // The search matches anywhere in the column: HD is found in HDY but not in SHJ or HNB.
    w.list->EdtSearchValue->setText(QStringLiteral("HD"));
    w.query();
    EXPECT_EQ(w.shownIds(), QList<int>({2}));
    w.list->EdtSearchField->setCurrentText(QStringLiteral("手机号码"));
    w.list->EdtSearchValue->setText(QStringLiteral("0001"));
    w.query();
    EXPECT_EQ(w.shownIds(), QList<int>({1}));
    w.list->EdtSearchField->setCurrentText(QStringLiteral("客户名称"));
    // The typed quote has to reach the database as part of the literal; if it ended the literal,
    // the statement would break instead of finding customer 3.
    w.list->EdtSearchValue->setText(QStringLiteral("丙'"));
    w.query();
    EXPECT_EQ(w.shownIds(), QList<int>({3}));
    w.list->EdtSearchValue->setText(QStringLiteral("%"));
    w.query();
    EXPECT_TRUE(w.shownIds().isEmpty()) << "a typed % is no wildcard";
    // The value edit still holds the percent sign, so the three customers come back only because
    // this choice drops the condition.
    w.list->EdtSearchField->setCurrentText(QStringLiteral("无"));
    w.query();
    EXPECT_EQ(w.shownIds(), QList<int>({1, 2, 3}));

    // The date range applies to every query.
    w.list->cbxDate->setCurrentText(QStringLiteral("本年"));
    EXPECT_EQ(w.shownIds(), QList<int>({1, 2, 3})) << "a preset change alone does not query";
    w.list->cbxDate->setCurrentText(QStringLiteral("去年"));
    w.query();
    EXPECT_EQ(w.shownIds(), QList<int>({4}));

    // Another client's new customer comes in at the next query.
    w.list->cbxDate->setCurrentText(QStringLiteral("今天"));
    w.query();
    customerseed::SaveClientFromAnotherClient(f, QStringLiteral("别处新增的"), QStringLiteral("X1"));
    // The notice of the other client's save arrives on its own time, so the test polls for the
    // flag before it checks that the rows stayed put.
    ASSERT_TRUE(ClientFixture::waitFor([] { return DM->TableChanged(QStringLiteral("CLIENTINFO")); }));
    EXPECT_EQ(w.shownIds(), QList<int>({1, 2, 3})) << "nothing moves before the next query";
    w.query();
    ASSERT_EQ(w.shownIds().size(), 4);
    EXPECT_EQ(DM->dtClientInfo->value(3, DM->dtClientInfo->fieldIndex(QStringLiteral("CLIENTNAME"))).toString(),
              QStringLiteral("别处新增的"));
    // Querying again clears the changed flag, so the next foreign change can be noticed.
    EXPECT_FALSE(DM->TableChanged(QStringLiteral("CLIENTINFO")));

    w.list->FilterByUserName(QStringLiteral("没有这个人'"));
    EXPECT_TRUE(w.shownIds().isEmpty());
    w.list->FilterByUserName(QStringLiteral("管理员"));
    EXPECT_EQ(w.shownIds().size(), 4);
    // The filter sits on the dataset held by DM, not on the window, so it is taken off again at
    // the end.
    DM->dtClientInfo->setFiltered(false);
}

// Counts a customer's follow-up rows in the database, past the list's own data. COUNT always
// yields one row, so an empty table means that the query failed, and -1 keeps that apart from a
// true zero.
int followRows(int clientId)
{
    zelkor::data::MemTable t;
    t.setDataSource(&DM->DADataAdapter());
    zelkor::client::OpenTableBySQL(QStringLiteral("SELECT COUNT(*) FROM CLIENTFOLLOWINFO WHERE CLIENTID = %1").arg(clientId), &t);
    return t.isEmpty() ? -1 : t.value(0, 0).toInt();
}

TEST(TFrmClientList, CommandsAskRunAndRefreshTheList)
{
    ListWorld w;
    customerseed::AddDepartments(w.f);
    for (int id = 1; id <= 5; ++id)
        AddClient(w.f, {.id = id, .name = QStringLiteral("客户%1").arg(id), .owner = 1, .dept = 5});
    ASSERT_TRUE(w.open());
    w.query();
    ASSERT_EQ(w.shownIds(), QList<int>({1, 2, 3, 4, 5}));

    zelkor::client::TUserData zhang;
    ASSERT_TRUE(zhang.LoadUser(2));
    {
        // Each command gets its own driver in its own block, so warnings and questions start empty
        // and value(0) is the first question of that command.
        Driver driver;
        // With nothing selected the command must stop at the warning.
        w.selectRows({});
        w.list->HandOverSelectedClientsTo(zhang);
        EXPECT_EQ(driver.warnings, QStringList{QStringLiteral("请选择要交接的客户！")});
        DM->dtClientInfo->setCurrentRow(0);
        w.selectRows({0});
        w.list->HandOverSelectedClientsTo(zhang);
        // For a single customer the question shows its id in the brackets; for several, as in the
        // pool command below, it gives the number instead.
        EXPECT_EQ(driver.questions.value(0), QStringLiteral("您确定要将当前选择的客户信息【1】转交给员工【张三】吗？"));
    }
    // The hand-over itself writes one follow-up row; the count after the merge builds on it.
    EXPECT_EQ(followRows(1), 1);
    EXPECT_EQ(DM->dtClientInfo->value(0, DM->dtClientInfo->fieldIndex(QStringLiteral("USERNAME"))).toString(),
              QStringLiteral("张三"))
        << "the list queried again";

    {
        Driver driver;
        // Rows count from zero, so these are customers 2 and 3, and each must get its own
        // follow-up row.
        w.selectRows({1, 2});
        w.list->PoolSelectedClients(zelkor::client::HandoverKind::ToCompanyPool);
        EXPECT_EQ(driver.questions.value(0), QStringLiteral("您确定要将当前选择的2个客户信息归入公海吗？"));
    }
    EXPECT_EQ(followRows(2), 1);
    EXPECT_EQ(followRows(3), 1);
    zelkor::client::TClientData pooled;
    // Loaded afresh from the database, so the check does not rest on what the list shows.
    ASSERT_TRUE(pooled.LoadById(2));
    EXPECT_EQ(pooled.CREATEUSER, -2);
    EXPECT_EQ(pooled.CLIENTDEPT, -2);

    {
        Driver driver;
        w.selectRows({3});
        w.list->PoolSelectedClients(zelkor::client::HandoverKind::ToDepartmentPool);
    }
    ASSERT_TRUE(pooled.LoadById(4));
    EXPECT_EQ(pooled.CREATEUSER, -2);
    // The department pool changes only the owner to -2 and keeps department 5, while the company
    // pool above set both to -2.
    EXPECT_EQ(pooled.CLIENTDEPT, 5);

    // A No leaves everything as it was.
    {
        Driver driver;
        // The driver answers No here. Row 4 is customer 5, and the same command is repeated below
        // with Yes, so the two runs differ only in the answer.
        driver.answerYes = false;
        w.selectRows({4});
        DM->dtClientInfo->setCurrentRow(4);
        w.list->DeleteSelectedClients();
        EXPECT_EQ(driver.questions.value(0), QStringLiteral("您确定要删除当前选择的客户信息【5】吗？"));
    }
    EXPECT_EQ(w.shownIds().size(), 5);
    {
        Driver driver;
        w.selectRows({4});
        w.list->DeleteSelectedClients();
    }
    EXPECT_EQ(w.shownIds(), QList<int>({1, 2, 3, 4}));

    // Merging into itself is refused with the target's name; into another customer it runs.
    DM->dtClientInfo->setCurrentRow(3);
    zelkor::client::TClientData target;
    ASSERT_TRUE(target.LoadById(4));
    {
        Driver driver;
        w.list->MergeClientInto(target);
        EXPECT_EQ(driver.warnings, QStringList{QStringLiteral(
                                       "系统中只含有当前客户信息或者你选择了当前客户信息，不能将客户信息合并为当前客户【客户4】！")});
        EXPECT_TRUE(driver.questions.isEmpty());
    }
    ASSERT_TRUE(target.LoadById(1));
    {
        Driver driver;
        w.list->MergeClientInto(target);
        EXPECT_EQ(driver.questions.value(0), QStringLiteral("您确定要将当前选择的客户信息合并为所选择的客户【客户1】吗？"));
    }
    EXPECT_EQ(w.shownIds(), QList<int>({1, 2, 3}));
    // Customer 1 had one row from its own hand-over, and customer 4 had one from going to the
    // department pool, which makes two.
    EXPECT_EQ(followRows(1), 2) << "the merged customer's hand-over history moves along";
    EXPECT_EQ(followRows(4), 0);
}

// "No department" is stored as 0 whichever way a customer gets it: handed to
// an employee without a department it has 0 as a card would write; sent to
// its department's pool without a department, it goes to the company pool.
TEST(TFrmClientList, ACustomerWithoutADepartmentIsStoredAsTheCardStoresIt)
{
    ListWorld w;
    // Done before the user is loaded below, so that the employee receiving the customer has no
    // department.
    w.f.execOnAccount(QStringLiteral("UPDATE USERINFO SET USERDEPT = NULL WHERE USERID = 2"));
    AddClient(w.f, {.id = 1, .name = QStringLiteral("客户1"), .owner = 1, .dept = 5});
    AddClient(w.f, {.id = 2, .name = QStringLiteral("客户2"), .owner = 1, .dept = 0});
    ASSERT_TRUE(w.open());
    w.query();
    ASSERT_EQ(w.shownIds(), QList<int>({1, 2}));
    // Reads owner and department as one text, such as 2/0. In SQL a NULL makes the whole
    // concatenation NULL, so COALESCE spells it out; a stored NULL then reads differently from a
    // stored 0.
    const auto ownerOf = [](int id) {
        zelkor::data::MemTable t;
        t.setDataSource(&DM->DADataAdapter());
        zelkor::client::OpenTableBySQL(
            QStringLiteral("SELECT CREATEUSER || '/' || COALESCE(CLIENTDEPT, 'NULL') FROM CLIENTINFO WHERE CLIENTID = %1").arg(id), &t);
        return t.isEmpty() ? QString() : t.value(0, 0).toString();
    };
    zelkor::client::TUserData zhang;
    ASSERT_TRUE(zhang.LoadUser(2));
    {
        Driver driver;
        DM->dtClientInfo->setCurrentRow(0);
        w.selectRows({0});
        w.list->HandOverSelectedClientsTo(zhang);
    }
    // The customer started as 1/5. The old department must not stay behind, and the employee's
    // NULL must arrive as 0.
    EXPECT_EQ(ownerOf(1), QStringLiteral("2/0"));
    {
        Driver driver;
        w.selectRows({1});
        w.list->PoolSelectedClients(zelkor::client::HandoverKind::ToDepartmentPool);
    }
    // With department 0 there is no department pool to go to, so the result is the company pool's
    // pair.
    EXPECT_EQ(ownerOf(2), QStringLiteral("-2/-2"));
}

TEST(TFrmClientList, IdListsOverTwoThousandCharactersAreRefused)
{
    ListWorld w;
    // 334 ids of five digits and their commas make 2003 characters.
    QList<customerseed::SeedClient> many;
    // This is the smallest number that exceeds the limit: 334 times 5 digits plus 333 commas is
    // 2003, while 333 ids would give 1997 and still fit.
    for (int id = 10000; id < 10334; ++id)
        many.append({.id = id, .name = QStringLiteral("批量%1").arg(id)});
    customerseed::AddClients(w.f, many);
    ASSERT_TRUE(w.open());
    w.query();
    ASSERT_EQ(w.shownIds().size(), 334);
    w.list->cxGrid1DBTableView1->selectAll();
    // Confirms that the selection really is over the limit; otherwise the refusals below would
    // prove nothing.
    ASSERT_GT(w.list->SelectedClientIDs().size(), 2000);
    zelkor::client::TUserData zhang;
    ASSERT_TRUE(zhang.LoadUser(2));
    // Each entry pairs a command with its own wording. The lambdas hold references to the window
    // and the employee, so both must outlive the loop.
    const struct {
        std::function<void()> run;
        QString refusal;
    } commands[] = {
        {[&] { w.list->DeleteSelectedClients(); }, QStringLiteral("当前选择的客户数量过多，不能删除，请重新选择！")},
        {[&] { w.list->HandOverSelectedClientsTo(zhang); },
         QStringLiteral("当前选择的客户数量过多，不能进行交接操作，请重新选择！")},
        {[&] { w.list->PoolSelectedClients(zelkor::client::HandoverKind::ToCompanyPool); },
         QStringLiteral("当前选择的客户数量过多，不能进行归入公海操作，请重新选择！")},
    };
    for (const auto &c : commands) {
        Driver driver;
        c.run();
        // The comparison is with the whole list, so exactly one box may appear for each command.
        EXPECT_EQ(driver.warnings, QStringList{c.refusal});
    }
    // The first id stands for the whole batch: no follow-up row was written for it, so the refusal
    // came before any change.
    EXPECT_EQ(followRows(10000), 0);
    EXPECT_EQ(w.shownIds().size(), 334);
}

TEST(TFrmClientList, OnlyTheOwnerChangesTheGrantsEvenWithRight9023)
{
    ListWorld w;
    customerseed::AddDepartments(w.f);
    AddClient(w.f, {.id = 1, .name = QStringLiteral("张三的"), .owner = 2, .dept = 5});
    AddClient(w.f, {.id = 2, .name = QStringLiteral("管理员的"), .owner = 1, .dept = 5});
    // Right 9011 is needed so that customer 2, owned by user 1, is in the list at all; 9023 is the
    // right under test.
    customerseed::GrantRight(w.f, 2, QStringLiteral("9011"));
    customerseed::GrantRight(w.f, 2, QStringLiteral("9023"));
    ASSERT_TRUE(w.open(2, QStringLiteral("secret")));
    w.query();
    ASSERT_EQ(w.shownIds(), QList<int>({1, 2}));
    zelkor::client::TUserData admin;
    ASSERT_TRUE(admin.LoadUser(1));

    DM->dtClientInfo->setCurrentRow(0);
    {
        Driver driver;
        w.list->AddVisibleUserOf(admin);
        EXPECT_TRUE(driver.warnings.isEmpty());
    }
    EXPECT_TRUE(zelkor::client::testing::NoticeShown(QStringLiteral("添加成功！")));
    // The grant table follows the current customer, so one row here belongs to customer 1.
    ASSERT_EQ(w.list->dtClientVisibleRight->rowCount(), 1);
    EXPECT_EQ(w.list->dtClientVisibleRight->value(QStringLiteral("USERNAME")).toString(), QStringLiteral("管理员"));
    EXPECT_FALSE(w.list->dtClientVisibleRight->value(QStringLiteral("RIGHTTIME")).isNull());

    DM->dtClientInfo->setCurrentRow(1);
    {
        Driver driver;
        w.list->AddVisibleUserOf(admin);
        EXPECT_EQ(driver.warnings, QStringList{QStringLiteral("不允许对他人客户进行添加授权员工！")});
    }
    // The window has just refused to add a grant to this customer, so the row is written straight
    // into the database to leave something to remove.
    w.f.execOnAccount(QStringLiteral("INSERT INTO CLIENTVISIBLERIGHT (ID, CLIENTID, USERID) VALUES (90, 2, 2)"));
    // Moving to the other row and back makes the grant table load again; staying on row 1 would
    // not show the inserted grant.
    DM->dtClientInfo->setCurrentRow(0);
    DM->dtClientInfo->setCurrentRow(1);
    // Without a grant row in the table, a refusal to remove could have another cause than the
    // ownership.
    ASSERT_EQ(w.list->dtClientVisibleRight->rowCount(), 1);
    {
        Driver driver;
        w.list->RemoveVisibleUser();
        EXPECT_EQ(driver.warnings, QStringList{QStringLiteral("不允许对他人客户进行删除授权员工！")});
    }
    // Back on the operator's own customer, the table again holds the grant added earlier, and
    // after the question it must be gone.
    DM->dtClientInfo->setCurrentRow(0);
    {
        Driver driver;
        w.list->RemoveVisibleUser();
        EXPECT_EQ(driver.questions, QStringList{QStringLiteral("您确认要删除当前授权员工吗？")});
    }
    EXPECT_EQ(w.list->dtClientVisibleRight->rowCount(), 0);
}

} // namespace clientlist_test

namespace clientlist_test {

// Windows that other modules bring say plainly that they are not there yet.
TEST(TFrmClientList, WindowsOfOtherModulesSayTheyAreNotAvailable)
{
    ListWorld w;
    AddClient(w.f, {.id = 1, .name = QStringLiteral("甲")});
    // The approval history command needs an application to work on; the row count checked below
    // makes sure the window has loaded it.
    w.f.execOnAccount(QStringLiteral("INSERT INTO GOSEAAPPROVALINFO (ID, CLIENTID, APPLYUSERID, APPLYSTATE, CURPHASENUM, "
                                     "APPLYDAYS) VALUES (1, 1, 1, 1, 0, 5)"));
    ASSERT_TRUE(w.open());
    w.query();
    ASSERT_EQ(w.list->dtGOSEAAPPROVALINFO->rowCount(), 1);
    using zelkor::client::FormRegistry;
    const struct {
        const char *what;
        std::function<void()> run;
        QString caption;
    } cases[] = {
        {"contact record", [&] { w.list->AddOfficeLog(); }, QStringLiteral("办公日志")},
        {"approval history", [&] { w.list->ViewApprovalPhases(); }, QStringLiteral("查看审批过程")},
        {"Excel import", [&] { w.list->dxBBImpClick(); }, QStringLiteral("数据导入")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Driver driver;
        c.run();
        // The expected text comes from the registry and is built from the caption, so the test
        // checks that each command asks for the right window and not how the message is worded.
        EXPECT_EQ(driver.warnings, QStringList{FormRegistry::NotAvailableText(c.caption)});
    }
}

} // namespace clientlist_test
