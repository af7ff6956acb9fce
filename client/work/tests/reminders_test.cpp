// The reminder and to-do pop-ups against the main window's panel statements
// for an injected clock, opening rows from them, and the set-reminder dialog.
#include "client/work/officelogpopup.h"
#include "client/work/tests/worktesting.h"
#include "client/work/tfmreminder.h"
#include "client/work/tfrmofficeloginfo.h"
#include "client/work/workwindows.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/mainwindow/mainpanelqueries.h"
#include "client/framework/mainwindow/reminderduequery.h"
#include "client/framework/registry/formregistry.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modalboxanswerer.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/uitesting.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datetimeeditor.h"
#include "testing/screensize.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace reminders_test {

using zelkor::client::DM;
using zelkor::client::TFrm_ForTodo;
using zelkor::client::TFrm_Reminder;
using zelkor::client::TFrmOfficeLogInfo;
using zelkor::client::Tfmreminder;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalBoxAnswerer;
using zelkor::client::testing::ModalDriver;
using zelkor::client::testing::TypeKeysAtFocus;
using zelkor::client::testing::TypeText;
using namespace zelkor::client::work::testing;

// A Wednesday afternoon.
const QDateTime now(QDate(2026, 12, 9), QTime(15, 0));

// A table that is not open gives an empty list, because the loop asks isOpen() before it counts
// rows. The names are sorted so that two sources can be compared whatever order they deliver.
QStringList subjectsOf(zelkor::data::MemTable *table)
{
    QStringList names;
    for (int row = 0; table->isOpen() && row < table->rowCount(); ++row)
        names << table->value(row, table->fieldIndex(QStringLiteral("SUBJECT"))).toString();
    std::sort(names.begin(), names.end());
    return names;
}

// The same for a statement run directly on the server. Together the two overloads let a pop-up's
// rows be held against the main window's own query.
QStringList subjectsOf(const QString &sql)
{
    QStringList names;
    for (const QVariantList &row : ReadRows(sql, {QStringLiteral("SUBJECT")}))
        names << row[0].toString();
    std::sort(names.begin(), names.end());
    return names;
}

// Ten reminders placed around the fixed moment of 15:00 on Wednesday 9 December 2026. Four are due
// for user 1; each of the other six misses for one reason of its own, so a wrong row in the result
// points to the rule that broke.
class Popups : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(f.ok());
        ASSERT_TRUE(f.LogIn());
        zelkor::client::RegisterWorkWindows();
        // Writes one reminder row. An empty day becomes SQL NULL and not an empty text. The kind
        // decides how DAYTIME is read: 定时 and 每年 carry a real date, 每周 and 每月 only a time of day
        // on the base date 1899-12-30.
        const auto reminder = [this](const char *subject, int user, int state, const char *kind, const char *day,
                                     const char *time) {
            SeedLog(f, {{"USERID", QString::number(user)},
                        {"SUBJECT", QStringLiteral("'%1'").arg(QString::fromUtf8(subject))},
                        {"PROCSTATE", QString::number(state)},
                        {"ISREMINDER", "1"},
                        {"DAYTYPE", QStringLiteral("'%1'").arg(QString::fromUtf8(kind))},
                        {"DAYNAME", *day ? QStringLiteral("'%1'").arg(QString::fromUtf8(day)) : QStringLiteral("NULL")},
                        {"DAYTIME", QStringLiteral("'%1'").arg(QLatin1String(time))}});
        };
        reminder("十分钟前", 1, 0, "定时", "", "2026-12-09 14:50:00");
        // At 15:00 this one is 40 minutes old and past the half hour in which a reminder counts as
        // due; the one above is 10 minutes old and inside it.
        reminder("四十分钟前", 1, 0, "定时", "", "2026-12-09 14:20:00");
        // Due by the weekday in DAYNAME and the time 14:45, a quarter of an hour before the fixed
        // moment. The next row differs in the weekday alone and must stay out.
        reminder("每周三", 1, 0, "每周", "星期三", "1899-12-30 14:45:00");
        reminder("每周四", 1, 0, "每周", "星期四", "1899-12-30 14:45:00");
        reminder("每月9号", 1, 0, "每月", "9号", "1899-12-30 14:59:00");
        // No month has such a day. The row must simply never match, without spoiling the statement
        // for the others.
        reminder("每月32号", 1, 0, "每月", "32号", "1899-12-30 14:59:00");
        reminder("每年", 1, 0, "每年", "", "2026-12-09 14:50:00");
        // Differs from the first reminder only in PROCSTATE 1, which takes it out of the due rows.
        reminder("处理中", 1, 1, "定时", "", "2026-12-09 14:50:00");
        // Belongs to user 2, so it is missing from user 1's reminders, yet it turns up in the
        // to-do test, which asks for user 2.
        reminder("别人的", 2, 0, "定时", "", "2026-12-09 14:50:00");
        // A kind the query does not know is left out quietly even though its time would fit.
        reminder("未知种类", 1, 0, "每季", "", "2026-12-09 14:50:00");
    }
    ClientFixture f;
};

