// The operation-log viewer against the real server with an embedded account:
// the periods of the presets and typed dates (rows on their bounds in, rows
// just outside out), clearing with and without its right and its exact
// bounds, and the print window on the shown rows.
#include "client/admin/adminconfigwindows.h"
#include "client/admin/tfrmoperlog.h"
#include "client/framework/calendar/daterangepreset.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/registry/formregistry.h"
#include "client/framework/report/tfrmreportprint.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/pickertesting.h"
#include "client/framework/testing/uitesting.h"
#include "client/framework/forms/conditionrow.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/gridcolumndelegate.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QApplication>
#include <QHeaderView>
#include <QTest>

#include <algorithm>
#include <memory>

namespace operlog_test {

using zelkor::client::DM;
using zelkor::client::TFrmOperLog;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::NoRightBox;
using zelkor::client::testing::NoticeShown;
using zelkor::data::MemTable;
using Driver = zelkor::client::testing::ModalDriver<zelkor::client::TFrmReportPrint>;

// Compares what the log window shows with what the table holds around the edges of a period. Tests
// seed rows through seedRow, open the list, set the period by preset or by setPeriod, and then
// read shownNotes from the window's table and storedNotes straight from the account. The client
// logs entries of its own while the tests run, so both readers keep to notes beginning with 测试.
// Rows are seeded before the list opens or before it is queried again, since it shows what its
// last query found. Day and time are joined here as text, such as 2020-03-15 23:59:59.
QString timeText(const QDate &day, const char *time)
{
    return day.toString(QStringLiteral("yyyy-MM-dd ")) + QLatin1String(time);
}

// One log row with its note; the notes of the test's rows begin with "测试".
void seedRow(ClientFixture &f, const QString &time, const QString &note)
{
    // The id comes from the table's generator, so seeded rows do not collide with those the client
    // logs itself. The note goes into the SQL literal as it is and must not contain a quote.
    f.execOnAccount(QStringLiteral("INSERT INTO OPERLOGINFO (LOGID, OPERID, OPERTIME, OPERDEV, OPERNOTE) "
                                   "VALUES (GEN_ID(GEN_OPERLOGINFO, 1), 1, '%1', 'PC-01', '%2')")
                        .arg(time, note));
}

// The notes of the test's rows the grid shows, sorted.
QStringList shownNotes(const TFrmOperLog &list)
{
    QStringList notes;
    const MemTable *table = list.dtOperLogInfo;
    // A table that was never opened counts as showing nothing.
    if (!table->isOpen())
        return notes;
    const int field = table->fieldIndex(QStringLiteral("OPERNOTE"));
    // Reads the table behind the grid and drops the client's own entries, such as the one written
    // on entering this window.
    for (int r = 0; r < table->rowCount(); ++r) {
        const QString note = table->value(r, field).toString();
        if (note.startsWith(QStringLiteral("测试")))
            notes << note;
    }
    // Sorted so that the checks do not depend on the grid's order; expected lists have to be in
    // QString order too.
    notes.sort();
    return notes;
}

// The notes of the test's rows the account holds, sorted.
QStringList storedNotes()
{
    MemTable table;
    // The table needs its data source before the query can be opened through it.
    table.setDataSource(&DM->DADataAdapter());
    // Asks the server anew instead of using the window's table, so a deletion is proved in the
    // account and not just in the display. The order is the database's, which need not be that of
    // QString.
    EXPECT_TRUE(zelkor::client::OpenTableBySQL(
        QStringLiteral("SELECT OPERNOTE FROM OPERLOGINFO WHERE OPERNOTE STARTING WITH '测试' ORDER BY OPERNOTE"), &table));
    QStringList notes;
    for (int r = 0; r < table.rowCount(); ++r)
        notes << table.value(r, 0).toString();
    return notes;
}

// Hands out a window that is already shown, and showing it runs the first query with the 本月
// preset, so callers find rows without pressing 查询.
std::unique_ptr<TFrmOperLog> openList()
{
    auto list = std::make_unique<TFrmOperLog>();
    // The unique_ptr deletes the window, so closing it must not.
    list->setAttribute(Qt::WA_DeleteOnClose, false);
    list->show();
    return list;
}

// Fills in the two date boxes as typed dates would; the callers trigger dxBLBFind afterwards to
// read the rows.
void setPeriod(TFrmOperLog &list, const QDate &first, const QDate &last)
{
    list.period->cxDT1->setDate(first);
    list.period->cxDT2->setDate(last);
}

TEST(OperLog, TheWindowItsColumnsAndItsButtons)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    auto list = openList();
    EXPECT_EQ(list->windowTitle(), QStringLiteral("系统操作日志"));
    EXPECT_EQ(list->FormNo(), QStringLiteral("1004"));
    // Log entries are not added, edited or deleted one by one here, so these actions must stay out
    // of sight.
    for (QAction *hidden : {list->dxBLBAdd, list->dxBLBModify, list->dxBLBDelete, list->dxBLBBrowser, list->dxBLBImpExp,
                            list->dxBBExp})
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    EXPECT_EQ(list->dxBBExp->text(), QStringLiteral("导出日志"));
    EXPECT_TRUE(list->dxBLBBtn1->isVisible());
    EXPECT_EQ(list->dxBLBBtn1->text(), QStringLiteral("清空日志"));
    EXPECT_TRUE(list->dxBBDesign->isVisible());
    EXPECT_FALSE(list->pnlLeft->isVisible());

