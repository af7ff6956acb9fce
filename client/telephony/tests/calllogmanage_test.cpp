// The call log: the date presets, the three kinds of calls, the search and
// kind filters, deleting, calling back, the simulated call and the print
// parameters, over the real server.
#include "client/framework/data/clienthome.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/dialogs/tfrmaddvalue.h"
#include "client/framework/mainwindow/tfrmmainform.h"
#include "client/framework/registry/formregistry.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modaldriver.h"
#include "client/telephony/tcallout.h"
#include "client/telephony/tests/livebox.h"
#include "client/telephony/tfrmcalling.h"
#include "client/telephony/tfrmcalllogmanage.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace calllogmanage_test {

using namespace zelkor::client;
using namespace zelkor::client::telephonytesting;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalDriver;

// Runs on through all the tests of the process and is never set back, so each inserted call gets
// an ID of its own whatever ran before.
int nextId = 1;

// Writes the row straight into the table, past the form, so a form already open shows it only
// after its next query. An empty kind, linkName or recFile is stored as NULL, not as ''. Only
// linkName has its quotes doubled (O'Brien becomes 'O''Brien'); phone, kind and recFile go into
// the text as they are and must hold no quote.
void addCall(ClientFixture &f, int type, const QString &phone, const QDateTime &at, const QString &kind = {},
             const QString &linkName = {}, const QString &recFile = {})
{
    // The five texts go into one arg() call, which fills %3 to %7 in a single pass: a percent sign
    // with a digit inside one value is not taken for the place of the next.
    f.execOnAccount(QStringLiteral("INSERT INTO CALLLOG (ID, CALL_TYPE, CALL_PHONE, CALL_DATE, CALL_KIND, LINKNAME, "
                                   "RECFILE_NAME, RECTOTAL) VALUES (%1, %2, '%3', '%4', %5, %6, %7, '00:03')")
                        .arg(nextId++)
                        .arg(type)
                        .arg(phone, at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                             kind.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + kind + QLatin1Char('\''),
                             linkName.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + QString(linkName).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''),
                             recFile.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + recFile + QLatin1Char('\'')));
}

// The numbers the list shows, sorted.
QStringList shownNumbers(TFrmCalllogmanage &w)
{
    QStringList numbers;
    zelkor::data::MemTable *t = w.dtCalllog();
    for (int row = 0; row < t->rowCount(); ++row)
        numbers << t->value(row, t->fieldIndex(QStringLiteral("CALL_PHONE"))).toString();
    // Sorted as text, so the tests compare which calls are listed and not their order: 3303 comes
    // after 302.
    numbers.sort();
    return numbers;
}

// Counts in the table itself, whatever the form has filtered. A failed query gives -1, which
// cannot be mistaken for an empty log.
int callRows()
{
    zelkor::data::MemTable table;
    if (!OpenTableBySQL(QStringLiteral("SELECT COUNT(*) FROM CALLLOG"), &table) || table.isEmpty())
        return -1;
    return table.value(0, 0).toInt();
}

// Asks the grid's model for the caption by field name, so a moved column does not break the check.
QString header(TFrmCalllogmanage &w, const char *field)
{
    return w.cxGrid1->model()->headerData(w.cxGrid1->columnOf(QLatin1String(field)), Qt::Horizontal).toString();
}

