// The free-text prompt's limits, the to-do writer and the assignee transfer,
// over the real server and account.
#include "client/framework/data/globals.h"
#include "client/framework/data/logagain.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/handover/assigneetransfer.h"
#include "client/framework/handover/tfrmaddtext.h"
#include "client/framework/handover/todowriter.h"
#include "client/framework/pickers/tfrmfindoperator.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modalboxanswerer.h"
#include "client/framework/testing/modaldriver.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"
#include "server/core/servercore.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

namespace handover_test {

using zelkor::client::AssigneeKind;
using zelkor::client::DM;
using zelkor::client::TFrmAddText;
using zelkor::client::TFrmFindOperator;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalBoxAnswerer;
using zelkor::client::testing::ModalDriver;
namespace zd = zelkor::data;

// Rows of a raw read, in their order.
QList<QVariantList> readRows(const QString &sql, const QStringList &fields)
{
    // A table of its own for every read, so no rows of an earlier one remain. The check is an
    // EXPECT because an ASSERT cannot be used in a function that returns a value; after a failed
    // read the test goes on with the rows the table has.
    zd::MemTable table;
    table.setDataSource(&DM->RemoteDataAdapter());
    EXPECT_TRUE(zelkor::client::OpenTableBySQL(sql, &table)) << sql.toStdString();
    QList<QVariantList> rows;
    for (int row = 0; row < table.rowCount(); ++row) {
        QVariantList values;
        // The values stand in the order of the names passed in, whatever the order of the columns
        // in the SELECT. The tests index them by that position.
        for (const QString &field : fields)
            values << table.value(row, table.fieldIndex(field));
        rows << values;
    }
    return rows;
}

TEST(TextPrompt, RefusesBlanksAndTextsOverTheGbkLimit)
{
    // The limit of 500 counts GBK bytes, where a Chinese character takes two: 250 of them make 500
    // and pass, 251 make 502 and fail, while ASCII passes up to 500 characters. The third text is
    // 505 characters long and passes only because trimming leaves the two of 意见.
    const struct {
        const char *name;
        QString text;
        bool accepted;
        const char *message;
    } cases[] = {
        {"250 Chinese characters", QString(250, QChar(0x4E2D)), true, nullptr},
        {"500 ASCII characters", QString(500, QLatin1Char('a')), true, nullptr},
        {"blanks are trimmed away", QStringLiteral("  意见  ") + QString(499, QLatin1Char(' ')), true, nullptr},
        {"251 Chinese characters", QString(251, QChar(0x4E2D)), false, "输入文本过长！"},
        {"501 ASCII characters", QString(501, QLatin1Char('a')), false, "输入文本过长！"},
        {"blanks only", QStringLiteral("  \n\t "), false, "请输入审批意见"},
    };
    for (const auto &c : cases) {
        TFrmAddText prompt;
        // The prompt text serves twice: as the window title and as the warning when only blanks
        // were entered.
        prompt.PromptText = QStringLiteral("请输入审批意见");
        prompt.MaxLength = 500;
        prompt.show();
        EXPECT_EQ(prompt.windowTitle(), QStringLiteral("请输入审批意见")) << c.name;
        prompt.EdtValue->setPlainText(c.text);
        // Must exist before the click, since a warning box keeps click() from returning until it
        // is answered.
        ModalBoxAnswerer boxes;
        prompt.btnOK->click();
        EXPECT_EQ(prompt.result() == QDialog::Accepted, c.accepted) << c.name;
        EXPECT_EQ(boxes.texts(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList()) << c.name;
        // A refused text leaves the prompt open, so the user can correct it.
        EXPECT_EQ(prompt.isVisible(), !c.accepted) << c.name;
    }
}

TEST(ToDoWriter, WritesTheToDoFormAndCutsTheSubject)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    // 5 characters and 300 more make 305, well past the 200 that are expected to be stored.
    const QString longSubject = QStringLiteral("知识跟帖-") + QString(300, QChar(0x5B57));
    const int id = zelkor::client::WriteToDo({2, QStringLiteral("张三"), 1, QStringLiteral("总部")},
                                             {41, longSubject, QByteArray("body"), QString()});
    // The returned id selects the row below, so the test stops here without a valid one.
    ASSERT_GT(id, 0);
    const auto rows = readRows(
        QStringLiteral("SELECT USERID, PROCSTATE, ISREMINDER, SUBJECT, EXTEXT1, EXTEXT2, STARTTIME, ENDTIME, CONTENT "
                       "FROM OFFICELOGINFO WHERE ID = %1").arg(id),
        {"USERID", "PROCSTATE", "ISREMINDER", "SUBJECT", "EXTEXT1", "EXTEXT2", "STARTTIME", "ENDTIME", "CONTENT"});
    ASSERT_EQ(rows.size(), 1);
    const QVariantList &row = rows[0];
    EXPECT_EQ(row[0].toInt(), 2);
    EXPECT_EQ(row[1].toInt(), 0);
    EXPECT_EQ(row[2].toInt(), 0);
    EXPECT_EQ(row[3].toString(), longSubject.left(200));
    EXPECT_EQ(row[4].toString(), QStringLiteral("41"));
    EXPECT_TRUE(row[5].isNull() || row[5].toString().isEmpty());
    // The to-do runs for seven days: its end is exactly its start plus 7.
    EXPECT_EQ(row[6].toDateTime().addDays(7), row[7].toDateTime());
    EXPECT_EQ(row[8].toByteArray(), QByteArray("body"));
    // The save reaches every client's office-log flag, the saver's own included.
    EXPECT_TRUE(ClientFixture::waitFor([] { return DM->TableChanged(QStringLiteral("OFFICELOGINFO")); }));
}

// Each test gets a fresh fixture, logged in, with operator 2 as the assignee of both bug 7 and bug
// 8. The transfers work on bug 7; bug 8 is there to show that other records are left alone.
class Transfer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so no test works without a
        // login.
        ASSERT_TRUE(f.ok());
        ASSERT_TRUE(f.LogIn());
        // Bug 7 is with 张三 (2); bug 8's assignee is nobody's business here.
        f.execOnAccount(QStringLiteral("INSERT INTO BUGOWN (ID, BUGID, USERID) VALUES (GEN_ID(GEN_BUGOWN_ID, 1), 7, 2)"));
        f.execOnAccount(QStringLiteral("INSERT INTO BUGOWN (ID, BUGID, USERID) VALUES (GEN_ID(GEN_BUGOWN_ID, 1), 8, 2)"));
    }
    // Reads the rows of every bug, not just of bug 7, so a stray write to bug 8 would show up too.
    QList<QVariantList> owners()
    {
        return readRows(QStringLiteral("SELECT BUGID, USERID FROM BUGOWN ORDER BY BUGID, USERID"), {"BUGID", "USERID"});
    }
    // Only to-dos with PROCSTATE 0, the state WriteToDo gives a new one, in the order of their
    // ids.
    QList<QVariantList> toDos()
    {
        return readRows(QStringLiteral("SELECT USERID, SUBJECT, EXTEXT1, EXTEXT2, CONTENT FROM OFFICELOGINFO "
                                       "WHERE PROCSTATE = 0 ORDER BY ID"),
                        {"USERID", "SUBJECT", "EXTEXT1", "EXTEXT2", "CONTENT"});
    }
    ClientFixture f;
};