    // The presets, "本月" first, and its dates.
    EXPECT_EQ(zelkor::client::testing::ComboItems(list->period->cbxDate), zelkor::client::DateRangePresetTexts());
    EXPECT_EQ(list->period->cbxDate->currentText(), QStringLiteral("本月"));
    // Preset 4 is the one expected behind 本月; the test takes its dates from the shared function
    // and compares the boxes with them.
    const auto month = zelkor::client::DateRangeForPreset(4, QDate::currentDate());
    ASSERT_TRUE(month.has_value());
    EXPECT_EQ(list->period->cxDT1->date(), month->from);
    EXPECT_EQ(list->period->cxDT2->date(), month->to) << "the last day of the month";
    // The day after the end must be the 1st, which holds for months of any length: the 31st of
    // March and the 28th of February both pass.
    EXPECT_EQ(month->to.addDays(1).day(), 1);

    // The columns in order, the first numbering the rows from 1.
    zelkor::widgets::DataGrid *grid = list->cxGrid1DBTableView1;
    QStringList captions;
    // Goes by position on screen and translates to the model's column, because a header can show
    // columns in another order than the model holds them. Hidden columns are left out.
    for (int visual = 0; visual < grid->horizontalHeader()->count(); ++visual) {
        const int column = grid->horizontalHeader()->logicalIndex(visual);
        if (!grid->isColumnHidden(column))
            captions << grid->model()->headerData(column, Qt::Horizontal).toString();
    }
    EXPECT_EQ(captions, (QStringList{QStringLiteral("序号"), QStringLiteral("操作时间"), QStringLiteral("操作员"),
                                     QStringLiteral("操作员部门"), QStringLiteral("操作计算机"), QStringLiteral("操作日志")}));
    ASSERT_NE(grid->columnDelegate(QStringLiteral("RECNO")), nullptr);
    // The numbers in this column are drawn by the delegate, so the test asks the delegate and not
    // the table.
    EXPECT_TRUE(grid->columnDelegate(QStringLiteral("RECNO"))->rowNumbers());
    // Its entry is in the log it shows: the operator's name and department joined.
    ASSERT_FALSE(list->dtOperLogInfo->isEmpty());
    // Finding the entry also moves to it, and the next check reads USERNAME from that record. The
    // two must stay in this order.
    EXPECT_TRUE(list->dtOperLogInfo->locate({QStringLiteral("OPERNOTE")}, {QStringLiteral("进入系统操作日志")}));
    EXPECT_FALSE(list->dtOperLogInfo->value(QStringLiteral("USERNAME")).toString().isEmpty());
}

