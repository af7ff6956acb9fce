// The customer list and card on a busy day: each press of the list reads its
// rows once, and typing on the card never waits for the duplicate marks.
#include "client/customers/tfrmclientinfo.h"
#include "client/customers/tfrmclientlist.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/testing/modaldriver.h"
#include "customerseed.h"
#include "customerworld.h"
#include "platform/data/datasource.h"
#include "platform/data/memtable.h"
#include "platform/widgets/databinder.h"
#include "platform/widgets/datagrid.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace customerday_test {

using customerseed::AddClient;
using customerworld::CustomerWorld;
using zelkor::client::DM;
using zelkor::client::TFrmClientInfo;
using zelkor::client::testing::ClientFixture;
using Driver = zelkor::client::testing::ModalDriver<QDialog>;

// The data module's own adapter with a count of the customer list's reads
// laid over it: every call still goes to the real server.
class CountedReads : public zelkor::data::DataSource
{
public:
    // Keeps a reference, so the inner source has to outlive this object.
    explicit CountedReads(zelkor::data::DataSource &inner) : m_inner(inner) {}
    void getData(const QStringList &tableNames, const QList<zelkor::data::TableRequest> &requests,
                 const ChunkSink &sink) override
    {
        // Counts requests that name CLIENTINFO, whatever else they ask for; reads of other tables
        // pass through uncounted.
        if (tableNames.contains(QStringLiteral("CLIENTINFO")))
            ++reads;
        m_inner.getData(tableNames, requests, sink);
    }
    // Direct SQL is passed on without being counted, even if it touches the customers.
    void sqlGetData(const QString &sql, int maxRecords, const ChunkSink &sink) override
    {
        m_inner.sqlGetData(sql, maxRecords, sink);
    }
    QByteArray updateData(const QByteArray &delta) override { return m_inner.updateData(delta); }
    // Runs on until a test sets it back to 0, which must happen right before the press being
    // measured.
    int reads = 0;

private:
    zelkor::data::DataSource &m_inner;
};

// Opens the combo's list and clicks the item.
void pickItem(QComboBox *combo, const QString &text)
{
    // Goes through the popup with a real click, so the combo reacts as it does to a user and not
    // as to a change from code. The popup must be open and the item in view before its rectangle
    // is asked for.
    combo->showPopup();
    QAbstractItemView *view = combo->view();
    const QModelIndex item = combo->model()->index(combo->findText(text), 0);
    view->scrollTo(item);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
}

// The node's parent must be expanded: Qt gives no valid rectangle for an item inside a collapsed
// branch, and the click would miss.
void clickNode(QTreeWidget *tree, QTreeWidgetItem *node)
{
    tree->scrollToItem(node);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
}