TEST_F(Popups, TheReminderPopupListsWhatThePanelsStatementFinds)
{
    TFrm_Reminder popup;
    // Set before show(), so the rows are read for the fixed moment and not for the time of the
    // test run.
    popup.Clock = [] { return now; };
    popup.show();
    QStringList expected{QStringLiteral("十分钟前"), QStringLiteral("每周三"), QStringLiteral("每月9号"),
                         QStringLiteral("每年")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(subjectsOf(popup.Rows()), expected);
    // The list above is worked out by hand; this compares with the statement for user 1 at the
    // same moment. Pop-up and panel therefore cannot drift apart, nor be wrong in the same way
    // unnoticed.
    EXPECT_EQ(subjectsOf(popup.Rows()), subjectsOf(zelkor::client::BuildDueReminderQuery(1, now)));
}

// The pop-up follows its UserID and not the login: user 1 is logged in, but the rows are those of
// user 2.
TEST_F(Popups, TheToDoPopupListsTheEmployeesOpenRowsAndOpensThem)
{
    // PROCSTATE 0 without a reminder. The other row expected here has ISREMINDER 1, so the to-do
    // list takes open rows with and without one.
    SeedLog(f, {{"USERID", "2"}, {"SUBJECT", "'张三待办'"}, {"PROCSTATE", "0"}, {"ISREMINDER", "0"}});
    TFrm_ForTodo popup;
    popup.UserID = 2;
    popup.show();
    // The expected names are written in sorted order already, since subjectsOf() sorts by
    // character code.
    EXPECT_EQ(subjectsOf(popup.Rows()), (QStringList{QStringLiteral("别人的"), QStringLiteral("张三待办")}));
    EXPECT_EQ(subjectsOf(popup.Rows()), subjectsOf(zelkor::client::BuildToDoQuery(2)));
    // The double click opens the table's current row, so the wanted one is made current first.
    popup.Rows()->locate({QStringLiteral("SUBJECT")}, {QStringLiteral("张三待办")});
    QString opened;
    int mode = 0;
    // The text and the mode are copied out while the card is open, because it must not be touched
    // after it has closed. Closing it here is what lets the handler below return.
    ModalDriver<TFrmOfficeLogInfo> driver([&](TFrmOfficeLogInfo *card) {
        opened = card->EdtSUBJECT->text();
        mode = card->Mode;
        card->tbClose->trigger();
    });
    // Calls the handler directly instead of sending a mouse event, so the place of the row on the
    // screen plays no part.
    popup.cxGrid1DBTableView1DblClick();
    EXPECT_EQ(driver.windows, 1);
    EXPECT_EQ(opened, QStringLiteral("张三待办"));
    EXPECT_EQ(mode, 2);
}

TEST_F(Popups, ADoubleClickOnAnEmptyPopupDoesNothing)
{
    TFrm_ForTodo popup;
    popup.UserID = 99;
    popup.show();
    // Stops the test if user 99 had rows after all, for then the double click would rightly open a
    // card.
    ASSERT_TRUE(popup.Rows()->isEmpty());
    ModalDriver<QWidget> driver;
    popup.cxGrid1DBTableView1DblClick();
    EXPECT_EQ(driver.windows, 0);
}

// Offers a login and customer 7. The dialog is mostly built directly, so the windows are not
// registered here; the test that opens it by class name does that itself.
class ReminderDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(f.ok());
        ASSERT_TRUE(f.LogIn());
        f.execOnAccount(QStringLiteral("INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR) "
                                       "VALUES (7, '000000000007', '远山贸易', 'YS')"));
    }
    ClientFixture f;
};

