// The operator and employee pickers against the real server: marks cleared
// for every use (also when the operators cannot be read again), the search
// filter over typed text that holds quotes, wildcards or Chinese, the two
// refusals and OK, and PickUser answering without its dialog on no hit or one.
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/uitesting.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/tuserdata.h"
#include "client/framework/pickers/tfrmfindoperator.h"
#include "client/framework/pickers/tfrmfinduserinfo.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <memory>

namespace pickers_test {

using zelkor::client::DM;
using zelkor::client::TFrmFindOperator;
using zelkor::client::TFrmFindUserInfo;
using zelkor::client::TUserData;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::NoticeShown;
using zelkor::data::MemTable;

// Checks the operator and employee pickers by driving their widgets after a fixture login and
// reading back the table or record they fill. The operator tests share DM->dtOperInfo with the
// picker, so they call ResetSelection first to get an open table without marks. The helper here
// reads only the rows the table's current filter lets through, in row order.
QList<int> markedOperators()
{
    QList<int> ids;
    MemTable *t = DM->dtOperInfo;
    for (int row = 0; row < t->rowCount(); ++row)
        if (t->value(row, t->fieldIndex(QStringLiteral("ISSELECT"))).toInt() == 1)
            ids << t->value(row, t->fieldIndex(QStringLiteral("OPERID"))).toInt();
    return ids;
}

TEST(FindOperator, MarksAreClearedForTheNextUseEvenWhenTheReopenFails)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    TFrmFindOperator picker;
    EXPECT_EQ(picker.windowTitle(), QStringLiteral("查找系统操作员"));
    EXPECT_EQ(picker.GridConfigKey(), QStringLiteral("1003BXF"));
    picker.ResetSelection();
    ASSERT_TRUE(DM->dtOperInfo->isOpen());
    ASSERT_TRUE(picker.MarkOperator(1));
    ASSERT_TRUE(picker.MarkOperator(2));
    EXPECT_EQ(markedOperators(), (QList<int>{1, 2}));
    // MarkOperator writes with change logging off, so two posted marks must leave nothing pending.
    EXPECT_FALSE(DM->dtOperInfo->hasPendingChanges()) << "marks are no change for the server";

    // With the ports stopped the refresh in ResetSelection fails and goes through its catch; the
    // rows already in memory must still lose both marks.
    f.server().core().stopPorts();
    picker.ResetSelection();
    EXPECT_TRUE(DM->dtOperInfo->isOpen()) << "the old rows stay";
    EXPECT_TRUE(markedOperators().isEmpty());
    EXPECT_FALSE(DM->dtOperInfo->hasPendingChanges());
}

TEST(FindOperator, TheSearchMatchesTypedTextAsItStandsAndOnlyOperatorsInUse)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    TFrmFindOperator picker;
    picker.ResetSelection();
    // zs and ZS find the same row because the filter puts the text in capitals for OPERPYM. Passed
    // on unescaped, % or _ would match any non-empty name, and the quote before Or 1=1 would end
    // the literal.
    const struct {
        const char16_t *typed;
        int rows;  // -1: at least one
    } cases[] = {
        {u"", -1},        {u"张", 1},         {u"zs", 1},       {u"ZS", 1},   {u"'", 0},
        {u"%", 0},        {u"_", 0},          {u"' Or 1=1 Or '", 0},           {u"李四", 0},  // 李四 is not in use
    };
    for (const auto &c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        SCOPED_TRACE(typed.toStdString());
        // A changed text fires textChanged, which filters the table at once. The box starts empty,
        // so the first case fires nothing and counts the unfiltered rows.
        picker.E_PinYM->setText(typed);
        const int rows = DM->dtOperInfo->rowCount();
        if (c.rows < 0)
            EXPECT_GT(rows, 0);
        else
            EXPECT_EQ(rows, c.rows);
    }
}

TEST(FindOperator, SelectingRefusesAnEmptyListAndNoMarkThenLeavesTheMarkedRows)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    TFrmFindOperator picker;
    picker.ResetSelection();
    // Showing the window runs a search, so a search filter is in place before the button is
    // pressed.
    picker.show();
    picker.E_PinYM->setText(QStringLiteral("没有这个人"));
    picker.btnSelect->click();
    EXPECT_TRUE(NoticeShown(QStringLiteral("列表中没有操作员记录，请重新检索后选择操作员！")));
    picker.E_PinYM->clear();
    // Rows are listed again but none is marked, which leads to the second refusal.
    picker.btnSelect->click();
    EXPECT_TRUE(NoticeShown(QStringLiteral("没有选择操作员，请重新检索后选择操作员！")));
    EXPECT_TRUE(picker.isVisible());
    EXPECT_EQ(DM->dtOperInfo->filter(), TFrmFindOperator::SearchFilter(QString())) << "the search comes back";

    // Enter in the grid marks the focused operator; OK leaves the marked rows.
    ASSERT_TRUE(DM->dtOperInfo->locate({QStringLiteral("OPERID")}, {2}));
    picker.cxGrid1DBTableView1->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The key passes the picker's event filter, which marks the current row, here the one just
    // located with OPERID 2.
    QApplication::sendEvent(picker.cxGrid1DBTableView1, &enter);
    picker.btnSelect->click();
    EXPECT_EQ(picker.result(), int(QDialog::Accepted));
    // OK leaves the mark filter on, so the row count is the number of marked operators.
    ASSERT_EQ(DM->dtOperInfo->rowCount(), 1);
    EXPECT_EQ(DM->dtOperInfo->value(0, DM->dtOperInfo->fieldIndex(QStringLiteral("OPERID"))).toInt(), 2);
}

TEST(FindUserInfo, SearchAnswersNoneOneOrSeveralAndPickUserSkipsTheDialogBelowTwo)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    {
        TFrmFindUserInfo picker;
        EXPECT_EQ(picker.windowTitle(), QStringLiteral("查找人员信息"));
        EXPECT_EQ(picker.Search(QStringLiteral("没有的人")), 0);
        EXPECT_EQ(picker.Search(QStringLiteral("张三")), 1);
        EXPECT_EQ(picker.Search(QString()), 2);
        // Quotes and wildcards are text, not SQL or patterns.
        EXPECT_EQ(picker.Search(QStringLiteral("' OR 1=1 --")), 0);
        EXPECT_EQ(picker.Search(QStringLiteral("%")), 0);
    }

    int dialogs = 0;
    QTimer watch;
    // PickUser blocks in the dialog's modal loop, so a timer ticking inside that loop has to press
    // the button. The count shows whether a dialog opened at all.
    QObject::connect(&watch, &QTimer::timeout, [&dialogs] {
        if (auto *picker = qobject_cast<TFrmFindUserInfo *>(QApplication::activeModalWidget())) {
            ++dialogs;
            picker->btnSelect->click();
        }
    });
    watch.start(10);

    TUserData user;
    TFrmFindUserInfo::PickUser(100, 100, 1, QStringLiteral("张三"), user);
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(user.USERNAME, QStringLiteral("张三"));
    EXPECT_GT(user.USERID, 0);

    // user still holds the earlier hit, so -1 shows that a search without a hit resets it.
    TFrmFindUserInfo::PickUser(100, 100, 1, QStringLiteral("没有的人"), user);
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(user.USERID, -1);

    // An empty search finds the two employees counted above, so the dialog has to open.
    TFrmFindUserInfo::PickUser(100, 100, 1, QString(), user);
    EXPECT_EQ(dialogs, 1);
    EXPECT_GT(user.USERID, 0) << "the dialog's first row was chosen";
}

} // namespace pickers_test