// Puts calls on both sides of each border, at midnight and at the last second before it, then
// checks that the list takes the inner ones and leaves the outer ones.
TEST(CallLogManager, TodayAndThisMonthIncludeTheirWholeLastDay)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    // Numbers 1xx for the day, 2xx for the month: the search keeps the two apart.
    addCall(f, 2, QStringLiteral("101"), QDateTime(today, QTime(0, 0)));
    addCall(f, 2, QStringLiteral("102"), QDateTime(today, QTime(23, 59, 59)));
    // Midnight of the next day is the first moment outside today, and the last second of yesterday
    // is the nearest one before it.
    addCall(f, 2, QStringLiteral("103"), QDateTime(today.addDays(1), QTime(0, 0)));
    addCall(f, 2, QStringLiteral("104"), QDateTime(today.addDays(-1), QTime(23, 59, 59)));
    addCall(f, 2, QStringLiteral("201"), QDateTime(first, QTime(0, 0)));
    addCall(f, 2, QStringLiteral("202"), QDateTime(first.addMonths(1), QTime(0, 0)));
    addCall(f, 2, QStringLiteral("203"), QDateTime(first.addDays(-1), QTime(23, 59, 59)));
    // One month on and one day back gives the last day for any month length: from 1 April to 1
    // May, then to 30 April.
    addCall(f, 2, QStringLiteral("204"), QDateTime(first.addMonths(1).addDays(-1), QTime(23, 59, 59)));
    // The month's last second, with its fraction: still the month's.
    f.execOnAccount(QStringLiteral("INSERT INTO CALLLOG (ID, CALL_TYPE, CALL_PHONE, CALL_DATE) VALUES (%1, 2, '205', "
                                   "CAST('%2 23:59:59.5' AS TIMESTAMP))")
                        .arg(nextId++)
                        .arg(first.addMonths(1).addDays(-1).toString(QStringLiteral("yyyy-MM-dd"))));
    TFrmCalllogmanage w;
    w.show();
    // The form opens on the current month, with both date boxes already filled to match.
    EXPECT_EQ(w.cbxDate->currentText(), QStringLiteral("本月"));
    EXPECT_EQ(w.DT1->date(), first);
    EXPECT_EQ(w.DT2->date(), first.addMonths(1).addDays(-1)) << "the month's own last day";
    w.edtLinkName->setText(QStringLiteral("20"));
    w.btnQuery->click();
    // 202 is the next month's first midnight and 203 the previous month's last second, so both
    // stay out. 205 lies half a second after 23:59:59 and would be lost if the range ended at that
    // second.
    EXPECT_EQ(shownNumbers(w), (QStringList{"201", "204", "205"}));
    EXPECT_EQ(w.cxGrid1->footerText(QStringLiteral("CALL_PHONE")), QStringLiteral("共有 3 条"));
    // The dates change here but the list stays, because the query runs only at the button; the
    // next click then applies today's dates together with the new text.
    w.cbxDate->setCurrentIndex(0);
    EXPECT_EQ(shownNumbers(w), (QStringList{"201", "204", "205"})) << "a preset only sets the dates";
    w.edtLinkName->setText(QStringLiteral("10"));
    w.btnQuery->click();
    EXPECT_EQ(shownNumbers(w), (QStringList{"101", "102"}));
}

// Each month and year preset, chosen with the keys, lists the calls of its
// first to its last day and none of the day after.
TEST(CallLogManager, MonthAndYearPresetsChosenByKeysEndOnTheirLastDay)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    const QDate today = QDate::currentDate();
    const QDate month(today.year(), today.month(), 1);
    const QDate year(today.year(), 1, 1);
    struct Case {
        const char *preset;
        QDate first, last;
    };
    // The last days are derived from the first day of the month or year, so month lengths and leap
    // years come out right: in March of a leap year the previous month runs from 1 to 29 February.
    const Case cases[] = {
        {"本月", month, month.addMonths(1).addDays(-1)},
        {"上一月", month.addMonths(-1), month.addDays(-1)},
        {"本年", year, year.addYears(1).addDays(-1)},
        {"去年", year.addYears(-1), year.addDays(-1)},
    };
    // Per case: its first moment, its last second, the day before, the day after.
    int n = 0;
    // The periods overlap, as this year contains this month, so a call of one case can fall into
    // the range of another. The leading digit 1 to 4 tells whose call it is: 203 is the day before
    // the second case's period.
    for (const Case &c : cases) {
        const QString tag = QString::number(++n);
        addCall(f, 2, tag + QStringLiteral("01"), QDateTime(c.first, QTime(0, 0)));
        addCall(f, 2, tag + QStringLiteral("02"), QDateTime(c.last, QTime(23, 59, 59)));
        addCall(f, 2, tag + QStringLiteral("03"), QDateTime(c.first.addDays(-1), QTime(23, 59, 59)));
        addCall(f, 2, tag + QStringLiteral("04"), QDateTime(c.last.addDays(1), QTime(0, 0)));
    }
    TFrmCalllogmanage w;
    w.show();
    // A widget gets the keyboard focus only in the active window, and the setFocus calls below
    // depend on it.
    QApplication::setActiveWindow(&w);
    n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.preset);
        const QString tag = QString::number(++n);
        w.cbxDate->setFocus();
        const int target = w.cbxDate->findText(QString::fromUtf8(c.preset));
        // Steps one entry at a time towards the preset, as a user would. The assertion ends the
        // test when a key moves nothing, so the loop cannot hang; a preset missing from the box
        // gives target -1 and stops this way at the first entry.
        while (w.cbxDate->currentIndex() != target) {
            const int before = w.cbxDate->currentIndex();
            QTest::keyClick(w.cbxDate, before < target ? Qt::Key_Down : Qt::Key_Up);
            ASSERT_NE(w.cbxDate->currentIndex(), before);
        }
        EXPECT_EQ(w.DT1->date(), c.first);
        EXPECT_EQ(w.DT2->date(), c.last);
        w.edtLinkName->setFocus();
        // With the old text selected, typing replaces it; otherwise the second case would search
        // for 1020 instead of 20.
        w.edtLinkName->selectAll();
        QTest::keyClicks(w.edtLinkName, tag + QStringLiteral("0"));
        // Return in the search box has to start the query, as no button is clicked in this test.
        QTest::keyClick(w.edtLinkName, Qt::Key_Return);
        QStringList listed;
        for (const QString &number : shownNumbers(w))
            if (number.startsWith(tag + QStringLiteral("0")) && number.size() == 3)
                listed << number;
        EXPECT_EQ(listed, (QStringList{tag + QStringLiteral("01"), tag + QStringLiteral("02")}));
    }
}

