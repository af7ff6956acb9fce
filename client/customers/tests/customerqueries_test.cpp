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
#include "common/waitform.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/datatreelist.h"
#include "platform/widgets/gridcolumndelegate.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QToolBar>

#include <gtest/gtest.h>

#include <QTest>

#include <functional>
#include <memory>

namespace customerqueries_test {

using namespace zelkor::client;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalDriver;

// The text a grid cell shows (the column's kind applied).
QString CellText(zelkor::widgets::DataGrid *grid, int row, const QString &field)
{
    // columnOf turns the field name into a column number, so the tests do not depend on the order
    // of the columns.
    const QModelIndex index = grid->model()->index(row, grid->columnOf(field));
    // Without a GridColumnDelegate on the column, the cast gives null and the plain display text
    // of the model is returned instead.
    if (auto *delegate = qobject_cast<zelkor::widgets::GridColumnDelegate *>(grid->itemDelegateForColumn(index.column())))
        return delegate->cellText(index);
    return index.data().toString();
}

// Collects one field from the table's rows, top to bottom, as text. Comparing the result with a
// list therefore checks the order of the rows as well as their content, and a table without rows
// gives an empty list. The values are the stored ones; CellText is the helper for what the grid
// makes of them.
QStringList Column(zelkor::data::MemTable *t, const QString &field)
{
    QStringList values;
    for (int r = 0; r < t->rowCount(); ++r)
        values << t->value(r, t->fieldIndex(field)).toString();
    return values;
}

// Gives the tests four customers with known visibility. Operator 2 (张三) owns 1 and 2, operator 1
// owns 3 and 4, and a personal grant opens 3 to operator 2. Logged in as operator 2, a window
// should find 1, 2 and 3; customer 4 is there to show up if the visibility limit is lost.
class CustomerQueries : public ::testing::Test
{
protected:
    // Runs before each test on a fresh fixture. The rows are written first and the login comes
    // last, so the session starts with the department, the grant and the customers in place. A
    // failed ASSERT here makes gtest skip the test body.
    void SetUp() override
    {
        ASSERT_TRUE(f.ok());
        customerseed::AddDepartments(f);
        using customerseed::AddClient;
        // The name holds a quote, a percent sign and an underscore: the first ends an SQL string,
        // the other two are wildcards in LIKE. The fast find tests search for these characters as
        // plain text.
        AddClient(f, {.id = 1, .name = QStringLiteral("甲'%_公司"), .owner = 2, .dept = 5, .pym = QStringLiteral("JGS")});
        AddClient(f, {.id = 2, .name = QStringLiteral("乙公司"), .owner = 2, .dept = 5, .state = QStringLiteral("成交客户")});
        AddClient(f, {.id = 3, .name = QStringLiteral("丙公司"), .owner = 1, .dept = 6});
        AddClient(f, {.id = 4, .name = QStringLiteral("丁公司"), .owner = 1, .dept = 6});
        // One customer owned by operator 2 and one granted to him get the same source, so a query
        // by source must return both kinds.
        f.execOnAccount(QStringLiteral("UPDATE CLIENTINFO SET CLIENTSOURCE = '001' WHERE CLIENTID IN (1, 3)"));
        f.execOnAccount(QStringLiteral("INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, NAME, PARENTCODE) VALUES ('客户来源', '001', '展会', '')"));
        f.execOnAccount(QStringLiteral("INSERT INTO CLIENTVISIBLERIGHT (ID, CLIENTID, USERID) VALUES (1, 3, 2)"));
        f.execOnAccount(QStringLiteral("INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, NAME, PARENTCODE) VALUES ('办公类别', '01', '电话', '')"));
        // Record 1 belongs to customer 1, record 2 to customer 3 and record 3 to customer 4, which
        // operator 2 may not see. The first arg replaces both places of %1, so record 2 gets id 2
        // and, with the doubled quote read as one, the subject 回访'2.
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
    // The cases "%" and "_公" find customer 1 alone, which shows that wildcards are taken
    // literally; as wildcards they would match other names too. "jgs" finds the code JGS, so case
    // does not matter. "丁" is the name of customer 4, which exists but is hidden from operator 2,
    // so nothing is expected.
    for (const Case &c : {Case{QStringLiteral("'%_"), {"1"}}, Case{QStringLiteral("公司"), {"1", "2", "3"}},
                          Case{QStringLiteral("jgs"), {"1"}}, Case{QStringLiteral("%"), {"1"}}, Case{QStringLiteral("_公"), {"1"}},
                          Case{QStringLiteral("丁"), {}}}) {
        SCOPED_TRACE(c.text.toStdString());
        w.cxFastFind->setText(c.text);
        w.DoQuery(QString());
        EXPECT_EQ(Column(w.dtQuery, QStringLiteral("CLIENTID")), c.ids);
    }
    // The last case left 丁 in the box. Kept there, it would also narrow the tree queries below and
    // empty them.
    w.cxFastFind->clear();

    // A source code node: its customers; the kind node itself: all of the period.
    w.SelectTreeNode(QStringLiteral("客户来源|001"));
    EXPECT_EQ(Column(w.dtQuery, QStringLiteral("CLIENTID")), (QStringList{"1", "3"}));
    // The code is matched as a prefix, so a node also takes in codes that begin with its own, such
    // as 00102 under 001.
    EXPECT_TRUE(w.LastWhere().contains(QStringLiteral(" And C.CLIENTSOURCE Like '001%'"))) << w.LastWhere().toStdString();
    // The key of a kind node starts with the control character 1, which sets it apart from a key
    // like 客户来源|001. The escape ends before the k, since k is not a hexadecimal digit.
    w.SelectTreeNode(QStringLiteral("\x01kind:客户来源"));
    EXPECT_EQ(Column(w.dtQuery, QStringLiteral("CLIENTID")), (QStringList{"1", "2", "3"}));

    // A reversed period finds nothing and fails nothing.
    w.cxDT1->setDate(QDate::currentDate().addDays(5));
    w.cxDT2->setDate(QDate::currentDate().addDays(-5));
    // Collects message boxes from here on, so that a complaint about the reversed period would
    // show up in warnings.
    ModalDriver<QWidget> boxes;
    w.DoQuery(QString());
    // An open table with no rows means the query ran and found nothing; a failed query would not
    // leave that result.
    EXPECT_TRUE(w.dtQuery->isOpen());
    EXPECT_EQ(w.dtQuery->rowCount(), 0);
    EXPECT_TRUE(boxes.warnings.isEmpty());
}

// Follows the two outcomes of PickClient. One match puts the id into cxClientID and the full name
// into the box; no match sets the id to -1 and leaves the typed text as it is.
TEST_F(CustomerQueries, TheCustomerNameBoxTakesTheOneCustomerItsTextFinds)
{
    TFrmQueryClientInfo w;
    w.show();
    // The typed mnemonic code finds one customer: it is taken without the dialog.
    w.cxClientName->setText(QStringLiteral(" JGS "));
    {
        // The driver stands by during the pick, so a message box raised by it would be recorded
        // and fail the check.
        ModalDriver<QWidget> boxes;
        w.PickClient();
        EXPECT_TRUE(boxes.warnings.isEmpty()) << boxes.warnings.join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(w.cxClientID->text(), QStringLiteral("1"));
    // The typed code, with its surrounding spaces, has been replaced by the customer's name.
    EXPECT_EQ(w.cxClientName->text(), QStringLiteral("甲'%_公司"));
    w.DoQuery(QString());
    // Shows that the picked customer limits the query; without it customers 2 and 3 would be found
    // as well.
    EXPECT_EQ(Column(w.dtQuery, QStringLiteral("CLIENTID")), QStringList{"1"});
    // A text that finds nobody clears the holder and keeps the text.
    w.cxClientName->setText(QStringLiteral("无此客户"));
    w.PickClient();
    EXPECT_EQ(w.cxClientID->text(), QStringLiteral("-1"));
    EXPECT_EQ(w.cxClientName->text(), QStringLiteral("无此客户"));
}

TEST_F(CustomerQueries, EnterAndADoubleClickInTheCustomerNameBoxPick)
{
    TFrmQueryClientInfo w;
    w.show();
    // Each gesture is kept as a function, so both run through the same loop and the same
    // expectations.
    const std::function<void()> gestures[] = {
        [&] { QTest::keyClick(w.cxClientName, Qt::Key_Return); },
        [&] { QTest::mouseDClick(w.cxClientName, Qt::LeftButton); },
    };
    for (const auto &gesture : gestures) {
        // Puts the holder back to "no customer". Otherwise the id left by the Return key would let
        // the double click pass without picking anything.
        w.cxClientID->setText(QStringLiteral("-1"));
        w.cxClientName->setText(QStringLiteral(" JGS "));
        ModalDriver<QWidget> boxes;
        gesture();
        EXPECT_EQ(w.cxClientID->text(), QStringLiteral("1"));
    }
}

TEST_F(CustomerQueries, ContactRecordsAndTheirAnalysisByCategory)
{
    TFrmQueryRelationRecord records;
    records.show();
    // The seeded records are dated 2026-05-01, so the period is set to the whole of that year and
    // the result does not depend on the day the test runs.
    records.cxDT1->setDate(QDate(2026, 1, 1));
    records.cxDT2->setDate(QDate(2026, 12, 31));
    records.DoQuery(QString());
    // Record 3 lies in the period too, but its customer 4 is not visible to operator 2.
    EXPECT_EQ(Column(records.dtQuery, QStringLiteral("ID")), (QStringList{"1", "2"}));
    // Part of the subject 回访'2, quote included. Record 1 has the subject 回访'1 and drops out.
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
    // Records 1 and 2 share operator and category, so they fall into one row with a count of 2.
    // Record 3 would make it 3.
    EXPECT_EQ(Column(analysis.dtQuery, QStringLiteral("SUMCOUNT")), QStringList{"2"});
    // This tree uses the bare category code as its key, unlike the customer tree, where the kind
    // stands in front of the code.
    analysis.SelectTreeNode(QStringLiteral("01"));
    EXPECT_TRUE(analysis.LastWhere().contains(QStringLiteral(" And O.LOGTYPE Like '01%'")));
    EXPECT_EQ(Column(analysis.dtQuery, QStringLiteral("SUMCOUNT")), QStringList{"2"});
}

TEST_F(CustomerQueries, TheAnalysesFindLocallyAndTheClassificationTakesItsNode)
{
    TFrmQueryClientState state;
    state.show();
    // One row per employee: operator 1 with customer 3, operator 2 with customers 1 and 2.
    // Customer 4 is not counted, or the first row would also show 2.
    EXPECT_EQ(Column(state.dtQuery, QStringLiteral("SUMCOUNT")), (QStringList{"1", "2"}));
    state.cxFastFind->setText(QStringLiteral("张"));
    state.ApplyLocalFind();
    EXPECT_EQ(Column(state.dtQuery, QStringLiteral("USERID")), QStringList{"2"});
    state.DoQuery(QString());  // the filter stays after a new query
    EXPECT_EQ(Column(state.dtQuery, QStringLiteral("USERID")), QStringList{"2"});
    // A quote and a percent sign in the local filter must be plain text. They match no employee,
    // so no row is left, and a broken filter expression or a wildcard would show here.
    state.cxFastFind->setText(QStringLiteral("'%"));
    state.ApplyLocalFind();
    EXPECT_EQ(state.dtQuery->rowCount(), 0);
    state.cxFastFind->clear();
    state.ApplyLocalFind();
    // Clearing the text brings both rows back without a new query, so the filter hides rows and
    // does not remove them.
    EXPECT_EQ(state.dtQuery->rowCount(), 2);

    TFrmQueryClientClassify classes;
    classes.show();
    classes.SelectTreeNode(QStringLiteral("客户来源|001"));
    // Customers 1 and 3 carry the source 001, and both are visible to operator 2.
    EXPECT_EQ(Column(classes.dtQuery, QStringLiteral("ICOUNT")), QStringList{"2"});
    // The parameter's value contains its own quotes: it is a finished SQL literal, not the bare
    // text.
    EXPECT_EQ(classes.dtQuery->param(QStringLiteral("ICLASSIFY")).toString(), QStringLiteral("'客户来源'"));
    EXPECT_EQ(classes.dtQuery->param(QStringLiteral("ICODE")).toString(), QStringLiteral("'001'"));
}

TEST_F(CustomerQueries, LongGrantListsAreQueriedUpToTheProceduresLimitAndRefusedBeyondIt)
{
    // 1000 personal grants make a visibility text of about 7,400 characters:
    // the procedures take it, and the granted customer 3 is still found.
    f.execOnAccount(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 100000; BEGIN WHILE (I < 101000) DO BEGIN "
                                   "INSERT INTO CLIENTVISIBLERIGHT (ID, CLIENTID, USERID) VALUES (:I, :I, 2); I = I + 1; END END"));
    TFrmQueryClientState state;
    {
        ModalDriver<QWidget> boxes;
        state.DoQuery(QString());
        EXPECT_TRUE(boxes.warnings.isEmpty()) << boxes.warnings.join(QLatin1Char('|')).toStdString();
    }
    // The added ids have six digits, so with a separator each takes at least seven characters,
    // about 7,000 for 1000 of them. The check makes sure the long grant list really is in the
    // text.
    EXPECT_GT(state.LastWhere().size(), 7000);
    // The same counts as without the extra grants, because the ids from 100000 up belong to no
    // customer.
    EXPECT_EQ(Column(state.dtQuery, QStringLiteral("SUMCOUNT")), (QStringList{"1", "2"}));

    // 200 more: beyond the limit, refused before anything is sent.
    f.execOnAccount(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 101000; BEGIN WHILE (I < 101200) DO BEGIN "
                                   "INSERT INTO CLIENTVISIBLERIGHT (ID, CLIENTID, USERID) VALUES (:I, :I, 2); I = I + 1; END END"));
    // A second window, so that its table starts closed and its LastWhere empty. The first one
    // still holds its successful query and could not show that nothing was sent.
    TFrmQueryClientState refused;
    ModalDriver<QWidget> boxes;
    refused.DoQuery(QString());
    // With 1200 grants the ids alone need about 8,400 characters, more than the 8000 named in the
    // message.
    EXPECT_EQ(boxes.warnings, QStringList{QStringLiteral("查询条件过长（超过8000个字符），请缩小查询范围后重试！")});
    EXPECT_FALSE(refused.dtQuery->isOpen());
    EXPECT_TRUE(refused.LastWhere().isEmpty());
}

// Measures the length of the text with a name of one character, then computes the name that brings
// it exactly to the limit, and then one that is a single character longer. The two runs pin the
// limit from both sides.
TEST_F(CustomerQueries, AWhereTextOfExactlyTheLimitRunsAndOneCharacterMoreIsRefused)
{
    // The customer name enters the text once, so its length sets the text's
    // length to the character; Chinese names take three bytes a character.
    TFrmQueryClientInfo w;
    w.cxClientName->setText(QStringLiteral("客"));
    w.DoQuery(QString());
    // The length includes the one character typed above, which is why the computations below add
    // it back.
    const qsizetype base = w.LastWhere().size();
    // Guards the subtraction below, which must give a positive number of characters.
    ASSERT_LT(base, TFrmCustomerQuery::kMaxWhereLength);
    {
        ModalDriver<QWidget> boxes;
        // With a limit of 8000 and a base of 500, this gives 7501 characters. They replace the one
        // already counted, so the text becomes 499 + 7501 = 8000 long.
        w.cxClientName->setText(QString(1 + TFrmCustomerQuery::kMaxWhereLength - base, QChar(u'客')));
        w.DoQuery(QString());
        EXPECT_TRUE(boxes.warnings.isEmpty()) << boxes.warnings.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(w.LastWhere().size(), TFrmCustomerQuery::kMaxWhereLength);
        EXPECT_TRUE(w.dtQuery->isOpen());
        // No seeded customer has such a name. The open table shows that the query still ran.
        EXPECT_EQ(w.dtQuery->rowCount(), 0);
    }
    ModalDriver<QWidget> boxes;
    // One character more than in the accepted case, and thus the shortest text that must be
    // refused.
    w.cxClientName->setText(QString(2 + TFrmCustomerQuery::kMaxWhereLength - base, QChar(u'客')));
    w.DoQuery(QString());
    EXPECT_EQ(boxes.warnings, QStringList{QStringLiteral("查询条件过长（超过8000个字符），请缩小查询范围后重试！")});
    EXPECT_EQ(w.LastWhere().size(), TFrmCustomerQuery::kMaxWhereLength);  // still the one sent before
}

// Records the caption of every wait window shown.
class WaitWatcher : public QObject
{
public:
    // The wait window is created inside the query and cannot be reached beforehand. A filter on
    // the application object sees the events of other objects too, so it catches the window when
    // it appears.
    WaitWatcher() { qApp->installEventFilter(this); }
    ~WaitWatcher() override { qApp->removeEventFilter(this); }
    // Captions in the order the windows appeared, with one entry for each Show event.
    QStringList shown;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The caption is taken at the moment of showing, because the window may be gone when the
        // test looks at the list.
        if (event->type() == QEvent::Show)
            if (auto *wait = qobject_cast<zelkor::TFrmWaitForm *>(watched))
                shown << wait->CaptionText();
        // The base class returns false, so the watched events go on to their receivers unchanged.
        return QObject::eventFilter(watched, event);
    }
};

