// The workbench over the real server: the five counts of a week (Sunday
// included), the operator's sales chances per stage, and where a double-click
// on a work item leads.
#include "client/work/tests/worktesting.h"
#include "client/work/tfrm_membercenter.h"
#include "client/work/tfrm_plat.h"
#include "client/work/workbenchwindows.h"

#include "client/collaboration/knowledgewindows.h"
#include "client/collaboration/tfrmthesauruslist.h"
#include "client/customers/customerwindows.h"
#include "client/customers/tfrmclientlist.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/mainwindow/tfrmmainform.h"
#include "client/framework/registry/formregistry.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modalboxanswerer.h"
#include "platform/data/memtable.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDateEdit>
#include <QLabel>
#include <QTabWidget>

#include <memory>

namespace workbench_test {

using zelkor::client::DM;
using zelkor::client::TFrm_MemberCenter;
using zelkor::client::Tfrm_Plat;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalBoxAnswerer;
using namespace zelkor::client::work::testing;

// Each test gets its own fixture object, seeded the same way and logged in as operator 2. The
// expected figures in the tests are sums over the rows seeded here, so a row added to or moved in
// SetUp changes the numbers of several tests at once.
class Workbench : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(f.ok());
        // The codes matter, not just the names: the logs below carry them in LOGTYPE, and the
        // outside and remote figures follow A1 and A2. A3 is there as a category that neither
        // figure may pick up.
        f.execOnAccount(QStringLiteral("INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, NAME, PARENTCODE) VALUES "
                                       "('办公类别', 'A1', '外出服务', '0')"));
        f.execOnAccount(QStringLiteral("INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, NAME, PARENTCODE) VALUES "
                                       "('办公类别', 'A2', '远程服务', '0')"));
        f.execOnAccount(QStringLiteral("INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, NAME, PARENTCODE) VALUES "
                                       "('办公类别', 'A3', '电话拜访', '0')"));
        // Customers of 张三 (2) in the week of 2026-03-02 to 03-08, just
        // before and just after it; one of the administrator's in the week.
        client(11, 2, "2026-03-02 00:00:00", 4, "'了解客户需求-20%'");
        // Created in the last second of the week, so it must still count as new. Its CTYPE is 1,
        // which keeps it out of the premium figure: of customers 11 and 12 only 11, with CTYPE 4,
        // gives the expected "1".
        client(12, 2, "2026-03-08 23:59:59", 1, "'业务成交-100%'");
        // One second before the week begins. Without a stage it also feeds the NOSTATE figure of
        // the sales chances, which are not bound to the week.
        client(13, 2, "2026-03-01 23:59:59", 4, "NULL");
        client(14, 2, "2026-03-09 00:00:00", 4, "'买卖商务谈判-90%'");
        // Inside the week with CTYPE 4, but owned by operator 1: it would raise the new, premium
        // and 100% figures if a read forgot the owner.
        client(15, 1, "2026-03-04 10:00:00", 4, "'业务成交-100%'");
        ASSERT_TRUE(f.LogIn(2, QStringLiteral("secret")));
        // 张三's logs of the week: two outside, one remote, one call, one without category.
        for (const char *type : {"'A1'", "'A1'", "'A2'", "'A3'", "NULL"})
            log(2, "2026-03-05 10:00:00", type);
        // Three logs that the week of March 2 must leave out: one too early, one too late, one of
        // another operator. The late one is what the Sunday case finds in the coming week.
        log(2, "2026-03-01 10:00:00", "'A1'");
        log(2, "2026-03-10 10:00:00", "'A2'");
        log(1, "2026-03-05 10:00:00", "'A1'");
    }
    // The stage is pasted in as SQL text, so callers bring their own quotes and can pass a bare
    // NULL. Ids must be unused in the test, because the number, name and short name are built from
    // them: 11 gives C11, 客户11 and K11.
    void client(int id, int owner, const char *created, int kind, const char *stage)
    {
        f.execOnAccount(QStringLiteral("INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CREATEUSER, "
                                       "CREATEDATE, CTYPE, CLIENTFINISH, CLIENTSTATE) VALUES (%1, 'C%1', '客户%1', 'K%1', %2, "
                                       "'%3', %4, %5, '意向客户')")
                            .arg(id)
                            .arg(owner)
                            .arg(QLatin1String(created))
                            .arg(kind)
                            .arg(QString::fromUtf8(stage)));
    }
    // As in client(), the type is SQL text with its own quotes, or NULL; the creation time is
    // quoted here instead.
    void log(int user, const char *created, const char *type)
    {
        SeedLog(f, {{"USERID", QString::number(user)},
                    {"SUBJECT", QStringLiteral("'记录'")},
                    {"LOGTYPE", QString::fromUtf8(type)},
                    {"PROCSTATE", "1"},
                    {"CREATETIME", QStringLiteral("'%1'").arg(QLatin1String(created))}});
    }
    // The order is fixed, since the tests compare whole lists and pick by index: new customers,
    // contact records, premium customers, outside services, remote services.
    static QStringList weekFigures(const Tfrm_Plat &plat)
    {
        return {plat.lblNewClient->text(), plat.lblNewRecord->text(), plat.lblGoodcount->text(),
                plat.lblShangMen->text(), plat.lblYuanCheng->text()};
    }

    void TearDown() override
    {
        // The module windows outlive the centre; they go before the fixture's data module.
        TFrm_MemberCenter::FreeLooseModuleWindows();
        // Runs after every test, also those that only made workbenches on the stack; if Instance()
        // gives null, the delete does nothing.
        delete zelkor::client::Tfrm_Plat::Instance();
    }

    ClientFixture f;
};

