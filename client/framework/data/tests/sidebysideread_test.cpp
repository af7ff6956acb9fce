// Memory tables read side by side against the real server: each table ends as
// its own open would have left it, a failure included.
#include "client/framework/testing/clientfixture.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "platform/data/dataerror.h"
#include "platform/data/memtable.h"
#include "platform/data/sidebysideread.h"

#include <gtest/gtest.h>

namespace sidebysideread_test {

using namespace zelkor;
using client::DM;
using client::testing::ClientFixture;

QStringList column(data::MemTable &table, const QString &field)
{
    QStringList values;
    for (int r = 0; r < table.rowCount(); ++r) {
        table.setCurrentRow(r);
        values << table.value(field).toString();
    }
    return values;
}

TEST(ReadSideBySide, EachTableEndsAsItsOwnOpenWould)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    for (int id = 51; id <= 53; ++id)
        f.execOnAccount(QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME) VALUES (%1, 'd%1', '部门%1')").arg(id));
    ASSERT_TRUE(f.LogIn());

    data::MemTable departments;  // a logical table with a filter
    departments.setDataSource(&DM->RemoteDataAdapter());
    departments.setLogicalName(QStringLiteral("DEPTINFO"));
    departments.setWhere(QStringLiteral("DEPTID >= 52"));
    data::MemTable names;  // raw SQL
    names.setDataSource(&DM->DADataAdapter());
    data::MemTable broken;  // raw SQL the server refuses; it held rows before
    broken.setDataSource(&DM->DADataAdapter());
    broken.openBySql(QStringLiteral("SELECT DEPTNAME FROM DEPTINFO WHERE DEPTID = 51"));
    ASSERT_EQ(broken.rowCount(), 1);

    const QString namesSql = QStringLiteral("SELECT DEPTNAME FROM DEPTINFO WHERE DEPTID BETWEEN 51 AND 53 ORDER BY DEPTID");
    const QString brokenSql = QStringLiteral("SELECT NO_SUCH_COLUMN FROM DEPTINFO");
    const auto received = data::ReadSideBySide({departments.openRead(), names.sqlRead(namesSql), broken.sqlRead(brokenSql)});
    ASSERT_EQ(received.size(), 3u);

    departments.openWith(received[0]);
    EXPECT_EQ(column(departments, QStringLiteral("DEPTNAME")), (QStringList{QStringLiteral("部门52"), QStringLiteral("部门53")}));
    names.openBySql(namesSql, received[1]);
    EXPECT_EQ(column(names, QStringLiteral("DEPTNAME")),
              (QStringList{QStringLiteral("部门51"), QStringLiteral("部门52"), QStringLiteral("部门53")}));
    // A kept read can be loaded again.
    names.openBySql(namesSql, received[1]);
    EXPECT_EQ(names.rowCount(), 3);

    // The server's refusal reaches the calling thread, and the table keeps its rows and statement.
    try {
        broken.openBySql(brokenSql, received[2]);
        ADD_FAILURE() << "the refused read did not throw";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String("NO_SUCH_COLUMN"))) << e.what();
    }
    ASSERT_EQ(broken.rowCount(), 1);
    EXPECT_EQ(broken.value(QStringLiteral("DEPTNAME")).toString(), QStringLiteral("部门51"));
    broken.refresh();
    EXPECT_EQ(broken.rowCount(), 1);
}

TEST(ReadSideBySide, ATableWithoutSourceIsRefusedBeforeAnyRead)
{
    data::MemTable table;
    table.setLogicalName(QStringLiteral("DEPTINFO"));
    EXPECT_THROW(table.openRead(), data::DataError);
    EXPECT_THROW(table.sqlRead(QStringLiteral("SELECT 1 FROM RDB$DATABASE")), data::DataError);
    EXPECT_TRUE(data::ReadSideBySide({}).empty());
}

} // namespace sidebysideread_test
