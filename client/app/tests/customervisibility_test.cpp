// 客户信息管理 shows a sales operator without right 9011 his own customers and
// those shared with him, and nobody else's, at every moment of a day at one
// desk: after a save in a list he never queried, after 更换操作员, after a
// login once the server restarted, and after another operator's change the
// server pushed. Each time the names are read from the list's grid and
// compared with what the account's database says he may see.
#include "pellardfixture.h"

#include "client/customers/tfrmclientinfo.h"
#include "client/customers/tfrmclientlist.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/mainwindow/tfrmmainform.h"
#include "client/framework/testing/secondsession.h"
#include "client/framework/testing/uitesting.h"
#include "common/scrambler.h"
#include "platform/db/attachment.h"
#include "platform/db/resultset.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/widgets/datagrid.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace customervisibility_test {

using zelkor::client::DM;
using zelkor::client::OperData;
using zelkor::client::TFrmClientInfo;
using zelkor::client::TFrmClientList;
using namespace zelkor::client::testing;

// Two sales operators of the role without 9011 to 9015: they may open the
// customer list (2001), add (9001) and modify (9002).
constexpr int kLiNa = 4;
constexpr int kLiuYang = 5;
const QString kPassword = QStringLiteral("secret");

void seed(ClientFixture &f)
{
    QStringList rows;
    const auto addOperator = [&](int id, const QString &name, const QString &pym) {
        rows << QStringLiteral("INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERPYM, USERSTATE, USERTYPE, CREATEDATE) "
                               "VALUES (%1, 'E00%1', '%2', '%3', 1, 1, '2026-01-01 00:00:00')")
                    .arg(id)
                    .arg(name, pym)
             << QStringLiteral("INSERT INTO OPERINFO (OPERID, OPERNO, OPERNAME, OPERPYM, OPERPWD, ISUSE) "
                               "VALUES (%1, 'E00%1', '%2', '%3', '%4', 1)")
                    .arg(id)
                    .arg(name, pym, zelkor::ScrambleText(kPassword));
        for (const char *right : {"2001", "9001", "9002"})
            rows << QStringLiteral("INSERT INTO OPERRIGHT (OPERID, RIGHTCODE) VALUES (%1, '%2')").arg(id).arg(QLatin1String(right));
    };
    addOperator(kLiNa, QStringLiteral("李娜"), QStringLiteral("LN"));
    addOperator(kLiuYang, QStringLiteral("刘洋"), QStringLiteral("LY"));
    // Created now: the list's date range (今天) holds them all.
    const struct {
        int id;
        const char *name;
        int owner;
    } customers[] = {
        {11, "管理员的上海贸易", 1},     {12, "管理员的北京机械", 1},  {21, "李娜的苏州园林设计", kLiNa},
        {22, "李娜的杭州茶业", kLiNa},   {23, "李娜的宁波港务", kLiNa}, {31, "刘洋的南京电子", kLiuYang},
        {32, "刘洋的无锡纺织", kLiuYang},
    };
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    for (const auto &c : customers)
        rows << QStringLiteral("INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CTYPE, CLIENTSTATE, "
                               "CREATEDATE, CREATEUSER, CLIENTDEPT) VALUES (%1, 'C%1', '%2', '%2', 0, '新建客户', '%3', %4, 0)")
                    .arg(c.id)
                    .arg(QString::fromUtf8(c.name), now)
                    .arg(c.owner);
    // 李娜 shares 宁波港务 with 刘洋.
    rows << QStringLiteral("INSERT INTO CLIENTVISIBLERIGHT (ID, CLIENTID, USERID) VALUES (1, 23, %1)").arg(kLiuYang);
    // New customers take their ids from the generator, above the seeded ones.
    rows << QStringLiteral("EXECUTE BLOCK AS DECLARE G BIGINT; BEGIN G = GEN_ID(GEN_CLIENTINFO, 100); END");
    f.execOnAccount(rows);
}

// The names of a query's rows, read from the account's database directly, in name order.
QStringList storedNames(ClientFixture &f, const QString &sql)
{
    namespace db = zelkor::db;
    db::Attachment account = db::Attachment::open(f.accountParams());
    db::Transaction read = account.begin();
    db::Statement query = account.prepare(read, sql, QStringLiteral("the customers an operator may see"));
    db::ResultSet each = query.openCursor(read);
    QStringList names;
    while (each.fetch())
        names << each.value(0).toString();
    each.close();
    names.sort();
    return names;
}