// Puts the six query windows through the same checks: one wait window on opening, Chinese
// captions, the row number in the first sample column, the tree on its root, a tidy tool bar and a
// readable hint. A new query window is covered by adding it to the cases.
TEST_F(CustomerQueries, EveryWindowQueriesBehindTheWaitWindowAndShowsChineseColumns)
{
    struct Case {
        // A function rather than a finished window, so that each window is built within its own
        // turn of the loop.
        std::function<TFrmCustomerQuery *()> make;
        QList<std::pair<QString, QString>> headers;  // field, caption (a sample, first one the row number)
    };
    const QList<Case> cases = {
        {[] { return new TFrmQueryClientInfo; },
         {{"CLIENTID", "序号"}, {"CLIENTNO", "客户编码"}, {"CLIENTNAME", "客户名称"}, {"USERNAME", "隶属员工"}, {"GOSEADELAYDAYS", "归海延期天数"}}},
        {[] { return new TFrmQueryClientLinkMan; }, {{"USERID", "序号"}, {"CLIENTNAME", "客户名称"}, {"USERNAME", "姓名"}}},
        {[] { return new TFrmQueryRelationRecord; },
         {{"ID", "序号"}, {"SUBJECT", "主题"}, {"PROCSTATE", "处理状态"}, {"ISREMINDER", "提醒"}}},
        {[] { return new TFrmQueryClientClassify; }, {{"CABBR", "序号"}, {"NAME", "名称"}, {"ICOUNT", "客户数"}}},
        {[] { return new TFrmQueryClientState; },
         {{"USERID", "序号"}, {"USERNAME", "员工"}, {"NEWCRECLIENT", "新建客户"}, {"NOSTATE", "无状态"}, {"SUMCOUNT", "合计"}}},
        {[] { return new TFrmQueryClientRelation; }, {{"USERID", "序号"}, {"NAME", "联系类别"}, {"SUMCOUNT", "联系次数"}}},
    };
    for (const Case &c : cases) {
        std::unique_ptr<TFrmCustomerQuery> w(c.make());
        SCOPED_TRACE(w->windowTitle().toStdString());
        // Set up before show, because showing the window already starts its first query.
        WaitWatcher watcher;
        w->show();
        EXPECT_EQ(watcher.shown, QStringList{QStringLiteral("系统正在查询，请稍候...")});
        // The wait window must be gone once the query is done.
        EXPECT_EQ(zelkor::WaitForm(), nullptr);
        ASSERT_TRUE(w->dtQuery->isOpen());
        auto *grid = w->cxGrid1DBTableView1;
        auto *model = grid->model();
        for (const auto &[field, caption] : c.headers) {
            const int column = grid->columnOf(field);
            ASSERT_GE(column, 0) << field.toStdString();
            EXPECT_FALSE(grid->isColumnHidden(column)) << field.toStdString();
            EXPECT_EQ(model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(), caption);
        }
        // No column shows a field name to the user.
        for (int column = 0; column < model->columnCount(); ++column) {
            if (grid->isColumnHidden(column))
                continue;
            const QString header = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
            // A header equal to the field name means that the column was left without a caption.
            EXPECT_NE(header, w->dtQuery->fields().at(column).name) << header.toStdString();
        }
        if (w->dtQuery->rowCount() > 0) {
            // The first sample field is the column captioned 序号. It shows the row's number, so the
            // first row reads 1 whatever value the field stores.
            EXPECT_EQ(CellText(grid, 0, c.headers.first().first), QStringLiteral("1"));
        }
        // A tree starts on its root, which limits nothing.
        if (!w->pnlLeft->isHidden()) {
            EXPECT_EQ(w->TreeList->currentKey(), QStringLiteral("\x01root"));
        }
        // The tool bar shows no separator without a group on each side.
        QStringList shownTools;
        for (QAction *action : w->dxToolBar->actions()) {
            // Separators are written as "|", so after joining with blanks two neighbouring ones
            // read "| |". Hidden actions are left out, since hiding a group is what can bring two
            // separators together.
            if (action->isVisible())
                shownTools << (action->isSeparator() ? QStringLiteral("|") : action->text());
        }
        EXPECT_FALSE(shownTools.join(QLatin1Char(' ')).contains(QStringLiteral("| |"))) << shownTools.join(QLatin1Char(' ')).toStdString();
        EXPECT_NE(shownTools.last(), QStringLiteral("|"));
        // The hint of the fast find names its columns in words.
        EXPECT_FALSE(w->cxFastFind->placeholderText().contains(QLatin1Char('.')));
        EXPECT_FALSE(w->cxFastFind->placeholderText().isEmpty());
    }
}