// Runs the same swap, operator 2 out and 1 in, for a bug and for a suggestion. Both records have
// the id 7, so a mix-up of the two tables would show.
TEST_F(Transfer, WritesNewAssigneesWithToDosAndDeletesTheUnmarked)
{
    // Bugs and suggestions differ only in their assignee table and kind word.
    f.execOnAccount(QStringLiteral("INSERT INTO SUGOWN (ID, SUGID, USERID) VALUES (GEN_ID(GEN_SUGOWN_ID, 1), 7, 2)"));
    const struct {
        AssigneeKind kind;
        const char *table;
        const char *recordField;
    } cases[] = {{AssigneeKind::Bug(), "BUGOWN", "BUGID"}, {AssigneeKind::Suggestion(), "SUGOWN", "SUGID"}};
    // 250 characters, so that with "NO-0007-" in front (8 more) the subject passes the 200 stored
    // and must be cut after the number is added.
    const QString subject = QString(250, QChar(0x9519));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        TFrmAddText prompt;
        prompt.PromptText = QStringLiteral("请输入批注意见");
        prompt.SetTransfer(c.kind, {7, QStringLiteral("NO-0007"), subject, QByteArray("detail")});
        // isVisibleTo tells whether the button would show together with the prompt; the prompt
        // itself is never shown in this test.
        EXPECT_TRUE(prompt.cxBo->isVisibleTo(&prompt));
        // The driver has to stand before cxBoClick, which runs the picker modally and comes back
        // only when it is closed.
        ModalDriver<TFrmFindOperator> driver([](TFrmFindOperator *picker) {
            // The current assignee comes marked; the user swaps him for the administrator.
            picker->MarkOperator(2, false);
            picker->MarkOperator(1, true);
            picker->btnSelectClick();
        });
        prompt.cxBoClick();
        EXPECT_EQ(driver.windows, 1);
        EXPECT_EQ(prompt.OwnerNames, QStringLiteral("管理员"));
        const QString table = QString::fromLatin1(c.table), field = QString::fromLatin1(c.recordField);
        // BUGOWN still holds bug 8's row beside the new one, while SUGOWN was given a single row;
        // mid() cuts the expected list to two rows or one accordingly.
        EXPECT_EQ(readRows(QStringLiteral("SELECT %1, USERID FROM %2 ORDER BY %1, USERID").arg(field, table),
                           {field, QStringLiteral("USERID")}),
                  (QList<QVariantList>{{7, 1}, {8, 2}}).mid(0, table == QLatin1String("BUGOWN") ? 2 : 1));
        // Filtered by the kind word, because the second pass would otherwise also find the to-do
        // of the first, which has the same record id.
        const auto written = readRows(QStringLiteral("SELECT USERID, SUBJECT, EXTEXT1, EXTEXT2, CONTENT FROM OFFICELOGINFO "
                                                     "WHERE PROCSTATE = 0 AND EXTEXT2 = '%1' ORDER BY ID").arg(c.kind.kindWord),
                                      {"USERID", "SUBJECT", "EXTEXT1", "EXTEXT2", "CONTENT"});
        ASSERT_EQ(written.size(), 1);
        EXPECT_EQ(written[0][0].toInt(), 1);
        EXPECT_EQ(written[0][1].toString(), (QStringLiteral("NO-0007-") + subject).left(200));
        EXPECT_EQ(written[0][2].toString(), QStringLiteral("7"));
        EXPECT_EQ(written[0][4].toByteArray(), QByteArray("detail"));
    }
    // Bug 8's assignee was never read or touched.
    EXPECT_EQ(owners(), (QList<QVariantList>{{7, 1}, {8, 2}}));
}