TEST_F(Workbench, CountsTheWeekOfTheDay)
{
    // For the first two cases: customers 11 and 12 are new, 11 alone is premium, and the five logs
    // of March 5 split into two A1, one A2, one A3 and one without category. For Sunday, customer
    // 14 is both new and premium, and the A2 log of March 10 is the one record and the one remote
    // service.
    const struct { const char *name; QDate today; QDate from; QDate to; QStringList figures; } cases[] = {
        // New customers, contact records, premium customers, outside, remote.
        {"Wednesday", QDate(2026, 3, 4), QDate(2026, 3, 2), QDate(2026, 3, 8),
         {QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1")}},
        {"Monday", QDate(2026, 3, 2), QDate(2026, 3, 2), QDate(2026, 3, 8),
         {QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1")}},
        // On a Sunday the week is the coming one.
        {"Sunday", QDate(2026, 3, 8), QDate(2026, 3, 9), QDate(2026, 3, 15),
         {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("1")}},
    };
    for (const auto &c : cases) {
        Tfrm_Plat plat;
        plat.Today = c.today;
        // Today has to be set before this call, which derives the two dates from it and then fills
        // the figures. The form itself is never shown, hence isVisibleTo below: it tells whether
        // the box would appear if its parent did.
        plat.FormShow();
        EXPECT_EQ(plat.cxdt1->date(), c.from) << c.name;
        EXPECT_EQ(plat.cxdt2->date(), c.to) << c.name;
        EXPECT_EQ(weekFigures(plat), c.figures) << c.name;
        EXPECT_FALSE(plat.cbxDate->isVisibleTo(&plat));
        EXPECT_EQ(plat.cbxDate->currentText(), QStringLiteral("本周"));
    }
}

TEST_F(Workbench, EveryShowingReadsAgainAndSalesChancesAreTheOperators)
{
    Tfrm_Plat plat;
    plat.Today = QDate(2026, 3, 4);
    plat.show();
    EXPECT_EQ(weekFigures(plat).at(0), QStringLiteral("2"));
    // Customers 11 to 14 give one each for 20%, 100%, no stage and 90%, four in all. Customers 13
    // and 14 lie outside the week and still count; 15 belongs to the other operator and does not.
    const struct { const char *field; const char *value; } stages[] = {
        {"TWENTYPERCENT", "1"}, {"THIRTYPERCENT", "0"}, {"FIFTYPERCENT", "0"}, {"SIXTYPERCENT", "0"},
        {"SEVENTYPERCENT", "0"}, {"NINETYPERCENT", "1"}, {"HURDENTPERCENT", "1"}, {"NOSTATE", "1"}, {"SUMCOUNT", "4"},
    };
    for (const auto &s : stages) {
        QLabel *figure = plat.ChanceFigure(QLatin1String(s.field));
        ASSERT_NE(figure, nullptr) << s.field;
        EXPECT_EQ(figure->text(), QLatin1String(s.value)) << s.field;
    }
    // The work items of the operator.
    ASSERT_TRUE(plat.dtBugInfo->locate({QStringLiteral("PLATTYPE")}, {3}));
    EXPECT_EQ(plat.dtBugInfo->value(QStringLiteral("PLATNUM")).toInt(), 4);

    // A new customer counts at the next showing, not before.
    client(16, 2, "2026-03-03 09:00:00", 1, "'项目资金确定-30%'");
    EXPECT_EQ(weekFigures(plat).at(0), QStringLiteral("2"));
    // Qt sends no show event to a window that is already visible, so without hiding it first the
    // second show() would read nothing again.
    plat.hide();
    plat.show();
    EXPECT_EQ(weekFigures(plat).at(0), QStringLiteral("3"));
    EXPECT_EQ(plat.ChanceFigure(QStringLiteral("THIRTYPERCENT"))->text(), QStringLiteral("1"));
    EXPECT_EQ(plat.ChanceFigure(QStringLiteral("SUMCOUNT"))->text(), QStringLiteral("5"));
    ASSERT_TRUE(plat.dtBugInfo->locate({QStringLiteral("PLATTYPE")}, {3}));
    EXPECT_EQ(plat.dtBugInfo->value(QStringLiteral("PLATNUM")).toInt(), 5);
}

TEST_F(Workbench, AFailedReadLeavesOnlyItsOwnFiguresEmpty)
{
    // The three counts of office logs take them by CREATETIME: without that
    // column their reads fail, while the other four reads of the showing,
    // sent at the same time, still show their figures.
    f.execOnAccount(QStringLiteral("ALTER TABLE OFFICELOGINFO ALTER COLUMN CREATETIME TO CREATETIME_GONE"));
    Tfrm_Plat plat;
    plat.Today = QDate(2026, 3, 4);
    plat.FormShow();
    // The empty places are contact records, outside and remote services, the three that read the
    // renamed column; the two customer counts come from another table.
    EXPECT_EQ(weekFigures(plat), (QStringList{QStringLiteral("2"), QString(), QStringLiteral("1"), QString(), QString()}));
    EXPECT_FALSE(plat.dtShangMen->isOpen());
    EXPECT_EQ(plat.ChanceFigure(QStringLiteral("SUMCOUNT"))->text(), QStringLiteral("4"));
    ASSERT_TRUE(plat.dtBugInfo->locate({QStringLiteral("PLATTYPE")}, {3}));
    EXPECT_EQ(plat.dtBugInfo->value(QStringLiteral("PLATNUM")).toInt(), 4);

    // Each count alone fails the same way.
    plat.CountOutsideServices();
    // Called by itself, the count still leaves its label empty, and the customer count after it
    // works, so one failure does not spoil later reads.
    EXPECT_EQ(plat.lblShangMen->text(), QString());
    plat.CountNewClients();
    EXPECT_EQ(plat.lblNewClient->text(), QStringLiteral("2"));
}

TEST_F(Workbench, ACountAloneReadsOnAWorkbenchNeverShown)
{
    Tfrm_Plat plat;
    // FormShow never runs here, so the period has to be put into the two date editors by hand; the
    // count takes it from them.
    plat.cxdt1->setDate(QDate(2026, 3, 2));
    plat.cxdt2->setDate(QDate(2026, 3, 8));
    plat.CountNewClients();
    EXPECT_EQ(plat.lblNewClient->text(), QStringLiteral("2"));
}

TEST_F(Workbench, DoubleClickOpensTheListOfTheItemOnce)
{
    zelkor::client::RegisterCustomerWindows();
    zelkor::client::RegisterKnowledgeWindows();
    zelkor::client::RegisterWorkbenchWindows();
    // The registry is shared by the whole process, so the entry is removed explicitly: the last
    // step relies on this window being unknown.
    zelkor::client::FormRegistry::Unregister(QStringLiteral("TFrmNewsCommList"));
    // The runner logs in directly instead of asking. It captures this test object but is kept in
    // static state, so it must be cleared before the test ends.
    zelkor::client::TZKRMainForm::SetLoginRunner([this](QWidget *) { return f.LogIn(2, QStringLiteral("secret")); });
    auto form = std::make_unique<zelkor::client::TFrmMainForm>();
    form->exitWithoutQuestion = true;
    ASSERT_TRUE(form->InitApplication());
    form->show();
    form->FindAction(QStringLiteral("ActPlat"))->trigger();
    Tfrm_Plat *plat = Tfrm_Plat::Instance();
    ASSERT_NE(plat, nullptr);
    EXPECT_TRUE(form->cxPageControl()->currentWidget()->isAncestorOf(plat));
    // Puts the data set on the row of the given type and then calls the grid's handler directly,
    // which acts on the current row.
    const auto pick = [plat](int type) {
        EXPECT_TRUE(plat->dtBugInfo->locate({QStringLiteral("PLATTYPE")}, {type})) << type;
        plat->cxGridDBTableView2DblClick();
    };

    // 意向客户: the customer list opens filtered on the state.
    pick(2);
    auto *list = form->findChild<zelkor::client::TFrmClientList *>();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(form->cxPageControl()->currentWidget()->isAncestorOf(list));
    EXPECT_EQ(DM->dtClientInfo->filter(), QStringLiteral("CLIENTSTATE ='意向客户'"));
    EXPECT_TRUE(DM->dtClientInfo->filtered());

    // Back to the workbench: the open customer list is only activated, its filter stays.
    form->FindAction(QStringLiteral("ActPlat"))->trigger();
    EXPECT_TRUE(form->cxPageControl()->currentWidget()->isAncestorOf(plat));
    pick(3);
    // The pick of type 3 would set a filter on CREATEUSER if it opened a new list; one list and
    // the old filter prove that the open one was reused.
    EXPECT_EQ(form->findChildren<zelkor::client::TFrmClientList *>().size(), 1);
    EXPECT_TRUE(form->cxPageControl()->currentWidget()->isAncestorOf(list));
    EXPECT_EQ(DM->dtClientInfo->filter(), QStringLiteral("CLIENTSTATE ='意向客户'"));

    // With the list closed, 我的客户 opens it on the operator's customers.
    form->dxBM_CloseCurFrmClick();
    // A page that was merely hidden would still be found as a child of the form, so this shows
    // that the list is really gone before the next pick.
    ASSERT_EQ(form->findChild<zelkor::client::TFrmClientList *>(), nullptr);
    pick(3);
    EXPECT_NE(form->findChild<zelkor::client::TFrmClientList *>(), nullptr);
    EXPECT_EQ(DM->dtClientInfo->filter(), QStringLiteral("CREATEUSER =2"));

    pick(4);
    auto *knowledge = form->findChild<zelkor::client::TFrmThesaurusList *>();
    ASSERT_NE(knowledge, nullptr);
    EXPECT_TRUE(form->cxPageControl()->currentWidget()->isAncestorOf(knowledge));

    // The message list's module is not registered here: the user is told.
    {
        // Has to exist before the pick, because the message box is modal and would otherwise wait
        // for a person.
        ModalBoxAnswerer answerer;
        pick(1);
        EXPECT_EQ(answerer.texts(), QStringList{zelkor::client::FormRegistry::NotAvailableText(QStringLiteral("消息沟通"))});
    }
    // The customer table belongs to the shared data module, not to the form, so its filter would
    // stay on after the form is gone.
    DM->dtClientInfo->setFiltered(false);
    form.reset();
    zelkor::client::TZKRMainForm::SetLoginRunner({});
}

} // namespace workbench_test