// Puts a counting source under the customer table, then presses each control that sets a condition
// and checks the number of reads together with the rows.
TEST(CustomerDay, EachPressOfTheListReadsItsRowsOnce)
{
    CustomerWorld w;
    ClientFixture &f = w.f;
    f.execOnAccount(QStringLiteral("INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, NAME) VALUES ('客户分类', '01', '大客户')"));
    AddClient(f, {.id = 1, .name = QStringLiteral("甲公司"), .phone = QStringLiteral("13800000001")});
    AddClient(f, {.id = 2, .name = QStringLiteral("乙公司"), .phone = QStringLiteral("13800000002")});
    // Gives customer 1 the code 01, so a click on that node shows it alone while the node above
    // shows both.
    f.execOnAccount(QStringLiteral("UPDATE CLIENTINFO SET CLIENTTYPE = '01' WHERE CLIENTID = 1"));
    ASSERT_TRUE(w.open());
    // The clicks below land on positions on the screen, so the list needs a real size and has to
    // be shown.
    w.list->resize(1200, 800);
    w.list->show();
    w.query();
    // Laid over the adapter after the first query, which is not part of what is counted.
    CountedReads counted(DM->DADataAdapter());
    DM->dtClientInfo->setDataSource(&counted);
    // Declared after counted and so destroyed before it: the table gets its own adapter back while
    // counted still exists, also when an ASSERT leaves the test early.
    struct Restore {
        ~Restore() { DM->dtClientInfo->setDataSource(&DM->DADataAdapter()); }
    } restore;

    QTreeWidget *tree = w.list->TV1;
    QTreeWidgetItem *root = tree->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    QTreeWidgetItem *kinds = root->child(0);
    ASSERT_EQ(kinds->text(0), QStringLiteral("客户分类"));
    ASSERT_EQ(kinds->childCount(), 1);
    QComboBox *column = w.list->EdtSearchField;
    // The order matters: the tree ends on the root, so it no longer narrows, and the search column
    // picked in the fifth case is still set when Enter is pressed in the sixth.
    const struct {
        const char *press;
        std::function<void()> run;
        QList<int> shown;
    } cases[] = {
        {"查询(R)", [&] { w.list->dxBLBFind->trigger(); }, {1, 2}},
        {"a code node", [&] { clickNode(tree, kinds->child(0)); }, {1}},
        {"a kind node", [&] { clickNode(tree, kinds); }, {1, 2}},
        {"the root", [&] { clickNode(tree, root); }, {1, 2}},
        {"the search column 手机号码 with a value",
         [&] {
             // The value goes in first and reads nothing by itself; the choice of column is what
             // triggers the read. 0002 is the end of customer 2's phone.
             w.list->EdtSearchValue->setText(QStringLiteral("0002"));
             pickItem(column, QStringLiteral("手机号码"));
         },
         {2}},
        {"Enter in the search value",
         [&] {
             w.list->EdtSearchValue->setText(QStringLiteral("0001"));
             QTest::keyClick(w.list->EdtSearchValue, Qt::Key_Return);
         },
         {1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.press);
        counted.reads = 0;
        c.run();
        // 0 would mean the new condition never reached the server, 2 that the same press asked
        // twice.
        EXPECT_EQ(counted.reads, 1) << "the rows of the new condition, read once";
        EXPECT_EQ(w.shownIds(), c.shown);
    }

    // Another client's change raises the flag; the next press takes it in
    // with the same single read and lowers the flag.
    w.list->EdtSearchValue->clear();
    // Takes the phone condition off again; otherwise the customer added next could be filtered out
    // of the result.
    pickItem(column, QStringLiteral("无"));
    customerseed::SaveClientFromAnotherClient(f, QStringLiteral("别处新增的"), QStringLiteral("X1"));
    // The change notice arrives in its own time, and a press before it would not test the flag at
    // all.
    ASSERT_TRUE(ClientFixture::waitFor([] { return DM->TableChanged(QStringLiteral("CLIENTINFO")); }));
    counted.reads = 0;
    w.list->dxBLBFind->trigger();
    EXPECT_EQ(counted.reads, 1);
    ASSERT_EQ(w.shownIds().size(), 3);
    // The new customer is the third row, at index 2, behind the two seeded ones.
    EXPECT_EQ(DM->dtClientInfo->value(2, DM->dtClientInfo->fieldIndex(QStringLiteral("CLIENTNAME"))).toString(),
              QStringLiteral("别处新增的"));
    EXPECT_FALSE(DM->TableChanged(QStringLiteral("CLIENTINFO")));
    EXPECT_EQ(w.list->cxGrid1DBTableView1->footerText(QStringLiteral("CLIENTID")), QStringLiteral("3"));
}

// Colours an edit's text took while a test ran.
class ColourLog : public QObject
{
public:
    // Watches the edit without owning it. It records every change of palette, so a red that shows
    // briefly and is painted over is still found afterwards.
    explicit ColourLog(QWidget *edit) : m_edit(edit) { edit->installEventFilter(this); }
    QList<QColor> seen;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // When PaletteChange arrives the widget already has its new palette, so the colour read
        // here is the one just set.
        if (watched == m_edit && event->type() == QEvent::PaletteChange)
            seen << m_edit->palette().color(QPalette::Text);
        // False passes the event on, so the edit behaves as it would without the log.
        return false;
    }

private:
    QWidget *m_edit;
};