TEST(OperLog, EachPeriodShowsTheRowsOnItsBoundsAndNoneOutside)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    const QDate today = QDate::currentDate();
    // All other dates are counted from the 1st. Starting from today would go wrong at the end of a
    // month: one month back from the 31st of March is the last day of February, not a date with
    // the same day.
    const QDate monthStart(today.year(), today.month(), 1);
    const QDate nextMonth = monthStart.addMonths(1);
    // For a day in March 2024 the four dates are 2024-03-01, 2024-04-01, 2024-03-31 and
    // 2024-02-01.
    const QDate monthEnd = nextMonth.addDays(-1);
    const QDate lastMonth = monthStart.addMonths(-1);
    // The rows come in pairs one second apart across the bounds of a day or a month, such as
    // 23:59:59 yesterday and 00:00:00 today. An end bound that is off by a second or a day shows
    // up as one row too many or too few.
    const struct {
        const char *note;
        QString time;
    } rows[] = {
        {"测试今天开始", timeText(today, "00:00:00")},
        {"测试今天结束", timeText(today, "23:59:59")},
        {"测试本月最后", timeText(monthEnd, "23:59:59")},
        {"测试昨天最后", timeText(today.addDays(-1), "23:59:59")},
        {"测试明天开始", timeText(today.addDays(1), "00:00:00")},
        {"测试本月第一天", timeText(monthStart, "00:00:00")},
        {"测试下月第一天结束", timeText(nextMonth, "23:59:59")},
        {"测试下月第二天", timeText(nextMonth.addDays(1), "00:00:00")},
        {"测试上月第一天", timeText(lastMonth, "00:00:00")},
        {"测试上上月最后", timeText(lastMonth.addDays(-1), "23:59:59")},
        {"测试本月第二天", timeText(monthStart.addDays(1), "00:00:00")},
    };
    for (const auto &row : rows)
        seedRow(f, row.time, QString::fromUtf8(row.note));
    // The rows of one preset depend on today, so each expectation is by the
    // rows' days against the preset's dates.
    const auto within = [&](const QDate &from, const QDate &to) {
        QStringList notes;
        for (const auto &row : rows) {
            const QDate day = QDate::fromString(row.time.left(10), QStringLiteral("yyyy-MM-dd"));
            // Compares whole days, both ends included. On the 1st of a month 测试昨天最后 belongs to
            // last month and 测试本月第一天 to today, which is why the expected lists are worked out and
            // not written down.
            if (day >= from && day <= to)
                notes << QString::fromUtf8(row.note);
        }
        // Must match the order shownNotes returns.
        notes.sort();
        return notes;
    };

    auto list = openList();
    // Shown at once: this month up to its last day's 23:59:59, no day of the next.
    EXPECT_EQ(shownNotes(*list), within(monthStart, monthEnd));
    // These two are stated outright, without the helper above. An end bound of the next month's
    // first day would let in the row at 23:59:59 of that day.
    EXPECT_TRUE(shownNotes(*list).contains(QStringLiteral("测试本月最后")));
    EXPECT_FALSE(shownNotes(*list).contains(QStringLiteral("测试下月第一天结束")));

    const struct {
        const char *preset;
        QStringList notes;
    } presets[] = {
        {"今天", within(today, today)},
        {"本月", within(monthStart, monthEnd)},
        {"上一月", within(lastMonth, monthStart.addDays(-1))},
    };
    for (const auto &p : presets) {
        SCOPED_TRACE(p.preset);
        list->period->cbxDate->setCurrentText(QString::fromUtf8(p.preset));
        // Queries again although the preset has already done so; pressing 查询 must not change the
        // result.
        list->dxBLBFind->trigger();
        EXPECT_EQ(shownNotes(*list), p.notes);
    }
    // "上一月" ends on its own last day: no day of this month.
    list->period->cbxDate->setCurrentText(QStringLiteral("上一月"));
    list->dxBLBFind->trigger();
    // The first day of this month at 00:00:00 is one second after the period and is the row a
    // loose end bound would catch.
    EXPECT_FALSE(shownNotes(*list).contains(QStringLiteral("测试本月第一天")));
    EXPECT_TRUE(shownNotes(*list).contains(QStringLiteral("测试上月第一天")));

    // A preset moves the dates and reads at once.
    list->period->cbxDate->setCurrentText(QStringLiteral("今天"));
    EXPECT_EQ(list->period->cxDT1->date(), today);
    // No 查询 was pressed since the preset changed, so these rows come from the change itself.
    EXPECT_EQ(shownNotes(*list), within(today, today));

    // Typed dates, then reversed ones: no rows.
    setPeriod(*list, lastMonth.addDays(-1), lastMonth.addDays(-1));
    list->dxBLBFind->trigger();
    EXPECT_EQ(shownNotes(*list), QStringList{QStringLiteral("测试上上月最后")});
    // From today to yesterday. Such a period must find nothing and must not be turned round
    // silently.
    setPeriod(*list, today, today.addDays(-1));
    list->dxBLBFind->trigger();
    EXPECT_TRUE(list->dtOperLogInfo->isEmpty());
    // ... and clearing them clears nothing.
    const QStringList before = storedNotes();
    Driver driver;
    list->dxBLBBtn1->trigger();
    // With nothing shown the action stops before asking; the stored notes are compared as well,
    // since a silent deletion would also ask nothing.
    EXPECT_TRUE(driver.questions.isEmpty());
    EXPECT_EQ(storedNotes(), before);
}

