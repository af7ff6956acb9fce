// The contact card over the customer list's contact table: the nickname and
// pinyin rules, save and new, the close question, browse mode, the keys of
// the mobile number, and dates typed, picked and cleared.
#include "client/customers/tfrmlinkmaninfo.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/pickertesting.h"
#include "client/framework/testing/uitesting.h"
#include "customerseed.h"
#include "customerworld.h"
#include "platform/data/memtable.h"
#include "platform/widgets/databinder.h"

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

#include <memory>

namespace linkmaninfo_test {

using zelkor::client::testing::ShownText;

using zelkor::client::TFrmLinkManInfo;
using Driver = zelkor::client::testing::ModalDriver<QDialog>;

// Checks the contact card against three things: the current row of the customer list's contact
// table, the editors on screen and the USERINFO rows in the database. ContactWorld opens a card
// straight on the list's table, so a test can go from mode to mode in plain sequence. Tests that
// click the list's buttons work inside a ModalDriver callback instead, while the card is up. The
// customer is seeded before the world is opened and queried, because the card works on the contact
// table of that list. The SQL readers go around this table and see only what was really saved.
struct ContactWorld : customerworld::CustomerWorld {
    std::unique_ptr<TFrmLinkManInfo> card;
    zelkor::data::MemTable *contacts() const { return list->dtLinkMan; }