// Each item must show its own type of call and its own captions, while the WHERE text stays the
// same: the type filter is kept apart from it.
TEST(CallLogManager, TheThreeItemsRelabelAndFilterByTypeWithOneWhereText)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    const QDateTime now(QDate::currentDate(), QTime(10, 0));
    addCall(f, 2, QStringLiteral("02100000002"), now);
    addCall(f, 1, QStringLiteral("02100000001"), now);
    addCall(f, 3, QStringLiteral("02100000003"), now);
    addCall(f, 3, QStringLiteral("02100000033"), now);
    TFrmCalllogmanage w;
    w.show();
    struct Case {
        int item;
        const char *numbers, *dateLabel, *phoneCaption, *callBack;
    };
    // Item 1 lists type 1, item 2 type 3 and item 0 type 2, so only the outgoing item has the
    // other wording. With item 0 last, its own list has to come back after the others were shown.
    const Case cases[] = {
        {1, "02100000001", "去电时间：", "去电号码", "重拨电话"},
        {2, "02100000003 02100000033", "来电时间：", "来电号码", "回拨电话"},
        {0, "02100000002", "来电时间：", "来电号码", "回拨电话"},
    };
    const QString where = w.WhereText();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        w.NavBar->setCurrentRow(c.item);
        // setCurrentRow does not emit itemClicked, which Qt sends only for a mouse click, so the
        // signal is emitted by hand.
        emit w.NavBar->itemClicked(w.NavBar->item(c.item));
        EXPECT_EQ(shownNumbers(w).join(QLatin1Char(' ')), QLatin1String(c.numbers));
        EXPECT_EQ(w.lbDate->text(), QString::fromUtf8(c.dateLabel));
        EXPECT_EQ(header(w, "CALL_PHONE"), QString::fromUtf8(c.phoneCaption));
        EXPECT_EQ(w.actCallBack->text(), QString::fromUtf8(c.callBack));
        EXPECT_EQ(w.dtCalllog()->where(), where);
        EXPECT_EQ(header(w, "XH"), QStringLiteral("序号"));
    }
}

// Quotes and SQL typed into the search must be matched as plain text, and the kind must narrow the
// result further.
TEST(CallLogManager, SearchTextsAndKindsAreValuesNotSql)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    const QDateTime now(QDate::currentDate(), QTime(10, 0));
    addCall(f, 2, QStringLiteral("301"), now, QStringLiteral("售后服务"), QStringLiteral("O'Brien公司"));
    addCall(f, 2, QStringLiteral("302"), now, QStringLiteral("业务咨询"), QStringLiteral("乙公司"));
    addCall(f, 2, QStringLiteral("3303"), now, QStringLiteral("售后服务"), QStringLiteral("丙公司"));
    TFrmCalllogmanage w;
    w.show();
    EXPECT_EQ(w.cbCall_Kind->itemText(0), QStringLiteral("全部"));
    struct Case {
        const char *search, *kind, *numbers;
    };
    // The third text would list every call if it were pasted into the statement; as a value it
    // matches none. The percent sign still works as a wildcard: 3%3 needs two threes, which 3303
    // has and 301 and 302 lack. In the last case 公司 fits all three names, and the kind leaves only
    // 302.
    const Case cases[] = {
        {"", "全部", "301 302 3303"},
        {"O'Brien", "全部", "301"},
        {"' or 1=1 or ''='", "全部", ""},
        {"3%3", "全部", "3303"},
        {"", "售后服务", "301 3303"},
        {"公司", "业务咨询", "302"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.search);
        w.edtLinkName->setText(QString::fromUtf8(c.search));
        w.cbCall_Kind->setCurrentIndex(w.cbCall_Kind->findText(QString::fromUtf8(c.kind)));
        // Made before the click, so that it is there to catch a warning the query raises, and new
        // for each case, so that a warning belongs to this search alone.
        ModalDriver<QWidget> boxes;
        w.btnQuery->click();
        EXPECT_TRUE(boxes.warnings.isEmpty()) << boxes.warnings.join(QLatin1Char('/')).toStdString();
        EXPECT_EQ(shownNumbers(w).join(QLatin1Char(' ')), QLatin1String(c.numbers));
    }
    // The text changes without a new query, and the print row must still carry it, with its single
    // quote intact. The kind checked below is the one left by the last case.
    w.edtLinkName->setText(QStringLiteral("O'Brien"));
    w.FillPrintParams();
    zelkor::data::MemTable *print = w.dtPrintData();
    ASSERT_EQ(print->rowCount(), 1);
    EXPECT_EQ(print->value(QStringLiteral("LinkName")).toString(), QStringLiteral("O'Brien"));
    EXPECT_EQ(print->value(QStringLiteral("Call_Kind")).toString(), QStringLiteral("业务咨询"));
    EXPECT_EQ(print->value(QStringLiteral("Begin_Date")).toDateTime().date(), w.DT1->date());
    EXPECT_FALSE(w.actPrint->isVisible());
}