// The first save inserts the row and turns the dialog to Mode 2 with its RecordID; the second save
// must then update that row. The kind changes in between, so the update also has to replace the
// day and time fields of the old kind.
TEST_F(ReminderDialog, AYearlyReminderKeepsItsDateAndASecondSaveUpdatesTheSameRow)
{
    Tfmreminder dialog;
    // Given before InitForm(), which sets the form up from it; the saved row later carries this
    // customer's id.
    dialog.PresetClient = {{QStringLiteral("CLIENTID"), 7}, {QStringLiteral("CLIENTNAME"), QStringLiteral("远山贸易")}};
    dialog.InitForm();
    dialog.show();
    TypeText(dialog.EdtSUBJECT, QStringLiteral("客户周年回访"));
    // The ids of the radio buttons count from 0 and the editors from 1: button 4 (每年) goes with
    // cxDateEdit5, button 2 (每周) with cxComboBox3 and cxTimeEdit3.
    dialog.cxRadioGroup1->button(4)->click();
    dialog.cxDateEdit5->setDateTime(QDateTime(QDate(2027, 1, 2), QTime(8, 0)));
    {
        ModalBoxAnswerer boxes;
        dialog.Button1->click();
        // A save that works shows no box. If one appears, its text is printed, which tells why the
        // save was refused.
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    }
    // Fatal, because RecordID is of use only once the row has been saved.
    ASSERT_EQ(dialog.Mode, 2);
    const int id = dialog.RecordID;
    EXPECT_EQ(LogValue(id, QStringLiteral("DAYTYPE")).toString(), QStringLiteral("每年"));
    EXPECT_EQ(LogValue(id, QStringLiteral("DAYTIME")).toDateTime(), QDateTime(QDate(2027, 1, 2), QTime(8, 0)));
    EXPECT_EQ(LogValue(id, QStringLiteral("CLIENTID")).toInt(), 7);
    EXPECT_EQ(LogValue(id, QStringLiteral("ISREMINDER")).toInt(), 1);
    dialog.cxRadioGroup1->button(2)->click();
    // Entry 4, counted from 0, is 星期五, as the stored DAYNAME shows below.
    dialog.cxComboBox3->setCurrentIndex(4);
    dialog.cxTimeEdit3->setTime(QTime(17, 30));
    dialog.Button1->click();
    // A second insert would leave two rows for customer 7.
    EXPECT_EQ(ReadRows(QStringLiteral("SELECT ID FROM OFFICELOGINFO WHERE CLIENTID = 7"), {"ID"}).size(), 1);
    EXPECT_EQ(LogValue(id, QStringLiteral("DAYNAME")).toString(), QStringLiteral("星期五"));
    // The weekly kind keeps no date: the time 17:30 stands on the base date 1899-12-30, and the
    // 2027 date of the yearly kind is gone.
    EXPECT_EQ(LogValue(id, QStringLiteral("DAYTIME")).toDateTime(), QDateTime(QDate(1899, 12, 30), QTime(17, 30)));

    // Opened again, the dialog shows the stored schedule.
    Tfmreminder again;
    // RecordID and Mode have to be set before InitForm(), which reads the stored row by them.
    again.RecordID = id;
    again.Mode = 2;
    again.InitForm();
    EXPECT_EQ(again.cxRadioGroup1->checkedId(), 2);
    EXPECT_EQ(again.cxComboBox3->currentText(), QStringLiteral("星期五"));
    EXPECT_EQ(again.cxTimeEdit3->time(), QTime(17, 30));
}

// The dialog is filled while the server still answers, so the save is the only step that can fail.
TEST_F(ReminderDialog, AFailedSaveKeepsWhatWasTyped)
{
    Tfmreminder dialog;
    dialog.InitForm();
    dialog.show();
    TypeText(dialog.EdtSUBJECT, QStringLiteral("别丢了"));
    dialog.cxRadioGroup1->button(0)->click();
    // From here on the client can no longer reach the server.
    f.server().core().stopPorts();
    ModalBoxAnswerer boxes;
    dialog.Button1->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存失败，请检查后重试！")});
    // Still 1, the state of a row not yet stored. A change to 2 would make the next attempt update
    // a row that does not exist.
    EXPECT_EQ(dialog.Mode, 1);
    EXPECT_EQ(dialog.EdtSUBJECT->text(), QStringLiteral("别丢了"));
    // The change stays pending in the table, so the user can press save again without typing anew.
    EXPECT_TRUE(dialog.dtOfficeLogInfo->hasPendingChanges());
}

