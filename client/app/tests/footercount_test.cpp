// The row count below the customer list states the rows the list shows: the
// list opened again after a login (its rows read before) counts them, and the
// count follows a delete and a query run again after a lost connection.
#include "pellardfixture.h"

#include "client/framework/data/tdm.h"
#include "client/framework/forms/tzkrdatalist.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"

#include <QAction>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>


namespace footercount_test {

using zelkor::client::DM;
using zelkor::client::TZKRDataList;
using zelkor::widgets::DataGrid;
using namespace zelkor::client::testing;

QString insertCustomer(int id)
{
    return QStringLiteral("INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CLIENTSTATE, CREATEUSER, CREATEDATE) "
                          "VALUES (%1, '%2', '客户%1', '客户%1', '新建客户', 1, "
                          "SUBSTRING(CAST(CURRENT_TIMESTAMP AS VARCHAR(24)) FROM 1 FOR 19))")
        .arg(id)
        .arg(id, 12, 10, QLatin1Char('0'));
}

void seed(ClientFixture &f)
{
    QStringList rows;
    for (int id : {9, 12, 14})
        rows << insertCustomer(id);
    f.execOnAccount(rows);
}

DataGrid *gridOf(QWidget *list)
{
    auto *form = qobject_cast<TZKRDataList *>(list);
    return form ? form->cxGrid1DBTableView1 : nullptr;
}

// The count the footer states against the rows the grid shows.
::testing::AssertionResult countsItsRows(DataGrid *grid, const QString &field)
{
    const int shown = grid->model() ? grid->model()->rowCount() : 0;
    if (!grid->footerVisible())
        return ::testing::AssertionFailure() << "no footer";
    if (grid->footerText(field) != QString::number(shown))
        return ::testing::AssertionFailure() << "the footer says '" << grid->footerText(field).toStdString() << "' below "
                                             << shown << " rows";
    return ::testing::AssertionSuccess();
}

// Clicks the grid's row that shows the key, as a person does.
bool clickRowOf(DataGrid *grid, const QString &keyField, int key)
{
    zelkor::data::MemTable *table = grid->table();
    const int column = table ? table->fieldIndex(keyField) : -1;
    for (int row = 0; column >= 0 && row < table->rowCount(); ++row) {
        if (table->value(row, column).toInt() != key)
            continue;
        const QModelIndex at = grid->model()->index(row, 0);
        grid->scrollTo(at);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(at).center());
        return true;
    }
    return false;
}

// The customer list through logins and runs again: listed, closed, a login,
// opened again (the rows read before show at once: a person does not press
// 查询 again), a delete that meets a lost session and runs again after the
// login, a 查询 that meets one and is told 否, then a login that reads the list
// again. Each time the count states the rows the list shows.
TEST(FooterCount, TheCustomerCountStatesTheRowsShownThroughLoginsAndRunsAgain)
{
    PellardFixture f(&seed);
    ASSERT_TRUE(f.ok());
    const QString key = QStringLiteral("CLIENTID");
    QWidget *list = f.OpenTab(QStringLiteral("TFRMCLIENTLIST"));
    ASSERT_NE(list, nullptr);
    DataGrid *grid = gridOf(list);
    ASSERT_NE(grid, nullptr);
    Press(OwnAction(list, QStringLiteral("查询")));
    ASSERT_TRUE(ClientFixture::waitFor([&] { return grid->model() && grid->model()->rowCount() == 3; }));
    EXPECT_TRUE(countsItsRows(grid, key)) << "listed";
    f.CloseTabs();
    ASSERT_TRUE(f.LogInAgain());

    list = f.OpenTab(QStringLiteral("TFRMCLIENTLIST"));
    ASSERT_NE(list, nullptr);
    grid = gridOf(list);
    ASSERT_NE(grid, nullptr);
    QApplication::processEvents();
    ASSERT_EQ(grid->model()->rowCount(), 3) << "the rows read before";
    EXPECT_TRUE(countsItsRows(grid, key)) << "opened again";

    // Another operator files two customers; the server restarts; 删除 asks to log in again and runs again.
    ASSERT_TRUE(clickRowOf(grid, key, 14));
    f.client().execOnAccount(QStringList{insertCustomer(1), insertCustomer(2)});
    f.RestartServer();
    {
        ToldUser told(true);
        told.AnswerLogInAgain(true);
        Press(OwnAction(list, QStringLiteral("删除")));
        ASSERT_EQ(told.logInQuestions().size(), 1);
    }
    ASSERT_TRUE(ClientFixture::waitFor([&] { return grid->model()->rowCount() == 4; })) << grid->model()->rowCount();
    EXPECT_TRUE(countsItsRows(grid, key)) << "the delete run again";

    // 查询 meets a lost session and is told 否: the rows and their count stay; a login reads them again.
    f.RestartServer();
    f.client().execOnAccount(QStringLiteral("DELETE FROM CLIENTINFO WHERE CLIENTID = 12"));
    {
        ToldUser told;
        told.AnswerLogInAgain(false);
        Press(OwnAction(list, QStringLiteral("查询")));
        ASSERT_EQ(told.logInQuestions().size(), 1);
    }
    EXPECT_EQ(grid->model()->rowCount(), 4);
    EXPECT_TRUE(countsItsRows(grid, key)) << "the rows kept";
    ASSERT_TRUE(f.LogInAgain());
    ASSERT_TRUE(ClientFixture::waitFor([&] { return grid->model()->rowCount() == 3; })) << grid->model()->rowCount();
    EXPECT_TRUE(countsItsRows(grid, key)) << "read again after the login";
}

} // namespace footercount_test
