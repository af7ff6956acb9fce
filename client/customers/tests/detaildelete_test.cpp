// The customer list's detail deletes (a contact, a grant, a log) delete the
// row the person chose in the grid, also when the rows were read anew while
// the question was open and another row is current by then.
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/uitesting.h"
#include "customerseed.h"
#include "customerworld.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace detaildelete_test {

using zelkor::client::DM;
using zelkor::client::TFrmClientList;
using Driver = zelkor::client::testing::ModalDriver<QDialog>;

int storedCount(const QString &sql)
{
    zelkor::data::MemTable t;
    t.setDataSource(&DM->DADataAdapter());
    if (!zelkor::client::OpenTableBySQL(sql, &t) || t.isEmpty())
        return -1;
    return t.value(0, 0).toInt();
}

struct DetailCase {
    const char *name;
    zelkor::widgets::DataGrid *TFrmClientList::*grid;
    QPushButton *TFrmClientList::*button;
    zelkor::data::MemTable *TFrmClientList::*table;
    const char *keyField;
    const char *question;
    // Two rows of customer 1 with the keys 501 and 502: 501 shows first, also after a re-read.
    QStringList seed;
    const char *countOf;  // "... WHERE <key> = %1"
};

const DetailCase kCases[] = {
    {"联系人", &TFrmClientList::grdLinkMan, &TFrmClientList::btnLinkDelete, &TFrmClientList::dtLinkMan, "USERID",
     "您确定要删除当前记录吗？",
     {QStringLiteral("INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERSTATE, USERTYPE, USERPARENT) "
                     "VALUES (501, 'L1', '李经理', 0, 3, 1)"),
      QStringLiteral("INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERSTATE, USERTYPE, USERPARENT) "
                     "VALUES (502, 'L2', '王经理', 0, 3, 1)")},
     "SELECT COUNT(*) FROM USERINFO WHERE USERID = %1"},
    {"授权员工", &TFrmClientList::grdVisibleRight, &TFrmClientList::btnRightDelete, &TFrmClientList::dtClientVisibleRight,
     "ID", "您确认要删除当前授权员工吗？",
     {QStringLiteral("INSERT INTO CLIENTVISIBLERIGHT (ID, CLIENTID, USERID) VALUES (501, 1, 2)"),
      QStringLiteral("INSERT INTO CLIENTVISIBLERIGHT (ID, CLIENTID, USERID) VALUES (502, 1, 1)")},
     "SELECT COUNT(*) FROM CLIENTVISIBLERIGHT WHERE ID = %1"},
    {"联系记录", &TFrmClientList::grdOfficeLog, &TFrmClientList::btnLogDelete, &TFrmClientList::dtClientOfficeLog, "ID",
     "您确定要删除当前记录吗？",
     // The newest log shows first.
     {QStringLiteral("INSERT INTO OFFICELOGINFO (ID, USERID, CLIENTID, CREATETIME, SUBJECT) "
                     "VALUES (501, 1, 1, '2024-05-02 09:00:00', '新的')"),
      QStringLiteral("INSERT INTO OFFICELOGINFO (ID, USERID, CLIENTID, CREATETIME, SUBJECT) "
                     "VALUES (502, 1, 1, '2024-05-01 09:00:00', '旧的')")},
     "SELECT COUNT(*) FROM OFFICELOGINFO WHERE ID = %1"},
};

// The tab page that holds widget becomes the current one of every tab widget above it.
void showPageOf(QWidget *widget)
{
    for (QWidget *page = widget; page && page->parentWidget(); page = page->parentWidget()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(page->parentWidget()->parentWidget()))
            tabs->setCurrentWidget(page);
    }
}

TEST(DetailDelete, TheRowChosenInTheGridIsDeletedAfterTheRowsWereReadAgain)
{
    for (const DetailCase &c : kCases) {
        SCOPED_TRACE(c.name);
        customerworld::CustomerWorld w;
        customerseed::AddClient(w.f, {.id = 1, .name = QStringLiteral("有明细的")});
        w.f.execOnAccount(c.seed);
        ASSERT_TRUE(w.open());
        w.query();
        TFrmClientList &list = *w.list;
        zelkor::data::MemTable *rows = list.*c.table;
        zelkor::widgets::DataGrid *grid = list.*c.grid;
        ASSERT_EQ(rows->rowCount(), 2);
        ASSERT_EQ(rows->value(0, rows->fieldIndex(QLatin1String(c.keyField))).toInt(), 501);

        list.resize(1200, 900);
        list.show();
        showPageOf(grid);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        ASSERT_TRUE(zelkor::client::testing::ClientFixture::waitFor([&] { return grid->isVisible(); }));
        // The person chooses the second row, 502.
        int shown = 0;
        while (shown < grid->model()->columnCount() && grid->isColumnHidden(shown))
            ++shown;
        const QRect cell = grid->visualRect(grid->model()->index(1, shown));
        ASSERT_FALSE(cell.isEmpty());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        ASSERT_EQ(rows->value(QLatin1String(c.keyField)).toInt(), 502);

        Driver driver;
        driver.answerFor = [&](const QString &) -> std::optional<bool> {
            // While the question is open the rows are read anew: the first is current again.
            rows->refresh();
            return true;
        };
        QTest::mouseClick(list.*c.button, Qt::LeftButton);
        ASSERT_TRUE(zelkor::client::testing::ClientFixture::waitFor([&] { return !driver.questions.isEmpty(); }));
        EXPECT_EQ(driver.questions, QStringList{QString::fromUtf8(c.question)});
        EXPECT_TRUE(driver.warnings.isEmpty()) << driver.warnings.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(storedCount(QString::fromLatin1(c.countOf).arg(502)), 0);
        EXPECT_EQ(storedCount(QString::fromLatin1(c.countOf).arg(501)), 1);
        ASSERT_EQ(rows->rowCount(), 1);
        EXPECT_EQ(rows->value(0, rows->fieldIndex(QLatin1String(c.keyField))).toInt(), 501);
    }
}

} // namespace detaildelete_test