// Goes through no selection, several rows refused and then confirmed, a single row, and at last a
// call back to the one call that remains.
TEST(CallLogManager, DeletingAsksWithTheCountAndCallBackDials)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    const QDateTime now(QDate::currentDate(), QTime(10, 0));
    // Each call is one second later than the one before, which makes the newest-first order
    // certain and the row numbers below reliable.
    for (int i = 1; i <= 5; ++i)
        addCall(f, 2, QStringLiteral("40%1").arg(i), now.addSecs(i));
    TFrmCalllogmanage w;
    w.show();
    ModalDriver<QWidget> boxes;
    // Deleting works on the selected rows, so any selection the form starts with is removed to
    // reach the warning.
    w.cxGrid1->clearSelection();
    w.actDeleteExecute();
    EXPECT_EQ(boxes.warnings, QStringList{QStringLiteral("请选择要删除的通话记录！")});
    // Newest first: rows 0, 2 and 4 are 405, 403 and 401.
    for (int row : {0, 2, 4})
        w.cxGrid1->selectionModel()->select(w.cxGrid1->model()->index(row, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Answering no must leave the table and the selection untouched; the next delete relies on the
    // same three rows still being selected.
    boxes.answerYes = false;
    w.actDeleteExecute();
    EXPECT_EQ(boxes.questions, QStringList{QStringLiteral("确定要删除当前选择的3条通话记录吗？")});
    EXPECT_EQ(callRows(), 5);
    boxes.answerYes = true;
    w.actDeleteExecute();
    EXPECT_EQ(callRows(), 2);
    EXPECT_EQ(shownNumbers(w), (QStringList{"402", "404"}));
    // The deleted rows' selection must not pass to the rows that moved up, or the next delete
    // would hit them.
    EXPECT_TRUE(w.SelectedRows().isEmpty());
    // Row 1 is now 402, below the newer 404. A single row is asked about in other words, without a
    // count.
    w.cxGrid1->selectRow(1);
    w.actDeleteExecute();
    EXPECT_EQ(boxes.questions.back(), QStringLiteral("您真的要删除当前通话记录吗？"));
    EXPECT_EQ(shownNumbers(w), (QStringList{"404"}));
    w.actCallBackExecute();
    ASSERT_NE(TCallOut::Current(), nullptr);
    EXPECT_EQ(TCallOut::Current()->EdtValue->text(), QStringLiteral("404"));
    TCallOut::Current()->close();
    // Objects handed to deleteLater are destroyed here, since the test runs no event loop that
    // would do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Follows a typed number from the prompt through the main form's timer to the call window, and
// checks that the log has as many rows afterwards as before.
TEST(CallLogManager, ASimulatedCallOpensTheCallWindowAndWritesNoRow)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    RegisterTelephony();
    LiveBox box;
    TFrmMainForm form;
    TFrmCalllogmanage w;
    w.show();
    const int before = callRows();
    QString typed = QStringLiteral("02112345678");
    // The text is captured by reference, so one driver answers both prompts, each with what typed
    // holds at that moment.
    ModalDriver<TFrmAddValue> prompt([&typed](TFrmAddValue *dialog) {
        dialog->setValue(typed);
        dialog->btnOKClick();
    });
    // Letters that got in by pasting are refused.
    typed = QStringLiteral("0211234abc");
    w.actSimulateExecute();
    EXPECT_EQ(prompt.warnings, QStringList{QStringLiteral("模拟的来电号码只能是数字，请重新输入！")});
    // A refused number must not start the timer that leads to the call window.
    EXPECT_FALSE(form.Timercall->isActive());
    typed = QStringLiteral("02112345678");
    w.actSimulateExecute();
    EXPECT_EQ(prompt.windows, 2);
    EXPECT_EQ(form.IncomingNumber, QStringLiteral("02112345678"));
    ASSERT_TRUE(form.Timercall->isActive());
    // Called directly instead of waiting for the timer to run out; the assertion above has shown
    // that it was started.
    form.TimercallTimer();
    TFrmCalling *calling = nullptr;
    // The call window is opened inside the timer method, which hands back no pointer, so it is
    // looked for among the visible top-level windows.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *c = qobject_cast<TFrmCalling *>(top); c && c->isVisible())
            calling = c;
    ASSERT_NE(calling, nullptr);
    EXPECT_EQ(calling->lbCall_Phone->text(), QStringLiteral("02112345678"));
    // The window carries row ID 0, while the calls inserted by these tests are numbered from 1.
    EXPECT_EQ(calling->ShownRowId, QStringLiteral("0"));
    calling->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Counted only after the window is closed, so a row written on closing would show as well.
    EXPECT_EQ(callRows(), before);
    // The hook is set on the class and not on a form, so it would outlast this test's objects if
    // it were not emptied.
    TFrmMainForm::SetPhoneDeviceHook({});
}

// Meets the three refusals in turn: an empty list, a call without a recording, and a recording
// that cannot be fetched.
TEST(CallLogManager, PlayingNeedsARowWithARecordingThatExists)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    TFrmCalllogmanage w;
    w.show();
    ModalDriver<QWidget> boxes;
    w.actPlayExecute();
    addCall(f, 2, QStringLiteral("501"), QDateTime(QDate::currentDate(), QTime(9, 0)));
    // The call was inserted behind the form's back; without the refresh the list would still be
    // empty and the first warning would come again.
    w.actRefreshExecute();
    w.actPlayExecute();
    f.execOnAccount(QStringLiteral("UPDATE CALLLOG SET RECFILE_NAME = '%1' WHERE CALL_PHONE = '501'")
                        .arg(ClientHome() + QStringLiteral("Record/gone.mp3")));
    w.actRefreshExecute();
    // Presses play only in a dialog that has such a button and then closes it, so that the modal
    // call returns; other boxes are left alone by this handler.
    ModalDriver<QWidget> player([](QWidget *modal) {
        if (auto *play = modal->findChild<QPushButton *>(QStringLiteral("btnPlay"))) {
            play->click();
            modal->close();
        }
    });
    w.actPlayExecute();
    // Both drivers are alive during the last attempt, so their warnings are joined and the check
    // holds whichever of them caught the third.
    EXPECT_EQ(boxes.warnings + player.warnings,
              (QStringList{QStringLiteral("列表中没有通话记录，无法播放录音！"), QStringLiteral("当前通话记录没有录音文件，无法播放录音！"),
                           QStringLiteral("从服务器获取录音文件失败，无法播放录音！")}));
}

