// The bug list over the real server and account on the offscreen platform:
// the confirmation steps on a table of cases (required state, the gates 9004
// and 9005, Cancel, 退回), the row colours, delete of one's own bugs only and
// of nothing when the bug is gone or finished, and the double-click rule.
#include "client/collaboration/tfrm_buglist.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "client/framework/handover/tfrmaddtext.h"
#include "client/framework/registry/formregistry.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/uitesting.h"
#include "platform/data/memtable.h"
#include "platform/data/memtablemodel.h"
#include "platform/widgets/datagrid.h"
#include "testserver.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDate>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace buglist_test {

using namespace zelkor::client;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalDriver;
using zelkor::client::testing::NoRightBox;

// Computed once when the program starts, so all seeded bugs share the same creation time: today at
// ten o'clock.
const QString now = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 10:00:00");

// Asks the server through a table of its own, so the results do not depend on what the list has
// loaded or changed in memory. Each row holds its values in the order of `fields`.
QList<QVariantList> readRows(const QString &sql, const QStringList &fields)
{
    zelkor::data::MemTable table;
    table.setDataSource(&DM->RemoteDataAdapter());
    EXPECT_TRUE(OpenTableBySQL(sql, &table)) << sql.toStdString();
    QList<QVariantList> rows;
    for (int row = 0; row < table.rowCount(); ++row) {
        QVariantList values;
        for (const QString &field : fields)
            values << table.value(row, table.fieldIndex(field));
        rows << values;
    }
    return rows;
}

// The tests act as operator 2. A bug seeded with author 2 is therefore one's own, one with author
// 1 is somebody else's, and rights are granted to and taken from operator 2.
class BugList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(f.ok());
        ASSERT_TRUE(f.LogIn(2, QStringLiteral("secret")));
    }
    // A bug of the author in that state (-1: null), urgent when asked.
    int seed(int author, const QString &subject, int state, int urgent = 0)
    {
        // %4 stands without quotes so that it can take either a number or the word NULL, which is
        // what a negative state becomes. The arg call with three strings fills %2 to %4 in one
        // pass, leaving %5 for the urgent flag.
        f.execOnAccount(QStringLiteral("INSERT INTO BUGINFO (BUGID, BUGNO, CREATERID, CREATETIME, BUGSUBJECT, STATE, "
                                       "ISDANHER, BUGTYPENAME) VALUES (GEN_ID(GEN_BUGINFO_ID, 1), 'B', %1, '%2', '%3', %4, %5, 'BUG')")
                            .arg(author)
                            .arg(now, subject, state < 0 ? QStringLiteral("NULL") : QString::number(state))
                            .arg(urgent));
        // The id is drawn by the database, so it is read back by the subject. Subjects must
        // therefore differ within a test, or the id of another bug could come back.
        const auto rows = readRows(QStringLiteral("SELECT BUGID FROM BUGINFO WHERE BUGSUBJECT = '%1'").arg(subject),
                                   {QStringLiteral("BUGID")});
        return rows.isEmpty() ? 0 : rows[0][0].toInt();
    }
    void grant(const QString &right)
    {
        // Rights pile up over the calls; tests that run several cases delete the rows of operator
        // 2 before granting those of the next case.
        f.execOnAccount(QStringLiteral("INSERT INTO OPERRIGHT (OPERID, RIGHTCODE) VALUES (2, '%1')").arg(right));
    }
    QVariant stateOf(int id)
    {
        const auto rows = readRows(QStringLiteral("SELECT STATE FROM BUGINFO WHERE BUGID = %1").arg(id), {QStringLiteral("STATE")});
        // A bug that is missing gives the text "gone", while one with a null state gives a null
        // value. Both turn into 0 with toInt, so a check for deletion has to compare the text.
        return rows.isEmpty() ? QVariant(QStringLiteral("gone")) : rows[0][0];
    }
    ClientFixture f;
};

