// The customer query windows: what each finds within the operator's
// customers, the fast find with quotes, % and Chinese, the trees, reversed
// periods, and the analyses' local find.
#include "client/customers/customerwindows.h"
#include "client/customers/tfrmcustomerqueries.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/registry/formregistry.h"
#include "client/framework/testing/modaldriver.h"
#include "customerseed.h"
#include "platform/data/memtable.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace customerqueries_test {

using namespace zelkor::client;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalDriver;

QStringList Column(zelkor::data::MemTable *t, const QString &field)
{
    QStringList values;
    for (int r = 0; r < t->rowCount(); ++r)
        values << t->value(r, t->fieldIndex(field)).toString();
    return values;
}

class CustomerQueries : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(f.ok());
        customerseed::AddDepartments(f);
        using customerseed::AddClient;
        AddClient(f, {.id = 1, .name = QStringLiteral("甲'%_公司"), .owner = 2, .dept = 5, .pym = QStringLiteral("JGS")});
        AddClient(f, {.id = 2, .name = QStringLiteral("乙公司"), .owner = 2, .dept = 5, .state = QStringLiteral("成交客户")});
        AddClient(f, {.id = 3, .name = QStringLiteral("丙公司"), .owner = 1, .dept = 6});
        AddClient(f, {.id = 4, .name = QStringLiteral("丁公司"), .owner = 1, .dept = 6});
        f.execOnAccount(QStringLiteral("UPDATE CLIENTINFO SET CLIENTSOURCE = '001' WHERE CLIENTID IN (1, 3)"));
        f.execOnAccount(QStringLiteral("INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, NAME, PARENTCODE) VALUES ('客户来源', '001', '展会', '')"));
        f.execOnAccount(QStringLiteral("INSERT INTO CLIENTVISIBLERIGHT (ID, CLIENTID, USERID) VALUES (1, 3, 2)"));
        f.execOnAccount(QStringLiteral("INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, NAME, PARENTCODE) VALUES ('办公类别', '01', '电话', '')"));
        for (const auto &[id, client] : {std::pair{1, 1}, std::pair{2, 3}, std::pair{3, 4}})
            f.execOnAccount(QStringLiteral("INSERT INTO OFFICELOGINFO (ID, USERID, CLIENTID, CREATETIME, LOGTYPE, SUBJECT, PROCSTATE) "
                                           "VALUES (%1, 2, %2, '2026-05-01 10:00:00', '01', '回访''%1', 0)")
                                .arg(id)
                                .arg(client));
        ASSERT_TRUE(f.LogIn(2, QStringLiteral("secret")));
        RegisterCustomerWindows();
    }
    ClientFixture f;
};

TEST_F(CustomerQueries, TheCustomerQueryFindsVisibleCustomersByFastFindTreeAndPeriod)
{
    TFrmQueryClientInfo w;
    w.show();
    // Shown: every customer 张三 may see (his own and the granted one) of this month.
    EXPECT_EQ(Column(w.dtQuery, QStringLiteral("CLIENTID")), (QStringList{"1", "2", "3"}));

    struct Case {
        QString text;
        QStringList ids;
    };
    for (const Case &c : {Case{QStringLiteral("'%_"), {"1"}}, Case{QStringLiteral("公司"), {"1", "2", "3"}},
                          Case{QStringLiteral("jgs"), {"1"}}, Case{QStringLiteral("%"), {"1"}}, Case{QStringLiteral("_公"), {"1"}},
                          Case{QStringLiteral("丁"), {}}}) {
        SCOPED_TRACE(c.text.toStdString());
        w.cxFastFind->setText(c.text);
        w.DoQuery(QString());
        EXPECT_EQ(Column(w.dtQuery, QStringLiteral("CLIENTID")), c.ids);
    }
    w.cxFastFind->clear();

    // A source code node: its customers; the kind node itself: all of the period.
    w.SelectTreeNode(QStringLiteral("客户来源|001"));
    EXPECT_EQ(Column(w.dtQuery, QStringLiteral("CLIENTID")), (QStringList{"1", "3"}));
    EXPECT_TRUE(w.LastWhere().contains(QStringLiteral(" And C.CLIENTSOURCE Like '001%'"))) << w.LastWhere().toStdString();
    w.SelectTreeNode(QStringLiteral("\x01kind:客户来源"));
    EXPECT_EQ(Column(w.dtQuery, QStringLiteral("CLIENTID")), (QStringList{"1", "2", "3"}));

    // A reversed period finds nothing and fails nothing.
    w.cxDT1->setDate(QDate::currentDate().addDays(5));
    w.cxDT2->setDate(QDate::currentDate().addDays(-5));
    ModalDriver<QWidget> boxes;
    w.DoQuery(QString());
    EXPECT_TRUE(w.dtQuery->isOpen());
    EXPECT_EQ(w.dtQuery->rowCount(), 0);
    EXPECT_TRUE(boxes.warnings.isEmpty());
}