// What the database says the operator (without 9011 to 9015) may see: his
// own customers and those shared with him.
QStringList maySee(ClientFixture &f, int operId)
{
    return storedNames(f, QStringLiteral("SELECT CLIENTNAME FROM CLIENTINFO WHERE CREATEUSER = %1 Or CLIENTID IN "
                                         "(SELECT CLIENTID FROM CLIENTVISIBLERIGHT WHERE USERID = %1)")
                              .arg(operId));
}

// Every customer of the account.
QStringList everyCustomer(ClientFixture &f)
{
    return storedNames(f, QStringLiteral("SELECT CLIENTNAME FROM CLIENTINFO"));
}

// The 客户名称 column of the list's grid, in name order.
QStringList shownNames(TFrmClientList *list)
{
    QStringList names = ColumnTexts(list->cxGrid1DBTableView1, QStringLiteral("CLIENTNAME"));
    names.sort();
    return names;
}

// Names shown that the operator may not see.
QStringList notHis(const QStringList &shown, const QStringList &his)
{
    QStringList foreign;
    for (const QString &name : shown) {
        if (!his.contains(name))
            foreign << name;
    }
    return foreign;
}

std::string joined(const QStringList &texts)
{
    return texts.join(QStringLiteral(" | ")).toStdString();
}

// 更换操作员 on the tool bar, with every tab but the workbench closed first: 是,
// and the operator logs in.
void changeOperatorTo(PellardFixture &f, int operId)
{
    f.CloseTabs();
    f.LoginDialogLogsIn(operId, kPassword);
    QAction *changeOperator = nullptr;
    for (QAction *action : f.mainForm().ToolBar()->actions()) {
        if (action->objectName().startsWith(QStringLiteral("ActLogin")))
            changeOperator = action;
    }
    ASSERT_NE(changeOperator, nullptr);
    ToldUser told(true);
    Press(changeOperator);
    ASSERT_TRUE(DM->LoggedIn() && !DM->Disconnected()) << joined(told.texts());
    ASSERT_EQ(OperData->OperID, operId);
}

// 客户管理 opened from the main window, as its tool bar opens it.
TFrmClientList *openCustomerList(PellardFixture &f)
{
    return qobject_cast<TFrmClientList *>(f.OpenTab(QStringLiteral("TFrmClientList")));
}

// Opens the combo's list and clicks the item.
void pickItem(QComboBox *combo, int index)
{
    combo->showPopup();
    QAbstractItemView *view = combo->view();
    const QModelIndex item = combo->model()->index(index, 0);
    view->scrollTo(item);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
}

// 增加 → 客户名称, 简称, 成交几率 → 保存并关闭.
void addCustomer(TFrmClientList *list, const QString &name)
{
    int cards = 0;
    ToldUser told(true, [&](QDialog *dialog) {
        auto *card = qobject_cast<TFrmClientInfo *>(dialog);
        if (!card) {
            dialog->reject();
            return;
        }
        ++cards;
        TypeText(card->Editor(QStringLiteral("CLIENTNAME")), name);
        TypeText(card->Editor(QStringLiteral("CABBR")), name.left(4));
        pickItem(qobject_cast<QComboBox *>(card->Editor(QStringLiteral("CLIENTFINISH"))), 2);
        Press(card->tbSaveClose);
    });
    Press(OwnAction(list, QStringLiteral("增加")));
    EXPECT_EQ(cards, 1);
    EXPECT_TRUE(told.boxes().isEmpty()) << joined(told.boxes());
}

// The grid's first row chosen, 查看详情, and in the card 下一条, then 关闭.
void walkOneRecordInTheCard(TFrmClientList *list)
{
    QAbstractItemView *grid = list->cxGrid1DBTableView1;
    const QModelIndex first = grid->model()->index(0, 0);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(first).center());
    int cards = 0;
    ToldUser told(true, [&](QDialog *dialog) {
        auto *card = qobject_cast<TFrmClientInfo *>(dialog);
        if (!card) {
            dialog->reject();
            return;
        }
        ++cards;
        Press(card->tbNext);
        Press(card->tbClose);
    });
    Press(OwnAction(list, QStringLiteral("查看详情")));
    EXPECT_EQ(cards, 1);
}

struct Operator {
    const char *name;
    int id;
};
const Operator kSalesOperators[] = {{"刘洋, with a customer shared with him", kLiuYang}, {"李娜", kLiNa}};

TEST(CustomerVisibility, ASaveInAListNeverQueriedShowsOnlyTheOperatorsCustomers)
{
    for (const Operator &who : kSalesOperators) {
        SCOPED_TRACE(who.name);
        PellardFixture f(seed);
        ASSERT_TRUE(f.ok());
        changeOperatorTo(f, who.id);
        TFrmClientList *list = openCustomerList(f);
        ASSERT_NE(list, nullptr);
        addCustomer(list, QStringLiteral("%1今天的新客户").arg(OperData->OperName));
        const QStringList his = maySee(f.client(), who.id);
        ASSERT_EQ(his.filter(QStringLiteral("今天的新客户")).size(), 1) << "the new customer is stored as his";
        ASSERT_LT(his.size(), everyCustomer(f.client()).size());
        EXPECT_EQ(joined(shownNames(list)), joined(his));
    }
}

