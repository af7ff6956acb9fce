// The customer windows as a person reaches them: the card of a customer found
// by 客户信息查询, a double click in the customer list, "+" beside 联系人 on a
// new customer, the contact card's tool bar, and a customer claimed by an
// employee without a department.
#include "client/customers/tfrmclientinfo.h"
#include "client/customers/tfrmcustomerqueries.h"
#include "client/customers/tfrmlinkmaninfo.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/pickers/tfrmfinduserinfo.h"
#include "client/framework/registry/formregistry.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/pickertesting.h"
#include "client/framework/testing/secondsession.h"
#include "client/framework/testing/uitesting.h"
#include "customerseed.h"
#include "customerworld.h"
#include "platform/data/memtable.h"
#include "platform/widgets/databinder.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/gridcolumndelegate.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>

namespace customerwindowpaths_test {

using customerseed::AddClient;
using customerseed::GrantRight;
using customerworld::CustomerWorld;
using zelkor::client::DM;
using zelkor::client::TFrmClientInfo;
using zelkor::client::TFrmLinkManInfo;
using zelkor::client::testing::ClickAction;
using zelkor::client::testing::ColumnTexts;
using zelkor::client::testing::ModalDriver;
using zelkor::client::testing::TypeText;
using zelkor::widgets::DataGrid;

// A double click on a row, as a mouse gives it: a click, then the second press as the double click.
void DoubleClickRow(QAbstractItemView *grid, int row)
{
    // Any cell of the row would do for the click; the row is what counts.
    const QModelIndex cell = grid->model()->index(row, 1);
    // A row outside the visible part has no position that can be clicked, so it is scrolled into
    // view before its rectangle is read.
    grid->scrollTo(cell);
    const QPoint at = grid->visualRect(cell).center();
    // The rectangle is in viewport coordinates, so the events go to the viewport and not to the
    // grid itself.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// The text a grid cell shows (the column's kind applied).
QString CellText(DataGrid *grid, int row, const QString &field)
{
    // The field name is looked up in the grid, so a moved column does not disturb the tests.
    const QModelIndex index = grid->model()->index(row, grid->columnOf(field));
    // A column without this kind of delegate falls through to the model's own display text.
    if (auto *delegate = qobject_cast<zelkor::widgets::GridColumnDelegate *>(grid->itemDelegateForColumn(index.column())))
        return delegate->cellText(index);
    return index.data().toString();
}

// For fields edited in a combo box. The cast gives null for another kind of editor, so the field
// has to be chosen accordingly.
QString ComboText(TFrmClientInfo *card, const char *field)
{
    return qobject_cast<QComboBox *>(card->Editor(QLatin1String(field)))->currentText();
}

// Expects a line edit, including the one used for a time field such as NEXTLINKTIME.
QString EditText(QWidget *editor)
{
    return qobject_cast<QLineEdit *>(editor)->text();
}

// ---- the card of a found customer

TEST(CustomerWindowPaths, TheCardOfAFoundCustomerShowsWhatIsStored)
{
    CustomerWorld w;
    AddClient(w.f, {.id = 1, .name = QStringLiteral("甲公司")});
    AddClient(w.f, {.id = 2, .name = QStringLiteral("乙公司")});
    // The dictionary gets the same text that customer 1 stores in OTHERINFO below, so the card
    // meets a value its dictionary knows.
    w.f.execOnAccount(QStringLiteral("INSERT INTO DATADICTINFO (DTID, DTTYPE, DTVALUE, TAG) VALUES (9101, '特殊说明', '老客户转介绍', 1)"));
    w.f.execOnAccount(QStringLiteral("UPDATE CLIENTINFO SET CLIENTFINISH = '有力客户倡议-50%', NEXTLINKTIME = '2026-07-01 09:30:00', "
                                     "LASTLINKTIME = '2026-05-02 15:00:00', OTHERINFO = '老客户转介绍' WHERE CLIENTID = 1"));
    // Customer 2 has no next contact time and no OTHERINFO. Values left over from customer 1 would
    // therefore be visible after moving on.
    w.f.execOnAccount(QStringLiteral("UPDATE CLIENTINFO SET CLIENTFINISH = '业务成交-100%', NEXTLINKTIME = NULL WHERE CLIENTID = 2"));
    ASSERT_TRUE(w.open());
    zelkor::client::TFrmQueryClientInfo query;
    query.show();
    ASSERT_EQ(query.dtQuery->rowCount(), 2);

    struct Shown {
        // 3 is expected here, together with a read-only card. The tests further down meet 2 for
        // modifying and 1 for adding.
        int mode;
        bool readOnly;
        QString finish, next, other, name;
    };
    QList<Shown> shown;
    // Copies what the card shows at this moment, since the card moves to another customer and is
    // closed before the comparison.
    const auto read = [&shown](TFrmClientInfo *card) {
        shown.append({card->Mode, card->Binder()->readOnly(), ComboText(card, "CLIENTFINISH"),
                      EditText(card->Editor(QStringLiteral("NEXTLINKTIME"))), ComboText(card, "OTHERINFO"),
                      EditText(card->Editor(QStringLiteral("CLIENTNAME")))});
    };
    // Runs while the card is open: it reads the first customer, steps to the next, reads again and
    // closes. The closing is needed because the double click below returns when the modal card
    // ends.
    ModalDriver<TFrmClientInfo> driver([&](TFrmClientInfo *card) {
        read(card);
        ClickAction(card->tbNext);
        read(card);
        ClickAction(card->tbClose);
    });
    DoubleClickRow(query.cxGrid1DBTableView1, 0);
    ASSERT_EQ(driver.windows, 1);
    // Both readings must exist before the loop below indexes them.
    ASSERT_EQ(shown.size(), 2);
    // The first as stored; then 下一条 walks the result: a null time shows empty, not a day of its own.
    const Shown expected[] = {
        {3, true, QStringLiteral("有力客户倡议-50%"), QStringLiteral("2026-07-01 09:30"), QStringLiteral("老客户转介绍"), QStringLiteral("甲公司")},
        {3, true, QStringLiteral("业务成交-100%"), QString(), QString(), QStringLiteral("乙公司")},
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown[i].mode, expected[i].mode);
        EXPECT_EQ(shown[i].readOnly, expected[i].readOnly);
        // Compared as std::string so that gtest prints a mismatch as readable text.
        EXPECT_EQ(shown[i].finish.toStdString(), expected[i].finish.toStdString());
        EXPECT_EQ(shown[i].next.toStdString(), expected[i].next.toStdString());
        EXPECT_EQ(shown[i].other.toStdString(), expected[i].other.toStdString());
        EXPECT_EQ(shown[i].name.toStdString(), expected[i].name.toStdString());
    }
    EXPECT_TRUE(driver.warnings.isEmpty()) << driver.warnings.join(QLatin1Char('|')).toStdString();
}

// ---- a double click in the customer list

TEST(CustomerWindowPaths, ADoubleClickInTheListModifiesWithTheChecksOfModify)
{
    CustomerWorld w;
    AddClient(w.f, {.id = 1, .name = QStringLiteral("自己的客户"), .owner = 2});
    AddClient(w.f, {.id = 2, .name = QStringLiteral("别人的客户"), .owner = 1});
    // AddClient leaves CLIENTFINISH out, so a value is stored here before the card opens the
    // customer.
    w.f.execOnAccount(QStringLiteral("UPDATE CLIENTINFO SET CLIENTFINISH = '了解客户需求-20%'"));
    // The two granted rights do not include 9023, the one for changing other people's data that
    // the refusal below names. They are granted before open starts the window for operator 2.
    GrantRight(w.f, 2, QStringLiteral("9011"));
    GrantRight(w.f, 2, QStringLiteral("9002"));
    ASSERT_TRUE(w.open(2, QStringLiteral("secret")));
    w.list->show();
    w.query();
    // Both customers are in the list, so the refusal further down concerns modifying and not
    // seeing.
    ASSERT_EQ(w.shownIds(), QList<int>({1, 2}));

    // 张三's own customer: the card modifies it, and what he types is saved.
    int mode = 0;
    {
        ModalDriver<TFrmClientInfo> driver([&](TFrmClientInfo *card) {
            mode = card->Mode;
            auto *name = qobject_cast<QLineEdit *>(card->Editor(QStringLiteral("CLIENTNAME")));
            name->setFocus();
            // With the old name selected, typing replaces it instead of adding to it.
            name->selectAll();
            TypeText(name, QStringLiteral("自己的客户改名"));
            // If the card came up without its save button, it is still closed. The test then fails
            // on the mode and the stored name instead of waiting in an open dialog.
            ClickAction(card->tbSaveClose->isVisible() ? card->tbSaveClose : card->tbClose);
        });
        DoubleClickRow(w.list->cxGrid1DBTableView1, 0);
        EXPECT_EQ(driver.windows, 1);
        EXPECT_TRUE(driver.warnings.isEmpty()) << driver.warnings.join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(mode, 2);
    // Read from storage, so the change is known to have been saved and not merely shown.
    EXPECT_EQ(w.stored(1, QStringLiteral("CLIENTNAME")).toString(), QStringLiteral("自己的客户改名"));

    // Another's customer: refused as 修改 refuses it, no card.
    {
        // The handler is there for a card that should not appear. It would close it, and the
        // window count would report it.
        ModalDriver<TFrmClientInfo> driver([](TFrmClientInfo *card) { ClickAction(card->tbClose); });
        DoubleClickRow(w.list->cxGrid1DBTableView1, 1);
        EXPECT_EQ(driver.windows, 0);
        // The expected text names the missing right, so the refusal must come from the check on
        // other people's data and not from another one.
        EXPECT_EQ(driver.warnings, QStringList{zelkor::client::testing::RefusedForRight(
                                       QStringLiteral("对不起，您不能修改他人数据！"), QStringLiteral("9023"),
                                       QStringLiteral("修改他人数据"))});
    }
}

// ---- the list after a save merged with another operator's

// Another operator hands the customer over while this one changes its
// address: the save keeps both, and the list's row shows what is stored
// (the new owner's name) at once, without 查询.
TEST(CustomerWindowPaths, AfterASaveMergedWithAHandOverTheListRowShowsTheStoredOwner)
{
    CustomerWorld w;
    AddClient(w.f, {.id = 1, .name = QStringLiteral("甲公司"), .owner = 1});
    w.f.execOnAccount(QStringLiteral("UPDATE CLIENTINFO SET CLIENTFINISH = '了解客户需求-20%'"));
    ASSERT_TRUE(w.open());
    w.list->show();
    w.query();
    ASSERT_EQ(w.shownIds(), QList<int>({1}));
    // The starting owner, so that the same column showing 张三 at the end is a real change.
    ASSERT_EQ(ColumnTexts(w.list->cxGrid1DBTableView1, QStringLiteral("USERNAME")), QStringList{QStringLiteral("管理员")});
    // Logged in as operator 2 on its own connection, so its save reaches storage without passing
    // through this client's tables.
    zelkor::client::testing::SecondSession other(w.f.port(), zelkor::client::testing::ClientFixture::accountName(), 2,
                                                 QStringLiteral("secret"));
    ASSERT_TRUE(other.ok());
    // The order inside is the point of the test: the card has already loaded the customer when the
    // other session changes the owner, and this client saves afterwards. A save that wrote the
    // whole loaded row would put the old owner back.
    ModalDriver<TFrmClientInfo> driver([&](TFrmClientInfo *card) {
        // A failed ASSERT inside the handler leaves the handler and not the test, which is why the
        // results are checked again after the card has closed.
        ASSERT_TRUE(other.Read(QStringLiteral("CLIENTINFO"), {{QStringLiteral("CLIENTID"), 1}}));
        other.Set(QStringLiteral("CREATEUSER"), 2);
        other.Save();
        auto *address = qobject_cast<QLineEdit *>(card->Editor(QStringLiteral("CADDRESS")));
        ASSERT_TRUE(address);
        address->setFocus();
        TypeText(address, QStringLiteral("北京路1号"));
        ClickAction(card->tbSave);
        ClickAction(card->tbClose);
    });
    DoubleClickRow(w.list->cxGrid1DBTableView1, 0);
    ASSERT_EQ(driver.windows, 1);
    EXPECT_TRUE(driver.warnings.isEmpty()) << driver.warnings.join(QLatin1Char('|')).toStdString();
    // The two sessions changed different fields of one row, and both changes must be stored.
    EXPECT_EQ(w.stored(1, QStringLiteral("CREATEUSER")).toInt(), 2);
    EXPECT_EQ(w.stored(1, QStringLiteral("CADDRESS")).toString(), QStringLiteral("北京路1号"));
    // There is no call to query between the save and this check, so the row must have been
    // refreshed by the save itself.
    EXPECT_EQ(ColumnTexts(w.list->cxGrid1DBTableView1, QStringLiteral("USERNAME")), QStringList{QStringLiteral("张三")})
        << "隶属员工 as stored";
    EXPECT_EQ(ColumnTexts(w.list->cxGrid1DBTableView1, QStringLiteral("CADDRESS")), QStringList{QStringLiteral("北京路1号")});
}

// ---- "+" beside 联系人 on a new customer

int StoredCount(const QString &sql)
{
    // Runs the query on a table of its own, so the tables shown in the windows are left alone.
    zelkor::data::MemTable t;
    t.setDataSource(&DM->DADataAdapter());
    // -1 stands for a failed query or one without rows, which keeps it apart from a true count of
    // 0.
    if (!zelkor::client::OpenTableBySQL(sql, &t) || t.isEmpty())
        return -1;
    // First column of the first row. Besides counts, the tests also read single ids this way.
    return t.value(0, 0).toInt();
}

// Runs the same steps twice and changes just the answer to the question whether to save now. With
// yes, the customer is stored and the contact under it; with no, neither exists and no contact
// card has opened.
TEST(CustomerWindowPaths, TheContactButtonOfANewCustomerSavesTheCustomerFirstOrAddsNothing)
{
    // Each turn builds its own CustomerWorld.
    for (const bool save : {true, false}) {
        SCOPED_TRACE(save ? "saved first" : "not saved");
        CustomerWorld w;
        ASSERT_TRUE(w.open());
        w.list->show();
        w.query();
        int contactCards = 0;
        // The handler needs the driver it belongs to, in order to change the answer midway. The
        // pointer is filled in once the driver exists, before a window can open.
        ModalDriver<QDialog> *boxes = nullptr;
        // One handler serves both cards. The contact card opens from the click made while the
        // customer card is being handled, so the handler is entered a second time before the first
        // call has ended.
        ModalDriver<QDialog> driver([&](QDialog *window) {
            if (auto *contact = qobject_cast<TFrmLinkManInfo *>(window)) {
                ++contactCards;
                TypeText(contact->Editor(QStringLiteral("USERNAME")), QStringLiteral("李经理"));
                ClickAction(contact->tbSaveClose);
                return;
            }
            auto *card = qobject_cast<TFrmClientInfo *>(window);
            if (!card)
                return;
            TypeText(card->Editor(QStringLiteral("CLIENTNAME")), QStringLiteral("新客户"));
            TypeText(card->Editor(QStringLiteral("CABBR")), QStringLiteral("新客户"));
            zelkor::client::testing::TypeKeys(card, "EdtCLIENTNO", QStringLiteral("N001"));
            zelkor::client::testing::ChooseItem(card, "EdtCLIENTFINISH", QStringLiteral("了解客户需求-20%"));
            // By the time the click returns, the question has been answered and, after a yes, the
            // contact card has opened and closed.
            QTest::mouseClick(card->btnLinkMan, Qt::LeftButton);
            boxes->answerYes = true;  // closing drops what was not saved
            ClickAction(card->tbClose);
        });
        boxes = &driver;
        // Decides the answer to the first question, the one about saving.
        driver.answerYes = save;
        ClickAction(w.list->dxBLBAdd);
        // value(0) gives an empty text when nothing was asked, so a missing question fails the
        // comparison instead of reading past the list.
        EXPECT_EQ(driver.questions.value(0), QStringLiteral("当前客户信息还未保存，保存后才能添加联系人，是否现在保存？"));
        EXPECT_EQ(contactCards, save ? 1 : 0);
        EXPECT_EQ(StoredCount(QStringLiteral("SELECT COUNT(*) FROM CLIENTINFO WHERE CLIENTNAME = '新客户'")), save ? 1 : 0);
        // The join ties the contact's USERPARENT to the id of the new customer, so a contact
        // stored under another customer does not count.
        EXPECT_EQ(StoredCount(QStringLiteral("SELECT COUNT(*) FROM USERINFO U JOIN CLIENTINFO C ON C.CLIENTID = U.USERPARENT "
                                                "WHERE U.USERTYPE = 3 AND U.USERNAME = '李经理' AND C.CLIENTNAME = '新客户'")),
                  save ? 1 : 0);
        // Checked for both answers: after a no, a contact without a customer could otherwise
        // remain unnoticed.
        EXPECT_EQ(StoredCount(QStringLiteral("SELECT COUNT(*) FROM USERINFO WHERE USERTYPE = 3 AND "
                                                "(USERPARENT IS NULL OR USERPARENT NOT IN (SELECT CLIENTID FROM CLIENTINFO))")),
                  0)
            << "no contact of no customer";
    }
}

// "+" beside 联系人 from every way the card opens that may edit: the
// customer list's 修改, and the incoming-call window's 新增客户 while the
// customer list is closed. The contact is stored under the card's customer.
TEST(CustomerWindowPaths, ThePlusBesideContactsAddsAContactFromEveryWayTheCardOpens)
{
    // The two ways differ in whether the customer list exists and in the card's mode: 2 opens the
    // seeded customer, 1 starts an empty one.
    const struct {
        const char *way;
        bool listOpen;
        int mode;
    } ways[] = {{"客户信息管理 修改", true, 2}, {"来电弹屏 新增客户, 客户信息管理 closed", false, 1}};
    for (const auto &way : ways) {
        SCOPED_TRACE(way.way);
        CustomerWorld w;
        AddClient(w.f, {.id = 1, .name = QStringLiteral("华信")});
        ASSERT_TRUE(w.open());
        if (way.listOpen) {
            w.list->show();
            w.query();
            // 修改 is triggered without a click on a row, so the table is set to the customer it
            // should open.
            ASSERT_TRUE(DM->dtClientInfo->locate({QStringLiteral("CLIENTID")}, {1}));
        } else {
            w.list.reset();  // the tab closed
        }
        int contactCards = 0;
        ModalDriver<QDialog> driver([&](QDialog *window) {
            if (auto *contact = qobject_cast<TFrmLinkManInfo *>(window)) {
                ++contactCards;
                TypeText(contact->Editor(QStringLiteral("USERNAME")), QStringLiteral("周经理"));
                ClickAction(contact->tbSaveClose);
                return;
            }
            auto *card = qobject_cast<TFrmClientInfo *>(window);
            if (!card)
                return;
            // An added customer has to be filled in before it can be saved; the modified one
            // already has its data.
            if (way.mode == 1) {
                TypeText(card->Editor(QStringLiteral("CLIENTNAME")), QStringLiteral("来电客户"));
                TypeText(card->Editor(QStringLiteral("CABBR")), QStringLiteral("来电客户"));
                zelkor::client::testing::TypeKeys(card, "EdtCLIENTNO", QStringLiteral("L001"));
                zelkor::client::testing::ChooseItem(card, "EdtCLIENTFINISH", QStringLiteral("了解客户需求-20%"));
            }
            QTest::mouseClick(card->btnLinkMan, Qt::LeftButton);
            ClickAction(card->tbClose);
        });
        // Set before the card opens, so that the question about saving the new customer first is
        // answered with yes.
        driver.answerYes = true;
        if (way.listOpen) {
            ClickAction(w.list->dxBLBModify);
        } else {
            // Opens the card by its class name, as a caller outside the customer list does. The
            // table is passed in the request because there is no list window to provide it.
            zelkor::client::WindowRequest request;
            request.mode = 1;
            request.table = DM->dtClientInfo;
            ASSERT_TRUE(zelkor::client::FormRegistry::RunModal(QStringLiteral("TFrmClientInfo"), nullptr, request));
        }
        EXPECT_TRUE(driver.warnings.isEmpty()) << driver.warnings.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(contactCards, 1);
        // In the list's case the contact belongs to the seeded customer 1. The new customer got
        // its id on saving, so that id is looked up by name.
        const int expected = way.listOpen ? 1 : StoredCount(QStringLiteral("SELECT CLIENTID FROM CLIENTINFO WHERE CLIENTNAME = '来电客户'"));
        // StoredCount gives -1 when it finds nothing. Without this check, two failed lookups would
        // compare -1 with -1 and pass.
        EXPECT_GT(expected, 0);
        EXPECT_EQ(StoredCount(QStringLiteral("SELECT USERPARENT FROM USERINFO WHERE USERTYPE = 3 AND USERNAME = '周经理'")), expected);
        if (way.listOpen)
            EXPECT_EQ(ColumnTexts(w.list->grdLinkMan, QStringLiteral("USERNAME")), QStringList{QStringLiteral("周经理")})
                << "the list's contact tab shows the contact once the card is closed";
    }
}

// The contact card opened by class name without a table reads the contact's
// own customer; it needs no customer list.
TEST(CustomerWindowPaths, TheContactCardByNameNeedsNoCustomerList)
{
    CustomerWorld w;
    AddClient(w.f, {.id = 1, .name = QStringLiteral("华信")});
    // Contact 501 belongs to customer 1 through USERPARENT. The USERTYPE 3 marks it as a contact
    // in the queries of these tests.
    w.f.execOnAccount(QStringLiteral("INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERSTATE, USERTYPE, USERPARENT, USERDEPT) "
                                     "VALUES (501, '王经理', '王经理', 0, 3, 1, 0)"));
    ASSERT_TRUE(w.open());
    // The list window is gone before the card opens, so the card cannot take the customer from it.
    w.list.reset();
    QString shown;
    ModalDriver<TFrmLinkManInfo> driver([&](TFrmLinkManInfo *card) {
        shown = EditText(card->Editor(QStringLiteral("USERNAME")));
        TypeText(card->Editor(QStringLiteral("HOMEPHONE")), QStringLiteral("01088886666"));
        ClickAction(card->tbSaveClose);
    });
    // Carries just the mode and the contact's id; the table is left unset, which is the case under
    // test.
    zelkor::client::WindowRequest request;
    request.mode = 2;
    request.recordId = 501;
    ASSERT_TRUE(zelkor::client::FormRegistry::RunModal(QStringLiteral("TFrmLinkManInfo"), nullptr, request));
    EXPECT_EQ(driver.windows, 1);
    // Read when the card opened, so it shows that the record was found by its id.
    EXPECT_EQ(shown, QStringLiteral("王经理"));
    // One condition covers both: the new phone number has been saved, and the contact still
    // belongs to customer 1.
    EXPECT_EQ(StoredCount(QStringLiteral("SELECT COUNT(*) FROM USERINFO WHERE USERID = 501 AND HOMEPHONE = '01088886666' "
                                         "AND USERPARENT = 1")),
              1);
}

// After 保存 on a new customer nothing is unsaved: 新增 starts the next one
// and 关闭 closes, neither asks.
TEST(CustomerWindowPaths, ANewCustomerSavedAsksNothingOnAddOrClose)
{
    const char *const ways[] = {"新增", "关闭"};
    for (const char *way : ways) {
        SCOPED_TRACE(way);
        CustomerWorld w;
        ASSERT_TRUE(w.open());
        w.list->show();
        w.query();
        // Holds what was asked after the save, apart from questions that came up while the card
        // was being filled in.
        QStringList questionsAfterSave;
        int modeAfter = 0;
        ModalDriver<QDialog> *boxes = nullptr;
        ModalDriver<QDialog> driver([&](QDialog *window) {
            auto *card = qobject_cast<TFrmClientInfo *>(window);
            if (!card)
                return;
            TypeText(card->Editor(QStringLiteral("CLIENTNAME")), QStringLiteral("新客户"));
            TypeText(card->Editor(QStringLiteral("CABBR")), QStringLiteral("新客户"));
            zelkor::client::testing::TypeKeys(card, "EdtCLIENTNO", QStringLiteral("N001"));
            zelkor::client::testing::ChooseItem(card, "EdtCLIENTFINISH", QStringLiteral("了解客户需求-20%"));
            ClickAction(card->tbSave);
            // Remembers how many questions there were so far. With 1 asked before, mid(1) later
            // returns those from the second on.
            const int asked = int(boxes->questions.size());
            // The view compares the characters; comparing two char pointers would compare
            // addresses.
            if (QByteArrayView(way) == "新增") {
                ClickAction(card->tbAdd);
                // Read before closing, while the card still shows the state that 新增 left it in.
                modeAfter = card->Mode;
                questionsAfterSave = boxes->questions.mid(asked);
                boxes->answerYes = true;  // the fresh card closes however it is
                ClickAction(card->tbClose);
            } else {
                ClickAction(card->tbClose);
                questionsAfterSave = boxes->questions.mid(asked);
                // A card still open here has asked and been told no. It is closed with a yes so
                // that the test can end, and the recorded question then makes it fail.
                if (card->isVisible()) {
                    boxes->answerYes = true;
                    ClickAction(card->tbClose);
                }
            }
        });
        boxes = &driver;
        ClickAction(w.list->dxBLBAdd);
        EXPECT_EQ(driver.windows, 1);
        EXPECT_TRUE(questionsAfterSave.isEmpty()) << questionsAfterSave.join(QLatin1Char('|')).toStdString();
        if (QByteArrayView(way) == "新增")
            EXPECT_EQ(modeAfter, 1);
        // Exactly one row: neither 新增 nor 关闭 may save the same customer a second time.
        EXPECT_EQ(StoredCount(QStringLiteral("SELECT COUNT(*) FROM CLIENTINFO WHERE CLIENTNAME = '新客户'")), 1);
    }
}

// ---- the contact card's tool bar

TEST(CustomerWindowPaths, TheContactCardNeverShowsCopyAndAdd)
{
    CustomerWorld w;
    AddClient(w.f, {.id = 1, .name = QStringLiteral("华信")});
    w.f.execOnAccount(QStringLiteral("INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERSTATE, USERTYPE, USERPARENT, USERDEPT) "
                                     "VALUES (501, '王经理', '王经理', 0, 3, 1, 0)"));
    ASSERT_TRUE(w.open());
    w.list->show();
    w.query();
    // 修改 and the double click need an existing contact to act on.
    ASSERT_EQ(w.list->dtLinkMan->rowCount(), 1);
    // The three ways to the contact card lead to the three modes: 1 for adding, 2 for modifying
    // and 3 for viewing. The button must be hidden in each.
    const struct {
        const char *how;
        std::function<void()> open;
        int mode;
    } openings[] = {
        {"添加", [&] { QTest::mouseClick(w.list->btnLinkAdd, Qt::LeftButton); }, 1},
        {"修改", [&] { QTest::mouseClick(w.list->btnLinkModify, Qt::LeftButton); }, 2},
        {"double click", [&] { DoubleClickRow(w.list->grdLinkMan, 0); }, 3},
    };
    for (const auto &o : openings) {
        SCOPED_TRACE(o.how);
        int mode = 0;
        // Starts as true, so if no card opens and the handler does not run, the check fails
        // instead of passing by default.
        bool copyShown = true;
        ModalDriver<TFrmLinkManInfo> driver([&](TFrmLinkManInfo *card) {
            mode = card->Mode;
            copyShown = card->tbAddCopy->isVisible();
            ClickAction(card->tbClose);
        });
        // Lets the card close if it asks about unsaved input.
        driver.answerYes = true;
        o.open();
        EXPECT_EQ(driver.windows, 1);
        EXPECT_EQ(mode, o.mode);
        EXPECT_FALSE(copyShown);
    }
}

// ---- a claim by an employee without a department

TEST(CustomerWindowPaths, ACustomerClaimedByAnEmployeeWithoutADepartmentIsNoPoolCustomer)
{
    CustomerWorld w;
    // Owner and department -2 put the customer into the pool, which the grid shows as 公海客户.
    AddClient(w.f, {.id = 1, .name = QStringLiteral("公海里的客户"), .owner = -2, .dept = -2});
    // Departments are not seeded in this test, so 张三 is not moved into one, and the claim has no
    // department to store.
    GrantRight(w.f, 2, QStringLiteral("9014"));
    ASSERT_TRUE(w.open(2, QStringLiteral("secret")));
    w.list->show();
    w.query();
    ASSERT_EQ(w.shownIds(), QList<int>({1}));
    DataGrid *grid = w.list->cxGrid1DBTableView1;
    EXPECT_EQ(CellText(grid, 0, QStringLiteral("DEPTNAME")), QStringLiteral("公海客户"));

    // 张三 takes the customer over: 客户交接, himself in the employee picker, 选择.
    w.selectRows({0});
    // Tells the code after the trigger whether 张三 was found in the picker, since the handler can
    // only act on the dialog.
    bool picked = false;
    ModalDriver<zelkor::client::TFrmFindUserInfo> driver([&](zelkor::client::TFrmFindUserInfo *picker) {
        QAbstractItemView *rows = picker->cxGrid1DBTableView1;
        // Searches column by column for a cell that reads exactly 张三 and stops at the first hit,
        // so the test does not depend on where the picker puts the name.
        for (int column = 0; column < rows->model()->columnCount() && !picked; ++column) {
            const QModelIndexList found = rows->model()->match(rows->model()->index(0, column), Qt::DisplayRole,
                                                               QStringLiteral("张三"), 1, Qt::MatchExactly);
            if (found.isEmpty())
                continue;
            // A real click on the row, so that the picker's own selection is what btnSelect takes.
            QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualRect(found.front()).center());
            picked = true;
        }
        // Either branch ends the dialog. Without the reject, a missing employee would leave the
        // picker open and the trigger below would not return.
        if (picked)
            QTest::mouseClick(picker->findChild<QAbstractButton *>(QStringLiteral("btnSelect")), Qt::LeftButton);
        else
            picker->reject();
    });
    w.list->pmHandOver->trigger();
    ASSERT_TRUE(picked);
    // The hand-over asks once before it is carried out.
    ASSERT_EQ(driver.questions.size(), 1);

    // His customer now: his name, and no department rather than the pool's.
    ASSERT_EQ(w.shownIds(), QList<int>({1}));
    EXPECT_EQ(CellText(grid, 0, QStringLiteral("USERNAME")), QStringLiteral("张三"));
    // An empty text is the point here: showing 公海客户 would mean that the -2 of the pool had stayed
    // in the customer's department.
    EXPECT_EQ(CellText(grid, 0, QStringLiteral("DEPTNAME")).toStdString(), "");
    // The hand-over history says where it came from and where it went.
    DataGrid *history = w.list->grdFollow;
    // One hand-over leaves one line in the history.
    ASSERT_EQ(history->model()->rowCount(), 1);
    // The department before the claim is the pool, although the customer itself no longer belongs
    // to it.
    EXPECT_EQ(CellText(history, 0, QStringLiteral("LSTDEPTNAME")), QStringLiteral("公海客户"));
    EXPECT_EQ(CellText(history, 0, QStringLiteral("CURUSERNAME")), QStringLiteral("张三"));
    EXPECT_EQ(CellText(history, 0, QStringLiteral("CURDEPTNAME")).toStdString(), "");
}

// ---- 客户交接 keeps what was chosen

// The customers chosen by clicks (the sixth alone; the third and the sixth
// with Ctrl), handed over to 张三 through 客户交接 and the employee picker:
// the list reads again and the same customers stay chosen, the last clicked
// current, now with their new owner.
TEST(CustomerWindowPaths, AHandOverKeepsTheChosenCustomersChosen)
{
    CustomerWorld w;
    QList<customerseed::SeedClient> clients;
    // The owner is left at the default 1, the administrator, so a change to operator 2 can be seen
    // for each customer.
    for (int id = 1; id <= 8; ++id)
        clients.append({.id = id, .name = QStringLiteral("客户%1").arg(id)});
    customerseed::AddClients(w.f, clients);
    ASSERT_TRUE(w.open());
    w.list->show();
    DataGrid *grid = w.list->cxGrid1DBTableView1;
    const struct {
        const char *name;
        QList<int> rows;  // clicked in this order, the later ones with Ctrl
    } cases[] = {{"the sixth row", {5}}, {"the third and the sixth", {2, 5}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Reads the list anew for each case, because the previous one ended by changing the owners
        // directly in the account.
        w.query();
        // Maps a row to its customer id before the hand-over. The expected ids are taken from here
        // and not computed from the row number.
        const QList<int> shown = w.shownIds();
        ASSERT_EQ(shown.size(), 8);
        QList<int> chosen;
        for (int i = 0; i < c.rows.size(); ++i) {
            const QModelIndex cell = grid->model()->index(c.rows[i], 1);
            grid->scrollTo(cell);
            // The first click without Ctrl drops an earlier selection, and the later ones with
            // Ctrl add to it. For rows 2 and 5, both the third and the sixth customer end up
            // selected.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, i == 0 ? Qt::NoModifier : Qt::ControlModifier,
                              grid->visualRect(cell).center());
            chosen << shown[c.rows[i]];
        }
        // The table's current row must follow the last click; the check after the hand-over
        // compares with the same customer.
        ASSERT_EQ(DM->dtClientInfo->value(QStringLiteral("CLIENTID")).toInt(), chosen.last());
        bool picked = false;
        // Chooses 张三 in the employee picker by his displayed name and then presses its select
        // button. If he is missing, the picker is rejected so that the test can go on and fail.
        ModalDriver<zelkor::client::TFrmFindUserInfo> driver([&](zelkor::client::TFrmFindUserInfo *picker) {
            QAbstractItemView *rows = picker->cxGrid1DBTableView1;
            for (int column = 0; column < rows->model()->columnCount() && !picked; ++column) {
                const QModelIndexList found = rows->model()->match(rows->model()->index(0, column), Qt::DisplayRole,
                                                                   QStringLiteral("张三"), 1, Qt::MatchExactly);
                if (found.isEmpty())
                    continue;
                QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualRect(found.front()).center());
                picked = true;
            }
            if (picked)
                QTest::mouseClick(picker->findChild<QAbstractButton *>(QStringLiteral("btnSelect")), Qt::LeftButton);
            else
                picker->reject();
        });
        w.list->pmHandOver->trigger();
        ASSERT_TRUE(picked);
        ASSERT_EQ(driver.questions.size(), 1);
        // Looks at the stored owner of each chosen customer, so a hand-over that handled just the
        // current row would fail in the second case.
        for (int id : chosen)
            EXPECT_EQ(w.stored(id, QStringLiteral("CREATEUSER")).toInt(), 2) << id;

        // Has to come before the sorting below, because chosen still has its click order here and
        // last() is the customer clicked last.
        EXPECT_EQ(DM->dtClientInfo->value(QStringLiteral("CLIENTID")).toInt(), chosen.last()) << "the current customer";
        QList<int> selected;
        // The list has been read again, so the selected rows are turned back into customer ids
        // before they are compared. The same row number might now hold another customer.
        for (const QModelIndex &row : grid->selectionModel()->selectedRows())
            selected << DM->dtClientInfo->value(row.row(), DM->dtClientInfo->fieldIndex(QStringLiteral("CLIENTID"))).toInt();
        // The selection model does not promise the order of its rows, so both lists are sorted.
        // Ids 6 and 3 then compare equal to 3 and 6.
        std::sort(selected.begin(), selected.end());
        std::sort(chosen.begin(), chosen.end());
        EXPECT_EQ(selected, chosen) << "the chosen customers";
        // The current row shows the new owner's name, so the list really was read again and did
        // not just keep its selection.
        EXPECT_EQ(CellText(grid, DM->dtClientInfo->currentRow(), QStringLiteral("USERNAME")), QStringLiteral("张三"));
        // Back to the administrator for the next case.
        w.f.execOnAccount(QStringLiteral("UPDATE CLIENTINFO SET CREATEUSER = 1"));
    }
}

} // namespace customerwindowpaths_test