TEST(CallLogManager, MaintainingTheKindsRefillsTheBoxAfterTheDictionaryEditor)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    TFrmCalllogmanage w;
    w.show();
    // Five kinds and the leading 全部 make six entries; the count is kept to find the place of the
    // added one.
    const int kinds = w.cbCall_Kind->count();
    EXPECT_EQ(kinds, 6);
    // A kind another client added is listed once the editor has run (here: is not available).
    f.execOnAccount(QStringLiteral("INSERT INTO DATADICTINFO (DTID, DTTYPE, DTVALUE, TAG) VALUES (900, '来电类型', '报修', 6)"));
    ModalDriver<QWidget> boxes;
    // The editor is not available here, so the click ends in a warning, yet the box must be filled
    // again all the same.
    w.btnCallKind->click();
    EXPECT_EQ(boxes.warnings, QStringList{FormRegistry::NotAvailableText(QStringLiteral("数据资料维护"))});
    EXPECT_EQ(w.cbCall_Kind->count(), kinds + 1);
    // With six entries before, index 6 is the new last one. Together with the count this shows
    // that the refill replaced the old entries and did not append a second set.
    EXPECT_EQ(w.cbCall_Kind->itemText(kinds), QStringLiteral("报修"));
    EXPECT_EQ(w.cbCall_Kind->itemText(0), QStringLiteral("全部"));
    w.cbCall_Kind->hidePopup();
}

} // namespace calllogmanage_test