TEST(OperLog, ClearingAsksWithTheExactBoundsAndKeepsTheRowsOutside)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    // A day long past, so the entries the client writes during the test cannot fall into the
    // period.
    const QDate day(2020, 3, 15);
    seedRow(f, QStringLiteral("2020-03-14 23:59:59"), QStringLiteral("测试前一天"));
    seedRow(f, QStringLiteral("2020-03-15 00:00:00"), QStringLiteral("测试开始"));
    seedRow(f, QStringLiteral("2020-03-15 12:30:00"), QStringLiteral("测试中午"));
    seedRow(f, QStringLiteral("2020-03-15 23:59:59"), QStringLiteral("测试结束"));
    seedRow(f, QStringLiteral("2020-03-16 00:00:00"), QStringLiteral("测试后一天"));
    auto list = openList();
    setPeriod(*list, day, day);
    list->dxBLBFind->trigger();
    // Three of the five: 00:00:00, 12:30:00 and 23:59:59. The rows a second before and a second
    // after stay out.
    ASSERT_EQ(shownNotes(*list).size(), 3);

    // The question must name the seconds too, as these are the bounds the deletion works with.
    const QString question =
        QStringLiteral("您确定要删除【2020-03-15 00:00:00】至【2020-03-15 23:59:59】时间段内的系统操作日志吗？");
    {
        Driver driver;
        // The driver says yes unless told otherwise, so refusing has to be set before the trigger.
        driver.answerYes = false;
        list->dxBLBBtn1->trigger();
        EXPECT_EQ(driver.questions, QStringList{question});
    }
    EXPECT_EQ(storedNotes().size(), 5) << "No deletes nothing";
    {
        Driver driver;
        list->dxBLBBtn1->trigger();
        EXPECT_EQ(driver.questions, QStringList{question});
        // Success is told by a notice and not by a box, so no warning may have been recorded.
        EXPECT_TRUE(driver.warnings.isEmpty());
    }
    EXPECT_TRUE(NoticeShown(QStringLiteral("日志清空完成！")));
    // The rows one second outside on either side survive, which shows that the deletion used the
    // same bounds as the query.
    EXPECT_EQ(storedNotes(), (QStringList{QStringLiteral("测试前一天"), QStringLiteral("测试后一天")}));
    EXPECT_TRUE(list->dtOperLogInfo->isEmpty()) << "reloaded";

    // An empty period: nothing happens, even with the right.
    {
        // The period is still the one just cleared, so the list is empty now.
        Driver driver;
        list->dxBLBBtn1->trigger();
        EXPECT_TRUE(driver.questions.isEmpty());
        EXPECT_TRUE(driver.warnings.isEmpty());
    }
    EXPECT_EQ(storedNotes().size(), 2);
}