// A yearly reminder set in the dialog by keys falls due on its month and day
// every year from its date on; one of 29 February on 28 February in the other years.
TEST_F(ReminderDialog, AYearlyReminderFallsDueOnItsDayEveryYear)
{
    Tfmreminder dialog;
    dialog.InitForm();
    dialog.show();
    // Without an active window QApplication::focusWidget() gives null and the typed keys would
    // have no target.
    QApplication::setActiveWindow(&dialog);
    TypeText(dialog.EdtSUBJECT, QStringLiteral("闰日回访"));
    // A real mouse click and not click(), since the test is about where the focus goes after it.
    QTest::mouseClick(dialog.cxRadioGroup1->button(4), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), dialog.cxDateEdit5);
    TypeKeysAtFocus(QStringLiteral("2024-02-29 14:55:00"));
    {
        ModalBoxAnswerer boxes;
        QTest::mouseClick(dialog.Button1, Qt::LeftButton);
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    }
    ASSERT_EQ(dialog.Mode, 2);
    EXPECT_EQ(LogValue(dialog.RecordID, QStringLiteral("DAYTYPE")).toString(), QStringLiteral("每年"));
    EXPECT_EQ(LogValue(dialog.RecordID, QStringLiteral("DAYTIME")).toDateTime(),
              QDateTime(QDate(2024, 2, 29), QTime(14, 55)));

    // The reminder stands at 14:55. At 15:00 it is 5 minutes old and due; at 15:26 it is 31
    // minutes old and past. In 2026 it falls on 28 February, but in the leap year 2028 only on the
    // 29th, and in 2023 its first date is still to come.
    const struct {
        const char *name;
        QDateTime at;
        bool due;
    } cases[] = {
        {"its own day", QDateTime(QDate(2024, 2, 29), QTime(15, 0)), true},
        {"28 February of a year without the 29th", QDateTime(QDate(2026, 2, 28), QTime(15, 0)), true},
        {"1 March of that year", QDateTime(QDate(2026, 3, 1), QTime(15, 0)), false},
        {"29 February of a later leap year", QDateTime(QDate(2028, 2, 29), QTime(15, 0)), true},
        {"not 28 February of a leap year", QDateTime(QDate(2028, 2, 28), QTime(15, 0)), false},
        {"not before its first date", QDateTime(QDate(2023, 2, 28), QTime(15, 0)), false},
        {"past its half hour", QDateTime(QDate(2026, 2, 28), QTime(15, 26)), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new pop-up for each case, with its own copy of the moment in its clock, so no rows of
        // the case before remain.
        TFrm_Reminder popup;
        popup.Clock = [at = c.at] { return at; };
        popup.show();
        EXPECT_EQ(subjectsOf(popup.Rows()).contains(QStringLiteral("闰日回访")), c.due);
    }
}