    // Mode 1 starts with record 0; the other modes take the USERID of the row the contact table
    // stands on, so a contact must be current by then. Mode and RecordID are set before
    // OpenContact runs. Assigning the new card destroys the previous one, so a pointer from an
    // earlier call must be replaced by the one returned here.
    TFrmLinkManInfo *openCard(int mode)
    {
        card = std::make_unique<TFrmLinkManInfo>(contacts());
        card->Mode = mode;
        card->RecordID = mode == 1 ? 0 : contacts()->value(QStringLiteral("USERID")).toInt();
        card->OpenContact();
        card->show();
        return card.get();
    }
    QString value(const char *field) const { return contacts()->value(QLatin1String(field)).toString(); }
    // COUNT(*) gives a row even when nothing matches, so 0 means no contacts, while -1 means the
    // read itself brought nothing back.
    int storedContacts(int clientId) const
    {
        zelkor::data::MemTable t;
        t.setDataSource(&zelkor::client::DM->DADataAdapter());
        zelkor::client::OpenTableBySQL(
            QStringLiteral("SELECT COUNT(*) FROM USERINFO WHERE USERTYPE = 3 AND USERPARENT = %1").arg(clientId), &t);
        return t.isEmpty() ? -1 : t.value(0, 0).toInt();
    }
    // A missing contact and an empty nickname both come back as an empty string, so the caller has
    // to know that the id exists.
    QString storedNickname(int contactId) const
    {
        zelkor::data::MemTable t;
        t.setDataSource(&zelkor::client::DM->DADataAdapter());
        zelkor::client::OpenTableBySQL(QStringLiteral("SELECT USERNO FROM USERINFO WHERE USERID = %1").arg(contactId), &t);
        return t.isEmpty() ? QString() : t.value(0, 0).toString();
    }
};

// One long scenario on one table: each block starts from the row the block before it left behind,
// so the blocks cannot be reordered.
TEST(TFrmLinkManInfo, NicknameFollowsTheFirstNameAndPinyinEveryName)
{
    ContactWorld w;
    customerseed::AddClient(w.f, {.id = 1, .name = QStringLiteral("华信")});
    ASSERT_TRUE(w.open());
    w.query();
    ASSERT_TRUE(w.contacts()->isOpen());

    TFrmLinkManInfo *card = w.openCard(1);
    EXPECT_EQ(card->windowTitle(), QStringLiteral("联系人信息"));
    auto *name = card->Editor(QStringLiteral("USERNAME"));
    zelkor::client::testing::TypeText(name, QStringLiteral("张三"));
    EXPECT_EQ(w.value("USERNO"), QStringLiteral("张三"));
    EXPECT_EQ(w.value("USERPYM"), QStringLiteral("ZS"));
    QTest::keyClick(name, Qt::Key_Return);  // the name is done
    // The text is added to what the editor holds: 张三 becomes 张三丰 and the pinyin grows from ZS to
    // ZSF. The nickname no longer follows, because Return has ended the first edit of the name.
    zelkor::client::testing::TypeText(name, QStringLiteral("丰"));
    EXPECT_EQ(w.value("USERNO"), QStringLiteral("张三")) << "a nickname once set stays";
    EXPECT_EQ(w.value("USERPYM"), QStringLiteral("ZSF"));

    // Letters are dropped from the mobile number; digits and commas stay.
    auto *mobile = qobject_cast<QLineEdit *>(card->Editor(QStringLiteral("CONTACTPHONE")));
    QTest::keyClicks(mobile, QStringLiteral("13800000000a,b13900000000x"));
    EXPECT_EQ(mobile->text(), QStringLiteral("13800000000,13900000000"));

    // Save and new: stored under the customer, a fresh contact with an empty nickname.
    {
        // The driver has to exist before the click, since it deals with the message boxes that
        // come up during it. A new one in each block starts with empty lists of warnings and
        // questions.
        Driver driver;
        card->tbSaveAddClick();
        EXPECT_TRUE(driver.warnings.isEmpty()) << driver.warnings.join(QLatin1Char('|')).toStdString()
                                               << zelkor::client::testing::TodaysErrorLog(w.f.home()).toStdString();
    }
    // Counted in the database, so the blank contact that the card has already started does not
    // show up here.
    EXPECT_EQ(w.storedContacts(1), 1);
    EXPECT_EQ(card->Mode, 1);
    EXPECT_TRUE(w.value("USERNO").isEmpty());
    EXPECT_EQ(w.contacts()->value(QStringLiteral("USERPARENT")).toInt(), 1);
    {
        // Without another instruction the driver answers yes, so a question about the blank
        // contact would not hold the test up.
        Driver driver;
        card->tbCloseClick();
    }
    // Closing has dropped the blank row and only the saved contact is left. The test stops here
    // otherwise, because openCard(2) takes its USERID from this row.
    ASSERT_EQ(w.contacts()->rowCount(), 1);
    EXPECT_EQ(w.contacts()->value(QStringLiteral("USERTYPE")).toInt(), 3);

    // An edit, then No to the close question: the card stays with the edit.
    card = w.openCard(2);
    zelkor::client::testing::TypeText(card->Editor(QStringLiteral("HOMEPHONE")), QStringLiteral("010-88"));
    {
        Driver driver;
        // Must be set before the click, as the question is answered while tbCloseClick is still
        // running.
        driver.answerYes = false;
        card->tbCloseClick();
        EXPECT_EQ(driver.questions, QStringList{QStringLiteral("当前联系人信息还未保存，继续关闭当前窗口吗？")});
    }
    EXPECT_TRUE(card->isVisible());
    EXPECT_EQ(w.value("HOMEPHONE"), QStringLiteral("010-88"));
    {
        Driver driver;
        card->tbCloseClick();
    }
    // Answering yes throws the edit away: the phone goes from 010-88 back to the empty value of
    // the stored contact.
    EXPECT_TRUE(w.value("HOMEPHONE").isEmpty());

    // Browsing: nothing that saves, nothing changes, nothing asked.
    card = w.openCard(3);
    for (QAction *hidden : {card->tbAdd, card->tbAddCopy, card->tbSave, card->tbSaveAdd, card->tbSaveClose, card->tbLast,
                            card->tbNext})
        EXPECT_FALSE(hidden->isVisible()) << hidden->text().toStdString();
    // The keys go to the editor all the same; what counts is that the row still holds 张三丰.
    zelkor::client::testing::TypeText(card->Editor(QStringLiteral("USERNAME")), QStringLiteral("改"));
    EXPECT_EQ(w.value("USERNAME"), QStringLiteral("张三丰"));
    {
        Driver driver;
        card->tbCloseClick();
        EXPECT_TRUE(driver.questions.isEmpty());
    }
    // The world still owns the card after it was closed, so its binder can be asked here.
    EXPECT_FALSE(card->Binder()->readOnly()) << "the table is writable again after the card";
}

// A stored column of a contact, read from the database.
QVariant storedContactValue(int userId, const char *column)
{
    zelkor::data::MemTable t;
    t.setDataSource(&zelkor::client::DM->DADataAdapter());
    zelkor::client::OpenTableBySQL(
        QStringLiteral("SELECT %1 FROM USERINFO WHERE USERID = %2").arg(QLatin1String(column)).arg(userId), &t);
    return t.isEmpty() ? QVariant(QStringLiteral("no row")) : t.value(0, 0);
}

// Entering an empty date of the card opens its calendar.
QCalendarWidget *enterEmptyDate(QWidget *editor)
{
    editor->setFocus(Qt::TabFocusReason);
    QWidget *popup = QApplication::activePopupWidget();
    return popup ? popup->findChild<QCalendarWidget *>() : nullptr;
}

// As a person: 添加 under the customer's contacts, a name, the empty 出生日期
// entered (its calendar drops down) and a birth date typed by keys at once,
// the empty 农历生日 entered and today taken from its calendar with Enter, 保存;
// the database holds both and 修改 from the list shows them.
TEST(TFrmLinkManInfo, ADateTypedOrPickedIsStored)
{
    using zelkor::client::testing::TypeKeysAtFocus;
    ContactWorld w;
    customerseed::AddClient(w.f, {.id = 1, .name = QStringLiteral("华信")});
    ASSERT_TRUE(w.open());
    w.list->show();
    w.query();
    // Read once, so that the calendar, the stored value and the text shown later are all compared
    // with the same day.
    const QDate today = QDate::currentDate();
    QStringList notices;
    {
        // The click on btnLinkAdd further down does not return while the card is open, so
        // everything done to the card happens in this callback, which has to close it at the end.
        zelkor::client::testing::ModalDriver<TFrmLinkManInfo> driver([&](TFrmLinkManInfo *card) {
            // The keys below go to whatever has the focus, and that needs the card to be the
            // active window.
            QApplication::setActiveWindow(card);
            zelkor::client::testing::TypeText(card->Editor(QStringLiteral("USERNAME")), QStringLiteral("王经理"));
            EXPECT_NE(enterEmptyDate(card->Editor(QStringLiteral("BIRTHDATE"))), nullptr)
                << "the empty date drops down when entered";
            // The eight digits fill year, month and day without separators: 19850312 is read as
            // 1985-03-12.
            TypeKeysAtFocus(QStringLiteral("19850312"));
            if (QCalendarWidget *calendar = enterEmptyDate(card->Editor(QStringLiteral("BIRTHDAY")))) {
                EXPECT_EQ(calendar->selectedDate(), today) << "an empty date's calendar opens at today";
                EXPECT_EQ(calendar->monthShown(), today.month());
                // Sent to the widget with the focus and not to a particular one, as a real Enter
                // would be.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            } else {
                ADD_FAILURE() << "no calendar on entering the empty lunar birthday";
            }
            card->tbSave->trigger();
            // Collected between saving and closing, while the notice of the save is still there to
            // be read.
            notices = zelkor::client::testing::NoticeTexts();
            card->tbClose->trigger();
        });
        w.list->btnLinkAdd->click();
        // Proves that the callback ran exactly once. Had no card opened, the expectations inside
        // it would have been skipped without a failure.
        ASSERT_EQ(driver.windows, 1);
        EXPECT_TRUE(driver.warnings.isEmpty()) << driver.warnings.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(driver.questions.isEmpty()) << "saved: nothing left to ask";
    }
    EXPECT_TRUE(notices.contains(QStringLiteral("保存成功"))) << notices.join(QLatin1Char('|')).toStdString();
    // Reads the list again, so that the USERID below is that of the stored contact.
    w.query();
    ASSERT_EQ(w.contacts()->rowCount(), 1);
    const int id = w.contacts()->value(QStringLiteral("USERID")).toInt();
    // A stored date comes back as midnight UTC; an expected value in local time would differ by
    // the zone's offset.
    EXPECT_EQ(storedContactValue(id, "BIRTHDATE").toDateTime(), QDateTime(QDate(1985, 3, 12), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(storedContactValue(id, "BIRTHDAY").toDateTime().date(), today);

    // The second visit opens the stored contact from the list, so the texts checked here have made
    // the whole way through the database.
    zelkor::client::testing::ModalDriver<TFrmLinkManInfo> driver([&](TFrmLinkManInfo *card) {
        EXPECT_EQ(ShownText(card->Editor(QStringLiteral("BIRTHDATE"))), QStringLiteral("1985-03-12"));
        EXPECT_EQ(ShownText(card->Editor(QStringLiteral("BIRTHDAY"))), today.toString(QStringLiteral("yyyy-MM-dd")));
        card->tbClose->trigger();
    });
    w.list->btnLinkModify->click();
    EXPECT_EQ(driver.windows, 1);
}

// A stored birth date selected and deleted by keys, 保存: the database holds NULL; the other date stays.
TEST(TFrmLinkManInfo, AClearedDateIsStoredAsNull)
{
    ContactWorld w;
    customerseed::AddClient(w.f, {.id = 1, .name = QStringLiteral("华信")});
    // Type 3 under parent 1 makes this row a contact of the seeded customer. Both dates are
    // filled, so the test can tell clearing one from clearing both.
    w.f.execOnAccount(QStringLiteral("INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERSTATE, USERTYPE, USERPARENT, "
                                     "BIRTHDATE, BIRTHDAY) VALUES (50, '李', '李经理', 0, 3, 1, '1985-03-12', '1985-04-20')"));
    ASSERT_TRUE(w.open());
    w.list->show();
    w.query();
    ASSERT_EQ(w.contacts()->rowCount(), 1);
    zelkor::client::testing::ModalDriver<TFrmLinkManInfo> driver([&](TFrmLinkManInfo *card) {
        QApplication::setActiveWindow(card);
        QWidget *birth = card->Editor(QStringLiteral("BIRTHDATE"));
        EXPECT_EQ(ShownText(birth), QStringLiteral("1985-03-12"));
        birth->setFocus(Qt::TabFocusReason);
        // Everything is selected first, so that Delete empties the whole date and not just one
        // part of it.
        QTest::keyClick(birth, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(birth, Qt::Key_Delete);
        // Triggering the action does not move the focus, so the emptied date has to reach the row
        // although its editor was not left.
        card->tbSave->trigger();
        card->tbClose->trigger();
    });
    w.list->btnLinkModify->click();
    ASSERT_EQ(driver.windows, 1);
    EXPECT_TRUE(driver.warnings.isEmpty()) << driver.warnings.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(driver.questions.isEmpty()) << "saved: nothing left to ask";
    EXPECT_TRUE(storedContactValue(50, "BIRTHDATE").isNull()) << storedContactValue(50, "BIRTHDATE").toString().toStdString();
    EXPECT_EQ(storedContactValue(50, "BIRTHDAY").toDateTime().date(), QDate(1985, 4, 20)) << "the other date stays";
}

} // namespace linkmaninfo_test

namespace linkmaninfo_test {

// The nickname as a person gets it, keys typed into the focused editor: a
// name typed key by key fills the nickname with all of it, a nickname typed
// over it stays, and so does one set before the name was changed again.
TEST(TFrmLinkManInfo, TheNicknameTakesTheWholeNameTypedKeyByKey)
{
    ContactWorld w;
    customerseed::AddClient(w.f, {.id = 1, .name = QStringLiteral("华信")});
    ASSERT_TRUE(w.open());
    w.query();
    // With a null widget QTest sends the keys to whatever has the focus, so a wrong focus shows up
    // as a wrong text.
    const auto keys = [](const QString &text) { QTest::keyClicks(static_cast<QWidget *>(nullptr), text); };
    // Selecting the old text makes the next keys replace it instead of adding to it.
    const auto enter = [](QWidget *editor) {
        QTest::mouseClick(editor, Qt::LeftButton);
        qobject_cast<QLineEdit *>(editor)->selectAll();
    };
    // Each case types in its own way and names the nickname expected both on screen and in the
    // database.
    const struct {
        const char *name;
        std::function<void(TFrmLinkManInfo *)> type;
        QString nickname;
    } cases[] = {
        {"a name typed key by key", [&](TFrmLinkManInfo *) { keys(QStringLiteral("Tom")); }, QStringLiteral("Tom")},
        {"a nickname typed over the name's",
         [&](TFrmLinkManInfo *card) {
             keys(QStringLiteral("Tom"));
             enter(card->Editor(QStringLiteral("USERNO")));
             keys(QStringLiteral("Tommy"));
         },
         QStringLiteral("Tommy")},
        {"a name changed after it was left",
         [&](TFrmLinkManInfo *card) {
             keys(QStringLiteral("Tom"));
             QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Tab);
             QWidget *name = card->Editor(QStringLiteral("USERNAME"));
             QTest::mouseClick(name, Qt::LeftButton);
             // Puts the cursor behind the text without selecting it, so " Lee" is added and the
             // name becomes "Tom Lee" while the nickname stays "Tom".
             qobject_cast<QLineEdit *>(name)->end(false);
             keys(QStringLiteral(" Lee"));
         },
         QStringLiteral("Tom")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString shown;
        int id = 0;
        // A failed ASSERT leaves only this callback and not the test; id then stays 0 and the
        // check after the click reports the case.
        zelkor::client::testing::ModalDriver<TFrmLinkManInfo> driver([&](TFrmLinkManInfo *card) {
            card->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(card));
            ASSERT_EQ(QApplication::focusWidget(), card->Editor(QStringLiteral("USERNAME")));
            c.type(card);
            // Read before the save, so that a nickname changed by saving would show as a
            // difference between shown and stored.
            shown = qobject_cast<QLineEdit *>(card->Editor(QStringLiteral("USERNO")))->text();
            zelkor::client::testing::ClickAction(card->tbSave);
            // After the save the card carries the id of the new contact; it is taken here because
            // the database is asked only after the card has closed.
            id = card->RecordID;
            zelkor::client::testing::ClickAction(card->tbClose);
        });
        w.list->btnLinkAdd->click();
        EXPECT_EQ(shown.toStdString(), c.nickname.toStdString()) << "shown";
        ASSERT_GT(id, 0) << "saved";
        EXPECT_EQ(w.storedNickname(id).toStdString(), c.nickname.toStdString()) << "stored";
    }
}

} // namespace linkmaninfo_test