TEST(OperLog, ClearingNeedsRight9016)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn(2, QStringLiteral("secret")));  // 张三 holds no right
    seedRow(f, QStringLiteral("2020-03-15 10:00:00"), QStringLiteral("测试一行"));
    auto list = openList();
    setPeriod(*list, QDate(2020, 3, 15), QDate(2020, 3, 15));
    list->dxBLBFind->trigger();
    // Viewing works without the right. It also makes sure there is something to clear, as an empty
    // list would end the action before any message about rights.
    ASSERT_EQ(shownNotes(*list), QStringList{QStringLiteral("测试一行")});
    Driver driver;
    list->dxBLBBtn1->trigger();
    EXPECT_EQ(driver.warnings, QStringList{NoRightBox(QStringLiteral("9016"), QStringLiteral("清除操作日志"))});
    // The right is checked before the question, so he is not asked to confirm something he may not
    // do.
    EXPECT_TRUE(driver.questions.isEmpty());
    EXPECT_EQ(storedNotes(), QStringList{QStringLiteral("测试一行")});
}

// 本月 shown, 上一月 chosen with the keys and no 查询 pressed: the list shows
// last month's rows at once, and 清空日志 asks for the days the grid shows
// and clears exactly those.
TEST(OperLog, APresetChosenReadsAtOnceSoClearingNamesThePeriodShown)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    // Taken from the 1st so that going back a month cannot land on a shortened day.
    const QDate monthStart(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    const QDate lastMonth = monthStart.addMonths(-1);
    seedRow(f, timeText(lastMonth, "09:00:00"), QStringLiteral("测试上月"));
    seedRow(f, timeText(monthStart, "09:00:00"), QStringLiteral("测试本月"));
    auto list = openList();
    // Key presses and focus need an active window.
    QApplication::setActiveWindow(list.get());
    ASSERT_EQ(shownNotes(*list), QStringList{QStringLiteral("测试本月")});
    list->period->cbxDate->setFocus();
    // One step down from 本月 is 上一月 in the list of presets.
    QTest::keyClick(list->period->cbxDate, Qt::Key_Down);
    ASSERT_EQ(list->period->cbxDate->currentText(), QStringLiteral("上一月"));
    EXPECT_EQ(shownNotes(*list), QStringList{QStringLiteral("测试上月")}) << "the preset applies at once";

    Driver driver;
    zelkor::client::testing::ClickAction(list->dxBLBBtn1);
    ASSERT_EQ(driver.questions.size(), 1);
    // The bounds are those of last month. Had the dates moved without a new query, the grid would
    // still show this month while the question named another period.
    EXPECT_EQ(driver.questions[0], QStringLiteral("您确定要删除【%1 00:00:00】至【%2 23:59:59】时间段内的系统操作日志吗？")
                                       .arg(lastMonth.toString(QStringLiteral("yyyy-MM-dd")),
                                            monthStart.addDays(-1).toString(QStringLiteral("yyyy-MM-dd"))));
    // The row shown before the preset was changed is untouched.
    EXPECT_EQ(storedNotes(), QStringList{QStringLiteral("测试本月")});
    EXPECT_TRUE(shownNotes(*list).isEmpty());
}