TEST_F(CustomerQueries, ContactRecordsShowTheirStateAndReminderInWords)
{
    // The two records get different states and opposite reminders, so a column that showed the
    // same word in both rows would fail.
    f.execOnAccount(QStringLiteral("UPDATE OFFICELOGINFO SET PROCSTATE = 2, ISREMINDER = 1 WHERE ID = 2"));
    f.execOnAccount(QStringLiteral("UPDATE OFFICELOGINFO SET PROCSTATE = 1, ISREMINDER = 0 WHERE ID = 1"));
    TFrmQueryRelationRecord records;
    records.show();
    records.cxDT1->setDate(QDate(2026, 1, 1));
    records.cxDT2->setDate(QDate(2026, 12, 31));
    records.DoQuery(QString());
    // The checks below address the records by row, so their order has to be certain first.
    ASSERT_EQ(Column(records.dtQuery, QStringLiteral("ID")), (QStringList{"1", "2"}));
    auto *grid = records.cxGrid1DBTableView1;
    // Reads through CellText, because the words come from the grid column; the table itself holds
    // the numbers 1 and 2, 0 and 1.
    const auto shown = [&](int row, const char *field) { return CellText(grid, row, QLatin1String(field)); };
    EXPECT_EQ(shown(0, "PROCSTATE"), QStringLiteral("处理中"));
    EXPECT_EQ(shown(0, "ISREMINDER"), QStringLiteral("否"));
    EXPECT_EQ(shown(1, "PROCSTATE"), QStringLiteral("已完成"));
    EXPECT_EQ(shown(1, "ISREMINDER"), QStringLiteral("是"));
}

} // namespace customerqueries_test