TEST(CustomerVisibility, AfterChangingTheOperatorTheListShowsNoneOfThePreviousOnesCustomers)
{
    PellardFixture f(seed);
    ASSERT_TRUE(f.ok());
    changeOperatorTo(f, kLiNa);
    TFrmClientList *list = openCustomerList(f);
    ASSERT_NE(list, nullptr);
    Press(OwnAction(list, QStringLiteral("查询")));
    ASSERT_EQ(joined(shownNames(list)), joined(maySee(f.client(), kLiNa)));

    changeOperatorTo(f, kLiuYang);
    list = openCustomerList(f);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(joined(notHis(shownNames(list), maySee(f.client(), kLiuYang))), "") << "as the list opens";
    addCustomer(list, QStringLiteral("刘洋换班后的新客户"));
    EXPECT_EQ(joined(shownNames(list)), joined(maySee(f.client(), kLiuYang))) << "after a save";
    Press(OwnAction(list, QStringLiteral("查询")));
    EXPECT_EQ(joined(shownNames(list)), joined(maySee(f.client(), kLiuYang))) << "after 查询";
}

TEST(CustomerVisibility, ALoginAfterTheServerRestartedShowsOnlyTheNewOperatorsCustomers)
{
    PellardFixture f(seed);
    ASSERT_TRUE(f.ok());
    changeOperatorTo(f, kLiNa);
    TFrmClientList *list = openCustomerList(f);
    ASSERT_NE(list, nullptr);
    Press(OwnAction(list, QStringLiteral("查询")));
    ASSERT_EQ(joined(shownNames(list)), joined(maySee(f.client(), kLiNa)));
    f.CloseTabs();
    f.RestartServer();
    ASSERT_TRUE(DM->Disconnected());

    // The next person at the desk logs in through 更换操作员.
    changeOperatorTo(f, kLiuYang);
    list = openCustomerList(f);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(joined(notHis(shownNames(list), maySee(f.client(), kLiuYang))), "") << "as the list opens";
    addCustomer(list, QStringLiteral("刘洋重启后的新客户"));
    EXPECT_EQ(joined(shownNames(list)), joined(maySee(f.client(), kLiuYang))) << "after a save";
}

TEST(CustomerVisibility, AChangePushedByAnotherOperatorLeavesOnlyTheOperatorsCustomersInTheList)
{
    PellardFixture f(seed);
    ASSERT_TRUE(f.ok());
    changeOperatorTo(f, kLiuYang);
    TFrmClientList *list = openCustomerList(f);
    ASSERT_NE(list, nullptr);
    Press(OwnAction(list, QStringLiteral("查询")));
    ASSERT_TRUE(shownNames(list).contains(QStringLiteral("李娜的宁波港务")));
    ASSERT_EQ(joined(shownNames(list)), joined(maySee(f.client(), kLiuYang)));

    // At her desk 李娜 takes back the customer she shared and saves one of
    // hers: the server tells 刘洋's client that customers changed.
    SecondSession liNa(f.client().port(), ClientFixture::accountName(), kLiNa, kPassword);
    ASSERT_TRUE(liNa.ok());
    liNa.Execute(QStringLiteral("DELETE FROM CLIENTVISIBLERIGHT WHERE CLIENTID = 23 And USERID = %1").arg(kLiuYang));
    ASSERT_TRUE(liNa.Read(QStringLiteral("CLIENTINFO"), {{QStringLiteral("CLIENTID"), 22}}));
    liNa.Set(QStringLiteral("CLIENTNOTE"), QStringLiteral("老客户，月底回访"));
    liNa.Save();
    ASSERT_TRUE(ClientFixture::waitFor([] { return DM->TableChanged(QStringLiteral("CLIENTINFO")); }));

    // 刘洋 walks his customers in the card, which reads the list again.
    walkOneRecordInTheCard(list);
    EXPECT_FALSE(DM->TableChanged(QStringLiteral("CLIENTINFO"))) << "the walk read the changed customers";
    EXPECT_FALSE(maySee(f.client(), kLiuYang).contains(QStringLiteral("李娜的宁波港务")));
    EXPECT_EQ(joined(shownNames(list)), joined(maySee(f.client(), kLiuYang)));
}

} // namespace customervisibility_test