// Filing and moving are separate matters. A step whose right is not missing writes its row, even
// out of turn, but the state advances only from the one before it: the tester's step leaves state
// 0 as it is and takes 1 to 2. A null state counts as 0 for the first step.
TEST_F(BugList, ConfirmationStepsFileTheirRowAndMoveTheBugOnlyFromItsPredecessor)
{
    enum class Button { Modifier, Tester, TesterOnExport, Submitter, Leader };
    const struct Case {
        const char *name;
        Button button;
        const char *right;  // granted before the step, or nullptr
        int state;          // -1: null
        // Cancel in the prompt does not call off the step. The cancelled case still expects its
        // row and the move from 2 to 3, merely without the note.
        bool ok;            // OK with a note, or Cancel
        bool returned;      // 退回 ticked
        bool filed;         // a step row is written
        int stepState;      // its STATE
        const char *stepText;
        int stateAfter;
    } cases[] = {
        {"修改人确认", Button::Modifier, "9004", 0, true, false, true, 1, "修改人已确认", 1},
        {"修改人确认 without 9004", Button::Modifier, nullptr, 0, true, false, false, 0, "", 0},
        {"修改人确认 of a null state", Button::Modifier, "9004", -1, true, false, true, 1, "修改人已确认", 1},
        {"测试确认 out of turn", Button::Tester, nullptr, 0, true, false, true, 2, "测试已确认", 0},
        {"测试确认", Button::Tester, nullptr, 1, true, false, true, 2, "测试已确认", 2},
        {"测试确认 on export without 9005", Button::TesterOnExport, nullptr, 1, true, false, false, 0, "", 1},
        {"测试确认 on export", Button::TesterOnExport, "9005", 1, true, false, true, 2, "测试已确认", 2},
        {"提交人确认 cancelled", Button::Submitter, nullptr, 2, false, false, true, 3, "提交人已确认", 3},
        {"领导确认 returned", Button::Leader, nullptr, 3, true, true, true, 4, "领导已确认", 4},
        {"领导确认 of a finished bug", Button::Leader, nullptr, 2, true, false, true, 4, "领导已确认", 2},
    };
    // Gives each case its own subject, which seed needs to find the right id, and its own note, so
    // that a note from another case would be noticed.
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away what the case before was granted; otherwise the cases without 9004 or 9005
        // could pass on a leftover right.
        f.execOnAccount(QStringLiteral("DELETE FROM OPERRIGHT WHERE OPERID = 2"));
        if (c.right)
            grant(QString::fromUtf8(c.right));
        const QString subject = QStringLiteral("步骤%1").arg(++n);
        const int id = seed(2, subject, c.state);
        TFrm_BugList list;
        list.show();
        // The step works on the current row of the list, so the seeded bug must be made current
        // first; bugs of earlier cases are in the table too.
        ASSERT_TRUE(list.dtBugList->locate({QStringLiteral("BUGID")}, {id}));
        const QString note = QStringLiteral("意见%1").arg(n);
        // The note is typed and 退回 set before either button is pressed, so a cancelled prompt has
        // a text that must not be stored. Where the right is missing the prompt does not appear,
        // and the driver serves to collect the warning.
        ModalDriver<TFrmAddText> driver([&](TFrmAddText *prompt) {
            prompt->EdtValue->setPlainText(note);
            prompt->ckReturn->setChecked(c.returned);
            (c.ok ? prompt->btnOK : prompt->btnCancle)->click();
        });
        RunAction([&] {
            switch (c.button) {
            case Button::Modifier: list.dxBBImpClick(); break;
            case Button::Tester: list.dxBarButton4Click(); break;
            case Button::TesterOnExport: list.dxBBExpClick(); break;
            case Button::Submitter: list.dxBarButton2Click(); break;
            case Button::Leader: list.dxBarButton3Click(); break;
            }
        });
        const auto steps = readRows(QStringLiteral("SELECT STATE, STEP, USERID, NOTE, ISRETURN, STEPTIME FROM BUGFLOW WHERE BUGID = %1").arg(id),
                                    {QStringLiteral("STATE"), QStringLiteral("STEP"), QStringLiteral("USERID"),
                                     QStringLiteral("NOTE"), QStringLiteral("ISRETURN"), QStringLiteral("STEPTIME")});
        // Fatal, because the lines below index steps[0], which does not exist when the expected
        // row was not written.
        ASSERT_EQ(steps.size(), c.filed ? 1 : 0);
        if (c.filed) {
            EXPECT_EQ(steps[0][0].toInt(), c.stepState);
            EXPECT_EQ(steps[0][1].toString(), QString::fromUtf8(c.stepText));
            EXPECT_EQ(steps[0][2].toInt(), 2);
            EXPECT_EQ(steps[0][3].toString(), c.ok ? note : QString());
            EXPECT_EQ(steps[0][4].toInt(), c.returned ? 1 : 0);
            EXPECT_FALSE(steps[0][5].isNull());
        } else {
            // Two cases write no row, and both are refused for a missing right: the export button
            // names 9005, the modifier's button 9004.
            EXPECT_EQ(driver.warnings, QStringList{c.button == Button::TesterOnExport
                                                       ? NoRightBox(QStringLiteral("9005"), QStringLiteral("导出"))
                                                       : NoRightBox(QStringLiteral("9004"), QStringLiteral("导入"))});
        }
        EXPECT_EQ(stateOf(id).toInt(), c.stateAfter);
        // The row shows the flow text of the state the bug has now, without a new read.
        ASSERT_TRUE(list.dtBugList->locate({QStringLiteral("BUGID")}, {id}));
        EXPECT_EQ(list.dtBugList->value(QStringLiteral("STATENAME")).toString(), TFrm_BugList::StateName(c.stateAfter));
    }
}