// 上一月 chosen with the keys, queried and cleared with the tool bar's
// buttons: the last day of that month goes whole, this month's first day stays.
TEST(OperLog, LastMonthChosenByKeysClearsExactlyItsDays)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    const QDate monthStart(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    const QDate lastMonth = monthStart.addMonths(-1);
    // One row just before last month, two on its first and last second, and two on the first day
    // of this month. Exactly the middle two may go.
    seedRow(f, timeText(lastMonth.addDays(-1), "23:59:59"), QStringLiteral("测试上上月最后"));
    seedRow(f, timeText(lastMonth, "00:00:00"), QStringLiteral("测试上月开始"));
    seedRow(f, timeText(monthStart.addDays(-1), "23:59:59"), QStringLiteral("测试上月最后"));
    seedRow(f, timeText(monthStart, "00:00:00"), QStringLiteral("测试本月开始"));
    seedRow(f, timeText(monthStart, "12:00:00"), QStringLiteral("测试本月中午"));
    auto list = openList();
    QApplication::setActiveWindow(list.get());
    list->period->cbxDate->setFocus();
    ASSERT_EQ(list->period->cbxDate->currentText(), QStringLiteral("本月"));
    QTest::keyClick(list->period->cbxDate, Qt::Key_Down);
    ASSERT_EQ(list->period->cbxDate->currentText(), QStringLiteral("上一月"));
    EXPECT_EQ(list->period->cxDT1->date(), lastMonth);
    // In March this is the 28th or 29th of February; a fixed length of 30 or 31 days would fail
    // here.
    EXPECT_EQ(list->period->cxDT2->date(), monthStart.addDays(-1)) << "the month's own last day";
    zelkor::client::testing::ClickAction(list->dxBLBFind);
    // Sorted by character code, 开 comes before 最.
    EXPECT_EQ(shownNotes(*list), (QStringList{QStringLiteral("测试上月开始"), QStringLiteral("测试上月最后")}));

    Driver driver;
    zelkor::client::testing::ClickAction(list->dxBLBBtn1);
    ASSERT_EQ(driver.questions.size(), 1);
    EXPECT_EQ(driver.questions[0], QStringLiteral("您确定要删除【%1 00:00:00】至【%2 23:59:59】时间段内的系统操作日志吗？")
                                       .arg(lastMonth.toString(QStringLiteral("yyyy-MM-dd")),
                                            monthStart.addDays(-1).toString(QStringLiteral("yyyy-MM-dd"))));
    EXPECT_TRUE(NoticeShown(QStringLiteral("日志清空完成！")));
    QStringList stored = storedNotes();
    // Sorted again because the server's order for these characters can differ from that of
    // QString, in which the expected list is written.
    stored.sort();
    EXPECT_EQ(stored, (QStringList{QStringLiteral("测试上上月最后"), QStringLiteral("测试本月中午"),
                                   QStringLiteral("测试本月开始")}));
}

TEST(OperLog, AFailedClearingShowsTheWritersResult)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    seedRow(f, QStringLiteral("2020-03-15 10:00:00"), QStringLiteral("测试一行"));
    // Has to exist before the trigger that raises it.
    f.execOnAccount(QStringLiteral("CREATE EXCEPTION E_TEST_KEEP 'kept by the test'"));
    // Refuses the deletion of log rows without any condition, so clearing fails however the period
    // is set.
    f.execOnAccount(QStringLiteral(
        "CREATE TRIGGER T_TEST_KEEP_LOG FOR OPERLOGINFO BEFORE DELETE AS BEGIN EXCEPTION E_TEST_KEEP; END"));
    auto list = openList();
    setPeriod(*list, QDate(2020, 3, 15), QDate(2020, 3, 15));
    list->dxBLBFind->trigger();
    Driver driver;
    list->dxBLBBtn1->trigger();
    EXPECT_EQ(driver.questions.size(), 1);
    // The box passes on the writer's result as it came, code and text joined by a tilde. The
    // engine's own wording, "kept by the test", does not appear.
    EXPECT_EQ(driver.warnings, QStringList{QStringLiteral("日志清空失败！\r\n\r\n-1~清空日志出现异常！")});
    EXPECT_EQ(storedNotes(), QStringList{QStringLiteral("测试一行")});
    // The failure leaves the display in step with the table, the row being in both.
    EXPECT_EQ(shownNotes(*list), QStringList{QStringLiteral("测试一行")});
}