TEST_F(Transfer, PreMarksTheCurrentAssigneesAndACancelWritesNothing)
{
    TFrmAddText prompt;
    // A name from an earlier transfer: a cancel must leave it as it is and not empty it.
    prompt.OwnerNames = QStringLiteral("之前");
    prompt.SetTransfer(AssigneeKind::Bug(), {7, QStringLiteral("BUG-0007"), QStringLiteral("登录失败"), QVariant()});
    bool markedBefore = false;
    {
        // The driver lives only in this block, so it is gone before the second one, which
        // confirms, is set up.
        ModalDriver<TFrmFindOperator> driver([&](TFrmFindOperator *picker) {
            // The mark is a field of the shared operator table, so the table is first moved to
            // operator 2 and then read.
            DM->dtOperInfo->locate({QStringLiteral("OPERID")}, {2});
            markedBefore = DM->dtOperInfo->value(QStringLiteral("ISSELECT")).toInt() == 1;
            picker->reject();
        });
        prompt.cxBoClick();
    }
    EXPECT_TRUE(markedBefore);
    EXPECT_EQ(prompt.OwnerNames, QStringLiteral("之前"));
    EXPECT_EQ(owners(), (QList<QVariantList>{{7, 2}, {8, 2}}));
    EXPECT_TRUE(toDos().isEmpty());

    // Confirming exactly the current assignees writes nothing and names them.
    ModalDriver<TFrmFindOperator> confirm([](TFrmFindOperator *picker) { picker->btnSelectClick(); });
    // Operator 2 is both assigned and marked, so nothing is deleted or inserted and no change is
    // left to apply, yet the name is still returned.
    prompt.cxBoClick();
    EXPECT_EQ(prompt.OwnerNames, QStringLiteral("张三"));
    EXPECT_EQ(owners(), (QList<QVariantList>{{7, 2}, {8, 2}}));
    EXPECT_TRUE(toDos().isEmpty());
}