// The time box of a kind takes a time typed over its prefill whole, stores
// the minutes it shows, and refuses what is no time, named by its kind.
TEST_F(ReminderDialog, ATimeTypedIntoTheTimeBoxIsTakenWholeOrRefused)
{
    Tfmreminder dialog;
    dialog.InitForm();
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    TypeText(dialog.EdtSUBJECT, QStringLiteral("每日晨会"));
    QTest::mouseClick(dialog.cxRadioGroup1->button(1), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), dialog.cxTimeEdit2);
    // The box must hold something first, or the next step could not show that typing replaces the
    // text instead of adding to it.
    EXPECT_FALSE(dialog.cxTimeEdit2->text().isEmpty()) << "prefilled";
    TypeKeysAtFocus(QStringLiteral("0930"));
    // The digits stand as typed while the focus is in the box; the colon comes when the box is
    // left. The save right after this must still read them as 09:30.
    EXPECT_EQ(dialog.cxTimeEdit2->text(), QStringLiteral("0930"));
    {
        ModalBoxAnswerer boxes;
        QTest::mouseClick(dialog.Button1, Qt::LeftButton);
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    }
    ASSERT_EQ(dialog.Mode, 2);
    const int id = dialog.RecordID;
    EXPECT_EQ(LogValue(id, QStringLiteral("DAYTYPE")).toString(), QStringLiteral("每天"));
    EXPECT_EQ(LogValue(id, QStringLiteral("DAYTIME")).toDateTime(), QDateTime(QDate(1899, 12, 30), QTime(9, 30)));

    // 每周: a click into the time box from elsewhere selects its whole text too.
    QTest::mouseClick(dialog.cxRadioGroup1->button(2), Qt::LeftButton);
    dialog.cxComboBox3->setCurrentIndex(dialog.cxComboBox3->findText(QStringLiteral("星期五")));
    // Takes the focus away first. Otherwise the next click would land in a box that may already
    // have the focus, and the selecting on entry would not be tested.
    QTest::mouseClick(dialog.EdtSUBJECT, Qt::LeftButton);
    QTest::mouseClick(dialog.cxTimeEdit3, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), dialog.cxTimeEdit3);
    EXPECT_EQ(dialog.cxTimeEdit3->selectedText(), dialog.cxTimeEdit3->text());
    TypeKeysAtFocus(QStringLiteral("1745"));
    // Leaving the box by Tab turns 1745 into 17:45.
    QTest::keyClick(dialog.cxTimeEdit3, Qt::Key_Tab);
    EXPECT_EQ(dialog.cxTimeEdit3->text(), QStringLiteral("17:45"));
    // Typed on after the shown time: no time. The box keeps it and the save is refused.
    QTest::mouseClick(dialog.cxTimeEdit3, Qt::LeftButton);
    // End drops the selection made by the click, so the digits that follow are added behind 17:45
    // and do not replace it.
    QTest::keyClick(dialog.cxTimeEdit3, Qt::Key_End);
    TypeKeysAtFocus(QStringLiteral("0930"));
    EXPECT_EQ(dialog.cxTimeEdit3->text(), QStringLiteral("17:450930"));
    {
        ModalBoxAnswerer boxes;
        QTest::mouseClick(dialog.Button1, Qt::LeftButton);
        // Lets what the dialog put off until after the box run before the results are read.
        QApplication::processEvents();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("每周提醒 的时间格式不正确，请重新输入！")});
    }
    EXPECT_EQ(dialog.cxTimeEdit3->text(), QStringLiteral("17:450930"));
    EXPECT_TRUE(dialog.cxTimeEdit3->isMarked());
    // Asks the dialog for its own focus widget, since the message box may have taken the active
    // window and with it the application's focus.
    EXPECT_EQ(dialog.focusWidget(), dialog.cxTimeEdit3) << "back to be typed anew";
    // The radio button stands on 每周, yet the row still says 每天: the refused save did not write
    // part of the schedule either.
    EXPECT_EQ(LogValue(id, QStringLiteral("DAYTYPE")).toString(), QStringLiteral("每天")) << "nothing saved";
    EXPECT_EQ(LogValue(id, QStringLiteral("DAYTIME")).toDateTime(), QDateTime(QDate(1899, 12, 30), QTime(9, 30)));

    // Typed anew (the box has gone), it is saved.
    QApplication::setActiveWindow(&dialog);
    ASSERT_EQ(QApplication::focusWidget(), dialog.cxTimeEdit3);
    QTest::keyClick(dialog.cxTimeEdit3, Qt::Key_A, Qt::ControlModifier);
    TypeKeysAtFocus(QStringLiteral("1745"));
    // The mark goes as soon as the text is typed anew, before any save.
    EXPECT_FALSE(dialog.cxTimeEdit3->isMarked());
    {
        ModalBoxAnswerer boxes;
        QTest::mouseClick(dialog.Button1, Qt::LeftButton);
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    }
    EXPECT_EQ(LogValue(id, QStringLiteral("DAYNAME")).toString(), QStringLiteral("星期五"));
    EXPECT_EQ(LogValue(id, QStringLiteral("DAYTIME")).toDateTime(), QDateTime(QDate(1899, 12, 30), QTime(17, 45)));

    // 每月 saved as prefilled: the minutes shown, no hidden seconds.
    QTest::mouseClick(dialog.cxRadioGroup1->button(3), Qt::LeftButton);
    dialog.cxComboBox4->setCurrentIndex(0);
    // Read before the save, so the comparison is with what the user saw.
    const QString shown = dialog.cxTimeEdit4->text();
    QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    const QDateTime stored = LogValue(id, QStringLiteral("DAYTIME")).toDateTime();
    EXPECT_EQ(stored.time().toString(QStringLiteral("H:mm")), shown);
    // Checked apart from the text above, because H:mm would not show seconds that were stored.
    EXPECT_EQ(stored.time().second(), 0);
}

} // namespace reminders_test