TEST(OperLog, PrintingOpensThePrintWindowOnTheShownRowsInTheGridsOrder)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    seedRow(f, QStringLiteral("2020-03-15 08:00:00"), QStringLiteral("测试早"));
    seedRow(f, QStringLiteral("2020-03-15 18:00:00"), QStringLiteral("测试晚"));
    // A row of the next day, outside the period, which must not reach the printout.
    seedRow(f, QStringLiteral("2020-03-16 08:00:00"), QStringLiteral("测试次日"));
    auto list = openList();
    setPeriod(*list, QDate(2020, 3, 15), QDate(2020, 3, 15));
    list->dxBLBFind->trigger();
    // The false asks for descending order, so 18:00:00 comes before 08:00:00, the reverse of the
    // order in which the rows were seeded.
    list->cxGrid1DBTableView1->setSortColumns({{QStringLiteral("OPERTIME"), false}});

    QString formNumber;
    // Starts at -1 so that a window without any data set cannot be mistaken for one with no rows.
    int rows = -1;
    MemTable *printed = nullptr;
    QString firstTime;
    // The values are copied out here because the print window lives only as long as its modal run;
    // the table belongs to the list and can be compared later.
    Driver driver([&](zelkor::client::TFrmReportPrint *window) {
        formNumber = window->FormNumber();
        if (!window->DataSets().isEmpty()) {
            printed = window->DataSets().first().table;
            rows = window->DataSets().first().rowCount();
            firstTime = printed ? printed->value(0, printed->fieldIndex(QStringLiteral("OPERTIME"))).toString() : QString();
        }
        // Closes the window so that the trigger below returns.
        window->reject();
    });
    list->dxBBDesign->trigger();
    EXPECT_EQ(driver.windows, 1);
    EXPECT_EQ(formNumber, QStringLiteral("1004"));
    // The window works on the list's own table and not on a second query, so what is printed is
    // what is shown.
    EXPECT_EQ(printed, list->dtOperLogInfo);
    EXPECT_EQ(rows, 2);
    // Read from row 0 of the table, so the grid's sorting has reached the rows that are printed.
    EXPECT_EQ(firstTime, QStringLiteral("2020-03-15 18:00:00"));
}

TEST(OperLog, PrintingNeedsRight9006AndTheMainWindowOpensItByName)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn(2, QStringLiteral("secret")));
    // The name is known to the registry only after this call.
    zelkor::client::RegisterAdminConfigWindows();
    ASSERT_TRUE(zelkor::client::FormRegistry::HasTab(QStringLiteral("TFrmOperLog")));
    std::unique_ptr<QWidget> window(zelkor::client::FormRegistry::CreateTab(QStringLiteral("TFrmOperLog")));
    // A second, typed pointer to the same window; the unique_ptr above keeps the ownership.
    auto *list = qobject_cast<TFrmOperLog *>(window.get());
    ASSERT_NE(list, nullptr);
    list->setAttribute(Qt::WA_DeleteOnClose, false);
    list->show();
    Driver driver;
    list->dxBBDesign->trigger();
    EXPECT_EQ(driver.warnings, QStringList{NoRightBox(QStringLiteral("9006"), QStringLiteral("打印模板设置"))});
    // Without the right the refusal comes first and the print window is not opened at all.
    EXPECT_EQ(driver.windows, 0);
}

} // namespace operlog_test