TEST_F(BugList, UrgentRowsAreRedAndRowsAtTheAdministratorBlue)
{
    // The first argument is the urgent flag, with -1 for urgent, and the second the state. State 3
    // wins over urgency, so an urgent bug in that state is blue, and two null values leave the
    // default colour.
    EXPECT_EQ(TFrm_BugList::RowTextColor(-1, 0), QColor(Qt::red));
    EXPECT_EQ(TFrm_BugList::RowTextColor(-1, 3), QColor(Qt::blue));
    EXPECT_EQ(TFrm_BugList::RowTextColor(0, 3), QColor(Qt::blue));
    EXPECT_FALSE(TFrm_BugList::RowTextColor(0, 1).isValid());
    EXPECT_FALSE(TFrm_BugList::RowTextColor(QVariant(), QVariant()).isValid());

    const struct {
        const char *subject;
        int state, urgent;
        QColor color;
    } rows[] = {{"加急", 0, -1, QColor(Qt::red)}, {"到管理员加急", 3, -1, QColor(Qt::blue)}, {"普通", 1, 0, QColor()}};
    for (const auto &r : rows)
        seed(2, QString::fromUtf8(r.subject), r.state, r.urgent);
    TFrm_BugList list;
    list.show();
    auto *model = list.cxGrid1DBTableView1->tableModel();
    for (const auto &r : rows) {
        ASSERT_TRUE(list.dtBugList->locate({QStringLiteral("BUGSUBJECT")}, {QString::fromUtf8(r.subject)}));
        // Asks the grid's model for the colour it would paint, which ties the rule checked above
        // to the real rows. For an ordinary row the value converts to an invalid QColor, equal to
        // the QColor() in the table.
        const QVariant shown = model->data(model->index(list.dtBugList->currentRow(), list.cxGrid1DBTableView1->columnOf(QStringLiteral("BUGSUBJECT"))),
                                           Qt::ForegroundRole);
        EXPECT_EQ(shown.value<QColor>(), r.color) << r.subject;
    }
}

