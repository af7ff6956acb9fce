// The picker and query bases through small subclasses on the real server:
// Search answering 0, 1 or 2 and the search rerun on every change of the
// box; a query window that shows this month's range and its rows at once,
// and a preset change that moves the dates without querying.
#include "client/framework/testing/clientfixture.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/forms/tzkrfindform.h"
#include "client/framework/forms/tzkrqueryform.h"
#include "platform/data/memtable.h"
#include "platform/data/sqltext.h"
#include "platform/widgets/datagrid.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>

namespace findquery_test {

using zelkor::client::DM;
using zelkor::client::TZKRFindForm;
using zelkor::client::TZKRQueryForm;
using zelkor::client::testing::ClientFixture;
using zelkor::data::MemTable;

// Finds data-dictionary values containing the text.
class DictFinder : public TZKRFindForm
{
public:
    // The tag also goes into the key of the grid's layout: 8802 appears in the test as "8802BXF".
    DictFinder()
    {
        setTag(8802);
        FormCreate();
    }
    int searches = 0;
    // The type in the condition limits the search to the rows of this test. QuotedStr turns the
    // text into an SQL literal, so a quote in the search box does not end the string. The result
    // goes into dtData, whose rows the test counts.
    void DoSearch(const QString &text) override
    {
        ++searches;
        zelkor::client::OpenTableBySQL(
            QStringLiteral("SELECT DTID, DTVALUE FROM DATADICTINFO WHERE DTTYPE = '查找测试' AND DTVALUE CONTAINING %1")
                .arg(zelkor::data::QuotedStr(text)),
            dtData);
    }
};

TEST(FindForm, SearchAnswersNoneOneOrSeveralAndTypingSearchesAgain)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    f.execOnAccount(QStringLiteral("INSERT INTO DATADICTINFO (DTID, DTTYPE, DTVALUE) VALUES (9101, '查找测试', '苹果')"));
    f.execOnAccount(QStringLiteral("INSERT INTO DATADICTINFO (DTID, DTTYPE, DTVALUE) VALUES (9102, '查找测试', '苹果汁')"));
    DictFinder finder;
    EXPECT_EQ(finder.GridConfigKey(), QStringLiteral("8802BXF"));
    // The two seeded values are 苹果 and 苹果汁. No row contains 香蕉, only the second contains 汁, and
    // both contain 苹果, which gives 0, 1 and 2.
    EXPECT_EQ(finder.Search(QStringLiteral("香蕉")), 0);
    EXPECT_EQ(finder.Search(QStringLiteral("汁")), 1);
    EXPECT_EQ(finder.Search(QStringLiteral("苹果")), 2);
    // The three calls of Search have already counted, so only the difference from here on says
    // anything about the box.
    const int before = finder.searches;
    finder.E_PinYM->setText(QStringLiteral("苹"));
    finder.E_PinYM->setText(QStringLiteral("苹果汁"));
    EXPECT_EQ(finder.searches, before + 2);
    // The last text decides: 苹果汁 is contained in one of the two values.
    EXPECT_EQ(finder.dtData->rowCount(), 1);
    // Selecting with rows ends the dialog; without rows it stays and says nothing.
    finder.E_PinYM->setText(QStringLiteral("香蕉"));
    finder.btnSelectClick();
    EXPECT_EQ(finder.result(), 0);
    finder.E_PinYM->setText(QStringLiteral("苹果"));
    finder.btnSelectClick();
    EXPECT_EQ(finder.result(), int(QDialog::Accepted));
}

// Lists customers created in the chosen range.
class CreatedCustomers : public TZKRQueryForm
{
public:
    CreatedCustomers()
    {
        setTag(8803);
        FormCreate();
        // The test closes the window while it is still a local variable, so it must not delete
        // itself.
        setAttribute(Qt::WA_DeleteOnClose, false);
        m_rows = new MemTable(this);
        m_rows->setDataSource(&DM->RemoteDataAdapter());
        m_rows->setLogicalName(QStringLiteral("PR_QUERY_CLIENTINFO"));
        cxGrid1DBTableView1->setTable(m_rows);
    }
    int queries = 0;
    QString lastWhere;
    // The range condition is appended to the given one with nothing added in between. The table
    // has to be closed before the parameter changes, so that opening it runs the query with the
    // new range.
    void DoQuery(const QString &where) override
    {
        TZKRQueryForm::DoQuery(where);
        ++queries;
        lastWhere = where + DateRangeCondition(QStringLiteral("C.CREATEDATE"));
        m_rows->close();
        m_rows->setParam(QStringLiteral("SQLWHERE"), lastWhere);
        m_rows->open();
    }
    MemTable *rows() const { return m_rows; }

private:
    MemTable *m_rows;
};

// Id 9201 gets the number Q9201, and the name also serves as the abbreviation. Name and date are
// filled in by one arg call, so a percent sign in the name is not taken for a placeholder.
void seedCustomer(ClientFixture &f, int id, const QString &name, const QDate &created)
{
    f.execOnAccount(QStringLiteral("INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CREATEDATE, CREATEUSER, "
                                   "CLIENTDEPT) VALUES (%1, 'Q%1', '%2', '%2', '%3 10:00:00', 1, 0)")
                        .arg(id)
                        .arg(name, created.toString(QStringLiteral("yyyy-MM-dd"))));
}

TEST(QueryForm, OpensOnThisMonthWithItsRowsAndAPresetOnlyMovesTheDates)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    const QDate today = QDate::currentDate();
    seedCustomer(f, 9201, QStringLiteral("本月客户"), today);
    // One year back lies outside this month but inside last year, so each of the two ranges finds
    // exactly one of the customers.
    seedCustomer(f, 9202, QStringLiteral("去年客户"), today.addYears(-1));
    CreatedCustomers window;
    EXPECT_EQ(window.cbxDate->currentText(), QStringLiteral("本月"));
    EXPECT_EQ(window.cxDT1->date(), QDate(today.year(), today.month(), 1));
    // The range ends on the last day of the month and not today: in February of a leap year that
    // is the 29th.
    EXPECT_EQ(window.cxDT2->date(), QDate(today.year(), today.month(), today.daysInMonth()));
    EXPECT_FALSE(window.dxBLBExp->isVisible());
    window.show();
    EXPECT_EQ(window.queries, 1) << "a query window queries when it shows";
    ASSERT_TRUE(window.rows()->isOpen());
    ASSERT_EQ(window.rows()->rowCount(), 1);
    EXPECT_EQ(window.rows()->value(QStringLiteral("CLIENTNAME")).toString(), QStringLiteral("本月客户"));

    window.cbxDate->setCurrentText(QStringLiteral("去年"));
    EXPECT_EQ(window.cxDT1->date(), QDate(today.year() - 1, 1, 1));
    EXPECT_EQ(window.cxDT2->date(), QDate(today.year() - 1, 12, 31));
    // Choosing a preset moves both dates but leaves the count at 1. Only the query button below
    // fetches the rows of the new range.
    EXPECT_EQ(window.queries, 1);
    EXPECT_EQ(window.rows()->rowCount(), 1) << "the old rows stay until the query runs";
    window.dxBLBQuery->trigger();
    EXPECT_EQ(window.queries, 2);
    ASSERT_EQ(window.rows()->rowCount(), 1);
    EXPECT_EQ(window.rows()->value(QStringLiteral("CLIENTNAME")).toString(), QStringLiteral("去年客户"));
    window.close();
}

} // namespace findquery_test