TEST_F(CustomerQueries, ContactRecordsAndTheirAnalysisByCategory)
{
    TFrmQueryRelationRecord records;
    records.show();
    records.cxDT1->setDate(QDate(2026, 1, 1));
    records.cxDT2->setDate(QDate(2026, 12, 31));
    records.DoQuery(QString());
    EXPECT_EQ(Column(records.dtQuery, QStringLiteral("ID")), (QStringList{"1", "2"}));
    records.cxFastFind->setText(QStringLiteral("访'2"));
    records.DoQuery(QString());
    EXPECT_EQ(Column(records.dtQuery, QStringLiteral("ID")), QStringList{"2"});
    // The office-log card belongs to another module here: it says so.
    {
        ModalDriver<QWidget> driver;
        records.dxBLBBrowserClick();
        EXPECT_EQ(driver.warnings, QStringList{FormRegistry::NotAvailableText(QStringLiteral("办公日志"))});
    }

    TFrmQueryClientRelation analysis;
    analysis.show();
    analysis.cxDT1->setDate(QDate(2026, 1, 1));
    analysis.cxDT2->setDate(QDate(2026, 12, 31));
    analysis.DoQuery(QString());
    EXPECT_EQ(Column(analysis.dtQuery, QStringLiteral("SUMCOUNT")), QStringList{"2"});
    analysis.SelectTreeNode(QStringLiteral("01"));
    EXPECT_TRUE(analysis.LastWhere().contains(QStringLiteral(" And O.LOGTYPE Like '01%'")));
    EXPECT_EQ(Column(analysis.dtQuery, QStringLiteral("SUMCOUNT")), QStringList{"2"});
}

TEST_F(CustomerQueries, TheAnalysesFindLocallyAndTheClassificationTakesItsNode)
{
    TFrmQueryClientState state;
    state.show();
    EXPECT_EQ(Column(state.dtQuery, QStringLiteral("SUMCOUNT")), (QStringList{"1", "2"}));
    state.cxFastFind->setText(QStringLiteral("张"));
    state.ApplyLocalFind();
    EXPECT_EQ(Column(state.dtQuery, QStringLiteral("USERID")), QStringList{"2"});
    state.DoQuery(QString());  // the filter stays after a new query
    EXPECT_EQ(Column(state.dtQuery, QStringLiteral("USERID")), QStringList{"2"});
    state.cxFastFind->setText(QStringLiteral("'%"));
    state.ApplyLocalFind();
    EXPECT_EQ(state.dtQuery->rowCount(), 0);
    state.cxFastFind->clear();
    state.ApplyLocalFind();
    EXPECT_EQ(state.dtQuery->rowCount(), 2);

    TFrmQueryClientClassify classes;
    classes.show();
    classes.SelectTreeNode(QStringLiteral("客户来源|001"));
    EXPECT_EQ(Column(classes.dtQuery, QStringLiteral("ICOUNT")), QStringList{"2"});
    EXPECT_EQ(classes.dtQuery->param(QStringLiteral("ICLASSIFY")).toString(), QStringLiteral("'客户来源'"));
    EXPECT_EQ(classes.dtQuery->param(QStringLiteral("ICODE")).toString(), QStringLiteral("'001'"));
}

TEST_F(CustomerQueries, AWhereTextTooLongForTheProcedureIsRefusedBeforeItIsSent)
{
    // 400 personal grants make the visibility text longer than 2000 characters.
    f.execOnAccount(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 100000; BEGIN WHILE (I < 100400) DO BEGIN "
                                   "INSERT INTO CLIENTVISIBLERIGHT (ID, CLIENTID, USERID) VALUES (:I, :I, 2); I = I + 1; END END"));
    TFrmQueryClientState state;
    ModalDriver<QWidget> boxes;
    state.DoQuery(QString());
    EXPECT_EQ(boxes.warnings, QStringList{QStringLiteral("查询条件过长（超过2000个字符），请缩小查询范围后重试！")});
    EXPECT_FALSE(state.dtQuery->isOpen());
    EXPECT_TRUE(state.LastWhere().isEmpty());
}

} // namespace customerqueries_test