TEST_F(BugList, DeleteTakesOnlyOnesOwnBugAndNothingWhenItIsGone)
{
    // Granted before the list is built. No case below expects a box about a missing right, so the
    // outcomes depend on author and state.
    grant(QStringLiteral("9003"));
    const int own = seed(2, QStringLiteral("自己的"), 0);
    const int others = seed(1, QStringLiteral("别人的"), 0);
    const int gone = seed(2, QStringLiteral("将被删除的"), 0);
    const int finished = seed(2, QStringLiteral("将解决的"), 1);
    TFrm_BugList list;
    list.show();
    const struct {
        int id;
        QString warning;
        // Tells whether the row is absent afterwards, not who removed it: for `gone` the other
        // client has already done so, and the list must still report that it could not delete.
        bool deleted;
    } cases[] = {{others, QStringLiteral("对不起，您不能删除他人数据！"), false},
                 {gone, QStringLiteral("该BUG已被删除或已最终解决，无法删除！"), true},
                 {finished, QStringLiteral("该BUG已被删除或已最终解决，无法删除！"), false},
                 {own, QString(), true}};
    for (const auto &c : cases) {
        // Another client deletes one bug and finishes another while the list shows them.
        list.QueryList();
        if (c.id == gone)
            f.execOnAccount(QStringLiteral("DELETE FROM BUGINFO WHERE BUGID = %1").arg(gone));
        if (c.id == finished)
            f.execOnAccount(QStringLiteral("UPDATE BUGINFO SET STATE = 4 WHERE BUGID = %1").arg(finished));
        ASSERT_TRUE(list.dtBugList->locate({QStringLiteral("BUGID")}, {c.id})) << c.id;
        ModalDriver<QDialog> driver;
        RunAction([&] { list.dxBLBDeleteClick(); });
        // With no warning, value(0) gives a null string, which equals the QString() expected for
        // one's own bug.
        EXPECT_EQ(driver.warnings.value(0), c.warning) << c.id;
        EXPECT_EQ(stateOf(c.id).toString() == QStringLiteral("gone"), c.deleted) << c.id;
    }
    // Every other bug is still there.
    EXPECT_EQ(stateOf(others).toInt(), 0);
    EXPECT_EQ(stateOf(finished).toInt(), 4);
}

TEST_F(BugList, DoubleClickModifiesWithBothRightsAndShowsOtherwise)
{
    int openedMode = 0;
    FormRegistry::RegisterModal(QStringLiteral("TFrm_Buginfo"), [&](QWidget *, const WindowRequest &request) {
        openedMode = request.mode;
        return 0;
    });
    seed(1, QStringLiteral("别人的BUG"), 0);
    // Either right alone still opens the bug for viewing, mode 3. Both 9002 and 9023 are needed
    // for mode 2 on this bug, which was written by somebody else.
    const struct {
        QStringList rights;
        int mode;
    } cases[] = {{{}, 3}, {{QStringLiteral("9002")}, 3}, {{QStringLiteral("9023")}, 3},
                 {{QStringLiteral("9002"), QStringLiteral("9023")}, 2}};
    for (const auto &c : cases) {
        f.execOnAccount(QStringLiteral("DELETE FROM OPERRIGHT WHERE OPERID = 2"));
        for (const QString &right : c.rights)
            grant(right);
        TFrm_BugList list;
        list.show();
        ASSERT_FALSE(list.dtBugList->isEmpty());
        // Set back for each case, so that a double click that opens nothing leaves 0 and fails
        // instead of passing on the mode of the case before.
        openedMode = 0;
        // A double click on the bug's row, as a mouse gives it.
        zelkor::widgets::DataGrid *grid = list.cxGrid1DBTableView1;
        // visualRect is given in the coordinates of the viewport, so the mouse events are sent
        // there and not to the grid itself.
        const QPoint at = grid->visualRect(grid->model()->index(0, 1)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_EQ(openedMode, c.mode) << c.rights.join(QLatin1Char(',')).toStdString();
    }
    FormRegistry::Unregister(QStringLiteral("TFrm_Buginfo"));
}

} // namespace buglist_test
