// A bug deleted from the bug list takes with it the to-dos its hand-overs
// wrote, so the to-do panel of whoever was handed the bug shows nothing that
// opens a record that is gone; the to-dos of other bugs stay.
#include "client/collaboration/tfrm_buglist.h"

#include "client/framework/data/actionguard.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/handover/todowriter.h"
#include "client/framework/mainwindow/mainpanelqueries.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modaldriver.h"
#include "platform/data/memtable.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDialog>

namespace bugtodos_test {

using namespace zelkor::client;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalDriver;

// The to-dos the panel of the operator lists, as "subject|kind|record".
QStringList panelToDos(int operId)
{
    zelkor::data::MemTable table;
    table.setDataSource(&DM->RemoteDataAdapter());
    EXPECT_TRUE(OpenTableBySQL(BuildToDoQuery(operId), &table));
    QStringList rows;
    for (int row = 0; row < table.rowCount(); ++row) {
        QStringList values;
        for (const char *field : {"SUBJECT", "EXTEXT2", "EXTEXT1"})
            values << table.value(row, table.fieldIndex(QLatin1String(field))).toString();
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

int bugOf(ClientFixture &f, const QString &subject)
{
    f.execOnAccount(QStringLiteral("INSERT INTO BUGINFO (BUGID, BUGNO, CREATERID, CREATETIME, BUGSUBJECT, STATE, "
                                   "ISDANHER, BUGTYPENAME) VALUES (GEN_ID(GEN_BUGINFO_ID, 1), 'B', 2, '%1', '%2', 0, 0, 'BUG')")
                        .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd 10:00:00")), subject));
    zelkor::data::MemTable table;
    table.setDataSource(&DM->RemoteDataAdapter());
    EXPECT_TRUE(OpenTableBySQL(QStringLiteral("SELECT BUGID FROM BUGINFO WHERE BUGSUBJECT = '%1'").arg(subject), &table));
    return table.isEmpty() ? 0 : table.value(QStringLiteral("BUGID")).toInt();
}

TEST(BugToDos, ADeletedBugLeavesNoToDoBehind)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    f.execOnAccount(QStringLiteral("INSERT INTO OPERRIGHT (OPERID, RIGHTCODE) VALUES (2, '9003')"));
    ASSERT_TRUE(f.LogIn(2, QStringLiteral("secret")));
    const int deleted = bugOf(f, QStringLiteral("将删除的"));
    const int kept = bugOf(f, QStringLiteral("留下的"));
    ASSERT_GT(deleted, 0);
    // 张三 handed both bugs to 管理员, the first one twice.
    for (const int id : {deleted, deleted, kept})
        WriteToDo({1, QStringLiteral("管理员"), 0, QString()}, {id, QStringLiteral("BUG-%1-转交").arg(id), {}, QStringLiteral("bug")});
    ASSERT_EQ(panelToDos(1).size(), 3);

    TFrm_BugList list;
    list.show();
    list.QueryList();
    ASSERT_TRUE(list.dtBugList->locate({QStringLiteral("BUGID")}, {deleted}));
    ModalDriver<QDialog> person;
    RunAction([&] { list.dxBLBDeleteClick(); });
    EXPECT_EQ(person.questions, QStringList{QStringLiteral("您确定要删除当前记录吗？")});
    EXPECT_TRUE(person.warnings.isEmpty()) << person.warnings.join(u'|').toStdString();

    EXPECT_EQ(panelToDos(1), QStringList{QStringLiteral("BUG-%1-转交|bug|%1").arg(kept)});
}

} // namespace bugtodos_test