// The server restarts while the operator picker of 转交 is open (the
// session is gone): the person marks the administrator beside 张三 and
// presses 选择, the write meets the lost session, and 是 logs in. The run
// again of 转交 takes the marks without showing the picker a second time:
// the administrator is an assignee with one to-do, 张三 stays.
TEST_F(Transfer, AfterTheLoginTheTransferTakesTheMarksWithoutShowingThePickerAgain)
{
    zelkor::client::SetLogInAgain([this] { return f.LogIn(); }, [] { return QStringLiteral("管理员"); });
    // The login callback holds this test's fixture, so it is taken back at every way out of the
    // test, a failed ASSERT included.
    const auto forget = qScopeGuard([] { zelkor::client::SetLogInAgain({}); });
    TFrmAddText prompt;
    prompt.PromptText = QStringLiteral("请输入批注意见");
    prompt.SetTransfer(AssigneeKind::Bug(), {7, QStringLiteral("BUG-0007"), QStringLiteral("登录失败"), QVariant()});
    prompt.show();
    int pickers = 0;
    ModalDriver<TFrmFindOperator> person([&](TFrmFindOperator *picker) {
        // A second picker would be a failure, but it is cancelled so that the test ends and the
        // count below reports it.
        if (++pickers > 1) {
            QTest::mouseClick(picker->btnCancel, Qt::LeftButton);
            return;
        }
        // The port is noted before the stop and used again, so the client finds the restarted
        // server where it was.
        const quint16 port = f.port();
        f.server().core().stopPorts();
        f.server().startPortsOn(port);
        // The marks are to be set and confirmed with the connection already lost, so the test
        // waits until the client has noticed it.
        ASSERT_TRUE(ClientFixture::waitFor([] { return DM->Disconnected(); }));
        // The administrator's row clicked, Enter marks him; then 选择.
        zelkor::widgets::DataGrid *grid = picker->cxGrid1DBTableView1;
        QModelIndex cell;
        // The name's column is not assumed: each column is searched for an exact match, and the
        // loop ends at the first hit.
        for (int column = 0; column < grid->model()->columnCount() && !cell.isValid(); ++column) {
            const QModelIndexList hits = grid->model()->match(grid->model()->index(0, column), Qt::DisplayRole,
                                                              QStringLiteral("管理员"), 1, Qt::MatchExactly);
            if (!hits.isEmpty())
                cell = hits.front();
        }
        ASSERT_TRUE(cell.isValid());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        QTest::keyClick(grid, Qt::Key_Return);
        QTest::mouseClick(picker->btnSelect, Qt::LeftButton);
    });
    // The click comes back only after the picker, the question and the repeated run are over, so
    // the checks below see the final state.
    QTest::mouseClick(prompt.cxBo, Qt::LeftButton);
    EXPECT_EQ(person.questions, QStringList {zelkor::client::LogInAgainQuestion()});
    EXPECT_TRUE(person.warnings.isEmpty()) << person.warnings.join(u'|').toStdString();
    EXPECT_FALSE(DM->Disconnected());
    EXPECT_EQ(pickers, 1) << "the picker the person answered shows no second time";
    // Operator 1 has joined operator 2 on bug 7, exactly once although the transfer ran twice, and
    // bug 8 is unchanged.
    EXPECT_EQ(owners(), (QList<QVariantList> {{7, 1}, {7, 2}, {8, 2}}));
    const QList<QVariantList> written = toDos();
    // A single to-do: operator 2 was an assignee already and gets none, and the run that met the
    // lost session left none behind.
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written[0][0].toInt(), 1);
    // The names follow the order of the operator table, not the order in which the two became
    // assignees.
    EXPECT_EQ(prompt.OwnerNames, QStringLiteral("管理员,张三"));
}

} // namespace handover_test