// Types on a card as a user would and checks the text colour at three moments: before the pause
// ends, after the answer, and after an answer that came too late.
TEST(CustomerDay, DuplicateMarksComeAfterThePauseAndDropStaleAnswers)
{
    CustomerWorld w;
    AddClient(w.f, {.id = 1, .name = QStringLiteral("老客户")});
    w.f.execOnAccount(QStringLiteral("UPDATE CLIENTINFO SET TELEPHONE = '010-5550', CLIENTQQ = '12345' WHERE CLIENTID = 1"));
    ASSERT_TRUE(w.open());
    w.query();
    auto card = std::make_unique<TFrmClientInfo>(DM->dtClientInfo);
    // Mode, record and list table have to be in place before OpenClient. The card works on the
    // same table as the list.
    card->Mode = 1;
    card->RecordID = 0;
    card->ListTable = DM->dtClientInfo;
    card->OpenClient();
    card->show();
    card->activateWindow();
    // Focus is checked further down, and a widget has keyboard focus just while its window is
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(card.get()));
    const auto edit = [&card](const char *field) { return qobject_cast<QLineEdit *>(card->Editor(QLatin1String(field))); };
    const auto colourOf = [&edit](const char *field) { return edit(field)->palette().color(QPalette::Text); };
    // Waits until neither a pause nor a question is open, so the colour read afterwards is the
    // final one.
    const auto settled = [&card] { return ClientFixture::waitFor([&card] { return !card->DuplicateMarksPending(); }); };

    // The keys go in without a question to the server; the mark follows the pause.
    QLineEdit *phone = edit("TELEPHONE");
    QTest::mouseClick(phone, Qt::LeftButton);
    QTest::keyClicks(phone, QStringLiteral("010-5550"));
    EXPECT_EQ(phone->text(), QStringLiteral("010-5550"));
    EXPECT_NE(colourOf("TELEPHONE"), QColor(Qt::red)) << "no answer before the pause";
    // The pause counts as pending too, so settled() can't return before the question has been
    // asked.
    EXPECT_TRUE(card->DuplicateMarksPending());
    ASSERT_TRUE(settled());
    EXPECT_EQ(colourOf("TELEPHONE"), QColor(Qt::red));
    // The added 1 makes 010-55501, and the red has to go away again.
    QTest::keyClick(phone, Qt::Key_1);
    ASSERT_TRUE(settled());
    EXPECT_EQ(colourOf("TELEPHONE"), QColor(Qt::black)) << "010-55501 belongs to nobody";

    // Leaving the field asks at once; the text changes before the answer
    // comes, so that answer is dropped and only the new text's shows. Tab
    // out and back and the key go in before the window's loop turns again,
    // as fast typing does: the answer cannot come in between.
    QLineEdit *qq = edit("CLIENTQQ");
    // Installed before the first key, so no colour change of this field is missed.
    ColourLog log(qq);
    QTest::mouseClick(qq, Qt::LeftButton);
    QTest::keyClicks(qq, QStringLiteral("12345"));
    QTest::keyClick(qq, Qt::Key_Tab);
    EXPECT_FALSE(qq->hasFocus());
    EXPECT_TRUE(card->DuplicateMarksPending()) << "the question for 12345 is on its way";
    // Sent to whichever widget Tab led to, since the key has to go where the focus is.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    ASSERT_TRUE(qq->hasFocus());
    // Coming back by keyboard selects the whole text, and a 6 typed then would replace it. End
    // drops the selection, so the result is 123456.
    QTest::keyClick(qq, Qt::Key_End);
    QTest::keyClick(qq, Qt::Key_6);
    ASSERT_TRUE(settled());
    EXPECT_EQ(qq->text(), QStringLiteral("123456"));
    // The final colour alone would not show a late answer that turned the field red for a moment;
    // the log does.
    EXPECT_FALSE(log.seen.contains(QColor(Qt::red))) << "the answer for 12345 came after the text had changed";
    EXPECT_EQ(colourOf("CLIENTQQ"), QColor(Qt::black));

    // The refusal at 保存 stays: the same phone as another customer's is refused.
    QTest::mouseClick(phone, Qt::LeftButton);
    // A click puts the cursor where it lands, so End is needed before Backspace takes off the 1
    // and leaves 010-5550, customer 1's number.
    QTest::keyClick(phone, Qt::Key_End);
    QTest::keyClick(phone, Qt::Key_Backspace);
    ASSERT_TRUE(settled());
    EXPECT_EQ(colourOf("TELEPHONE"), QColor(Qt::red));
    // Clears the QQ number on the card and on customer 1, which leaves the phone as the duplicate
    // to be refused.
    qq->clear();
    w.f.execOnAccount(QStringLiteral("UPDATE CLIENTINFO SET CLIENTQQ = NULL WHERE CLIENTID = 1"));
    DM->dtClientInfo->setValue(QStringLiteral("CLIENTNAME"), QStringLiteral("新客户"));
    DM->dtClientInfo->setValue(QStringLiteral("CABBR"), QStringLiteral("新客户"));
    DM->dtClientInfo->setValue(QStringLiteral("CLIENTFINISH"), QStringLiteral("了解客户需求-20%"));
    // The values above were written straight to the table; refresh brings them into the editors
    // before saving.
    card->Binder()->refresh();
    {
        // The driver must exist before the save, because the warning is modal and would otherwise
        // wait for a user.
        Driver driver;
        card->tbSaveClick();
        EXPECT_EQ(driver.warnings, QStringList{QStringLiteral("客户电话 已存在！")});
    }
    // The warning alone doesn't prove the refusal; the account must hold no customer of the new
    // name.
    EXPECT_EQ(w.storedCount(QStringLiteral("CLIENTNAME = '新客户'")), 0);
    {
        // Closing with the refused record still on the card may raise a dialog, so a driver stands
        // by here as well.
        Driver driver;
        card->tbCloseClick();
    }
}

} // namespace customerday_test