namespace reminders_test {

// Whether a line edit shows its whole text: with the cursor at its end the
// text has not scrolled away from its start.
::testing::AssertionResult showsWhole(QLineEdit *editor)
{
    // The cursor's position is measured at the start and at the end of the text. A line edit
    // scrolls to keep its cursor in view, so for a text of 150 pixels in a box of 100 the two lie
    // only about 100 apart, while a text that fits gives its full width.
    editor->setCursorPosition(0);
    // QLineEdit works out its scrolling while it paints, so it has to paint at once, here and
    // after the second move, before the position is asked.
    editor->repaint();
    const int start = editor->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    editor->setCursorPosition(int(editor->text().size()));
    editor->repaint();
    const int end = editor->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    const int text = editor->fontMetrics().horizontalAdvance(editor->text());
    // Allows one pixel for rounding: with a text of 150 pixels a distance of 149 passes and 148
    // fails.
    if (end - start + 1 < text)
        return ::testing::AssertionFailure() << editor->objectName().toStdString() << " shows " << end - start << " of "
                                             << text << " pixels of \"" << editor->text().toStdString() << "\" ("
                                             << editor->width() << " wide)";
    return ::testing::AssertionSuccess();
}

// The customer card's 提醒记录 at its own size on the screens of the users:
// the date and time of 定时 and of 每年 show whole, the widest time of day too.
TEST_F(ReminderDialog, TheDateAndTimeOfItsKindsShowWholeOnTheScreensOfTheUsers)
{
    // The dialog is opened by its class name below, which needs the registration that the fixture
    // leaves out.
    zelkor::client::RegisterWorkWindows();
    for (const QSize size : {QSize(1400, 900), QSize(1024, 700)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        const zelkor::testing::ScreenSize screen(size);
        ASSERT_TRUE(screen.ok());
        // Mode 1 asks for a new reminder. The extra values carry the caption, which becomes the
        // window title, and the customer.
        zelkor::client::WindowRequest request;
        request.mode = 1;
        request.extra = {{QStringLiteral("caption"), QStringLiteral("提醒记录")}, {QStringLiteral("CLIENTID"), 7},
                         {QStringLiteral("CLIENTNAME"), QStringLiteral("远山贸易")}};
        // The checks sit in a callback that would never run if the dialog did not open; the count
        // makes that a failure instead of a silent pass.
        int seen = 0;
        ModalDriver<Tfmreminder> driver([&](Tfmreminder *dialog) {
            ++seen;
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("提醒记录"));
            QApplication::setActiveWindow(dialog);
            // The two kinds with a full date, each with its own editor. The time of day is in
            // two-digit numbers throughout, which gives the longest text.
            for (const auto &[kind, editor] : {std::pair{0, dialog->cxDateEdit1}, std::pair{4, dialog->cxDateEdit5}}) {
                SCOPED_TRACE(kind);
                // The kind's click puts the focus on its date with the date's text selected.
                QTest::mouseClick(dialog->cxRadioGroup1->button(kind), Qt::LeftButton);
                ASSERT_EQ(QApplication::focusWidget(), editor);
                TypeKeysAtFocus(QStringLiteral("2026-12-28 23:58:58"));
                // Leaving the editor makes it take over the typed text. It must then still read
                // the same, seconds included, before its width is judged.
                QTest::keyClick(editor, Qt::Key_Tab);
                EXPECT_EQ(editor->text(), QStringLiteral("2026-12-28 23:58:58"));
                EXPECT_TRUE(showsWhole(editor));
            }
            // Ends the dialog without saving, so the call that opened it returns and the next
            // screen size can follow.
            dialog->reject();
        });
        zelkor::client::FormRegistry::RunModalOrSayNotAvailable(QStringLiteral("Tfmreminder"), QStringLiteral("设置提醒"),
                                                                 nullptr, request);
        EXPECT_EQ(seen, 1);
    }
}

} // namespace reminders_test
